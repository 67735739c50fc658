#pragma once

// The one-line title of a clip's text, and the default name of a snippet.

#include <QString>
#include <QStringView>

namespace tulvo::TitleHeuristic {

// Put between joined lines: space, U+21A9, U+FE0E (text presentation), space.
inline constexpr QStringView lineBreakSymbol = u" \u21A9\uFE0E ";

// Titles of several lines are cut to this many user-perceived characters.
inline constexpr qsizetype maxJoinedTitleCharacters = 200;

// The lines of the text with runs of spaces and tabs collapsed and blank lines dropped: one line
// whole, several lines joined with `lineBreakSymbol` and cut to `maxJoinedTitleCharacters`.
QString title(QStringView plainText);

// The first non-blank line, collapsed and trimmed, uncut.
QString name(QStringView plainText);

} // namespace tulvo::TitleHeuristic

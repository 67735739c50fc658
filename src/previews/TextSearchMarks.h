#pragma once

// What the text previews share: the colour of a marked search match, the marks themselves, the key
// that makes a view scroll to a content's first match only once per needle, and the line breaks the
// views show.

#include <QColor>
#include <QString>
#include <QStringView>
#include <QTextEdit>

#include <cstdint>
#include <optional>

class QTextDocument;

namespace tulvo::TextSearchMarks {

// The system yellow behind a match: alpha 0.38 in the dark appearance, 0.5 in the light one.
QColor matchBackground(bool isDark);

// The needle's matches in `text` marked on `document` (whose positions are those of `text`), in
// order; a match that runs past the document's end is left out.
struct Marks {
    QList<QTextEdit::ExtraSelection> selections;
    // Where the first marked match begins.
    std::optional<qsizetype> firstMatch;
};
Marks matchMarks(QTextDocument* document, const QString& needle, QStringView text, bool isDark);

// The (content, needle) pair a view last scrolled for: the token's decimal text (empty without
// one), U+0001 and the needle.
QString scrollKey(std::optional<std::int64_t> token, const QString& needle);

// The text with every CR LF pair and every lone CR made one LF, so that the shown text has one
// position per character and one paragraph per line. A prefix of a text maps to a prefix of its
// result, so a stream can be normalised a piece at a time: pass whether the previous piece ended
// in CR (a LF that begins this piece then belongs to that line break and is dropped).
QString normalizedLineBreaks(QStringView text, bool previousEndedInCarriageReturn = false);

} // namespace tulvo::TextSearchMarks

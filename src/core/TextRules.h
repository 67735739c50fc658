#pragma once

// The text rules the clip model shares: which characters count as white space, trimming,
// user-perceived characters (extended grapheme clusters), NFC and Unicode-wide case-insensitive
// matching. SQLite folds ASCII only; everything in memory folds all of Unicode.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

namespace tulvo::text {

// Space separators and the tab.
bool isWhitespace(char32_t c);
// Category Z (space, line and paragraph separators), U+0009..U+000D and U+0085.
bool isWhitespaceOrNewline(char32_t c);
// U+000A..U+000D, U+0085, U+2028, U+2029.
bool isNewline(char32_t c);

QString trimmedWhitespace(QStringView s);
QString trimmedWhitespaceAndNewlines(QStringView s);

QString nfc(QStringView s);

// User-perceived characters.
QStringList graphemeClusters(QStringView s);
qsizetype graphemeCount(QStringView s);
QString firstGraphemes(QStringView s, qsizetype count);

// Unicode default (locale-independent) lower-case mapping.
QString lowercased(QStringView s);
// Full Unicode case folding.
QString caseFolded(QStringView s);

struct TextRange {
    qsizetype start = 0; // UTF-16 offsets into the searched text
    qsizetype end = 0;
    bool operator==(const TextRange&) const = default;
};

// First case-insensitive occurrence of `needle` in `haystack` at or after `from` (a UTF-16 offset
// on a character boundary). Matches start and end on character boundaries; canonically equivalent
// texts match. An empty needle is never found.
std::optional<TextRange> findCaseInsensitive(QStringView haystack, QStringView needle, qsizetype from = 0);
// Every such occurrence from the start, left to right, never overlapping.
std::vector<TextRange> findAllCaseInsensitive(QStringView haystack, QStringView needle);
bool containsCaseInsensitive(QStringView haystack, QStringView needle);
bool equalsCaseInsensitive(QStringView a, QStringView b);

} // namespace tulvo::text

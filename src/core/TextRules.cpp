#include "TextRules.h"

#include <QChar>
#include <QTextBoundaryFinder>

#include <algorithm>

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utypes.h>

#include <limits>
#include <vector>

namespace tulvo::text {

bool isWhitespace(char32_t c)
{
    return c == U'\t' || QChar::category(c) == QChar::Separator_Space;
}

bool isWhitespaceOrNewline(char32_t c)
{
    if ((c >= 0x09 && c <= 0x0D) || c == 0x85) return true;
    switch (QChar::category(c)) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph: return true;
    default: return false;
    }
}

bool isNewline(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

namespace {

// Every character these predicates accept lies in the BMP, so testing UTF-16 units at the ends
// never cuts a surrogate pair.
template <typename Pred> QString trimmedBy(QStringView s, Pred pred)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && pred(s[begin].unicode()))
        ++begin;
    while (end > begin && pred(s[end - 1].unicode()))
        --end;
    return s.sliced(begin, end - begin).toString();
}

} // namespace

QString trimmedWhitespace(QStringView s)
{
    return trimmedBy(s, isWhitespace);
}
QString trimmedWhitespaceAndNewlines(QStringView s)
{
    return trimmedBy(s, isWhitespaceOrNewline);
}

QString nfc(QStringView s)
{
    return s.toString().normalized(QString::NormalizationForm_C);
}

QStringList graphemeClusters(QStringView s)
{
    QStringList result;
    if (s.isEmpty()) return result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s.data(), s.size());
    qsizetype start = 0;
    for (qsizetype next = finder.toNextBoundary(); next != -1; next = finder.toNextBoundary()) {
        if (next > start) result.append(s.sliced(start, next - start).toString());
        start = next;
    }
    return result;
}

qsizetype graphemeCount(QStringView s)
{
    if (s.isEmpty()) return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s.data(), s.size());
    qsizetype count = 0;
    qsizetype start = 0;
    for (qsizetype next = finder.toNextBoundary(); next != -1; next = finder.toNextBoundary()) {
        if (next > start) ++count;
        start = next;
    }
    return count;
}

QString firstGraphemes(QStringView s, qsizetype count)
{
    if (count <= 0 || s.isEmpty()) return {};
    // The boundary finder measures all of the text it is given when it is made, so it is given a
    // window that grows until it holds `count` clusters: the cost follows the clusters asked for, not
    // the length of the text. A boundary inside the window is one of the whole text's; only one at
    // the window's end may be an artefact of the cut.
    constexpr qsizetype kUnitsPerClusterGuess = 4;
    qsizetype window = std::min(s.size(), count * kUnitsPerClusterGuess);
    for (;;) {
        const QStringView part = s.first(window);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, part.data(), part.size());
        qsizetype taken = 0;
        qsizetype start = 0;
        for (qsizetype next = finder.toNextBoundary(); next != -1; next = finder.toNextBoundary()) {
            if (next <= start) continue;
            if (next == window && window < s.size()) break;
            ++taken;
            start = next;
            if (taken == count) return s.first(next).toString();
        }
        if (window == s.size()) return s.toString();
        window = std::min(s.size(), window * 2);
    }
}

QString lowercased(QStringView s)
{
    return s.toString().toLower();
}

QString caseFolded(QStringView s)
{
    if (s.isEmpty()) return {};
    const auto* src = reinterpret_cast<const UChar*>(s.utf16());
    // Full folding grows a text by at most three units per unit.
    std::vector<UChar> buffer(static_cast<size_t>(s.size()) * 3 + 1);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = u_strFoldCase(buffer.data(), static_cast<int32_t>(buffer.size()), src,
                                         static_cast<int32_t>(s.size()), U_FOLD_CASE_DEFAULT, &status);
    if (U_FAILURE(status)) return s.toString().toCaseFolded();
    return QString(reinterpret_cast<const QChar*>(buffer.data()), length);
}

namespace {

// The haystack folded character by character, with the folded offset at which each original
// character starts, so a match in the folded text maps back to whole original characters.
struct FoldedText {
    QString folded;
    std::vector<qsizetype> foldedStarts; // one per character, plus the end
    std::vector<qsizetype> originalStarts;
};

FoldedText foldByCharacter(QStringView s)
{
    FoldedText out;
    if (!s.isEmpty()) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s.data(), s.size());
        qsizetype start = 0;
        for (qsizetype next = finder.toNextBoundary(); next != -1; next = finder.toNextBoundary()) {
            if (next <= start) continue;
            out.foldedStarts.push_back(out.folded.size());
            out.originalStarts.push_back(start);
            out.folded += caseFolded(nfc(s.sliced(start, next - start)));
            start = next;
        }
    }
    out.foldedStarts.push_back(out.folded.size());
    out.originalStarts.push_back(s.size());
    return out;
}

} // namespace

namespace {

// Non-overlapping matches from `from` on, folding the haystack once; stops after `limit` matches.
std::vector<TextRange> findMatches(QStringView haystack, QStringView needle, qsizetype from, size_t limit)
{
    std::vector<TextRange> matches;
    if (needle.isEmpty() || haystack.isEmpty() || from >= haystack.size() || limit == 0) return matches;
    const QString foldedNeedle = caseFolded(nfc(needle));
    if (foldedNeedle.isEmpty()) return matches;
    const FoldedText text = foldByCharacter(haystack);
    const auto& starts = text.foldedStarts;
    size_t i = 0;
    while (i + 1 < starts.size()) {
        if (text.originalStarts[i] < from ||
            !QStringView(text.folded).sliced(starts[i]).startsWith(foldedNeedle)) {
            ++i;
            continue;
        }
        const qsizetype foldedEnd = starts[i] + foldedNeedle.size();
        size_t end = i + 1;
        while (end < starts.size() && starts[end] < foldedEnd)
            ++end;
        if (end == starts.size() || starts[end] != foldedEnd) {
            ++i; // the match would end inside a character
            continue;
        }
        matches.push_back(TextRange{text.originalStarts[i], text.originalStarts[end]});
        if (matches.size() == limit) break;
        i = end;
    }
    return matches;
}

} // namespace

std::optional<TextRange> findCaseInsensitive(QStringView haystack, QStringView needle, qsizetype from)
{
    const auto matches = findMatches(haystack, needle, from, 1);
    if (matches.empty()) return std::nullopt;
    return matches.front();
}

std::vector<TextRange> findAllCaseInsensitive(QStringView haystack, QStringView needle)
{
    return findMatches(haystack, needle, 0, std::numeric_limits<size_t>::max());
}

bool containsCaseInsensitive(QStringView haystack, QStringView needle)
{
    return findCaseInsensitive(haystack, needle).has_value();
}

bool equalsCaseInsensitive(QStringView a, QStringView b)
{
    return caseFolded(nfc(a)) == caseFolded(nfc(b));
}

} // namespace tulvo::text

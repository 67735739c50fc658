#include "translation/ListMarker.h"

#include "core/TextRules.h"

#include <QStringList>
#include <QTextBoundaryFinder>

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <vector>

namespace tulvo {

namespace list_marker_detail {

constexpr std::array<char32_t, 15> kBullets{U'\u2022', U'\u2023', U'\u25E6', U'\u00B7', U'\u25AA',
                                            U'\u25AB', U'\u25B8', U'\u25B9', U'\u25CF', U'\u25CB',
                                            U'\u2013', U'\u2014', U'-',      U'*',      U'+'};
// Circled numbers one to twenty, then parenthesised ideographs one to ten.
constexpr char32_t kFirstCircled = 0x2460, kLastCircled = 0x2473;
constexpr char32_t kFirstParenthesisedIdeograph = 0x3220, kLastParenthesisedIdeograph = 0x3229;
// The ideographic numerals one to ten, which number items besides digits and letters.
constexpr std::array<char32_t, 10> kCJKNumerals{0x4E00, 0x4E8C, 0x4E09, 0x56DB, 0x4E94,
                                                0x516D, 0x4E03, 0x516B, 0x4E5D, 0x5341};
// Only this many characters at the start of a line are looked at for a numbered marker, and its
// token is shorter than kMaxTokenLength.
constexpr qsizetype kNumberedWindow = 6;
constexpr qsizetype kMaxTokenLength = 5;

constexpr char32_t kIdeographicComma = 0x3001;
constexpr char32_t kFullwidthRightParenthesis = 0xFF09;
constexpr char32_t kIdeographicFullStop = 0x3002;
constexpr char32_t kFullwidthColon = 0xFF1A;
constexpr char32_t kNoBreakSpace = 0x00A0;

// The one scalar a character is made of; 0 for a character of several scalars (a base with marks).
// None of the characters looked for here has a decomposition, so a character of several scalars is
// never canonically equal to one of them and no normalisation is needed.
char32_t soleScalar(QStringView character)
{
    if (character.size() == 1) return character[0].isSurrogate() ? 0 : character[0].unicode();
    if (character.size() == 2 && character[0].isHighSurrogate() && character[1].isLowSurrogate())
        return QChar::surrogateToUcs4(character[0], character[1]);
    return 0;
}

char32_t firstScalar(QStringView character)
{
    if (character.size() >= 2 && character[0].isHighSurrogate() && character[1].isLowSurrogate())
        return QChar::surrogateToUcs4(character[0], character[1]);
    return character.isEmpty() ? 0 : character[0].unicode();
}

bool isBlank(QStringView character)
{
    const char32_t c = soleScalar(character);
    return c == U' ' || c == U'\t' || c == kNoBreakSpace;
}

bool isBullet(QStringView character)
{
    const char32_t c = soleScalar(character);
    return c != 0 && std::find(kBullets.begin(), kBullets.end(), c) != kBullets.end();
}

bool isStandalone(QStringView character)
{
    const char32_t c = soleScalar(character);
    return (c >= kFirstCircled && c <= kLastCircled) ||
           (c >= kFirstParenthesisedIdeograph && c <= kLastParenthesisedIdeograph);
}

bool isLetter(QStringView character)
{
    return u_hasBinaryProperty(static_cast<UChar32>(firstScalar(character)), UCHAR_ALPHABETIC);
}

bool isNumber(QStringView character)
{
    return u_getIntPropertyValue(static_cast<UChar32>(firstScalar(character)), UCHAR_NUMERIC_TYPE) !=
           U_NT_NONE;
}

bool isCJKNumeral(QStringView character)
{
    const char32_t c = soleScalar(character);
    return c != 0 && std::find(kCJKNumerals.begin(), kCJKNumerals.end(), c) != kCJKNumerals.end();
}

bool isRomanNumeral(QStringView token)
{
    static const QStringList numerals{QStringLiteral("i"), QStringLiteral("ii"), QStringLiteral("iii"),
                                      QStringLiteral("iv"), QStringLiteral("v")};
    return numerals.contains(text::lowercased(token));
}

// The user-perceived characters of a text, found from its start only as far as they are asked for:
// a marker is decided within its first few characters.
class Characters {
public:
    explicit Characters(QStringView text)
        : m_text(text), m_finder(QTextBoundaryFinder::Grapheme, text.data(), text.size())
    {
    }

    // Character `index`; empty past the end.
    QStringView at(qsizetype index)
    {
        if (!reach(index + 1)) return {};
        return m_text.sliced(m_bounds[index], m_bounds[index + 1] - m_bounds[index]);
    }
    // Where character `index` begins (the text's length past the end).
    qsizetype offset(qsizetype index) { return reach(index) ? m_bounds[index] : m_text.size(); }
    // The text from character `index` on.
    QString from(qsizetype index) { return m_text.sliced(offset(index)).toString(); }
    // The index of the first character at or after `index` that `skipped` does not take.
    template <typename Predicate> qsizetype skipping(qsizetype index, Predicate skipped)
    {
        while (!at(index).isEmpty() && skipped(at(index)))
            ++index;
        return index;
    }

private:
    // Whether boundary `count` (0 is the text's start) exists.
    bool reach(qsizetype count)
    {
        while (static_cast<qsizetype>(m_bounds.size()) <= count && !m_ended) {
            const qsizetype next = m_text.isEmpty() ? -1 : m_finder.toNextBoundary();
            if (next <= m_bounds.back())
                m_ended = true;
            else
                m_bounds.push_back(next);
        }
        return static_cast<qsizetype>(m_bounds.size()) > count;
    }

    QStringView m_text;
    QTextBoundaryFinder m_finder;
    std::vector<qsizetype> m_bounds{0};
    bool m_ended = false;
};

} // namespace list_marker_detail

namespace ListMarker {

std::optional<Split> split(QStringView text)
{
    using namespace list_marker_detail;
    Characters characters(text);
    const qsizetype start = characters.skipping(0, list_marker_detail::isBlank);
    const QStringView first = characters.at(start);
    if (first.isEmpty()) return std::nullopt;

    if (isBullet(first)) {
        if (!isBlank(characters.at(start + 1))) return std::nullopt;
        QString body = characters.from(characters.skipping(start + 1, list_marker_detail::isBlank));
        if (body.isEmpty()) return std::nullopt;
        return Split{first.toString(), std::move(body)};
    }

    if (isStandalone(first)) {
        const auto separator = [](QStringView character) {
            const char32_t c = soleScalar(character);
            return c == U' ' || c == kNoBreakSpace || c == kIdeographicComma || c == U'.';
        };
        QString body = characters.from(characters.skipping(start + 1, separator));
        if (body.isEmpty()) return std::nullopt;
        return Split{first.toString(), std::move(body)};
    }

    const qsizetype windowEnd = start + kNumberedWindow;
    qsizetype tokenEnd = start;
    bool allLetters = true;
    while (tokenEnd < windowEnd) {
        const QStringView character = characters.at(tokenEnd);
        if (character.isEmpty()) break;
        const bool letter = isLetter(character);
        if (!isNumber(character) && !letter && !isCJKNumeral(character)) break;
        allLetters = allLetters && letter;
        ++tokenEnd;
        if (tokenEnd - start >= kMaxTokenLength) return std::nullopt;
    }
    // The token must be followed by its punctuation within the window.
    const QStringView punctuationCharacter = tokenEnd < windowEnd ? characters.at(tokenEnd) : QStringView();
    if (tokenEnd == start || punctuationCharacter.isEmpty()) return std::nullopt;

    const char32_t punctuation = soleScalar(punctuationCharacter);
    if (punctuation != U'.' && punctuation != U')' && punctuation != kIdeographicComma &&
        punctuation != kFullwidthRightParenthesis)
        return std::nullopt;
    const qsizetype tail = tokenEnd + 1;
    if (punctuation != kIdeographicComma && !isBlank(characters.at(tail))) return std::nullopt;

    const QStringView token =
        text.sliced(characters.offset(start), characters.offset(tokenEnd) - characters.offset(start));
    if (tokenEnd - start >= 2 && allLetters && !isRomanNumeral(token)) return std::nullopt;

    QString body = characters.from(characters.skipping(tail, list_marker_detail::isBlank));
    if (body.isEmpty()) return std::nullopt;
    return Split{token.toString() + punctuationCharacter.toString(), std::move(body)};
}

bool startsListItem(QStringView text)
{
    return split(text).has_value();
}

QString prefix(QStringView marker, QStringView body)
{
    using namespace list_marker_detail;
    if (marker.isEmpty()) return body.toString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, marker.data(), marker.size());
    finder.toEnd();
    const qsizetype lastStart = std::max<qsizetype>(finder.toPreviousBoundary(), 0);
    const char32_t last = soleScalar(marker.sliced(lastStart));
    const bool joinsDirectly = last == kIdeographicComma || last == kFullwidthRightParenthesis ||
                               last == kIdeographicFullStop || last == kFullwidthColon;
    return marker.toString() + (joinsDirectly ? QString() : QStringLiteral(" ")) + body.toString();
}

} // namespace ListMarker

} // namespace tulvo

#include "translation/ListMarker.h"

#include "core/TextRules.h"

#include <QStringList>

#include <unicode/uchar.h>

#include <array>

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

// The one scalar a character is made of; 0 for a character of several scalars (a base with marks),
// which is none of the single-scalar characters looked for here.
char32_t soleScalar(const QString& character)
{
    const QString composed = text::nfc(character);
    const auto scalars = composed.toUcs4();
    return scalars.size() == 1 ? scalars.front() : 0;
}

char32_t firstScalar(const QString& character)
{
    const auto scalars = character.toUcs4();
    return scalars.isEmpty() ? 0 : scalars.front();
}

bool isBlank(const QString& character)
{
    const char32_t c = soleScalar(character);
    return c == U' ' || c == U'\t' || c == kNoBreakSpace;
}

bool isBullet(const QString& character)
{
    const char32_t c = soleScalar(character);
    return c != 0 && std::find(kBullets.begin(), kBullets.end(), c) != kBullets.end();
}

bool isStandalone(const QString& character)
{
    const char32_t c = soleScalar(character);
    return (c >= kFirstCircled && c <= kLastCircled) ||
           (c >= kFirstParenthesisedIdeograph && c <= kLastParenthesisedIdeograph);
}

bool isLetter(const QString& character)
{
    return u_hasBinaryProperty(static_cast<UChar32>(firstScalar(character)), UCHAR_ALPHABETIC);
}

bool isNumber(const QString& character)
{
    return u_getIntPropertyValue(static_cast<UChar32>(firstScalar(character)), UCHAR_NUMERIC_TYPE) !=
           U_NT_NONE;
}

bool isCJKNumeral(const QString& character)
{
    const char32_t c = soleScalar(character);
    return c != 0 && std::find(kCJKNumerals.begin(), kCJKNumerals.end(), c) != kCJKNumerals.end();
}

bool isRomanNumeral(const QString& token)
{
    static const QStringList numerals{QStringLiteral("i"), QStringLiteral("ii"), QStringLiteral("iii"),
                                      QStringLiteral("iv"), QStringLiteral("v")};
    return numerals.contains(text::lowercased(token));
}

QString joined(const QStringList& characters, qsizetype from)
{
    QString result;
    for (qsizetype i = from; i < characters.size(); ++i)
        result += characters[i];
    return result;
}

// The index of the first character at or after `from` that `skipped` does not take.
template <typename Predicate>
qsizetype skipping(const QStringList& characters, qsizetype from, Predicate skipped)
{
    while (from < characters.size() && skipped(characters[from]))
        ++from;
    return from;
}

} // namespace list_marker_detail

namespace ListMarker {

std::optional<Split> split(QStringView text)
{
    using namespace list_marker_detail;
    const QStringList characters = text::graphemeClusters(text);
    const qsizetype start = skipping(characters, 0, isBlank);
    if (start >= characters.size()) return std::nullopt;
    const QString& first = characters[start];

    if (isBullet(first)) {
        if (start + 1 >= characters.size() || !isBlank(characters[start + 1])) return std::nullopt;
        QString body = joined(characters, skipping(characters, start + 1, isBlank));
        if (body.isEmpty()) return std::nullopt;
        return Split{first, std::move(body)};
    }

    if (isStandalone(first)) {
        const auto separator = [](const QString& character) {
            const char32_t c = soleScalar(character);
            return c == U' ' || c == kNoBreakSpace || c == kIdeographicComma || c == U'.';
        };
        QString body = joined(characters, skipping(characters, start + 1, separator));
        if (body.isEmpty()) return std::nullopt;
        return Split{first, std::move(body)};
    }

    const qsizetype windowEnd = std::min(characters.size(), start + kNumberedWindow);
    qsizetype tokenEnd = start;
    while (tokenEnd < windowEnd) {
        const QString& character = characters[tokenEnd];
        if (!isNumber(character) && !isLetter(character) && !isCJKNumeral(character)) break;
        ++tokenEnd;
        if (tokenEnd - start >= kMaxTokenLength) return std::nullopt;
    }
    if (tokenEnd == start || tokenEnd >= windowEnd) return std::nullopt;

    const char32_t punctuation = soleScalar(characters[tokenEnd]);
    if (punctuation != U'.' && punctuation != U')' && punctuation != kIdeographicComma &&
        punctuation != kFullwidthRightParenthesis)
        return std::nullopt;
    const qsizetype tail = tokenEnd + 1;
    if (punctuation != kIdeographicComma && (tail >= characters.size() || !isBlank(characters[tail])))
        return std::nullopt;

    QString token;
    bool allLetters = true;
    for (qsizetype i = start; i < tokenEnd; ++i) {
        token += characters[i];
        allLetters = allLetters && isLetter(characters[i]);
    }
    if (tokenEnd - start >= 2 && allLetters && !isRomanNumeral(token)) return std::nullopt;

    QString body = joined(characters, skipping(characters, tail, isBlank));
    if (body.isEmpty()) return std::nullopt;
    return Split{token + characters[tokenEnd], std::move(body)};
}

bool startsListItem(QStringView text)
{
    return split(text).has_value();
}

QString prefix(QStringView marker, QStringView body)
{
    using namespace list_marker_detail;
    if (marker.isEmpty()) return body.toString();
    const QStringList characters = text::graphemeClusters(marker);
    const char32_t last = soleScalar(characters.back());
    const bool joinsDirectly = last == kIdeographicComma || last == kFullwidthRightParenthesis ||
                               last == kIdeographicFullStop || last == kFullwidthColon;
    return marker.toString() + (joinsDirectly ? QString() : QStringLiteral(" ")) + body.toString();
}

} // namespace ListMarker

} // namespace tulvo

#include "translation/WordLookup.h"

#include "core/TextRules.h"
#include "translation/TranslationLanguagePolicy.h"

#include <QChar>
#include <QStringView>

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <vector>

namespace tulvo {

namespace word_lookup_detail {

// Trimmed from both ends of a word, in any mix and number.
constexpr std::array<char32_t, 28> kLookupPunctuation{
    U'.',      U',',      U';',      U':',      U'!', U'?',  U'\u3002', U'\uFF0C', U'\uFF1B', U'\uFF1A',
    U'\uFF01', U'\uFF1F', U'\u2026', U'\u3001', U'"', U'\'', U'\u201C', U'\u201D', U'\u2018', U'\u2019',
    U'(',      U')',      U'\uFF08', U'\uFF09', U'[', U']',  U'\u3010', U'\u3011'};

bool isLookupPunctuation(char32_t c)
{
    return std::ranges::find(kLookupPunctuation, c) != kLookupPunctuation.end();
}

bool isIdeograph(char32_t c)
{
    return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF);
}

bool isAlphabetic(char32_t c)
{
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

std::vector<char32_t> scalars(QStringView text)
{
    const QList<uint> codes = text.toUcs4();
    return {codes.begin(), codes.end()};
}

QString fromScalars(const std::vector<char32_t>& codes, std::size_t begin, std::size_t end)
{
    return QString::fromUcs4(codes.data() + begin, static_cast<qsizetype>(end - begin));
}

// Drops scalars that satisfy `trimmed` from both ends.
template <typename Predicate> QString trimmedBy(const QString& text, Predicate trimmed)
{
    const std::vector<char32_t> codes = scalars(text);
    std::size_t begin = 0;
    std::size_t end = codes.size();
    while (begin < end && trimmed(codes[begin]))
        ++begin;
    while (end > begin && trimmed(codes[end - 1]))
        --end;
    return fromScalars(codes, begin, end);
}

char32_t firstScalar(QStringView character)
{
    const QList<uint> codes = character.toUcs4();
    return codes.isEmpty() ? 0 : static_cast<char32_t>(codes.first());
}

} // namespace word_lookup_detail

namespace WordLookup {

bool isCJK(const QString& text)
{
    const auto codes = word_lookup_detail::scalars(text);
    return !codes.empty() && std::ranges::all_of(codes, word_lookup_detail::isIdeograph);
}

std::optional<QString> word(const QString& text)
{
    namespace detail = word_lookup_detail;
    const QString unblanked = detail::trimmedBy(text, text::isWhitespaceOrNewline);
    if (unblanked.isEmpty()) return std::nullopt;
    if (std::ranges::any_of(detail::scalars(unblanked), text::isNewline)) return std::nullopt;

    QString candidate = detail::trimmedBy(unblanked, detail::isLookupPunctuation);
    if (candidate.isEmpty()) return std::nullopt;
    // Both length limits are at most the Latin one: a longer text (a whole page) is turned down
    // before it is split into characters.
    static_assert(maximumCJKLength <= maximumLatinLength);
    if (text::firstGraphemes(candidate, maximumLatinLength).size() < candidate.size()) return std::nullopt;
    // White_Space is exactly what QChar::isSpace accepts.
    if (std::ranges::any_of(detail::scalars(candidate), [](char32_t c) { return QChar::isSpace(c); }))
        return std::nullopt;

    const QStringList characters = text::graphemeClusters(candidate);
    if (isCJK(candidate)) {
        if (characters.size() > maximumCJKLength) return std::nullopt;
        return candidate;
    }
    if (characters.size() > maximumLatinLength) return std::nullopt;

    bool afterLetter = false;
    for (const QString& character : characters) {
        const char32_t first = detail::firstScalar(character);
        if (detail::isAlphabetic(first)) {
            afterLetter = true;
        } else if ((first == U'-' || first == U'\'' || first == U'\u2019') && afterLetter) {
            afterLetter = false;
        } else {
            return std::nullopt;
        }
    }
    if (!afterLetter) return std::nullopt;
    return candidate;
}

bool isSingleWord(const QString& text)
{
    return word(text).has_value();
}

} // namespace WordLookup

namespace ScriptLanguage {

std::optional<QString> guess(const QString& text)
{
    std::vector<char32_t> codes = word_lookup_detail::scalars(text);
    std::erase_if(codes, text::isWhitespaceOrNewline);
    if (codes.empty()) return std::nullopt;

    struct Rule {
        bool (*matches)(char32_t);
        const char16_t* code;
    };
    static constexpr Rule kRules[] = {
        {[](char32_t c) { return c >= 0x3040 && c <= 0x30FF; }, u"ja"},
        {[](char32_t c) { return (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x1100 && c <= 0x11FF); }, u"ko"},
        {[](char32_t c) { return c >= 0x0400 && c <= 0x04FF; }, u"ru"},
        {[](char32_t c) { return c >= 0x0600 && c <= 0x06FF; }, u"ar"},
        {[](char32_t c) { return c >= 0x0E00 && c <= 0x0E7F; }, u"th"},
        {[](char32_t c) { return c >= 0x0900 && c <= 0x097F; }, u"hi"},
        {word_lookup_detail::isIdeograph, u"zh-Hans"},
        {[](char32_t c) { return QChar::isLetter(c) || QChar::isMark(c); }, u"en"},
    };
    for (const Rule& rule : kRules)
        if (std::ranges::any_of(codes, rule.matches)) return QString::fromUtf16(rule.code);
    return std::nullopt;
}

} // namespace ScriptLanguage

namespace SpeechLanguage {

QString resolve(const std::optional<QString>& detected, const QString& word)
{
    if (detected && !detected->isEmpty()) return TranslationLanguagePolicy::normalized(*detected);
    return ScriptLanguage::guess(word).value_or(QStringLiteral("en"));
}

} // namespace SpeechLanguage

} // namespace tulvo

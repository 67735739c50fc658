#include "translation/LanguageDetection.h"

#include "core/TextRules.h"
#include "translation/TranslationLanguagePolicy.h"

namespace tulvo {

namespace detection_detail {

// Texts with fewer letters than this are too short to tell a language.
constexpr int minimumLetters = 4;
// The recogniser sees at most this many characters: a whole page costs what a paragraph does.
constexpr qsizetype recognizerCharacterLimit = 2000;
constexpr int hypothesisCount = 3;
// A recogniser at least this sure is believed outright.
constexpr double confidentProbability = 0.5;
// Below confidence, a recogniser at least this sure is believed for texts of at least this many letters.
constexpr double tentativeProbability = 0.3;
constexpr int tentativeMinimumLetters = 20;

bool isLetter(char32_t scalar)
{
    switch (QChar::category(scalar)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing: return true;
    default: return false;
    }
}

// Calls `visit` with each Unicode scalar of `text`, without copying it.
template <typename Visit> void forEachScalar(QStringView text, Visit visit)
{
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar unit = text[index];
        if (unit.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate()) {
            visit(QChar::surrogateToUcs4(unit, text[index + 1]));
            ++index;
        } else {
            visit(char32_t(unit.unicode()));
        }
    }
}

int letterCount(const QString& text)
{
    int letters = 0;
    forEachScalar(text, [&](char32_t scalar) { letters += isLetter(scalar) ? 1 : 0; });
    return letters;
}

} // namespace detection_detail

namespace LanguageDetector {

std::optional<QString> detect(const QString& text, LanguageRecognizing& recognizer)
{
    using namespace detection_detail;
    const int letters = letterCount(text);
    if (letters < minimumLetters) return std::nullopt;

    const std::vector<LanguageHypothesis> hypotheses =
        recognizer.hypotheses(text::firstGraphemes(text, recognizerCharacterLimit), hypothesisCount);
    const LanguageHypothesis* top = nullptr;
    for (const LanguageHypothesis& hypothesis : hypotheses) {
        if (top == nullptr || hypothesis.probability > top->probability) top = &hypothesis;
    }
    if (top == nullptr) return scriptGuess(text);
    if (top->probability >= confidentProbability) return TranslationLanguagePolicy::normalized(top->code);
    if (std::optional<QString> script = scriptGuess(text)) {
        if (*script == u"zh-Hans" && top->code.startsWith(u"zh"))
            return TranslationLanguagePolicy::normalized(top->code);
        return script;
    }
    if (top->probability >= tentativeProbability && letters >= tentativeMinimumLetters)
        return TranslationLanguagePolicy::normalized(top->code);
    return std::nullopt;
}

std::optional<QString> scriptGuess(const QString& text)
{
    using detection_detail::isLetter;
    int letters = 0;
    int kana = 0;
    int hangul = 0;
    int han = 0;
    detection_detail::forEachScalar(text, [&](char32_t scalar) {
        if (!isLetter(scalar)) return;
        ++letters;
        if (scalar >= 0x3040 && scalar <= 0x30FF)
            ++kana;
        else if ((scalar >= 0xAC00 && scalar <= 0xD7AF) || (scalar >= 0x1100 && scalar <= 0x11FF))
            ++hangul;
        else if ((scalar >= 0x3400 && scalar <= 0x4DBF) || (scalar >= 0x4E00 && scalar <= 0x9FFF) ||
                 (scalar >= 0xF900 && scalar <= 0xFAFF) || (scalar >= 0x20000 && scalar <= 0x2FA1F))
            ++han;
    });
    const int cjk = kana + hangul + han;
    if (letters == 0 || cjk * 3 < letters) return std::nullopt;
    if (kana > 0 && kana * 10 >= cjk) return QStringLiteral("ja");
    if (hangul > 0 && hangul * 2 >= cjk) return QStringLiteral("ko");
    return QStringLiteral("zh-Hans");
}

} // namespace LanguageDetector

} // namespace tulvo

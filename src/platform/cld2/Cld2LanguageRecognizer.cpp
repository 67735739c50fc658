#include "platform/cld2/Cld2LanguageRecognizer.h"

#include <QByteArray>

#include <cld2/public/compact_lang_det.h>
#include <cstdio> // compact_lang_det.h names FILE without including it

#include <limits>

namespace tulvo {

namespace cld2_detail {

// CLD2 reports at most this many languages.
constexpr int cld2AnswerCount = 3;

// The translation code of a CLD2 language, or empty when it is no language to translate from.
QString translationCode(CLD2::Language language)
{
    if (language == CLD2::UNKNOWN_LANGUAGE || language == CLD2::TG_UNKNOWN_LANGUAGE) return {};
    // CLD2's artificial languages (Pig Latin, Klingon, ...) and its script-only answers.
    if (QByteArray(CLD2::LanguageName(language)).startsWith("X_")) return {};
    const QString code = QString::fromLatin1(CLD2::LanguageCode(language));
    if (code == u"zh") return QStringLiteral("zh-Hans");
    if (code == u"iw") return QStringLiteral("he");
    if (code == u"jw") return QStringLiteral("jv");
    if (code == u"zh-Hant") return code;
    // Regional variants ("sr-ME") name their language.
    return code.section(u'-', 0, 0);
}

} // namespace cld2_detail

std::vector<LanguageHypothesis> Cld2LanguageRecognizer::hypotheses(const QString& text, int maximum)
{
    using namespace cld2_detail;
    const QByteArray utf8 = text.toUtf8();
    if (maximum <= 0 || utf8.isEmpty() || utf8.size() > std::numeric_limits<int>::max()) return {};

    CLD2::Language languages[cld2AnswerCount];
    int percents[cld2AnswerCount] = {};
    double normalizedScores[cld2AnswerCount] = {};
    int textBytes = 0;
    bool reliable = false;
    int validPrefixBytes = 0;
    CLD2::ExtDetectLanguageSummaryCheckUTF8(utf8.constData(), static_cast<int>(utf8.size()), true, nullptr, 0,
                                            languages, percents, normalizedScores, nullptr, &textBytes,
                                            &reliable, &validPrefixBytes);

    std::vector<LanguageHypothesis> result;
    for (int index = 0; index < cld2AnswerCount && static_cast<int>(result.size()) < maximum; ++index) {
        const QString code = translationCode(languages[index]);
        if (code.isEmpty() || percents[index] <= 0) continue;
        const double share = percents[index] / 100.0;
        result.push_back({code, reliable ? share : share * unreliableWeight});
    }
    return result;
}

} // namespace tulvo

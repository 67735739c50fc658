#include "ocr/OCRLanguagePreference.h"

#include "platform/OCREngine.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace tulvo {

namespace ocr_language_detail {

struct KnownLanguage {
    const char16_t* identifier;
    const char16_t* engineName;
    // The Debian package that installs the engine's data for the language.
    const char16_t* debianPackage;
};

// The order the settings list them in.
constexpr std::array<KnownLanguage, 15> kKnownLanguages{{
    {u"en-US", u"eng", u"tesseract-ocr-eng"},
    {u"fr-FR", u"fra", u"tesseract-ocr-fra"},
    {u"it-IT", u"ita", u"tesseract-ocr-ita"},
    {u"de-DE", u"deu", u"tesseract-ocr-deu"},
    {u"es-ES", u"spa", u"tesseract-ocr-spa"},
    {u"pt-BR", u"por", u"tesseract-ocr-por"},
    {u"zh-Hans", u"chi_sim", u"tesseract-ocr-chi-sim"},
    {u"zh-Hant", u"chi_tra", u"tesseract-ocr-chi-tra"},
    {u"ja-JP", u"jpn", u"tesseract-ocr-jpn"},
    {u"ko-KR", u"kor", u"tesseract-ocr-kor"},
    {u"ru-RU", u"rus", u"tesseract-ocr-rus"},
    {u"uk-UA", u"ukr", u"tesseract-ocr-ukr"},
    {u"th-TH", u"tha", u"tesseract-ocr-tha"},
    {u"vi-VN", u"vie", u"tesseract-ocr-vie"},
    {u"ar-SA", u"ara", u"tesseract-ocr-ara"},
}};

QString text(const char16_t* literal)
{
    return QString::fromUtf16(literal);
}

QString primarySubtag(QStringView identifier)
{
    qsizetype end = 0;
    while (end < identifier.size() && identifier[end] != u'-' && identifier[end] != u'_')
        ++end;
    return identifier.first(end).toString().toLower();
}

bool isTraditionalChinese(QStringView identifier)
{
    const auto subtags = identifier.toString().split(QRegularExpression(QStringLiteral("[-_]")));
    for (qsizetype i = 1; i < subtags.size(); ++i) {
        const QString subtag = subtags[i];
        if (subtag.compare(u"Hant", Qt::CaseInsensitive) == 0) return true;
        if (subtag.compare(u"Hans", Qt::CaseInsensitive) == 0) return false;
        if (subtag.compare(u"TW", Qt::CaseInsensitive) == 0 ||
            subtag.compare(u"HK", Qt::CaseInsensitive) == 0 ||
            subtag.compare(u"MO", Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace ocr_language_detail

namespace OCRLanguagePreference {

QString baselineLanguage()
{
    return QStringLiteral("en-US");
}

QStringList defaultLanguages()
{
    return {QStringLiteral("zh-Hans"), QStringLiteral("zh-Hant"), QStringLiteral("en-US")};
}

QStringList languages(const std::optional<QStringList>& stored)
{
    QStringList list = stored.value_or(QStringList{});
    if (list.isEmpty()) list = defaultLanguages();
    const bool hasEnglish =
        std::any_of(list.cbegin(), list.cend(), [](const QString& entry) { return entry.startsWith(u"en"); });
    if (!hasEnglish) list.append(baselineLanguage());
    return list;
}

std::optional<QStringList> addingAppLanguage(const std::optional<QStringList>& stored, const QString& code)
{
    QStringList list = languages(stored);
    if (list.contains(code)) return std::nullopt;
    list.append(code);
    return list;
}

QStringList supported(OCREngine& engine)
{
    return supported(engine.installedLanguages());
}

QStringList supported(const std::optional<QStringList>& installedEngineLanguages)
{
    QStringList result;
    if (installedEngineLanguages) {
        for (const auto& known : ocr_language_detail::kKnownLanguages) {
            if (installedEngineLanguages->contains(ocr_language_detail::text(known.engineName)))
                result.append(ocr_language_detail::text(known.identifier));
        }
    }
    if (result.isEmpty()) return defaultLanguages();
    return result;
}

std::optional<QString> engineLanguage(QStringView identifier)
{
    for (const auto& known : ocr_language_detail::kKnownLanguages) {
        if (identifier == QStringView(known.identifier)) return ocr_language_detail::text(known.engineName);
    }
    const QString primary = ocr_language_detail::primarySubtag(identifier);
    if (primary.isEmpty()) return std::nullopt;
    if (primary == u"zh")
        return ocr_language_detail::isTraditionalChinese(identifier) ? QStringLiteral("chi_tra")
                                                                     : QStringLiteral("chi_sim");
    for (const auto& known : ocr_language_detail::kKnownLanguages) {
        if (ocr_language_detail::primarySubtag(QStringView(known.identifier)) == primary)
            return ocr_language_detail::text(known.engineName);
    }
    return std::nullopt;
}

std::optional<QString> languageIdentifier(QStringView engineName)
{
    for (const auto& known : ocr_language_detail::kKnownLanguages) {
        if (engineName == QStringView(known.engineName)) return ocr_language_detail::text(known.identifier);
    }
    return std::nullopt;
}

QStringList missingLanguages(const QStringList& installedEngineLanguages)
{
    QStringList result;
    for (const auto& known : ocr_language_detail::kKnownLanguages) {
        if (!installedEngineLanguages.contains(ocr_language_detail::text(known.engineName)))
            result.append(ocr_language_detail::text(known.identifier));
    }
    return result;
}

std::optional<QString> debianPackage(QStringView identifier)
{
    for (const auto& known : ocr_language_detail::kKnownLanguages) {
        if (identifier == QStringView(known.identifier))
            return ocr_language_detail::text(known.debianPackage);
    }
    return std::nullopt;
}

QStringList engineLanguages(const QStringList& identifiers, const QStringList& installedEngineLanguages)
{
    QStringList result;
    for (const QString& identifier : identifiers) {
        const auto name = engineLanguage(identifier);
        if (name && installedEngineLanguages.contains(*name) && !result.contains(*name)) result.append(*name);
    }
    return result;
}

} // namespace OCRLanguagePreference

} // namespace tulvo

#include "ocr/RecognitionLanguages.h"

#include "ocr/OCRLanguagePreference.h"
#include "ocr/OCRSettings.h"
#include "settings/SettingsService.h"

namespace tulvo {

RecognitionLanguages::RecognitionLanguages(SettingsService& settings)
    : m_languages(OCRLanguagePreference::languages(settings.current<OCRSettings>().recognitionLanguages))
{
    m_subscription = settings.subscribe<OCRSettings>([this](const OCRSettings&, const OCRSettings& current) {
        QStringList languages = OCRLanguagePreference::languages(current.recognitionLanguages);
        const std::lock_guard lock(m_mutex);
        m_languages = std::move(languages);
    });
}

QStringList RecognitionLanguages::current() const
{
    const std::lock_guard lock(m_mutex);
    return m_languages;
}

} // namespace tulvo

#include "ocr/RecognitionLanguages.h"

#include "ocr/OCRLanguagePreference.h"
#include "settings/SettingsService.h"

namespace tulvo {

RecognitionLanguages::RecognitionLanguages(SettingsService& settings)
    : m_languages(OCRLanguagePreference::languages(settings.current().ocrRecognitionLanguages))
{
    m_subscription =
        settings.subscribe(SettingsGroup::ocr, [this](const AppSettings&, const AppSettings& current) {
            QStringList languages = OCRLanguagePreference::languages(current.ocrRecognitionLanguages);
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

#include "editor/ServiceEditorTranslationHost.h"

#include "core/MainQueue.h"
#include "localization/LanguageDisplayName.h"
#include "localization/Localization.h"
#include "ocr/TranslationDiagnostics.h"
#include "translation/TranslationAvailability.h"
#include "translation/TranslationErrorPresenter.h"
#include "translation/TranslationPreferences.h"
#include "translation/TranslationService.h"

namespace tulvo::editor {

ServiceEditorTranslationHost::ServiceEditorTranslationHost(Deps deps) : m_deps(std::move(deps)) {}

ServiceEditorTranslationHost::~ServiceEditorTranslationHost() = default;

std::vector<TranslationProviderConfiguration> ServiceEditorTranslationHost::providers() const
{
    return m_deps.preferences.providers();
}

std::optional<TranslationProviderConfiguration>
ServiceEditorTranslationHost::provider(const QString& id) const
{
    return m_deps.preferences.provider(id);
}

bool ServiceEditorTranslationHost::isAvailable() const
{
    return m_deps.availability.isAvailable();
}

bool ServiceEditorTranslationHost::isReady(const TranslationProviderConfiguration& configuration) const
{
    return m_deps.availability.isReady(configuration);
}

QString ServiceEditorTranslationHost::displayName(const TranslationProviderConfiguration& configuration) const
{
    return configuration.displayName([this](const QString& key) { return m_deps.localization.string(key); });
}

QString ServiceEditorTranslationHost::unavailableMessage() const
{
    return m_deps.localization.string(m_deps.availability.unavailableReasonKey());
}

QString ServiceEditorTranslationHost::errorMessage(const TranslationError& error) const
{
    return TranslationErrorPresenter::message(error, m_deps.localization,
                                              m_deps.availability.unavailableReasonKey());
}

QString ServiceEditorTranslationHost::pairLabel(const TranslationLanguagePair& pair) const
{
    return LanguageDisplayName::pair(pair.source, pair.target, m_deps.localization);
}

QString ServiceEditorTranslationHost::languageName(const QString& code) const
{
    return LanguageDisplayName::of(code, m_deps.localization);
}

QString ServiceEditorTranslationHost::text(const QString& key, const std::vector<QString>& arguments) const
{
    if (arguments.empty()) return m_deps.localization.string(key);
    const std::vector<LocalizationArgument> values(arguments.begin(), arguments.end());
    return m_deps.localization.string(key, values);
}

QString ServiceEditorTranslationHost::targetLanguage() const
{
    return m_deps.preferences.targetLanguage();
}

void ServiceEditorTranslationHost::makeDefaultTarget(const QString& code)
{
    m_deps.preferences.makeDefaultTarget(code);
}

void ServiceEditorTranslationHost::setSessionTargetOverride(const QString& code)
{
    m_deps.service.setSessionTargetOverride(code);
}

std::shared_ptr<TranslationDiagnostics::Run>
ServiceEditorTranslationHost::beginDiagnostics(const QString& label)
{
    const TranslationProviderConfiguration selected = m_deps.preferences.selectedProvider();
    return TranslationDiagnostics::begin(label,
                                         {selected.id, rawName(selected.kind),
                                          m_deps.preferences.targetLanguage(),
                                          m_deps.preferences.secondaryLanguage()},
                                         m_deps.log);
}

void ServiceEditorTranslationHost::note(const QString& text)
{
    if (m_deps.log.logFolder.isEmpty() || !m_deps.log.clock)
        TranslationDiagnostics::note(text);
    else
        TranslationDiagnostics::note(text, m_deps.log.logFolder, *m_deps.log.clock);
}

void ServiceEditorTranslationHost::lookUpWord(const QString& text, LookUpDone done)
{
    if (m_deps.lookUp) {
        m_deps.lookUp(text, std::move(done));
        return;
    }
    m_deps.mainQueue->async([done = std::move(done)] { done(std::nullopt); });
}

} // namespace tulvo::editor

#pragma once

// The editor's translation host over the application's translation objects: the engines and their
// readiness from the availability rules, the texts from the localization, the languages from the
// preferences, the session's target from the translation service, the log in the translation log.
// The dictionary is the application's, reached through `lookUp`.
//
// Main thread. Everything given by reference must outlive the host.

#include "editor/EditorTranslation.h"
#include "translation/TranslationDiagnosticRuns.h"

#include <functional>
#include <memory>

namespace tulvo {
class LocalizationManager;
class MainQueue;
class TranslationAvailability;
class TranslationPreferences;
class TranslationService;
} // namespace tulvo

namespace tulvo::editor {

class ServiceEditorTranslationHost final : public EditorTranslationHost {
public:
    struct Deps {
        std::shared_ptr<MainQueue> mainQueue;
        const TranslationAvailability& availability;
        TranslationPreferences& preferences;
        TranslationService& service;
        const LocalizationManager& localization;
        // Where the translation log's runs write; the default: the launch log's folder.
        TranslationDiagnostics::RunEnvironment log;
        // The dictionary entry of one word; none: no entries.
        std::function<void(const QString& text, LookUpDone done)> lookUp;
    };

    explicit ServiceEditorTranslationHost(Deps deps);
    ~ServiceEditorTranslationHost() override;

    std::vector<TranslationProviderConfiguration> providers() const override;
    std::optional<TranslationProviderConfiguration> provider(const QString& id) const override;
    bool isAvailable() const override;
    bool isReady(const TranslationProviderConfiguration& configuration) const override;
    QString displayName(const TranslationProviderConfiguration& configuration) const override;
    QString unavailableMessage() const override;
    QString errorMessage(const TranslationError& error) const override;
    QString pairLabel(const TranslationLanguagePair& pair) const override;
    QString languageName(const QString& code) const override;
    QString text(const QString& key, const std::vector<QString>& arguments) const override;
    QString targetLanguage() const override;
    void makeDefaultTarget(const QString& code) override;
    void setSessionTargetOverride(const QString& code) override;
    std::shared_ptr<TranslationDiagnostics::Run> beginDiagnostics(const QString& label) override;
    void note(const QString& text) override;
    void lookUpWord(const QString& text, LookUpDone done) override;

private:
    Deps m_deps;
};

} // namespace tulvo::editor

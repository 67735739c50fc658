#pragma once

// The clipboard panel's translation host over the application's translation objects: the engines and
// their readiness from the availability rules, the languages and the pane's height from the
// preferences, translations through the translation service, the text of pictures from the text
// recognizer, words from the dictionary, the floating cards and the clipboard through translation's
// module, which owns them. It also makes the dictionary entry views of the preview's translation pane.
//
// The engine a clip starts with is the first one that can run: the settings' first engine is the
// on-device one unless the user moved another above it, and that engine never runs on this system,
// so starting with it would make every first translation fail.
//
// Main thread. Text recognition runs on the background executor and answers through the main queue;
// nothing answers once the host is gone. Everything given by reference must outlive the host.

#include "panel/ClipTranslationHost.h"
#include "panelview/ClipTranslationPane.h"
#include "translation/TranslationDiagnosticRuns.h"

#include "core/Lifetime.h"

#include <functional>
#include <memory>

namespace tulvo {

class BackgroundExecutor;
class DictionaryService;
class LanguageRecognizing;
class LocalizationManager;
class MainQueue;
class TextRecognizing;
class TranslationAvailability;
class TranslationPreferences;
class WordSpeaker;

class PanelClipTranslationHost final : public ClipTranslationHost {
public:
    // The floating translation cards and the clipboard, as translation has them.
    class Cards {
    public:
        virtual ~Cards() = default;
        // Cards can open now (they exist once the pins do).
        virtual bool canOpenCards() const = 0;
        virtual void presentImageCard(const QImage& image, const QRectF& screenRect) = 0;
        virtual void presentTranslationCard(const QString& source, const QString& translation,
                                            const TranslationLanguagePair& pair, const QString& engine) = 0;
        // Writes a text to the clipboard as the program's own, which the history records.
        virtual void copyText(const QString& text) = 0;

    protected:
        Cards() = default;
        Cards(const Cards&) = default;
        Cards& operator=(const Cards&) = default;
    };

    struct Deps {
        std::shared_ptr<MainQueue> mainQueue;
        BackgroundExecutor& executor;
        const TranslationAvailability& availability;
        TranslationPreferences& preferences;
        TranslationService& service;
        DictionaryService& dictionary;
        const LocalizationManager& localization;
        // Tells the language of a text; none: no language is told.
        std::shared_ptr<LanguageRecognizing> languages;
        // Reads pictures; asked off the main thread and held by the reading under way.
        std::shared_ptr<TextRecognizing> recognizer;
        // Speaks the words of the pane's dictionary entries.
        WordSpeaker& speaker;
        // Where the translation log's runs write; the default: the launch log's folder.
        TranslationDiagnostics::RunEnvironment log;
        Cards& cards;
    };

    explicit PanelClipTranslationHost(Deps deps);
    ~PanelClipTranslationHost() override;
    PanelClipTranslationHost(const PanelClipTranslationHost&) = delete;
    PanelClipTranslationHost& operator=(const PanelClipTranslationHost&) = delete;

    // The preview pane's dictionary entry views, speaking through the speaker; they must go before
    // the host.
    ClipDictionaryViewMaker dictionaryViews();

    bool isAvailable() const override;
    std::vector<TranslationProviderConfiguration> providers() const override;
    // The first engine that can run; the settings' first when none can.
    TranslationProviderConfiguration selectedProvider() const override;
    std::optional<TranslationProviderConfiguration> provider(const QString& id) const override;
    // The first engine of the list that can run, or none.
    std::optional<TranslationProviderConfiguration> providerForNewTranslation() const override;
    bool isReady(const TranslationProviderConfiguration& provider) const override;
    QString targetLanguage() const override;
    QStringList suggestedTargets(const QString& excluding, int limit) const override;
    std::optional<QString> detectLanguage(const QString& text) const override;
    QString languageName(const QString& code) const override;
    QString pairLabel(const std::optional<QString>& source, const QString& target) const override;
    QString errorMessage(const TranslationError& error) const override;
    std::optional<double> clipPaneHeight() const override;
    void setClipPaneHeight(std::optional<double> height) override;
    std::shared_ptr<TranslationDiagnostics::Run> beginDiagnostics(const QString& label) override;

    void translate(const QString& text, TranslationOptions options,
                   TranslationService::Completion done) override;
    void recognizeText(const QImage& image, std::function<void(QString)> done) override;
    void lookUpWord(const QString& text, std::function<void(std::optional<DictionaryEntry>)> done) override;
    void bilingualEntry(const DictionaryEntry& entry, const QString& target,
                        const std::optional<TranslationProviderConfiguration>& provider,
                        std::function<void(DictionaryEntry)> done) override;

    bool cardsHaveHostActions() const override;
    void presentImageCard(const QImage& image, const QRectF& screenRect) override;
    void presentTranslationCard(const QString& source, const QString& translation,
                                const TranslationLanguagePair& pair, const QString& engine) override;

    void copyDerivedText(const QString& text) override;

private:
    Deps m_deps;
    // Last: ends first, so no answer reaches a caller once the host is gone.
    Lifetime m_lifetime;
};

} // namespace tulvo

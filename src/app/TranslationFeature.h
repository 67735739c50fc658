#pragma once

// Translation as the application runs it. The engine room: the history file, the preferences, the
// API keys in the desktop's keyring, which engines are ready, the translation service with its HTTP
// client and language detection, the pipeline that reads and translates pictures, the dictionary and
// the word speaker; what the editors ask of translation. Then the floating translation cards, the
// settings pages, and what the capture side asks (the cards for a picked region, whether an engine
// can be used).
//
// Made at launch where the desktop offers what translation needs (TranslationPlatform), before the
// annotation editors (which translate through it); the cards come once the pins exist (a card's
// pinch goes where the pins' goes). Without the platform translation is not offered at all.
//
// Main thread; waiting work runs on the background executor.

#include "capture/RegionTranslationCards.h"
#include "core/Subscription.h"
#include "product/BuildTarget.h"
#include "settingswindow/SettingsPageContribution.h"
#include "translationsettings/TranslationHistoryPage.h"
#include "ui/PanelTheme.h"

#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace tulvo {

class BackgroundExecutor;
class Clock;
class DesktopCompositing;
class DictionaryEntry;
class DictionarySource;
class DictionaryService;
class HttpClient;
class LanguageRecognizing;
class LocalizationManager;
class MainQueue;
class OwnPasteboardLedger;
class PanelClipTranslationHost;
class GeneralPasteboard;
class PinnedStickerMagnifyEventRouter;
class PinnedContentPayload;
class PinnedImageTranslating;
class PipelineTranslationCardWork;
class QtCardDesktop;
class RecognitionLanguages;
class RegionTranslationController;
class SecretStore;
class ServicePipelineTranslating;
class SettingsService;
class SpeechSynth;
class TextRecognizing;
class TranslationAvailability;
class TranslationConnectionTest;
class TranslationHistoryStore;
class TranslationKeychain;
class TranslationPipeline;
class TranslationPreferences;
class TranslationService;
struct TranslationCardActions;
struct TranslationSettingsDeps;
class WordSpeaker;
namespace editor {
class EditorTranslationHost;
}

// What translation needs of the desktop.
struct TranslationPlatform {
    // Where the engines' API keys are kept (never a plain file).
    std::shared_ptr<SecretStore> secrets;
    // Tells the language of a text.
    std::shared_ptr<LanguageRecognizing> languages;
    // Entries of single words, offline.
    std::shared_ptr<DictionarySource> dictionary;
    // Opens the speech synthesiser, at the first word spoken; none: words are not spoken.
    std::function<std::unique_ptr<SpeechSynth>()> openSpeech;
};

class TranslationFeature final : public SettingsPageSource,
                                 private RegionTranslationCards,
                                 private TranslationAvailabilityCheck,
                                 private TranslationTextPinning,
                                 private TranslationHistoryRequests {
public:
    // Each reference must outlive the feature.
    struct Deps {
        std::shared_ptr<MainQueue> mainQueue;
        std::shared_ptr<const Clock> clock;
        BackgroundExecutor& executor;
        std::shared_ptr<LocalizationManager> texts;
        SettingsService& settings;
        TranslationPlatform platform;
        // Reads pictures in the OCR languages in force; made later in launching, read at each use.
        const std::shared_ptr<TextRecognizing>& recognizer;
        std::shared_ptr<const RecognitionLanguages> recognitionLanguages;
        // The clipboard a card's copy writes to, as the program's own write; opened later in launching
        // than translation is made, so read at each use.
        const std::shared_ptr<GeneralPasteboard>& pasteboard;
        std::shared_ptr<OwnPasteboardLedger> ownWrites;
        // The history file's folder (the application's data folder) and the translation log's.
        QString dataFolder;
        QString logFolder;
        BuildProduct product = BuildProduct::tulvo;
        // The desktop's preferred languages, most preferred first.
        std::function<QStringList()> preferredLanguages;
        // The program's look now.
        std::function<PanelTheme()> theme;
    };

    explicit TranslationFeature(Deps deps);
    ~TranslationFeature() override;
    TranslationFeature(const TranslationFeature&) = delete;
    TranslationFeature& operator=(const TranslationFeature&) = delete;

    // Opens a pin of `payload`, starting at `frame` (global, y down) when one is given.
    using PinOpening =
        std::function<void(const PinnedContentPayload& payload, const std::optional<QRectF>& frame)>;

    // The floating cards; a card's pinch goes to `pinches`, and what a card pins to `pin`.
    void openCards(PinnedStickerMagnifyEventRouter& pinches, DesktopCompositing* compositing, PinOpening pin);
    // Closes every card and opens no more.
    void closeCards();
    // After the look changed.
    void applyTheme(const PanelTheme& theme);

    TranslationPreferences& preferences() { return *m_preferences; }
    TranslationService& service() { return *m_service; }
    // What the editors ask of translation.
    TranslationPipeline& pipeline() { return *m_pipeline; }
    editor::EditorTranslationHost& editorHost() { return *m_editorHost; }
    // What the clipboard panel asks of translation, and its pane's dictionary views.
    PanelClipTranslationHost& panelHost() { return *m_panelHost; }
    // What an image pin's translate asks.
    PinnedImageTranslating& pinTranslation();
    // The compact entry of one word, for the editors' translate row.
    QWidget* dictionaryEntryView(const DictionaryEntry& entry, const std::optional<QString>& detectedLanguage,
                                 QWidget* parent);
    // What the capture side asks; null before openCards().
    CaptureTranslation captureTranslation(AnnotationEditorOpening& translatingEditor);

    std::vector<SettingsPageContribution> settingsPages() override;

private:
    // RegionTranslationCards
    void present(const QImage& image, const QRectF& screenRect,
                 RegionTranslationCards::Actions actions) override;
    void dismissTransient() override;
    void setHostActions(std::function<std::optional<RegionTranslationCards::Actions>()> hostActions) override;
    // TranslationAvailabilityCheck
    bool isAvailable() const override;
    QString unavailableReasonKey() const override;
    // TranslationTextPinning
    void pinText(const QString& text, const QString& title,
                 const std::optional<QRectF>& preferredFrame) override;
    // TranslationHistoryRequests
    bool presentCard(const QString& source, const QString& translation, const TranslationLanguagePair& pair,
                     const QString& engine) override;
    void copyText(const QString& text) override;
    // What every card asks of the application: the clipboard and the pins.
    TranslationCardActions cardActions();

    Deps m_deps;
    std::shared_ptr<HttpClient> m_http;
    std::unique_ptr<TranslationHistoryStore> m_history;
    std::unique_ptr<TranslationPreferences> m_preferences;
    std::unique_ptr<TranslationKeychain> m_keychain;
    std::shared_ptr<TranslationAvailability> m_availability;
    std::unique_ptr<TranslationService> m_service;
    std::unique_ptr<ServicePipelineTranslating> m_translator;
    std::unique_ptr<TranslationPipeline> m_pipeline;
    std::unique_ptr<DictionaryService> m_dictionary;
    std::unique_ptr<PipelineTranslationCardWork> m_cardWork;
    std::unique_ptr<SpeechSynth> m_speech;
    std::unique_ptr<WordSpeaker> m_speaker;
    std::unique_ptr<editor::EditorTranslationHost> m_editorHost;
    std::unique_ptr<PanelClipTranslationHost> m_panelHost;
    std::unique_ptr<TranslationConnectionTest> m_connectionTest;
    std::unique_ptr<TranslationSettingsDeps> m_settingsDeps;
    std::unique_ptr<QtCardDesktop> m_cardDesktop;
    std::unique_ptr<RegionTranslationController> m_cards;
    std::unique_ptr<PinnedImageTranslating> m_pinTranslation;
    // Opens the pins a card asks for.
    PinOpening m_pin;
};

} // namespace tulvo

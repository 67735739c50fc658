#pragma once

// Translation as the application runs it. The engine room: the history file, the preferences, the
// API keys in the desktop's keyring, which engines are ready, the translation service with its HTTP
// client and language detection, the pipeline that reads and translates pictures, the dictionary and
// the word speaker. It offers what the editors ask of translation, what the clipboard panel asks,
// an image pin's translate and the translation settings pages. The floating cards are a module of
// their own (TranslationCardsModule), made once the pins are there; until the cards run, nothing
// here opens one.
//
// Made where the desktop offers what translation needs (TranslationDesktop); without it translation
// is not offered at all.
//
// Main thread; waiting work runs on the background executor.

#include "clipboardpanel/ClipboardPanelTranslation.h"
#include "core/Module.h"
#include "core/ModuleResolver.h"
#include "core/Subscription.h"
#include "editorview/EditorTranslation.h"
#include "pinwindow/PinnedImageTranslating.h"
#include "product/BuildTarget.h"
#include "settingswindow/SettingsPageContribution.h"
#include "translation/TranslationDiagnosticRuns.h"
#include "translation/TranslationPlatform.h"
#include "translationcardview/PanelClipTranslationHost.h"
#include "translationsettings/TranslationHistoryPage.h"
#include "ui/PanelTheme.h"

#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QImage;
class QWidget;

namespace tulvo {

class CaptureServices;

class BackgroundExecutor;
class Clock;
class CommandRegistry;
class DesktopAppearance;
class DictionaryService;
class GeneralPasteboard;
class HttpClient;
class LocalizationManager;
class MainQueue;
class OwnPasteboardLedger;
class PipelineTranslationCardWork;
class RecognitionLanguages;
class ServicePipelineTranslating;
class SettingsService;
class SpeechSynth;
class TextRecognitionAccess;
class TextRecognizing;
class TranslationAvailability;
class TranslationConnectionTest;
class TranslationHistoryStore;
class TranslationKeychain;
class TranslationPipeline;
class TranslationPreferences;
class TranslationService;
struct TranslationSettingsDeps;
class WordSpeaker;

// The floating cards as the engine room reaches them while the cards' module runs.
class TranslationCardPresenting {
public:
    virtual ~TranslationCardPresenting() = default;
    // A card for `image` (device pixels) at `screenRect` (global, y down), with the program's actions.
    virtual void presentImageCard(const QImage& image, const QRectF& screenRect) = 0;
    // A card with these ready texts, kept on screen; false when none can be shown.
    virtual bool presentTranslationCard(const QString& source, const QString& translation,
                                        const TranslationLanguagePair& pair, const QString& engine) = 0;

protected:
    TranslationCardPresenting() = default;
    TranslationCardPresenting(const TranslationCardPresenting&) = default;
    TranslationCardPresenting& operator=(const TranslationCardPresenting&) = default;
};

class TranslationModule final : public Module,
                                public SettingsPageSource,
                                public PinnedImageTranslating,
                                public EditorTranslation,
                                public ClipboardPanelTranslation,
                                private PanelClipTranslationHost::Cards,
                                private TranslationHistoryRequests {
public:
    static constexpr LaunchPhase kLaunchPhase = LaunchPhase::made;
    using Offers = ModuleTypes<TranslationModule, SettingsPageSource, PinnedImageTranslating,
                               EditorTranslation, ClipboardPanelTranslation>;
    using Needs =
        ModuleTypes<CaptureServices, DesktopAppearance, SettingsService, std::shared_ptr<const Clock>,
                    std::shared_ptr<MainQueue>, std::shared_ptr<BackgroundExecutor>,
                    std::shared_ptr<LocalizationManager>, std::shared_ptr<CommandRegistry>,
                    std::shared_ptr<OwnPasteboardLedger>, TextRecognitionAccess>;
    // Its factory: made from the services and modules it declares, over what the application opened
    // or chose for it.
    static ModuleResolver::Factory<TranslationModule> factory(TranslationPlatform platform,
                                                              QString dataFolder, QString logFolder);

    // Each reference must outlive the module.
    struct Deps {
        std::shared_ptr<MainQueue> mainQueue;
        std::shared_ptr<const Clock> clock;
        BackgroundExecutor& executor;
        std::shared_ptr<LocalizationManager> texts;
        SettingsService& settings;
        // Where the module says translation runs.
        CommandRegistry& commands;
        // What the desktop offers translation (TranslationDesktop::openTranslation()).
        TranslationPlatform platform;
        // Reads pictures in the OCR languages in force; made before the module, read at each use.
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
        // Whether the desktop looks dark now (with the appearance settings, the program's look).
        const DesktopAppearance& appearance;
    };

    explicit TranslationModule(Deps deps);
    ~TranslationModule() override;
    TranslationModule(const TranslationModule&) = delete;
    TranslationModule& operator=(const TranslationModule&) = delete;

    // Says translation runs: the settings window's page and shortcut, the editors' translate row.
    void start() override;
    void stop() override;

    // The floating cards while their module runs; null: none (a card opens nowhere).
    void setCards(TranslationCardPresenting* cards) { m_cards = cards; }

    // What the cards are made of.
    const std::shared_ptr<MainQueue>& mainQueue() const { return m_deps.mainQueue; }
    LocalizationManager& texts() const { return *m_deps.texts; }
    TranslationPreferences& preferences() { return *m_preferences; }
    TranslationService& service() { return *m_service; }
    const std::shared_ptr<TranslationAvailability>& availability() const { return m_availability; }
    PipelineTranslationCardWork& cardWork() { return *m_cardWork; }
    DictionaryService& dictionary() { return *m_dictionary; }
    WordSpeaker& speaker() { return *m_speaker; }
    TranslationDiagnostics::RunEnvironment log() const { return {m_deps.clock, m_deps.logFolder}; }
    // The program's look now.
    PanelTheme theme() const;
    // Writes a text to the clipboard as the program's own (derived) write.
    void copyText(const QString& text) override;

    // What the clipboard panel asks of translation.
    PanelClipTranslationHost& panelHost() { return *m_panelHost; }

    // SettingsPageSource
    std::vector<SettingsPageContribution> settingsPages() override;
    // PinnedImageTranslating: an image pin's translate, offered while an engine can be used, turns on
    // the translate mode of the pin's in-place editor, which reads the pin's picture and lays the
    // translations over it.
    bool isAvailable() const override;
    bool translateMode(const editor::AnnotationEditorController& model) const override;
    void toggleTranslate(editor::AnnotationEditorController& model) override;
    void writeLog(const QString& line) override;
    // EditorTranslation
    TranslationPipeline& translationPipeline() override { return *m_pipeline; }
    editor::EditorTranslationHost& editorTranslationHost() override { return *m_editorHost; }
    QWidget* dictionaryEntryView(const DictionaryEntry& entry, const std::optional<QString>& detectedLanguage,
                                 QWidget* parent) override;
    // ClipboardPanelTranslation
    ClipTranslationHost& clipTranslationHost() override;
    ClipDictionaryViewMaker clipDictionaryViews() override;

private:
    // PanelClipTranslationHost::Cards
    bool canOpenCards() const override;
    void presentImageCard(const QImage& image, const QRectF& screenRect) override;
    void presentTranslationCard(const QString& source, const QString& translation,
                                const TranslationLanguagePair& pair, const QString& engine) override;
    // TranslationHistoryRequests
    bool presentCard(const QString& source, const QString& translation, const TranslationLanguagePair& pair,
                     const QString& engine) override;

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
    TranslationCardPresenting* m_cards = nullptr;
    Subscription m_feature;
};

} // namespace tulvo

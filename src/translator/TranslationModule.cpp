#include "translator/TranslationModule.h"

#include "core/BackgroundExecutor.h"
#include "core/CommandRegistry.h"
#include "core/Features.h"
#include "editor/AnnotationEditorController.h"
#include "editor/ServiceEditorTranslationHost.h"
#include "history/CaptureServices.h"
#include "interfacesettings/LookSettings.h"
#include "localization/Localization.h"
#include "ocr/RecognitionLanguages.h"
#include "ocr/TextRecognitionAccess.h"
#include "ocr/TextRecognizing.h"
#include "ocr/TranslationDiagnostics.h"
#include "pasteboard/OwnPasteboard.h"
#include "platform/SpeechSynth.h"
#include "settings/DesktopAppearance.h"
#include "settings/SettingsService.h"
#include "translation/DictionarySource.h"
#include "translation/LanguageDetection.h"
#include "translation/OnDeviceTranslationProvider.h"
#include "translation/ProviderConnectionTest.h"
#include "translation/TranslationAvailability.h"
#include "translation/TranslationHistoryStore.h"
#include "translation/TranslationKeychain.h"
#include "translation/TranslationPreferences.h"
#include "translation/TranslationService.h"
#include "translationcard/DictionaryService.h"
#include "translationcard/TranslationCardWork.h"
#include "translationcard/WordSpeaker.h"
#include "translationcardview/DictionaryEntryView.h"
#include "translationpipeline/TranslationPipeline.h"
#include "translationsettings/TranslationSettingsPage.h"

namespace tulvo {

namespace translation_module_detail {

// The desktop's on-device translation, or one that says there is none.
std::shared_ptr<OnDeviceTranslation> onDevice(const TranslationPlatform& platform)
{
    if (platform.onDevice) return platform.onDevice;
    return std::make_shared<UnavailableOnDeviceTranslation>();
}

// The speech synthesiser, opened at the first word spoken: starting one takes a moment and opens
// the sound output, which most sessions never need. Without one, words are not spoken.
class DeferredSpeechSynth final : public SpeechSynth {
public:
    explicit DeferredSpeechSynth(std::shared_ptr<SpeechOpening> open) : m_open(std::move(open)) {}

    std::vector<SpeechVoice> voices() const override
    {
        SpeechSynth* synth = opened();
        return synth ? synth->voices() : std::vector<SpeechVoice>{};
    }
    bool speak(UtteranceID utterance, const QString& text, const std::optional<SpeechVoice>& voice) override
    {
        SpeechSynth* synth = opened();
        return synth && synth->speak(utterance, text, voice);
    }
    void stop() override
    {
        if (m_synth) m_synth->stop();
    }
    void setOnFinished(std::function<void(UtteranceID)> onFinished) override
    {
        m_onFinished = std::move(onFinished);
        if (m_synth) m_synth->setOnFinished(m_onFinished);
    }

private:
    SpeechSynth* opened() const
    {
        if (!m_tried) {
            m_tried = true;
            if (m_open) m_synth = m_open->openSpeech();
            if (m_synth) m_synth->setOnFinished(m_onFinished);
        }
        return m_synth.get();
    }

    std::shared_ptr<SpeechOpening> m_open;
    std::function<void(UtteranceID)> m_onFinished;
    mutable bool m_tried = false;
    mutable std::unique_ptr<SpeechSynth> m_synth;
};

// The application's recognizer, which its text-recognition step makes after translation: asked for
// at each call. Recognition runs only once launching is over, so the recognizer is there by then.
class LaunchedTextRecognizer final : public TextRecognizing {
public:
    explicit LaunchedTextRecognizer(const std::shared_ptr<TextRecognizing>& recognizer)
        : m_recognizer(recognizer)
    {
    }

    OCROutcome recognizeText(const QByteArray& imageData, const RecognitionRequest& request) override
    {
        const std::shared_ptr<TextRecognizing> recognizer = m_recognizer;
        return recognizer ? recognizer->recognizeText(imageData, request) : OCROutcome::failed();
    }
    std::vector<RecognizedLine> recognizeLines(const QImage& image,
                                               const RecognitionRequest& request) override
    {
        const std::shared_ptr<TextRecognizing> recognizer = m_recognizer;
        return recognizer ? recognizer->recognizeLines(image, request) : std::vector<RecognizedLine>{};
    }
    bool isAvailable() const override
    {
        const std::shared_ptr<TextRecognizing> recognizer = m_recognizer;
        return recognizer && recognizer->isAvailable();
    }

private:
    const std::shared_ptr<TextRecognizing>& m_recognizer;
};

} // namespace translation_module_detail

TranslationModule::TranslationModule(Deps deps)
    : m_deps(std::move(deps)), m_http(m_deps.platform.http),
      m_history(std::make_unique<TranslationHistoryStore>(TranslationHistoryStore::Deps{
          m_deps.executor, *m_deps.clock, m_deps.dataFolder, m_deps.logFolder})),
      m_preferences(std::make_unique<TranslationPreferences>(
          TranslationPreferences::Deps{m_deps.settings, m_deps.product, *m_deps.texts,
                                       m_deps.preferredLanguages, *m_history, m_deps.executor,
                                       [onDevice = translation_module_detail::onDevice(m_deps.platform)] {
                                           return onDevice->installedPairs();
                                       }})),
      m_keychain(std::make_unique<TranslationKeychain>(m_deps.platform.secrets, m_deps.settings,
                                                       m_deps.mainQueue, *m_deps.texts, m_deps.clock,
                                                       m_deps.logFolder)),
      m_availability(std::make_shared<TranslationAvailability>(TranslationAvailability::Deps{
          *m_preferences, *m_keychain, translation_module_detail::onDevice(m_deps.platform),
          CloudConnection{
              .http = m_http, .texts = m_deps.texts, .clock = m_deps.clock, .logFolder = m_deps.logFolder},
          m_deps.product, *m_deps.texts, m_deps.clock})),
      m_service(std::make_unique<TranslationService>(
          TranslationService::Deps{m_deps.mainQueue, m_deps.executor, m_deps.clock, m_availability,
                                   m_deps.platform.languages, *m_preferences, *m_history, m_deps.texts})),
      m_translator(std::make_unique<ServicePipelineTranslating>(*m_service)),
      m_pipeline(std::make_unique<TranslationPipeline>(TranslationPipeline::Deps{
          m_deps.mainQueue, m_deps.executor,
          std::make_shared<translation_module_detail::LaunchedTextRecognizer>(m_deps.recognizer),
          m_deps.recognitionLanguages, *m_translator})),
      m_dictionary(
          std::make_unique<DictionaryService>(DictionaryService::Deps{m_deps.mainQueue,
                                                                      m_deps.executor,
                                                                      m_deps.platform.dictionary,
                                                                      *m_translator,
                                                                      *m_preferences,
                                                                      {m_deps.clock, m_deps.logFolder}})),
      m_cardWork(std::make_unique<PipelineTranslationCardWork>(PipelineTranslationCardWork::Deps{
          m_deps.mainQueue, m_deps.executor, *m_pipeline, *m_service, *m_availability, *m_deps.texts})),
      m_speech(std::make_unique<translation_module_detail::DeferredSpeechSynth>(m_deps.platform.speech)),
      m_speaker(std::make_unique<WordSpeaker>(*m_speech, m_deps.mainQueue)),
      m_editorHost(
          std::make_unique<editor::ServiceEditorTranslationHost>(editor::ServiceEditorTranslationHost::Deps{
              m_deps.mainQueue,
              *m_availability,
              *m_preferences,
              *m_service,
              *m_deps.texts,
              {m_deps.clock, m_deps.logFolder},
              [dictionary = m_dictionary.get()](const QString& text, auto done) {
                  dictionary->entry(text, std::move(done));
              }})),
      m_connectionTest(std::make_unique<TranslationConnectionTest>(
          TranslationConnectionTest::Deps{m_deps.mainQueue,
                                          m_deps.executor,
                                          m_deps.clock,
                                          m_availability,
                                          *m_preferences,
                                          *m_service,
                                          m_deps.texts,
                                          {m_deps.clock, m_deps.logFolder}})),
      m_settingsDeps(std::make_unique<TranslationSettingsDeps>(
          TranslationSettingsDeps{*m_preferences, *m_keychain, *m_history, m_deps.executor,
                                  [test = m_connectionTest.get()](const auto& provider, auto done) {
                                      test->run(provider, std::move(done));
                                  },
                                  [service = m_service.get()] { service->clearCache(); },
                                  translation_module_detail::onDevice(m_deps.platform),
                                  static_cast<TranslationHistoryRequests&>(*this)}))
{
    m_panelHost = std::make_unique<PanelClipTranslationHost>(PanelClipTranslationHost::Deps{
        .mainQueue = m_deps.mainQueue,
        .executor = m_deps.executor,
        .availability = *m_availability,
        .preferences = *m_preferences,
        .service = *m_service,
        .dictionary = *m_dictionary,
        .localization = *m_deps.texts,
        .languages = m_deps.platform.languages,
        .recognizer = std::make_shared<translation_module_detail::LaunchedTextRecognizer>(m_deps.recognizer),
        .speaker = *m_speaker,
        .log = {m_deps.clock, m_deps.logFolder},
        // The cards open once their module runs; the panel's text goes through the program's own
        // clipboard write.
        .cards = *this,
    });
}

TranslationModule::~TranslationModule() = default;

void TranslationModule::start()
{
    m_feature = m_deps.commands.provide(Feature::translation);
}

void TranslationModule::stop()
{
    m_feature.cancel();
}

PanelTheme TranslationModule::theme() const
{
    const LookSettings& current = m_deps.settings.current<LookSettings>();
    return PanelTheme::forSettings(current.appearanceMode, current.accentColor,
                                   m_deps.appearance.systemIsDark());
}

bool TranslationModule::isAvailable() const
{
    return m_availability->isAvailable();
}

bool TranslationModule::translateMode(const editor::AnnotationEditorController& model) const
{
    return model.translateMode();
}

void TranslationModule::toggleTranslate(editor::AnnotationEditorController& model)
{
    model.toggleTranslate();
}

void TranslationModule::writeLog(const QString& line)
{
    TranslationDiagnostics::write(line, m_deps.logFolder, *m_deps.clock);
}

QWidget* TranslationModule::dictionaryEntryView(const DictionaryEntry& entry,
                                                const std::optional<QString>& detectedLanguage,
                                                QWidget* parent)
{
    DictionaryEntryView::Options options;
    options.entry = entry;
    options.theme = theme();
    options.compact = true;
    options.detectedLanguage = detectedLanguage;
    return new DictionaryEntryView(*m_deps.texts, *m_speaker, std::move(options), parent);
}

ClipTranslationHost& TranslationModule::clipTranslationHost()
{
    return *m_panelHost;
}

ClipDictionaryViewMaker TranslationModule::clipDictionaryViews()
{
    return m_panelHost->dictionaryViews();
}

std::vector<SettingsPageContribution> TranslationModule::settingsPages()
{
    return {translationSettingsPage(*m_settingsDeps)};
}

bool TranslationModule::canOpenCards() const
{
    return m_cards != nullptr;
}

void TranslationModule::presentImageCard(const QImage& image, const QRectF& screenRect)
{
    if (m_cards) m_cards->presentImageCard(image, screenRect);
}

void TranslationModule::presentTranslationCard(const QString& source, const QString& translation,
                                               const TranslationLanguagePair& pair, const QString& engine)
{
    presentCard(source, translation, pair, engine);
}

bool TranslationModule::presentCard(const QString& source, const QString& translation,
                                    const TranslationLanguagePair& pair, const QString& engine)
{
    return m_cards && m_cards->presentTranslationCard(source, translation, pair, engine);
}

void TranslationModule::copyText(const QString& text)
{
    const std::shared_ptr<GeneralPasteboard> pasteboard = m_deps.pasteboard;
    if (pasteboard)
        OwnPasteboard::writeString(OwnPasteboardWrite::derived, text, *pasteboard, m_deps.ownWrites.get());
}

ModuleResolver::Factory<TranslationModule> TranslationModule::factory(TranslationPlatform platform,
                                                                      QString dataFolder, QString logFolder)
{
    return [platform, dataFolder, logFolder](const ModuleResolver::Resolved& resolved) {
        return std::make_unique<TranslationModule>(TranslationModule::Deps{
            .mainQueue = resolved.need<std::shared_ptr<MainQueue>>(),
            .clock = resolved.need<std::shared_ptr<const Clock>>(),
            .executor = *resolved.need<std::shared_ptr<BackgroundExecutor>>(),
            .texts = resolved.need<std::shared_ptr<LocalizationManager>>(),
            .settings = resolved.need<SettingsService>(),
            .commands = *resolved.need<std::shared_ptr<CommandRegistry>>(),
            .platform = platform,
            .recognizer = resolved.need<TextRecognitionAccess>().recognizer(),
            .recognitionLanguages = std::make_shared<RecognitionLanguages>(resolved.need<SettingsService>()),
            .pasteboard = resolved.need<CaptureServices>().pasteboard(),
            .ownWrites = resolved.need<std::shared_ptr<OwnPasteboardLedger>>(),
            .dataFolder = dataFolder,
            .logFolder = logFolder,
            .product = BuildTarget::current().product,
            .preferredLanguages = &AppLanguage::systemPreferredLanguages,
            .appearance = resolved.need<DesktopAppearance>(),
        });
    };
}

} // namespace tulvo

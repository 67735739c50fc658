#include "app/TranslationFeature.h"

#include "app/PanelClipTranslationHost.h"
#include "editor/AnnotationEditorController.h"
#include "editor/ServiceEditorTranslationHost.h"
#include "localization/Localization.h"
#include "network/QtHttpClient.h"
#include "ocr/RecognitionLanguages.h"
#include "ocr/TextRecognizing.h"
#include "ocr/TranslationDiagnostics.h"
#include "pasteboard/OwnPasteboard.h"
#include "pin/PinnedContentPayload.h"
#include "pinwindow/PinnedImageTranslating.h"
#include "platform/SpeechSynth.h"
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
#include "translationcard/TranslationCardGeometry.h"
#include "translationcard/TranslationCardWork.h"
#include "translationcard/WordSpeaker.h"
#include "translationcardview/CardDesktop.h"
#include "translationcardview/DictionaryEntryView.h"
#include "translationcardview/RegionTranslationController.h"
#include "translationcardview/TranslationCardPanel.h"
#include "translationpipeline/TranslationPipeline.h"
#include "translationsettings/TranslationSettingsPage.h"

namespace tulvo {

namespace translation_feature_detail {

// The speech synthesiser, opened at the first word spoken: starting one takes a moment and opens
// the sound output, which most sessions never need. Without one, words are not spoken.
class DeferredSpeechSynth final : public SpeechSynth {
public:
    explicit DeferredSpeechSynth(std::function<std::unique_ptr<SpeechSynth>()> open) : m_open(std::move(open))
    {
    }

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
            if (m_open) m_synth = m_open();
            if (m_synth) m_synth->setOnFinished(m_onFinished);
        }
        return m_synth.get();
    }

    std::function<std::unique_ptr<SpeechSynth>()> m_open;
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

// An image pin's translate: offered while an engine can be used, it turns on the translate mode of
// the pin's in-place editor, which reads the pin's picture and lays the translations over it.
class PinTranslation final : public PinnedImageTranslating {
public:
    PinTranslation(const TranslationAvailability& availability, std::shared_ptr<const Clock> clock,
                   QString logFolder)
        : m_availability(availability), m_clock(std::move(clock)), m_logFolder(std::move(logFolder))
    {
    }

    bool isAvailable() const override { return m_availability.isAvailable(); }
    bool translateMode(const editor::AnnotationEditorController& model) const override
    {
        return model.translateMode();
    }
    void toggleTranslate(editor::AnnotationEditorController& model) override { model.toggleTranslate(); }
    void writeLog(const QString& line) override
    {
        TranslationDiagnostics::write(line, m_logFolder, *m_clock);
    }

private:
    const TranslationAvailability& m_availability;
    std::shared_ptr<const Clock> m_clock;
    QString m_logFolder;
};

} // namespace translation_feature_detail

TranslationFeature::TranslationFeature(Deps deps)
    : m_deps(std::move(deps)), m_http(std::make_shared<QtHttpClient>(m_deps.clock)),
      m_history(std::make_unique<TranslationHistoryStore>(TranslationHistoryStore::Deps{
          m_deps.executor, *m_deps.clock, m_deps.dataFolder, m_deps.logFolder})),
      m_preferences(std::make_unique<TranslationPreferences>(
          TranslationPreferences::Deps{m_deps.settings, m_deps.product, *m_deps.texts,
                                       m_deps.preferredLanguages, *m_history, m_deps.executor})),
      m_keychain(std::make_unique<TranslationKeychain>(m_deps.platform.secrets, m_deps.settings,
                                                       m_deps.mainQueue, *m_deps.texts, m_deps.clock,
                                                       m_deps.logFolder)),
      m_availability(std::make_shared<TranslationAvailability>(TranslationAvailability::Deps{
          *m_preferences, *m_keychain, std::make_shared<UnavailableOnDeviceTranslation>(),
          CloudConnection{
              .http = m_http, .texts = m_deps.texts, .clock = m_deps.clock, .logFolder = m_deps.logFolder},
          m_deps.product, *m_deps.texts, m_deps.clock})),
      m_service(std::make_unique<TranslationService>(
          TranslationService::Deps{m_deps.mainQueue, m_deps.executor, m_deps.clock, m_availability,
                                   m_deps.platform.languages, *m_preferences, *m_history, m_deps.texts})),
      m_translator(std::make_unique<ServicePipelineTranslating>(*m_service)),
      m_pipeline(std::make_unique<TranslationPipeline>(TranslationPipeline::Deps{
          m_deps.mainQueue, m_deps.executor,
          std::make_shared<translation_feature_detail::LaunchedTextRecognizer>(m_deps.recognizer),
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
      m_speech(std::make_unique<translation_feature_detail::DeferredSpeechSynth>(m_deps.platform.openSpeech)),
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
                                  std::make_shared<UnavailableOnDeviceTranslation>(), *this})),
      m_pinTranslation(std::make_unique<translation_feature_detail::PinTranslation>(
          *m_availability, m_deps.clock, m_deps.logFolder))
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
        .recognizer = std::make_shared<translation_feature_detail::LaunchedTextRecognizer>(m_deps.recognizer),
        .speaker = *m_speaker,
        .log = {m_deps.clock, m_deps.logFolder},
        // The cards open once the pins exist (openCards()); the panel's text goes through their host's
        // own clipboard write.
        .cards = {.canOpen = [this] { return m_cards != nullptr; },
                  .presentImage =
                      [this](const QImage& image, const QRectF& rect) {
                          if (m_cards) m_cards->present(image, rect, cardActions());
                      },
                  .presentTranslation =
                      [this](const QString& source, const QString& translation,
                             const TranslationLanguagePair& pair,
                             const QString& engine) { presentCard(source, translation, pair, engine); },
                  .copyText = [this](const QString& text) { copyText(text); }},
    });
}

TranslationFeature::~TranslationFeature() = default;

void TranslationFeature::openCards(PinnedStickerMagnifyEventRouter& pinches, DesktopCompositing* compositing,
                                   PinOpening pin)
{
    m_pin = std::move(pin);
    m_cardDesktop = std::make_unique<QtCardDesktop>();
    m_cards = std::make_unique<RegionTranslationController>(RegionTranslationController::Deps{
        .mainQueue = m_deps.mainQueue,
        .preferences = *m_preferences,
        .work = *m_cardWork,
        .dictionary = *m_dictionary,
        .localization = *m_deps.texts,
        .log = {m_deps.clock, m_deps.logFolder},
        .translationAvailable = [availability = m_availability] { return availability->isAvailable(); },
        .speaker = *m_speaker,
        .desktop = *m_cardDesktop,
        .pinchRouter = pinches,
        .theme = m_deps.theme(),
        .modifiers = {},
        .compositing = compositing,
    });
    // Every card copies and pins through the application, wherever it was opened.
    m_cards->setHostActions([this] { return std::optional(cardActions()); });
}

PinnedImageTranslating& TranslationFeature::pinTranslation()
{
    return *m_pinTranslation;
}

void TranslationFeature::closeCards()
{
    m_cards.reset();
}

void TranslationFeature::applyTheme(const PanelTheme& theme)
{
    if (m_cards) m_cards->applyTheme(theme);
}

QWidget* TranslationFeature::dictionaryEntryView(const DictionaryEntry& entry,
                                                 const std::optional<QString>& detectedLanguage,
                                                 QWidget* parent)
{
    DictionaryEntryView::Options options;
    options.entry = entry;
    options.theme = m_deps.theme();
    options.compact = true;
    options.detectedLanguage = detectedLanguage;
    return new DictionaryEntryView(*m_deps.texts, *m_speaker, std::move(options), parent);
}

CaptureTranslation TranslationFeature::captureTranslation(AnnotationEditorOpening& translatingEditor)
{
    if (!m_cards) return {};
    return CaptureTranslation{
        .cards = this, .availability = this, .editor = &translatingEditor, .pins = this, .writeLog = {}};
}

std::vector<SettingsPageContribution> TranslationFeature::settingsPages()
{
    return {translationSettingsPage(*m_settingsDeps)};
}

void TranslationFeature::present(const QImage& image, const QRectF& screenRect,
                                 RegionTranslationCards::Actions)
{
    // The capture side's actions copy and pin as the application's own do.
    if (m_cards) m_cards->present(image, screenRect, cardActions());
}

void TranslationFeature::dismissTransient()
{
    if (m_cards) m_cards->dismissTransient();
}

void TranslationFeature::setHostActions(std::function<std::optional<RegionTranslationCards::Actions>()>)
{
    // Cards opened elsewhere use the application's own actions (openCards()).
}

bool TranslationFeature::isAvailable() const
{
    return m_availability->isAvailable();
}

QString TranslationFeature::unavailableReasonKey() const
{
    return m_availability->unavailableReasonKey();
}

void TranslationFeature::pinText(const QString& text, const QString& title,
                                 const std::optional<QRectF>& preferredFrame)
{
    if (m_pin) m_pin(PinnedContentPayload(PinnedTextPayload{text, title}), preferredFrame);
}

bool TranslationFeature::presentCard(const QString& source, const QString& translation,
                                     const TranslationLanguagePair& pair, const QString& engine)
{
    return m_cards && m_cards->present(source, translation, pair, engine);
}

void TranslationFeature::copyText(const QString& text)
{
    const std::shared_ptr<GeneralPasteboard> pasteboard = m_deps.pasteboard;
    if (pasteboard)
        OwnPasteboard::writeString(OwnPasteboardWrite::derived, text, *pasteboard, m_deps.ownWrites.get());
}

TranslationCardActions TranslationFeature::cardActions()
{
    TranslationCardActions actions;
    actions.copyText = [this](const QString& text) { copyText(text); };
    // A card's rectangle is in the desktop's y-up coordinates; the pins take Qt's.
    actions.pin = [this](const PinnedContentPayload& payload, const std::optional<QRectF>& rectYUp) {
        if (!m_pin) return;
        std::optional<QRectF> frame;
        if (rectYUp) {
            const std::vector<CardScreen> screens =
                m_cardDesktop ? m_cardDesktop->screens() : std::vector<CardScreen>{};
            const QRectF primary =
                screens.empty() ? QRectF(TranslationCardPanel::kFallbackVisibleFrame) : screens.front().frame;
            frame = TranslationCardGeometry::toYDown(*rectYUp, primary);
        }
        m_pin(payload, frame);
    };
    return actions;
}

} // namespace tulvo

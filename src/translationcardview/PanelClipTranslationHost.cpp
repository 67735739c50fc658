#include "translationcardview/PanelClipTranslationHost.h"

#include "core/BackgroundExecutor.h"
#include "core/MainQueue.h"
#include "localization/LanguageDisplayName.h"
#include "localization/Localization.h"
#include "ocr/TextRecognizing.h"
#include "translation/LanguageDetection.h"
#include "translation/TextBlockGrouping.h"
#include "translation/TextBlockRuns.h"
#include "translation/TranslationAvailability.h"
#include "translation/TranslationErrorPresenter.h"
#include "translation/TranslationPreferences.h"
#include "translationcard/DictionaryService.h"
#include "translationcard/WordSpeaker.h"
#include "translationcardview/DictionaryEntryView.h"

namespace tulvo {

PanelClipTranslationHost::PanelClipTranslationHost(Deps deps) : m_deps(std::move(deps)) {}

PanelClipTranslationHost::~PanelClipTranslationHost() = default;

ClipDictionaryViewMaker PanelClipTranslationHost::dictionaryViews()
{
    return [&localization = m_deps.localization, &speaker = m_deps.speaker](
               const ClipDictionaryViewRequest& request, QWidget* parent) -> QWidget* {
        DictionaryEntryView::Options options;
        options.entry = request.entry;
        options.theme = request.theme;
        options.compact = false;
        options.detectedLanguage = request.detectedLanguage;
        options.isTranslating = request.isTranslating;
        options.onRequestBilingual = request.onRequestBilingual;
        return new DictionaryEntryView(localization, speaker, std::move(options), parent);
    };
}

bool PanelClipTranslationHost::isAvailable() const
{
    return m_deps.availability.isAvailable();
}

std::vector<TranslationProviderConfiguration> PanelClipTranslationHost::providers() const
{
    return m_deps.preferences.providers();
}

TranslationProviderConfiguration PanelClipTranslationHost::selectedProvider() const
{
    return providerForNewTranslation().value_or(m_deps.preferences.selectedProvider());
}

std::optional<TranslationProviderConfiguration> PanelClipTranslationHost::provider(const QString& id) const
{
    return m_deps.preferences.provider(id);
}

std::optional<TranslationProviderConfiguration> PanelClipTranslationHost::providerForNewTranslation() const
{
    for (const TranslationProviderConfiguration& configuration : providers())
        if (isReady(configuration)) return configuration;
    return std::nullopt;
}

bool PanelClipTranslationHost::isReady(const TranslationProviderConfiguration& configuration) const
{
    return m_deps.availability.isReady(configuration);
}

QString PanelClipTranslationHost::targetLanguage() const
{
    return m_deps.preferences.targetLanguage();
}

QStringList PanelClipTranslationHost::suggestedTargets(const QString& excluding, int limit) const
{
    return m_deps.preferences.suggestedTargets(excluding, limit);
}

std::optional<QString> PanelClipTranslationHost::detectLanguage(const QString& text) const
{
    // Quick enough for the main thread: the recogniser reads at most the text's first characters.
    if (!m_deps.languages) return std::nullopt;
    return LanguageDetector::detect(text, *m_deps.languages);
}

QString PanelClipTranslationHost::languageName(const QString& code) const
{
    return LanguageDisplayName::of(code, m_deps.localization);
}

QString PanelClipTranslationHost::pairLabel(const std::optional<QString>& source, const QString& target) const
{
    return LanguageDisplayName::pair(source, target, m_deps.localization);
}

QString PanelClipTranslationHost::errorMessage(const TranslationError& error) const
{
    return TranslationErrorPresenter::message(error, m_deps.localization,
                                              m_deps.availability.unavailableReasonKey());
}

std::optional<double> PanelClipTranslationHost::clipPaneHeight() const
{
    return m_deps.preferences.clipPaneHeight();
}

void PanelClipTranslationHost::setClipPaneHeight(std::optional<double> height)
{
    m_deps.preferences.setClipPaneHeight(height);
}

std::shared_ptr<TranslationDiagnostics::Run> PanelClipTranslationHost::beginDiagnostics(const QString& label)
{
    const TranslationProviderConfiguration selected = selectedProvider();
    return TranslationDiagnostics::begin(label,
                                         {selected.id, rawName(selected.kind),
                                          m_deps.preferences.targetLanguage(),
                                          m_deps.preferences.secondaryLanguage()},
                                         m_deps.log);
}

void PanelClipTranslationHost::translate(const QString& text, TranslationOptions options,
                                         TranslationService::Completion done)
{
    m_deps.service.translateText(text, std::move(options), std::move(done));
}

void PanelClipTranslationHost::recognizeText(const QImage& image, std::function<void(QString)> done)
{
    // The reading holds what it uses itself, so the host need not wait for it when it goes; only
    // the hop back is bound to the host.
    auto answer = m_lifetime.bind([done = std::move(done)](const QString& text) { done(text); });
    m_deps.executor.post(
        [recognizer = m_deps.recognizer, mainQueue = m_deps.mainQueue, image, answer = std::move(answer)] {
            QString text;
            if (recognizer) {
                const std::vector<RecognizedLine> lines = recognizer->recognizeLines(image);
                text = TextBlockLayoutText::render(
                    TextBlockGrouping::group(lines, QSizeF(image.width(), image.height())));
            }
            mainQueue->async([answer, text]() mutable { answer(text); });
        });
}

void PanelClipTranslationHost::lookUpWord(const QString& text,
                                          std::function<void(std::optional<DictionaryEntry>)> done)
{
    m_deps.dictionary.entry(text,
                            m_lifetime.bind([done = std::move(done)](std::optional<DictionaryEntry> entry) {
                                done(std::move(entry));
                            }));
}

void PanelClipTranslationHost::bilingualEntry(const DictionaryEntry& entry, const QString& target,
                                              const std::optional<TranslationProviderConfiguration>& provider,
                                              std::function<void(DictionaryEntry)> done)
{
    m_deps.dictionary.bilingualEntry(
        entry, target, provider,
        m_lifetime.bind([done = std::move(done)](DictionaryEntry bilingual) { done(std::move(bilingual)); }));
}

bool PanelClipTranslationHost::cardsHaveHostActions() const
{
    return m_deps.cards.canOpenCards();
}

void PanelClipTranslationHost::presentImageCard(const QImage& image, const QRectF& screenRect)
{
    m_deps.cards.presentImageCard(image, screenRect);
}

void PanelClipTranslationHost::presentTranslationCard(const QString& source, const QString& translation,
                                                      const TranslationLanguagePair& pair,
                                                      const QString& engine)
{
    m_deps.cards.presentTranslationCard(source, translation, pair, engine);
}

void PanelClipTranslationHost::copyDerivedText(const QString& text)
{
    m_deps.cards.copyText(text);
}

} // namespace tulvo

#include "translationcard/TranslationResultModel.h"

#include "core/MainQueue.h"
#include "core/NameTable.h"
#include "localization/LanguageDisplayName.h"
#include "localization/Localization.h"
#include "translation/TextBlockRuns.h"
#include "translation/TranslationPreferences.h"
#include "translation/WordLookup.h"
#include "translationcard/DictionaryService.h"
#include "translationcard/TranslationCardTextSize.h"
#include "translationcard/TranslationCardWork.h"

#include <algorithm>

namespace tulvo {

namespace card_detail {

QString trimmed(const QString& text)
{
    return text.trimmed();
}

// The record of a text translation, shaped like the pipeline's so that both paths fill the card
// alike.
TranslationPipeline::Output textOutput(const QString& source, const TranslationService::Outcome& outcome)
{
    TranslationPipeline::Output output;
    TextBlock block;
    block.text = source;
    block.confidence = 1.0F;
    output.blocks.push_back(std::move(block));
    output.pair = outcome.pair;
    output.engineName = outcome.engineName;
    output.providerID = outcome.providerID;
    output.answeredBy = outcome.answeredBy;
    QStringList texts;
    for (const TranslationResult& result : outcome.results)
        texts.push_back(result.targetText);
    output.translations = QStringList{texts.join(u'\n')};
    return output;
}

} // namespace card_detail

TranslationResultModel::TranslationResultModel(Deps deps, QImage image, QRectF screenRect,
                                               TranslationCardActions actions)
    : m_deps(std::move(deps)), m_image(std::move(image)), m_screenRect(screenRect),
      m_actions(std::move(actions))
{
    setDefaults();
}

TranslationResultModel::TranslationResultModel(Deps deps, QString source, QString translation,
                                               TranslationLanguagePair pair, QString engine,
                                               QRectF screenRect, TranslationCardActions actions)
    : m_deps(std::move(deps)), m_screenRect(screenRect), m_actions(std::move(actions))
{
    setDefaults();
    m_lastPair = pair;
    m_sourceDraft = std::move(source);
    m_phase = Phase::ready;
    for (const TranslationProviderConfiguration& configuration : m_deps.preferences.providers()) {
        if (displayName(configuration) == engine) {
            m_selectedProviderID = configuration.id;
            break;
        }
    }
    m_drafts[m_selectedProviderID] = std::move(translation);
    m_statuses[m_selectedProviderID] = EngineStatus::ready();
    m_expanded = {m_selectedProviderID};
}

TranslationResultModel::~TranslationResultModel() = default;

void TranslationResultModel::setDefaults()
{
    m_layout = m_deps.preferences.cardLayout();
    m_fontSize = m_deps.preferences.cardFontSize();
    const std::vector<TranslationProviderConfiguration> providers = m_deps.preferences.providers();
    m_selectedProviderID = providers.empty() ? TranslationProviderConfiguration::onDeviceID.toString()
                                             : leadingProviderID(providers, onDeviceSupport());
    m_showsLanguageHint = m_deps.preferences.showsLanguageHint();
}

Subscription TranslationResultModel::subscribe(std::function<void()> onChange)
{
    return m_changed.subscribe([onChange = std::move(onChange)] { onChange(); });
}

void TranslationResultModel::changed()
{
    m_changed.notify();
}

std::shared_ptr<TranslationDiagnostics::Run> TranslationResultModel::beginRun(const QString& label) const
{
    const TranslationProviderConfiguration selected = m_deps.preferences.selectedProvider();
    return TranslationDiagnostics::begin(label,
                                         {selected.id, rawName(selected.kind),
                                          m_deps.preferences.targetLanguage(),
                                          m_deps.preferences.secondaryLanguage()},
                                         m_deps.log);
}

QString TranslationResultModel::pairLabel() const
{
    // Named anew on every read, so an open card follows a change of the interface language.
    return m_lastPair ? LanguageDisplayName::pair(m_lastPair->source, m_lastPair->target, m_deps.localization)
                      : QString();
}

QString TranslationResultModel::text(const QString& key) const
{
    return m_deps.localization.string(key);
}

QString TranslationResultModel::displayName(const TranslationProviderConfiguration& configuration) const
{
    return configuration.displayName([this](const QString& key) { return text(key); });
}

QString TranslationResultModel::primaryID() const
{
    // The engine the card leads with: an on-device engine this system lacks never translates.
    const std::vector<TranslationProviderConfiguration> providers = m_deps.preferences.providers();
    return providers.empty() ? m_selectedProviderID : leadingProviderID(providers, onDeviceSupport());
}

// --- Lifecycle

void TranslationResultModel::start()
{
    openLeadingSection();
    if (m_image.isNull()) {
        translateExpanded();
        changed();
        return;
    }
    if (m_recognitionRun) std::exchange(m_recognitionRun, nullptr)->end(QStringLiteral("cancelled"));
    const std::uint64_t generation = ++m_recognitionGeneration;
    m_phase = Phase::recognizing;
    startTimer();
    m_recognitionRun = beginRun(QStringLiteral("region"));
    m_recognitionRun->stage(QStringLiteral("region.start"),
                            QStringLiteral("%1x%2px").arg(m_image.width()).arg(m_image.height()));
    {
        const TranslationDiagnostics::Binding binding(m_recognitionRun);
        m_deps.work.recognize(m_image, m_lifetime.bind([this, generation](std::vector<TextBlock> blocks) {
            if (generation != m_recognitionGeneration || !m_recognitionRun) return;
            const std::shared_ptr<TranslationDiagnostics::Run> run = std::exchange(m_recognitionRun, nullptr);
            m_blocks = std::move(blocks);
            m_sourceDraft = recognizedText();
            m_sourceWasEdited = false;
            lookUpWord();
            if (m_blocks.empty()) {
                m_phase = Phase::empty;
                run->end(QStringLiteral("no text recognized"));
            } else {
                m_phase = Phase::ready;
                translateExpanded(run);
            }
            changed();
        }));
    }
    changed();
}

void TranslationResultModel::cancel()
{
    ++m_recognitionGeneration;
    if (m_recognitionRun) std::exchange(m_recognitionRun, nullptr)->end(QStringLiteral("cancelled"));
    for (auto& [id, run] : m_engineRuns)
        cancelEngine(id);
    stopTimer();
}

// --- Members with effects

void TranslationResultModel::setKeptOnScreen(bool kept)
{
    if (kept == m_keptOnScreen) return;
    m_keptOnScreen = kept;
    if (m_onKeptOnScreenChanged) m_onKeptOnScreenChanged(kept);
    changed();
}

void TranslationResultModel::setLayout(TranslationCardLayout layout)
{
    if (layout == m_layout) return;
    m_layout = layout;
    m_deps.preferences.setCardLayout(layout);
    changed();
}

void TranslationResultModel::setContentScrolls(bool scrolls)
{
    if (scrolls == m_contentScrolls) return;
    m_contentScrolls = scrolls;
    changed();
}

// --- Derived values

std::optional<TranslationResultModel::EngineStatus> TranslationResultModel::status(const QString& id) const
{
    const auto found = m_statuses.find(id);
    if (found == m_statuses.end()) return std::nullopt;
    return found->second;
}

QString TranslationResultModel::translationDraft() const
{
    const auto found = m_drafts.find(m_selectedProviderID);
    return found == m_drafts.end() ? QString() : found->second;
}

std::optional<QString> TranslationResultModel::translationText() const
{
    const QString text = card_detail::trimmed(translationDraft());
    if (text.isEmpty()) return std::nullopt;
    return text;
}

QString TranslationResultModel::recognizedText() const
{
    QStringList texts;
    for (const TextBlock& block : m_blocks)
        texts.push_back(block.text);
    return texts.join(u'\n');
}

const TranslationPipeline::Output* TranslationResultModel::output() const
{
    const auto found = m_outputs.find(m_selectedProviderID);
    return found == m_outputs.end() ? nullptr : &found->second;
}

bool TranslationResultModel::isTranslatingAnything() const
{
    return std::ranges::any_of(
        m_statuses, [](const auto& entry) { return entry.second.kind == EngineStatus::Kind::running; });
}

bool TranslationResultModel::hasResult(const QString& id) const
{
    return m_outputs.contains(id);
}

QString TranslationResultModel::dictionaryTranslation() const
{
    const auto found = m_drafts.find(primaryID());
    return found == m_drafts.end() ? QString() : found->second;
}

// --- Engine sections and runs

TranslationResultModel::OnDeviceSupport TranslationResultModel::onDeviceSupport() const
{
    // An on-device engine needs nothing but the system: it is ready exactly where it is supported.
    return [this](const TranslationProviderConfiguration& configuration) {
        return m_deps.work.isReady(configuration);
    };
}

QString
TranslationResultModel::leadingProviderID(const std::vector<TranslationProviderConfiguration>& providers,
                                          const OnDeviceSupport& onDeviceSupported)
{
    if (providers.empty()) return {};
    const auto runs =
        std::ranges::find_if(providers, [&](const TranslationProviderConfiguration& configuration) {
            return !configuration.isOnDevice() || onDeviceSupported(configuration);
        });
    return runs == providers.end() ? providers.front().id : runs->id;
}

QSet<QString>
TranslationResultModel::initialExpansion(const std::vector<TranslationProviderConfiguration>& providers,
                                         const OnDeviceSupport& onDeviceSupported)
{
    QSet<QString> ids;
    if (providers.empty()) return ids;
    ids.insert(leadingProviderID(providers, onDeviceSupported));
    for (const TranslationProviderConfiguration& configuration : providers)
        if (configuration.isOnDevice() && onDeviceSupported(configuration)) ids.insert(configuration.id);
    return ids;
}

void TranslationResultModel::openLeadingSection()
{
    if (!m_expanded.isEmpty()) return;
    const std::vector<TranslationProviderConfiguration> providers = m_deps.preferences.providers();
    if (providers.empty()) return;
    const OnDeviceSupport supported = onDeviceSupport();
    m_expanded = initialExpansion(providers, supported);
    m_selectedProviderID = leadingProviderID(providers, supported);
}

void TranslationResultModel::toggleSection(const QString& id)
{
    if (m_expanded.contains(id)) {
        m_expanded.remove(id);
        if (id == m_selectedProviderID) {
            for (const TranslationProviderConfiguration& configuration : m_deps.preferences.providers()) {
                if (m_expanded.contains(configuration.id)) {
                    m_selectedProviderID = configuration.id;
                    lookUpTranslatedWord();
                    break;
                }
            }
        }
        changed();
        return;
    }
    m_expanded.insert(id);
    m_selectedProviderID = id;
    lookUpTranslatedWord();
    const std::optional<EngineStatus> current = status(id);
    if (!hasResult(id) && !(current && current->kind == EngineStatus::Kind::running)) translate(id);
    changed();
}

void TranslationResultModel::selectProvider(const TranslationProviderConfiguration& configuration)
{
    m_selectedProviderID = configuration.id;
    lookUpTranslatedWord();
    m_expanded.insert(configuration.id);
    const std::optional<EngineStatus> current = status(configuration.id);
    if (!hasResult(configuration.id) && !(current && current->kind == EngineStatus::Kind::running))
        translate(configuration.id);
    changed();
}

void TranslationResultModel::translateExpanded(std::shared_ptr<TranslationDiagnostics::Run> run)
{
    openLeadingSection();
    for (const TranslationProviderConfiguration& configuration : m_deps.preferences.providers()) {
        if (!m_expanded.contains(configuration.id)) continue;
        translate(configuration.id, std::exchange(run, nullptr));
    }
    changed();
}

void TranslationResultModel::cancelEngine(const QString& id)
{
    const auto found = m_engineRuns.find(id);
    if (found == m_engineRuns.end() || !found->second.active) return;
    EngineRun& engineRun = found->second;
    ++engineRun.generation;
    engineRun.active = false;
    if (engineRun.run) std::exchange(engineRun.run, nullptr)->end(QStringLiteral("cancelled"));
}

void TranslationResultModel::translate(const QString& id, std::shared_ptr<TranslationDiagnostics::Run> run)
{
    // A run under way translates what the text was when it started: it gives way to this one.
    cancelEngine(id);
    const TranslationProviderConfiguration configuration =
        m_deps.preferences.provider(id).value_or(TranslationProviderConfiguration::onDevice());
    if (!m_deps.work.isReady(configuration)) {
        if (run) run->end(QStringLiteral("failed: not set up"));
        m_statuses[id] = EngineStatus::failed(m_deps.localization.text(
            QStringLiteral("translate.provider.notReady"), displayName(configuration)));
        stopTimerIfIdle();
        changed();
        return;
    }
    m_statuses[id] = EngineStatus::running();
    m_drafts[id] = QString();
    startTimer();
    EngineRun& engineRun = m_engineRuns[id];
    const std::uint64_t generation = ++engineRun.generation;
    engineRun.active = true;
    engineRun.run = run ? std::move(run) : beginRun(QStringLiteral("region.engine"));
    m_deps.mainQueue->async(m_lifetime, [this, id, generation] { runTranslation(id, generation); });
    changed();
}

void TranslationResultModel::runTranslation(const QString& id, std::uint64_t generation)
{
    const auto found = m_engineRuns.find(id);
    if (found == m_engineRuns.end() || !found->second.active || found->second.generation != generation)
        return;
    const TranslationDiagnostics::Binding binding(found->second.run);
    const std::optional<TranslationProviderConfiguration> configuration = m_deps.preferences.provider(id);
    PartialTranslationHandler onPartial =
        onMainThread<QString>(m_deps.mainQueue, m_lifetime,
                              [this, id, generation](const QString& text) { partial(id, generation, text); });

    if (!m_image.isNull() && !m_blocks.empty() && !m_sourceWasEdited) {
        m_deps.work.translateBlocks(
            m_blocks, m_image, configuration, std::move(onPartial),
            m_lifetime.bind(
                [this, id, generation](std::expected<TranslationPipeline::Output, TranslationError> result) {
                    if (result)
                        succeeded(id, generation, std::move(*result));
                    else
                        failed(id, generation, result.error());
                }));
        return;
    }

    const QString source = card_detail::trimmed(m_sourceDraft);
    if (source.isEmpty()) {
        m_statuses[id] = EngineStatus::idle();
        endRun(id, QStringLiteral("nothing to translate"));
        stopTimerIfIdle();
        changed();
        return;
    }
    m_deps.work.translateText(
        source, configuration, std::move(onPartial),
        m_lifetime.bind([this, id, generation,
                         source](std::expected<TranslationService::Outcome, TranslationError> result) {
            if (result)
                succeeded(id, generation, card_detail::textOutput(source, *result));
            else
                failed(id, generation, result.error());
        }));
}

void TranslationResultModel::partial(const QString& id, std::uint64_t generation, const QString& text)
{
    // Text of a run that was cancelled, superseded or has finished never replaces newer text.
    const auto found = m_engineRuns.find(id);
    if (found == m_engineRuns.end() || !found->second.active || found->second.generation != generation)
        return;
    m_drafts[id] = text;
    changed();
}

void TranslationResultModel::endRun(const QString& id, const QString& outcome)
{
    EngineRun& engineRun = m_engineRuns[id];
    engineRun.active = false;
    if (engineRun.run) std::exchange(engineRun.run, nullptr)->end(outcome);
}

void TranslationResultModel::succeeded(const QString& id, std::uint64_t generation,
                                       TranslationPipeline::Output output)
{
    const auto found = m_engineRuns.find(id);
    if (found == m_engineRuns.end() || !found->second.active || found->second.generation != generation)
        return;
    // Filed under the engine that was asked, whichever engine the result names: the section that
    // started the run is the one that waits for it.
    const QString engineName = output.engineName;
    m_drafts[id] = output.translatedText();
    m_lastPair = output.pair;
    m_outputs[id] = std::move(output);
    m_statuses[id] = EngineStatus::ready();
    countLanguageHintShowing();
    if (id == primaryID()) lookUpTranslatedWord();
    endRun(id, QStringLiteral("ok via ") + engineName);
    stopTimerIfIdle();
    changed();
}

void TranslationResultModel::failed(const QString& id, std::uint64_t generation,
                                    const TranslationError& error)
{
    const auto found = m_engineRuns.find(id);
    if (found == m_engineRuns.end() || !found->second.active || found->second.generation != generation)
        return;
    switch (error.kind) {
    case TranslationError::Kind::cancelled:
        m_statuses[id] = EngineStatus::idle();
        endRun(id, QStringLiteral("cancelled"));
        break;
    case TranslationError::Kind::languagePackMissing:
        m_statuses[id] = EngineStatus::needsPack(error.source, error.target, error.package());
        endRun(id, QStringLiteral("needs language pack %1→%2")
                       .arg(error.source.value_or(QStringLiteral("auto")), error.target));
        break;
    case TranslationError::Kind::targetUndecided:
        m_statuses[id] = EngineStatus::needsTarget(error.text);
        endRun(id, QStringLiteral("already %1, no secondary — asking for a target").arg(error.text));
        break;
    default:
        m_statuses[id] = EngineStatus::failed(m_deps.work.message(error));
        endRun(id, QStringLiteral("failed: ") + error.logDescription());
        break;
    }
    stopTimerIfIdle();
    changed();
}

// --- The card's editors and menus

void TranslationResultModel::editSource(const QString& text)
{
    m_sourceDraft = text;
    m_sourceWasEdited = text != recognizedText();
    lookUpWord();
    changed();
}

void TranslationResultModel::submitSource()
{
    m_outputs.clear();
    translateExpanded();
}

void TranslationResultModel::editTranslation(const QString& text)
{
    m_drafts[m_selectedProviderID] = text;
    lookUpTranslatedWord();
    changed();
}

void TranslationResultModel::editDraft(const QString& id, const QString& text)
{
    m_drafts[id] = text;
    changed();
}

void TranslationResultModel::chooseTarget(const QString& code)
{
    m_deps.work.setSessionTargetOverride(code);
    dismissLanguageHint();
    m_outputs.clear();
    translateExpanded();
}

// --- The elapsed-seconds timer

void TranslationResultModel::startTimer()
{
    m_elapsedSeconds = 0;
    m_ticker.cancel();
    m_tickerRunning = true;
    scheduleTick();
}

void TranslationResultModel::scheduleTick()
{
    m_ticker = m_deps.mainQueue->after(kTickSeconds, m_lifetime, [this] {
        if (!m_tickerRunning) return;
        if (m_phase == Phase::recognizing || isTranslatingAnything()) {
            ++m_elapsedSeconds;
            changed();
        }
        scheduleTick();
    });
}

void TranslationResultModel::stopTimerIfIdle()
{
    if (!isTranslatingAnything()) stopTimer();
}

void TranslationResultModel::stopTimer()
{
    m_ticker.cancel();
    m_tickerRunning = false;
}

// --- Copy and pin

void TranslationResultModel::copySource()
{
    const QString source = card_detail::trimmed(m_sourceDraft);
    if (source.isEmpty()) return;
    if (m_actions.copyText) m_actions.copyText(source);
    flashCopied(CopiedColumn::source);
}

void TranslationResultModel::copyTranslation(const QString& id)
{
    const auto found = m_drafts.find(id);
    const QString translation = found == m_drafts.end() ? QString() : card_detail::trimmed(found->second);
    if (translation.isEmpty()) return;
    if (m_actions.copyText) m_actions.copyText(translation);
    m_copiedEngineID = id;
    changed();
    m_deps.mainQueue->after(kCopiedSeconds, m_lifetime, [this, id] {
        if (m_copiedEngineID != id) return;
        m_copiedEngineID.reset();
        changed();
    });
}

void TranslationResultModel::flashCopied(CopiedColumn column)
{
    m_copied = column;
    changed();
    m_deps.mainQueue->after(kCopiedSeconds, m_lifetime, [this, column] {
        if (m_copied != column) return;
        m_copied.reset();
        changed();
    });
}

void TranslationResultModel::pinTranslation(const QString& id, bool bilingual)
{
    const QString source = card_detail::trimmed(m_sourceDraft);
    const auto found = m_drafts.find(id);
    const QString translation = found == m_drafts.end() ? QString() : card_detail::trimmed(found->second);
    pin(bilingual && !source.isEmpty() ? source + QStringLiteral("\n\n") + translation : translation);
}

void TranslationResultModel::pinText(CopiedColumn column, bool bilingual)
{
    const QString source = card_detail::trimmed(m_sourceDraft);
    if (column == CopiedColumn::source) return pin(source);
    const QString translation = card_detail::trimmed(translationDraft());
    pin(bilingual && !source.isEmpty() ? source + QStringLiteral("\n\n") + translation : translation);
}

void TranslationResultModel::pin(const QString& pinned)
{
    if (pinned.isEmpty()) return;
    const QRectF rect(m_screenRect.left(), m_screenRect.top() - kPinDrop,
                      std::max(m_screenRect.width(), kMinimumPinWidth), 0);
    const PinnedTextPayload payload{pinned, text(QStringLiteral("translate.sticker.title")), false};
    if (m_actions.pin) m_actions.pin(PinnedContentPayload(payload), rect);
    if (!m_keptOnScreen && m_onDismiss) m_onDismiss();
}

// --- Text size

void TranslationResultModel::setFontSize(double size)
{
    const double clamped = TranslationCardTextSize::clamped(size);
    if (clamped == m_fontSize) return;
    m_fontSize = clamped;
    m_deps.preferences.setCardFontSize(clamped);
    changed();
}

void TranslationResultModel::scrollFontSize(double delta)
{
    const TranslationCardTextSize::ScrollSteps scrolled =
        TranslationCardTextSize::scrollSteps(m_scrollRemainder, delta);
    m_scrollRemainder = scrolled.remainder;
    if (scrolled.steps == 0) return;
    setFontSize(TranslationCardTextSize::stepped(m_fontSize, scrolled.steps));
}

// --- Language hint

void TranslationResultModel::countLanguageHintShowing()
{
    if (!m_showsLanguageHint || m_languageHintCounted) return;
    m_languageHintCounted = true;
    m_deps.preferences.languageHintWasShown();
}

void TranslationResultModel::dismissLanguageHint()
{
    if (!m_showsLanguageHint) return;
    m_showsLanguageHint = false;
    m_deps.preferences.setLanguageHintDismissed(true);
    changed();
}

// --- Dictionary

void TranslationResultModel::lookUpWord()
{
    lookUp(m_sourceDraft, m_dictionary, m_dictionaryGeneration, false);
}

void TranslationResultModel::lookUpTranslatedWord()
{
    lookUp(dictionaryTranslation(), m_targetDictionary, m_targetDictionaryGeneration, true);
}

void TranslationResultModel::lookUp(const QString& looked, std::optional<DictionaryEntry>& entry,
                                    std::uint64_t& generation, bool translated)
{
    // Every look-up supersedes the side's previous one.
    const std::uint64_t current = ++generation;
    if (!WordLookup::word(looked)) {
        if (entry) {
            entry.reset();
            changed();
        }
        return;
    }
    m_deps.dictionary.entry(
        looked, m_lifetime.bind([this, current, looked, translated](std::optional<DictionaryEntry> found) {
            const std::uint64_t latest = translated ? m_targetDictionaryGeneration : m_dictionaryGeneration;
            const QString now = translated ? dictionaryTranslation() : m_sourceDraft;
            if (current != latest || now != looked) return;
            (translated ? m_targetDictionary : m_dictionary) = std::move(found);
            changed();
        }));
}

void TranslationResultModel::requestBilingualDictionary()
{
    if (!m_dictionary || m_loadingBilingual) return;
    QString target;
    if (const TranslationPipeline::Output* selected = output())
        target = selected->pair.target;
    else if (m_lastPair)
        target = m_lastPair->target;
    else
        target = m_deps.work.sessionTargetOverride().value_or(m_deps.preferences.targetLanguage());
    m_loadingBilingual = true;
    changed();
    m_deps.dictionary.bilingualEntry(*m_dictionary, target, m_deps.preferences.provider(m_selectedProviderID),
                                     m_lifetime.bind([this](DictionaryEntry translated) {
                                         m_loadingBilingual = false;
                                         if (m_dictionary && m_dictionary->headword == translated.headword)
                                             m_dictionary = std::move(translated);
                                         changed();
                                     }));
}

} // namespace tulvo

#include "panel/ClipTranslation.h"

#include "core/BackgroundExecutor.h"
#include "core/ClipStore.h"
#include "core/MainQueue.h"
#include "diagnostics/TulvoLog.h"
#include "localization/Localizer.h"
#include "panel/ClipTranslationHost.h"
#include "panel/OffMainThread.h"
#include "panel/PanelSettings.h"
#include "panel/PanelTexts.h"
#include "translation/TranslationErrorPresenter.h"
#include "translation/TranslationSettings.h"
#include "translation/WordLookup.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QStringList>

namespace tulvo {

namespace clip_translation_detail {

bool isBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

bool isBarMode(PanelDisplayMode mode)
{
    return mode == PanelDisplayMode::bottomBar || mode == PanelDisplayMode::topBar;
}

} // namespace clip_translation_detail

const ClipTranslation* ClipTranslationState::ready() const
{
    const auto* ready = std::get_if<Ready>(&value);
    return ready ? &ready->translation : nullptr;
}

std::optional<std::int64_t> ClipTranslationState::itemID() const
{
    return std::visit(
        [](const auto& state) -> std::optional<std::int64_t> {
            using State = std::decay_t<decltype(state)>;
            if constexpr (std::is_same_v<State, Idle>)
                return std::nullopt;
            else if constexpr (std::is_same_v<State, Ready>)
                return state.translation.itemID;
            else
                return state.itemID;
        },
        value);
}

// One translation of one clip, from the start to its end line in the translation log.
struct ClipTranslations::Run {
    std::uint64_t generation = 0;
    ClipItem clip;
    bool userInitiated = true;
    std::optional<TranslationProviderConfiguration> provider;
    std::optional<QString> target;
    std::shared_ptr<TranslationDiagnostics::Run> diagnostics;
    QElapsedTimer started;

    void stage(const QString& name, int characters) const
    {
        if (diagnostics)
            diagnostics->stage(name, QStringLiteral("%1 char(s) in %2ms")
                                         .arg(characters)
                                         .arg(static_cast<double>(started.elapsed()), 0, 'f', 0));
    }
    void end(const QString& outcome) const
    {
        if (diagnostics) diagnostics->end(outcome);
    }
};

ClipTranslations::ClipTranslations(Deps deps, const Lifetime& owner) : m_deps(std::move(deps)), m_owner(owner)
{
    if (m_deps.host) m_selection.providerID = m_deps.host->selectedProvider().id;
}

void ClipTranslations::languageChanged()
{
    if (m_deps.host) {
        const auto rename = [this](ClipTranslation& translation) {
            translation.pairLabel = m_deps.host->pairLabel(translation.pair.source, translation.pair.target);
            if (const auto engine = m_deps.host->provider(translation.providerID))
                translation.engine = engine->displayName([this](const QString& key) { return text(key); });
        };
        for (ClipTranslation& translation : m_selection.cached)
            rename(translation);
        if (auto* ready = std::get_if<ClipTranslationState::Ready>(&m_state.value))
            rename(ready->translation);
    }
    // Every state's texts are in the new language, also where nothing named above changed.
    if (m_deps.changed) m_deps.changed();
}

QString ClipTranslations::text(const QString& key) const
{
    return panelText(m_deps.texts, key);
}

void ClipTranslations::setState(ClipTranslationState state)
{
    m_state = std::move(state);
    if (m_deps.changed) m_deps.changed();
    if (m_cardFollows && m_state.belongsTo(*m_cardFollows)) cardFollowerSaw(m_state);
}

void ClipTranslations::bringSelectionTo(std::int64_t itemID)
{
    if (m_selection.itemID == itemID) return;
    m_selection = ClipTranslationSelection{itemID, m_deps.host->selectedProvider().id, {}};
}

void ClipTranslations::cancelTask()
{
    ++m_generation;
    m_pendingAutomaticStart.cancel();
    m_pendingAutomaticStart = Cancellable();
}

// --- Reading and resetting

void ClipTranslations::dismissTranslation()
{
    cancelTask();
    setState({});
}

void ClipTranslations::copyTranslation()
{
    const ClipTranslation* ready = m_state.ready();
    if (!ready || !m_deps.host) return;
    m_deps.host->copyDerivedText(ready->translation);
    m_deps.showToast(text(QStringLiteral("translate.toast.copied")));
}

bool ClipTranslations::canCopyRecognizedText(const ClipItem& clip)
{
    const bool image = clip.kind == ClipKind::image ||
                       (clip.kind == ClipKind::fileURL && clip.subkind == ClipSubkind::imageFile);
    return image && clip.ocrText && !clip_translation_detail::isBlank(*clip.ocrText);
}

void ClipTranslations::copyRecognizedText(const ClipItem& clip)
{
    if (!canCopyRecognizedText(clip) || !m_deps.host) return;
    m_deps.host->copyDerivedText(*clip.ocrText);
    m_deps.showToast(text(QStringLiteral("card.toast.textCopied")));
}

// --- Translating

bool ClipTranslations::hasImageSource(const ClipItem& clip)
{
    return clip.kind == ClipKind::image ||
           (clip.kind == ClipKind::fileURL && clip.subkind == ClipSubkind::imageFile);
}

bool ClipTranslations::isTranslatable(const ClipItem& clip)
{
    switch (clip.kind) {
    case ClipKind::text:
    case ClipKind::richText:
    case ClipKind::html:
    case ClipKind::image:
    case ClipKind::link: return true;
    case ClipKind::fileURL: return clip.subkind == ClipSubkind::imageFile;
    case ClipKind::color:
    case ClipKind::other: return false;
    }
    return false;
}

bool ClipTranslations::isAvailable() const
{
    return m_deps.host && m_deps.host->isAvailable();
}

void ClipTranslations::translateSelected()
{
    const std::optional<ClipItem> clip = m_deps.selected();
    if (!clip || !isAvailable() || !isTranslatable(*clip)) return;
    if (clip_translation_detail::isBarMode(m_deps.settings().panelDisplayMode))
        translateInFloatingCard(*clip);
    else
        translate(*clip, true);
}

void ClipTranslations::translate(const ClipItem& clip, bool userInitiated,
                                 const std::optional<TranslationProviderConfiguration>& provider,
                                 const std::optional<QString>& target)
{
    if (!m_deps.host) return;
    cancelTask();
    m_streamingText.reset();
    bringSelectionTo(clip.id);
    auto run = std::make_shared<Run>();
    run->generation = m_generation;
    run->clip = clip;
    run->userInitiated = userInitiated;
    run->target = target;
    if (provider) {
        m_selection.providerID = provider->id;
        run->provider = provider;
    } else {
        run->provider = m_deps.host->provider(m_selection.providerID);
    }
    setState({ClipTranslationState::Running{clip.id}});
    run->diagnostics = m_deps.host->beginDiagnostics(userInitiated ? QStringLiteral("clipboard")
                                                                   : QStringLiteral("clipboard.auto"));
    run->started.start();

    if (hasImageSource(clip)) {
        m_deps.fullResolutionImage(clip.id, m_owner.bind([this, run](std::optional<QImage> image) {
            if (!isCurrent(run->generation)) return run->end(QStringLiteral("cancelled"));
            if (!image || image->isNull())
                return fail(run, text(QStringLiteral("toast.couldNotAnnotate")),
                            QStringLiteral("no source text: image could not be decoded"));
            const std::int64_t pixels = std::int64_t(image->width()) * image->height();
            if (pixels <= 0 || pixels > kMaximumRecognizedPixels)
                return fail(run, text(QStringLiteral("translate.error.imageTooLarge")),
                            QStringLiteral("no source text: image past the OCR ceiling"));
            m_deps.host->recognizeText(*image, m_owner.bind([this, run](QString recognized) {
                if (!isCurrent(run->generation)) return run->end(QStringLiteral("cancelled"));
                if (clip_translation_detail::isBlank(recognized))
                    return fail(run, text(QStringLiteral("translate.error.noText")),
                                QStringLiteral("no source text: no text in image"));
                if (recognized.size() > kSourceTextLimit) {
                    recognized.truncate(kSourceTextLimit);
                    tellSourceCut();
                }
                run->stage(QStringLiteral("clip.ocr"), static_cast<int>(recognized.size()));
                translateSource(run, recognized);
            }));
        }));
        return;
    }

    using Read = StoreResult<std::optional<PlainTextPreview>>;
    const std::int64_t id = clip.id;
    runOffMain<Read>(
        *m_deps.executor, m_deps.mainQueue, m_deps.store, m_owner,
        [id](ClipStore& store) { return store.plainText(id, kSourceTextLimit); },
        [this, run](Read read) {
            if (!isCurrent(run->generation)) return run->end(QStringLiteral("cancelled"));
            if (!read || !*read || clip_translation_detail::isBlank((*read)->text))
                return fail(run, text(QStringLiteral("translate.error.noText")),
                            QStringLiteral("clip has no text"));
            run->stage(QStringLiteral("clip.loadText"), static_cast<int>((*read)->text.size()));
            if ((*read)->isTruncated) tellSourceCut();
            translateSource(run, (*read)->text);
        });
}

void ClipTranslations::tellSourceCut() const
{
    if (m_deps.showToast)
        m_deps.showToast(panelText(m_deps.texts, QStringLiteral("translate.source.cut"), kSourceTextLimit));
}

void ClipTranslations::fail(const std::shared_ptr<Run>& run, const QString& message, const QString& logLine)
{
    run->end(logLine);
    setState({ClipTranslationState::Failed{run->clip.id, message}});
}

void ClipTranslations::translateSource(std::shared_ptr<Run> run, const QString& source)
{
    TranslationOptions options;
    options.configuration = run->provider;
    options.target = run->target;
    options.userInitiated = run->userInitiated;
    options.records = true;
    // Partial texts carry their run: one from a run that was replaced would overwrite the newer
    // run's text.
    options.onPartial = m_owner.bind([this, generation = run->generation](const QString& partial) {
        if (!isCurrent(generation) || !m_state.isRunning()) return;
        m_streamingText = partial;
        if (m_deps.changed) m_deps.changed();
    });
    const TranslationDiagnostics::Binding binding(run->diagnostics);
    m_deps.host->translate(source, std::move(options), m_owner.bind([this, run, source](Answer answer) {
        finish(run, source, std::move(answer));
    }));
}

void ClipTranslations::finish(const std::shared_ptr<Run>& run, const QString& source, Answer answer)
{
    if (!isCurrent(run->generation) || (!answer && answer.error().kind == TranslationError::Kind::cancelled))
        return run->end(QStringLiteral("cancelled"));
    const std::int64_t id = run->clip.id;
    if (!answer) {
        const TranslationError& error = answer.error();
        if (error.kind == TranslationError::Kind::languagePackMissing) {
            run->end(QStringLiteral("needs language pack %1→%2")
                         .arg(error.source.value_or(QStringLiteral("auto")), error.target));
            return setState(
                {ClipTranslationState::NeedsPack{id, error.source, error.target, error.package()}});
        }
        if (error.kind == TranslationError::Kind::targetUndecided) {
            run->end(QStringLiteral("already %1, no secondary — asking for a target").arg(error.text));
            return setState({ClipTranslationState::NeedsTarget{id, error.text}});
        }
        run->end(QStringLiteral("failed: ") + error.logDescription());
        return setState({ClipTranslationState::Failed{id, m_deps.host->errorMessage(error)}});
    }
    const TranslationService::Outcome& outcome = *answer;
    QStringList targets;
    for (const TranslationResult& result : outcome.results)
        targets.append(result.targetText);
    ClipTranslation translation;
    translation.itemID = id;
    translation.providerID = outcome.providerID;
    translation.source = source;
    translation.translation = targets.join(QLatin1Char('\n'));
    translation.pairLabel = m_deps.host->pairLabel(outcome.pair.source, outcome.pair.target);
    translation.pair = outcome.pair;
    translation.engine = outcome.engineName;
    translation.answeredByAnother = !outcome.answeredBy.isEmpty() && outcome.answeredBy != outcome.providerID;

    m_selection.cached.insert(outcome.providerID, translation);
    m_selection.providerID = outcome.providerID;
    m_streamingText.reset();
    m_dictionaryLanguage = outcome.pair.source;
    setState({ClipTranslationState::Ready{translation}});
    lookUpClipWord(translation.source);
    run->end(QStringLiteral("ok via ") + outcome.engineName);
}

void ClipTranslations::translateInFloatingCard(const ClipItem& clip)
{
    if (!m_deps.host) return;
    if (!m_deps.host->cardsHaveHostActions()) {
        TulvoLog::plain(QStringLiteral("[Tulvo] translation card has no host actions; using the pane path"));
        translate(clip, true);
        return;
    }
    if (hasImageSource(clip)) {
        std::optional<QRectF> anchor = m_panelScreenFrame ? m_panelScreenFrame() : std::nullopt;
        if (!anchor) anchor = QRectF(QPointF(QCursor::pos()), QSizeF(1, 1));
        m_deps.fullResolutionImage(clip.id, m_owner.bind([this, rect = *anchor](std::optional<QImage> image) {
            if (!image || image->isNull())
                return m_deps.showToast(text(QStringLiteral("toast.couldNotAnnotate")));
            m_deps.host->presentImageCard(*image, rect);
        }));
        return;
    }
    m_deps.showToast(text(QStringLiteral("annotation.translate.running")));
    followForCard(clip.id);
    translate(clip, true);
}

void ClipTranslations::followForCard(std::int64_t itemID)
{
    // The state as it is now is delivered first (an earlier result of the same clip opens a card at
    // once); the follower then stays for the outcome of the translation about to start.
    m_cardFollows.reset();
    if (m_state.belongsTo(itemID)) cardFollowerSaw(m_state);
    m_cardFollows = itemID;
}

void ClipTranslations::cardFollowerSaw(const ClipTranslationState& state)
{
    if (state.isIdle() || state.isRunning()) return;
    m_cardFollows.reset();
    if (const ClipTranslation* ready = state.ready()) {
        m_deps.host->presentTranslationCard(ready->source, ready->translation, ready->pair, ready->engine);
    } else if (const auto* pack = std::get_if<ClipTranslationState::NeedsPack>(&state.value)) {
        ClipTranslationHost* host = m_deps.host;
        m_deps.showToast(m_deps.texts ? TranslationErrorPresenter::packMissing(
                                            *m_deps.texts, pack->source, pack->target, pack->package,
                                            [host](const QString& code) { return host->languageName(code); })
                                      : QStringLiteral("translate.error.packMissing"));
    } else if (const auto* target = std::get_if<ClipTranslationState::NeedsTarget>(&state.value)) {
        m_deps.showToast(panelText(m_deps.texts, QStringLiteral("translate.error.targetUndecided"),
                                   m_deps.host->languageName(target->detected)));
    } else if (const auto* failed = std::get_if<ClipTranslationState::Failed>(&state.value)) {
        m_deps.showToast(failed->message);
    }
}

// --- Engines, packs, automatic translation

void ClipTranslations::selectTranslationProvider(const TranslationProviderConfiguration& provider,
                                                 const ClipItem& clip)
{
    if (!m_deps.host) return;
    bringSelectionTo(clip.id);
    m_selection.providerID = provider.id;
    if (const auto cached = m_selection.cached.constFind(provider.id);
        cached != m_selection.cached.constEnd())
        return setState({ClipTranslationState::Ready{*cached}});
    if (m_deps.host->isReady(provider)) return translate(clip, true, provider);
    const QString name = provider.displayName([this](const QString& key) { return text(key); });
    setState({ClipTranslationState::Failed{
        clip.id, panelText(m_deps.texts, QStringLiteral("translate.provider.notReady"), name)}});
}

void ClipTranslations::autoTranslatePreviewedText(const ClipItem& clip, const QString& previewText)
{
    const TranslationSettings& settings = m_deps.translationSettings();
    if (!settings.autoTranslateClipboard || !isAvailable()) return;
    if (clip.kind != ClipKind::text && clip.kind != ClipKind::richText && clip.kind != ClipKind::html &&
        clip.kind != ClipKind::link)
        return;
    const std::optional<TranslationProviderConfiguration> engine = m_deps.host->providerForNewTranslation();
    if (engine && engine->kind != TranslationProviderConfiguration::Kind::onDevice &&
        !settings.autoTranslateAllowsCloud)
        return;
    if (m_state.belongsTo(clip.id)) return;
    const std::optional<QString> detected = m_deps.host->detectLanguage(previewText);
    if (!detected) return;
    if (TranslationLanguagePolicy::isSameLanguage(*detected, m_deps.host->targetLanguage())) return;
    cancelTask();
    m_pendingAutomaticStart = m_deps.mainQueue->after(kAutomaticTranslationDelay, m_owner, [this, clip] {
        m_pendingAutomaticStart = Cancellable();
        translate(clip, false);
    });
}

// --- Dictionary

void ClipTranslations::lookUpClipWord(const QString& text)
{
    if (!WordLookup::word(text)) {
        m_dictionary.reset();
        if (m_deps.changed) m_deps.changed();
        return;
    }
    m_deps.host->lookUpWord(text, m_owner.bind([this](std::optional<DictionaryEntry> entry) {
        m_dictionary = std::move(entry);
        if (m_deps.changed) m_deps.changed();
    }));
}

void ClipTranslations::requestClipBilingualDictionary()
{
    if (!m_dictionary || m_loadingDictionary || !m_deps.host) return;
    m_loadingDictionary = true;
    if (m_deps.changed) m_deps.changed();
    m_deps.host->bilingualEntry(*m_dictionary, m_deps.host->targetLanguage(),
                                m_deps.host->provider(m_selection.providerID),
                                m_owner.bind([this](DictionaryEntry entry) {
                                    m_loadingDictionary = false;
                                    m_dictionary = std::move(entry);
                                    if (m_deps.changed) m_deps.changed();
                                }));
}

} // namespace tulvo

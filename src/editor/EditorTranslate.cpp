// Translate mode of the editor: the toggle, the translation run over the base image with its
// elapsed-seconds ticker, the engine switch, the language-pack retry and the retry into another
// target language.

#include "editor/AnnotationEditorController.h"

#include "core/MainQueue.h"
#include "translation/TranslationDiagnosticRuns.h"
#include "translationpipeline/TranslationPipeline.h"

#include <QPointer>

namespace tulvo::editor {

namespace translate_detail {

constexpr double kTickSeconds = 1.0;

// The run's end texts in the translation log.
const QString kDroppedOutcome = QStringLiteral("finished but dropped (editor closed or superseded)");
const QString kCancelledAfterOutcome = QStringLiteral("cancelled after the result arrived (editor closed?)");

QString sizeText(const QImage& image)
{
    return QStringLiteral("%1x%2px").arg(image.width()).arg(image.height());
}

} // namespace translate_detail

// One run of the pipeline. The run is ended in the log once: by its answer, or by its cancellation,
// after which its answer is dropped.
struct AnnotationEditorController::TranslateRun {
    std::shared_ptr<TranslationDiagnostics::Run> diagnostics;
    bool cancelled = false;

    void end(const QString& outcome) const
    {
        if (diagnostics) diagnostics->end(outcome);
    }
};

std::vector<TranslationProviderConfiguration> AnnotationEditorController::translateProviders() const
{
    return m_services.translation ? m_services.translation->providers()
                                  : std::vector<TranslationProviderConfiguration>{};
}

bool AnnotationEditorController::translationAvailable() const
{
    return m_services.translation && m_services.translationPipeline && m_services.translation->isAvailable();
}

QString AnnotationEditorController::pairLabel(const TranslationLanguagePair& pair) const
{
    return m_services.translation
               ? m_services.translation->pairLabel(pair)
               : pair.source.value_or(QStringLiteral("?")) + QStringLiteral(" → ") + pair.target;
}

bool AnnotationEditorController::showsStyleControls() const
{
    return m_style.showsColorControl() || m_style.showsWidthControl() ||
           m_style.intensityKind().has_value() || m_style.showsEffectStyleControls();
}

bool AnnotationEditorController::showsTranslateRow() const
{
    return translateMode() && !ocrMode() && !showsStyleControls();
}

void AnnotationEditorController::toggleTranslate()
{
    if (!supportsTranslation) return;
    const bool running = translateState->phase == TranslateState::Phase::running;
    const bool turnOffOrRestart = showsTranslateRow() || (!hasTranslations() && !running);

    // Either way the mode is entered the same: no OCR, the select tool, nothing selected.
    const auto enterMode = [this] {
        if (ocrMode()) ocrMode = false;
        if (m_tool != AnnotationTool::select) setTool(AnnotationTool::select);
        clearSelection();
    };

    if (turnOffOrRestart) {
        if (hasTranslations()) {
            setTranslationsHidden(true);
            translateMode = false;
        } else if (running) {
            // The run goes on; its result still arrives.
            translateMode = false;
        } else {
            if (m_services.translation)
                m_services.translation->note(QStringLiteral("toolbar translate tapped (editor %1)")
                                                 .arg(translate_detail::sizeText(document->base)));
            enterMode();
            translateMode = true;
            if (!hasTranslations() && translateState->phase != TranslateState::Phase::running) translateNow();
        }
        return;
    }

    enterMode();
    if (hasTranslations()) setTranslationsHidden(false);
    translateMode = true;
}

void AnnotationEditorController::translateNow()
{
    EditorTranslationHost* host = m_services.translation;
    TranslationPipeline* pipeline = m_services.translationPipeline;
    if (!host || !pipeline) return;

    auto run = std::make_shared<TranslateRun>();
    run->diagnostics = host->beginDiagnostics(QStringLiteral("editor"));
    if (!host->isAvailable()) {
        run->end(QStringLiteral("unavailable"));
        translateState = TranslateState::failed(host->unavailableMessage());
        return;
    }

    cancelTranslateRun();
    translateState = TranslateState::running();
    startTranslateTicker();

    const QImage image = document->base;
    const QString providerID = translateProviderID();
    if (run->diagnostics)
        run->diagnostics->stage(QStringLiteral("editor.start"),
                                translate_detail::sizeText(image) + QStringLiteral(" via ") + providerID);
    m_translateRun = run;

    QPointer<AnnotationEditorController> self(this);
    auto done = [self, run](std::expected<TranslationPipeline::Output, TranslationError> result) {
        // A cancelled run was logged when it was cancelled; its answer belongs to nobody.
        if (run->cancelled) return;
        if (!self) {
            run->end(result ? translate_detail::kDroppedOutcome
                     : result.error().kind == TranslationError::Kind::cancelled
                         ? QStringLiteral("cancelled")
                         : translate_detail::kCancelledAfterOutcome);
            return;
        }
        self->m_translateRun.reset();
        if (!result) {
            const TranslationError& error = result.error();
            if (error.kind == TranslationError::Kind::cancelled) {
                run->end(QStringLiteral("cancelled"));
                return;
            }
            self->stopTranslateTicker();
            if (error.kind == TranslationError::Kind::languagePackMissing) {
                self->translateState =
                    TranslateState::needsLanguagePack(error.source, error.target, error.package());
                run->end(QStringLiteral("needs language pack %1→%2")
                             .arg(error.source.value_or(QStringLiteral("auto")), error.target));
            } else {
                EditorTranslationHost* host = self->m_services.translation;
                self->translateState =
                    TranslateState::failed(host ? host->errorMessage(error) : error.logDescription());
                run->end(QStringLiteral("failed: ") + error.logDescription());
            }
            return;
        }

        const TranslationPipeline::Output& output = *result;
        const double insertStart = self->m_services.clock ? self->m_services.clock->uptime() : 0.0;
        self->replaceTranslations(output.elements);
        const double insertEnd = self->m_services.clock ? self->m_services.clock->uptime() : 0.0;
        if (run->diagnostics)
            run->diagnostics->stage(QStringLiteral("document.insert"),
                                    QString::asprintf("%d element(s) + canvas invalidate in %.0fms",
                                                      static_cast<int>(output.elements.size()),
                                                      (insertEnd - insertStart) * 1000.0));
        const QString label = self->pairLabel(output.pair);
        self->lastTranslationPair = output.pair;
        QStringList texts;
        for (const TextBlock& block : output.blocks)
            texts.append(block.text);
        self->lookUpWord(texts.join(QLatin1Char(' ')));
        self->stopTranslateTicker();
        self->translateState = TranslateState::ready(static_cast<int>(output.elements.size()),
                                                     output.overflowCount, label, output.engineName);
        run->end(QStringLiteral("ok ") + label + QStringLiteral(" via ") + output.engineName);
    };

    // The pipeline carries the run bound here to its recognition and translation.
    const TranslationDiagnostics::Binding binding(run->diagnostics);
    pipeline->run(image, host->provider(providerID), true, std::move(done));
}

void AnnotationEditorController::cancelTranslateRun()
{
    if (!m_translateRun) return;
    m_translateRun->cancelled = true;
    m_translateRun->end(QStringLiteral("cancelled"));
    m_translateRun.reset();
}

void AnnotationEditorController::startTranslateTicker()
{
    translateElapsedSeconds = 0;
    stopTranslateTicker();
    scheduleTranslateTick();
}

void AnnotationEditorController::scheduleTranslateTick()
{
    if (!m_services.mainQueue) return;
    m_translateTicker = m_services.mainQueue->after(translate_detail::kTickSeconds, m_lifetime, [this] {
        if (translateState->phase == TranslateState::Phase::running)
            translateElapsedSeconds = translateElapsedSeconds() + 1;
        scheduleTranslateTick();
    });
}

void AnnotationEditorController::stopTranslateTicker()
{
    if (m_translateTicker) m_translateTicker->cancel();
    m_translateTicker.reset();
}

void AnnotationEditorController::switchTranslateProvider(
    const TranslationProviderConfiguration& configuration)
{
    if (configuration.id == translateProviderID() && translateState->phase != TranslateState::Phase::idle)
        return;
    translateProviderID = configuration.id;
    EditorTranslationHost* host = m_services.translation;
    if (host && host->isReady(configuration)) {
        translateNow();
        return;
    }
    cancelTranslateRun();
    stopTranslateTicker();
    const QString name = host ? host->displayName(configuration) : configuration.id;
    translateState = TranslateState::failed(
        host ? host->text(QStringLiteral("translate.provider.notReady"), {name}) : name);
}

void AnnotationEditorController::retranslate(const QString& language)
{
    if (m_services.translation) m_services.translation->setSessionTargetOverride(language);
    translateNow();
}

} // namespace tulvo::editor

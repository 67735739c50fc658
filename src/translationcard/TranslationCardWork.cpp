#include "translationcard/TranslationCardWork.h"

#include "core/BackgroundExecutor.h"
#include "core/MainQueue.h"
#include "translation/TranslationAvailability.h"
#include "translation/TranslationDiagnosticRuns.h"
#include "translation/TranslationErrorPresenter.h"

namespace tulvo {

PipelineTranslationCardWork::PipelineTranslationCardWork(Deps deps) : m_deps(std::move(deps)) {}

void PipelineTranslationCardWork::recognize(QImage image, std::function<void(std::vector<TextBlock>)> done)
{
    // Reading the image blocks, so it runs on the executor without the lifetime (which would make the
    // destructor wait for it); only the answer's hop back is bound.
    auto answer = m_lifetime.bind(std::move(done));
    m_deps.executor.post([&pipeline = m_deps.pipeline, mainQueue = m_deps.mainQueue, image = std::move(image),
                          run = TranslationDiagnostics::current(), answer = std::move(answer)]() mutable {
        const TranslationDiagnostics::Binding binding(run);
        std::vector<TextBlock> blocks = pipeline.recognize(image);
        mainQueue->async(
            [answer = std::move(answer), blocks = std::move(blocks)]() mutable { answer(blocks); });
    });
}

void PipelineTranslationCardWork::translateBlocks(
    std::vector<TextBlock> blocks, QImage image,
    std::optional<TranslationProviderConfiguration> configuration, PartialTranslationHandler onPartial,
    TranslationPipeline::Completion done)
{
    m_deps.pipeline.translate(std::move(blocks), std::move(image), std::move(configuration), true,
                              std::move(onPartial), m_lifetime.bind(std::move(done)));
}

void PipelineTranslationCardWork::translateText(QString text,
                                                std::optional<TranslationProviderConfiguration> configuration,
                                                PartialTranslationHandler onPartial,
                                                TranslationService::Completion done)
{
    TranslationOptions options;
    options.configuration = std::move(configuration);
    options.userInitiated = true;
    options.records = true;
    options.onPartial = std::move(onPartial);
    m_deps.service.translateText(text, std::move(options), m_lifetime.bind(std::move(done)));
}

bool PipelineTranslationCardWork::isReady(const TranslationProviderConfiguration& configuration) const
{
    return m_deps.availability.isReady(configuration);
}

std::optional<QString> PipelineTranslationCardWork::sessionTargetOverride() const
{
    return m_deps.service.sessionTargetOverride();
}

void PipelineTranslationCardWork::setSessionTargetOverride(std::optional<QString> target)
{
    m_deps.service.setSessionTargetOverride(std::move(target));
}

QString PipelineTranslationCardWork::message(const TranslationError& error) const
{
    return TranslationErrorPresenter::message(error, m_deps.localization,
                                              m_deps.availability.unavailableReasonKey());
}

} // namespace tulvo

#pragma once

// What a translation card asks of the rest of translation: reading the text of its image, translating
// the recognised blocks or a text with one engine, whether an engine is set up, the session's target
// and the words of a failure. PipelineTranslationCardWork is the real one over the translation
// pipeline and service; tests hand in their own.
//
// Threads: called on the main thread; every completion comes later, once, on the main thread. The
// diagnostic run bound on the calling thread receives the stages of the work it starts.

#include "core/Lifetime.h"
#include "translation/TextBlockGrouping.h"
#include "translation/TranslationProviderConfiguration.h"
#include "translation/TranslationService.h"
#include "translation/TranslationTypes.h"
#include "translationpipeline/TranslationPipeline.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

class BackgroundExecutor;
class LocalizationManager;
class MainQueue;
class TranslationAvailability;

class TranslationCardWork {
public:
    virtual ~TranslationCardWork() = default;

    // The blocks of text in `image`, in reading order; none when nothing can be read. Never fails.
    virtual void recognize(QImage image, std::function<void(std::vector<TextBlock>)> done) = 0;
    // The blocks translated with `configuration` (none: the service's choice) and laid out over
    // `image`; `onPartial` hears the growing text when there is one block.
    virtual void translateBlocks(std::vector<TextBlock> blocks, QImage image,
                                 std::optional<TranslationProviderConfiguration> configuration,
                                 PartialTranslationHandler onPartial,
                                 TranslationPipeline::Completion done) = 0;
    // One text (request id "0"), user initiated and recorded in the history.
    virtual void translateText(QString text, std::optional<TranslationProviderConfiguration> configuration,
                               PartialTranslationHandler onPartial, TranslationService::Completion done) = 0;
    // The engine can run here: the on-device engine where this system has one, a cloud engine that
    // is complete and has a stored key.
    virtual bool isReady(const TranslationProviderConfiguration& configuration) const = 0;
    // The target the user picked on a card for this session, if any.
    virtual std::optional<QString> sessionTargetOverride() const = 0;
    virtual void setSessionTargetOverride(std::optional<QString> target) = 0;
    // The line shown for a failed run.
    virtual QString message(const TranslationError& error) const = 0;

protected:
    TranslationCardWork() = default;
    TranslationCardWork(const TranslationCardWork&) = default;
    TranslationCardWork& operator=(const TranslationCardWork&) = default;
};

// Over the application's pipeline, service and availability rules.
class PipelineTranslationCardWork final : public TranslationCardWork {
public:
    // Everything given by reference must outlive this.
    struct Deps {
        std::shared_ptr<MainQueue> mainQueue;
        BackgroundExecutor& executor;
        TranslationPipeline& pipeline;
        TranslationService& service;
        const TranslationAvailability& availability;
        const LocalizationManager& localization;
    };

    explicit PipelineTranslationCardWork(Deps deps);

    void recognize(QImage image, std::function<void(std::vector<TextBlock>)> done) override;
    void translateBlocks(std::vector<TextBlock> blocks, QImage image,
                         std::optional<TranslationProviderConfiguration> configuration,
                         PartialTranslationHandler onPartial, TranslationPipeline::Completion done) override;
    void translateText(QString text, std::optional<TranslationProviderConfiguration> configuration,
                       PartialTranslationHandler onPartial, TranslationService::Completion done) override;
    bool isReady(const TranslationProviderConfiguration& configuration) const override;
    std::optional<QString> sessionTargetOverride() const override;
    void setSessionTargetOverride(std::optional<QString> target) override;
    QString message(const TranslationError& error) const override;

private:
    Deps m_deps;
    // Declared last: ends first.
    Lifetime m_lifetime;
};

} // namespace tulvo

#pragma once

// The translation a card asks for, answered by the test: every recognition and translation is kept
// with its completion until the test answers it (on the test's thread, as the main thread).

#include "translationcard/TranslationCardWork.h"

#include <QSet>

#include <vector>

namespace tulvo {

class FakeTranslationCardWork final : public TranslationCardWork {
public:
    struct BlocksCall {
        std::vector<TextBlock> blocks;
        std::optional<TranslationProviderConfiguration> configuration;
        PartialTranslationHandler onPartial;
        TranslationPipeline::Completion done;
    };
    struct TextCall {
        QString text;
        std::optional<TranslationProviderConfiguration> configuration;
        PartialTranslationHandler onPartial;
        TranslationService::Completion done;
    };

    void recognize(QImage, std::function<void(std::vector<TextBlock>)> done) override
    {
        recognitions.push_back(std::move(done));
    }
    void translateBlocks(std::vector<TextBlock> blocks, QImage,
                         std::optional<TranslationProviderConfiguration> configuration,
                         PartialTranslationHandler onPartial, TranslationPipeline::Completion done) override
    {
        blockCalls.push_back(
            {std::move(blocks), std::move(configuration), std::move(onPartial), std::move(done)});
    }
    void translateText(QString text, std::optional<TranslationProviderConfiguration> configuration,
                       PartialTranslationHandler onPartial, TranslationService::Completion done) override
    {
        textCalls.push_back(
            {std::move(text), std::move(configuration), std::move(onPartial), std::move(done)});
    }
    bool isReady(const TranslationProviderConfiguration& configuration) const override
    {
        return !notReady.contains(configuration.id);
    }
    std::optional<QString> sessionTargetOverride() const override { return target; }
    void setSessionTargetOverride(std::optional<QString> code) override { target = std::move(code); }
    QString message(const TranslationError& error) const override
    {
        return failureMessage ? *failureMessage : QStringLiteral("message ") + error.logDescription();
    }

    // The outcome of a text translation by `providerID` ("Engine <providerID>") from en to de.
    static TranslationService::Outcome outcome(const QString& translated, const QString& providerID,
                                               const QString& target = QStringLiteral("de"))
    {
        TranslationService::Outcome outcome;
        outcome.results = {{QStringLiteral("0"), QString(), translated, QStringLiteral("en"), target}};
        outcome.pair = {QStringLiteral("en"), target};
        outcome.engineName = QStringLiteral("Engine ") + providerID;
        outcome.providerID = providerID;
        return outcome;
    }

    std::vector<std::function<void(std::vector<TextBlock>)>> recognitions;
    std::vector<BlocksCall> blockCalls;
    std::vector<TextCall> textCalls;
    // Engine ids that are not set up.
    QSet<QString> notReady;
    std::optional<QString> target;
    // What every failure says; none: "message " and the failure's description.
    std::optional<QString> failureMessage;
};

} // namespace tulvo

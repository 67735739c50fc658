#pragma once

// The translation service as the OCR pipeline asks it, answered by the test: every call is kept with
// its requests, options and completion until the test answers it.

#include "translationpipeline/TranslationPipeline.h"

#include <vector>

namespace tulvo {

class FakePipelineTranslating final : public PipelineTranslating {
public:
    struct Call {
        std::vector<TranslationRequest> requests;
        TranslationOptions options;
        TranslationService::Completion done;
    };

    void translate(std::vector<TranslationRequest> requests, TranslationOptions options,
                   TranslationService::Completion done) override
    {
        calls.push_back({std::move(requests), std::move(options), std::move(done)});
    }

    // Answers the last call with these results, through "Fake engine" (configuration "fake") and the
    // pair en -> de.
    void answer(std::vector<TranslationResult> results)
    {
        TranslationService::Outcome outcome;
        outcome.results = std::move(results);
        outcome.pair = TranslationLanguagePair{QStringLiteral("en"), QStringLiteral("de")};
        outcome.engineName = QStringLiteral("Fake engine");
        outcome.providerID = QStringLiteral("fake");
        calls.back().done(std::move(outcome));
    }

    // Answers the last call with every request's text upper-cased.
    void answerUpperCased()
    {
        std::vector<TranslationResult> results;
        for (const auto& request : calls.back().requests)
            results.push_back({request.id, request.text, request.text.toUpper(), QStringLiteral("en"),
                               QStringLiteral("de")});
        answer(std::move(results));
    }

    void fail(TranslationError error) { calls.back().done(std::unexpected(std::move(error))); }

    std::vector<Call> calls;
};

} // namespace tulvo

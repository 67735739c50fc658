#pragma once

// How the cloud engine divides its texts and runs the parts: batches that fit one request, a few of
// them in flight at once, the first failure ending the whole call; and the spacing of the partial
// translations of a streamed text.

#include "translation/TranslationTypes.h"

#include <expected>
#include <functional>
#include <limits>
#include <stop_token>
#include <vector>

namespace tulvo {

namespace CloudBatching {

struct BatchLimits {
    int maxTexts = 0;
    // In user-perceived characters.
    int maxCharacters = 0;
    int maxInFlight = 1;

    bool operator==(const BatchLimits&) const = default;
};

// A language model reads at most 4 texts and 900 characters per request, 4 requests at once.
inline constexpr BatchLimits kLanguageModelLimits{4, 900, 4};
// The document translation API at most 50 texts and 20,000 characters, 2 requests at once.
inline constexpr BatchLimits kDocumentTranslationLimits{50, 20'000, 2};

using Batch = std::vector<TranslationRequest>;

// One greedy pass in request order: a batch is closed when the next text would make it hold more
// than `maxTexts` texts or `maxCharacters` characters. A text is never cut: one longer than the
// limit goes into a batch with no other text before it.
std::vector<Batch> split(const std::vector<TranslationRequest>& requests, const BatchLimits& limits);

// One batch's exchange: its results, or its failure. `index` counts from 0. Runs on a thread of
// the call's own; `stop` fires when another batch has failed or the call is stopped.
using BatchExchange = std::function<std::expected<std::vector<TranslationResult>, TranslationError>(
    std::size_t index, const Batch& batch, std::stop_token stop)>;

// Runs the batches, at most `maxInFlight` at once, each started as soon as one before it ends (a
// single batch runs on the calling thread). The results of every batch, in batch order; or, at the
// first failure, that failure alone: the batches still running are stopped and waited for, their
// failures and every result dropped. Blocks until every started batch has ended.
std::expected<std::vector<TranslationResult>, TranslationError>
run(const std::vector<Batch>& batches, int maxInFlight, const BatchExchange& exchange, std::stop_token stop);

// Whether to hand on the growing translation now: the first time, and then only when more than
// 50 ms have passed (strictly) since the last time it did.
class PartialSpacing {
public:
    static constexpr double kInterval = 0.05;

    // `now` in seconds on a monotonic clock.
    bool shouldHandOn(double now);

private:
    double m_last = -std::numeric_limits<double>::infinity();
};

} // namespace CloudBatching

} // namespace tulvo

#include "translation/CloudBatching.h"

#include "core/TextRules.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace tulvo {

namespace cloud_batching_detail {

// What the workers of one call share.
struct Work {
    std::mutex mutex;
    std::size_t next = 0;
    std::optional<TranslationError> failure;
    std::vector<std::optional<std::vector<TranslationResult>>> results;
};

} // namespace cloud_batching_detail

using namespace cloud_batching_detail;

namespace CloudBatching {

std::vector<Batch> split(const std::vector<TranslationRequest>& requests, const BatchLimits& limits)
{
    std::vector<Batch> batches;
    Batch current;
    qsizetype characters = 0;
    for (const TranslationRequest& request : requests) {
        const qsizetype count = text::graphemeCount(request.text);
        if (!current.empty() &&
            (qsizetype(current.size()) >= limits.maxTexts || characters + count > limits.maxCharacters)) {
            batches.push_back(std::move(current));
            current = {};
            characters = 0;
        }
        current.push_back(request);
        characters += count;
    }
    if (!current.empty()) batches.push_back(std::move(current));
    return batches;
}

std::expected<std::vector<TranslationResult>, TranslationError>
run(const std::vector<Batch>& batches, int maxInFlight, const BatchExchange& exchange, std::stop_token stop)
{
    if (batches.size() == 1) return exchange(0, batches.front(), std::move(stop));

    Work work;
    work.results.resize(batches.size());
    // Stops the running batches at the first failure, or when the call is stopped.
    std::stop_source stopAll;
    const std::stop_callback forward(stop, [&stopAll] { stopAll.request_stop(); });

    const auto worker = [&] {
        for (;;) {
            std::size_t index = 0;
            {
                const std::lock_guard lock(work.mutex);
                if (work.failure || work.next >= batches.size() || stopAll.stop_requested()) return;
                index = work.next++;
            }
            auto answer = exchange(index, batches[index], stopAll.get_token());
            const std::lock_guard lock(work.mutex);
            if (!answer) {
                if (!work.failure) work.failure = std::move(answer.error());
                stopAll.request_stop();
                return;
            }
            work.results[index] = std::move(*answer);
        }
    };
    {
        std::vector<std::jthread> workers;
        const std::size_t count = std::min<std::size_t>(std::max(1, maxInFlight), batches.size());
        for (std::size_t index = 0; index < count; ++index)
            workers.emplace_back(worker);
    }
    if (work.failure) return std::unexpected(std::move(*work.failure));
    std::vector<TranslationResult> results;
    for (auto& batchResults : work.results) {
        // Stopped from outside between two batches: the rest was never sent.
        if (!batchResults) return std::unexpected(TranslationError::cancelled());
        for (TranslationResult& result : *batchResults)
            results.push_back(std::move(result));
    }
    return results;
}

bool PartialSpacing::shouldHandOn(double now)
{
    if (!(now - m_last > kInterval)) return false;
    m_last = now;
    return true;
}

} // namespace CloudBatching

} // namespace tulvo

// Dividing texts into batches, running a few batches at once with the first failure ending the
// call, and the spacing of partial translations.

#include "translation/CloudBatching.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace tulvo {

namespace cloud_batching_test {

std::vector<TranslationRequest> texts(const std::vector<int>& lengths)
{
    std::vector<TranslationRequest> requests;
    for (std::size_t index = 0; index < lengths.size(); ++index)
        requests.push_back({QString::number(index), QString(lengths[index], u'x')});
    return requests;
}

std::vector<std::size_t> sizes(const std::vector<CloudBatching::Batch>& batches)
{
    std::vector<std::size_t> result;
    for (const auto& batch : batches)
        result.push_back(batch.size());
    return result;
}

TEST(CloudBatchingTest, SplitsGreedilyByCountAndCharacters)
{
    struct Case {
        const char* name;
        std::vector<int> lengths;
        CloudBatching::BatchLimits limits;
        std::vector<std::size_t> batchSizes;
    };
    const std::vector<Case> cases = {
        {"900 characters fill a batch", {300, 300, 300, 100}, CloudBatching::kLanguageModelLimits, {3, 1}},
        {"four texts fill a batch", {10, 10, 10, 10, 10}, CloudBatching::kLanguageModelLimits, {4, 1}},
        {"a long text goes alone", {2000, 10}, CloudBatching::kLanguageModelLimits, {1, 1}},
        {"a long text after a short one", {10, 2000, 10}, CloudBatching::kLanguageModelLimits, {1, 1, 1}},
        {"exactly the limit stays together", {450, 450}, CloudBatching::kLanguageModelLimits, {2}},
        {"one over the limit", {450, 451}, CloudBatching::kLanguageModelLimits, {1, 1}},
        {"nothing", {}, CloudBatching::kLanguageModelLimits, {}},
        {"fifty texts per document batch",
         std::vector<int>(120, 5),
         CloudBatching::kDocumentTranslationLimits,
         {50, 50, 20}},
        {"20,000 characters per document batch",
         {15'000, 5'000, 1},
         CloudBatching::kDocumentTranslationLimits,
         {2, 1}},
    };
    for (const Case& testCase : cases) {
        const auto requests = texts(testCase.lengths);
        const auto batches = CloudBatching::split(requests, testCase.limits);
        EXPECT_EQ(sizes(batches), testCase.batchSizes) << testCase.name;
        // Every request once, in order.
        std::vector<TranslationRequest> flattened;
        for (const auto& batch : batches)
            flattened.insert(flattened.end(), batch.begin(), batch.end());
        EXPECT_EQ(flattened, requests) << testCase.name;
    }
}

TEST(CloudBatchingTest, CountsCharactersAsPeopleSeeThem)
{
    // 450 letters with combining accents are 900 code units but 450 characters: two fit a batch.
    QString accented;
    for (int index = 0; index < 450; ++index)
        accented += u"e\u0301"_qs;
    const std::vector<TranslationRequest> requests{{u"a"_qs, accented}, {u"b"_qs, accented}};

    EXPECT_EQ(sizes(CloudBatching::split(requests, CloudBatching::kLanguageModelLimits)),
              std::vector<std::size_t>{2});
}

// Batches that wait until the test lets them answer, counting how many run at once.
class Gate {
public:
    std::expected<std::vector<TranslationResult>, TranslationError>
    pass(std::size_t index, const CloudBatching::Batch& batch, std::stop_token stop)
    {
        std::unique_lock lock(m_mutex);
        ++m_running;
        ++m_started;
        m_most = std::max(m_most, m_running);
        m_changed.notify_all();
        // Wakes when the batch is stopped, too.
        m_changed.wait(lock, stop, [&] {
            return m_failing.contains(index) || m_answering.contains(index) || m_open > 0;
        });
        --m_running;
        m_changed.notify_all();
        if (stop.stop_requested()) return std::unexpected(TranslationError::cancelled());
        if (m_failing.contains(index)) return std::unexpected(TranslationError::provider(u"batch failed"_qs));
        if (!m_answering.erase(index)) --m_open;
        std::vector<TranslationResult> results;
        for (const TranslationRequest& request : batch)
            results.push_back({request.id, request.text, request.text.toUpper(), std::nullopt, u"de"_qs});
        return results;
    }

    void open(int count)
    {
        const std::lock_guard lock(m_mutex);
        m_open += count;
        m_changed.notify_all();
    }
    // Lets that batch, and no other, answer.
    void answer(std::size_t index)
    {
        const std::lock_guard lock(m_mutex);
        m_answering.insert(index);
        m_changed.notify_all();
    }
    void fail(std::size_t index)
    {
        const std::lock_guard lock(m_mutex);
        m_failing.insert(index);
        m_changed.notify_all();
    }
    bool waitForStarted(int count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_started >= count; });
    }
    int started() const
    {
        const std::lock_guard lock(m_mutex);
        return m_started;
    }
    int most() const
    {
        const std::lock_guard lock(m_mutex);
        return m_most;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable_any m_changed;
    int m_running = 0;
    int m_started = 0;
    int m_most = 0;
    int m_open = 0;
    std::set<std::size_t> m_failing;
    std::set<std::size_t> m_answering;
};

TEST(CloudBatchingTest, RunsAtMostSoManyBatchesAtOnceAndKeepsTheirOrder)
{
    const auto batches =
        CloudBatching::split(texts(std::vector<int>(20, 1)), CloudBatching::kLanguageModelLimits);
    ASSERT_EQ(batches.size(), 5u);
    Gate gate;
    std::expected<std::vector<TranslationResult>, TranslationError> answer;

    std::jthread call(
        [&] { answer = CloudBatching::run(batches, 4, std::bind_front(&Gate::pass, &gate), {}); });
    ASSERT_TRUE(gate.waitForStarted(4));
    // The fifth starts only once one of the four has ended.
    EXPECT_EQ(gate.started(), 4);
    gate.open(1);
    ASSERT_TRUE(gate.waitForStarted(5));
    gate.open(4);
    call.join();

    ASSERT_TRUE(answer.has_value());
    ASSERT_EQ(answer->size(), 20u);
    for (std::size_t index = 0; index < 20; ++index)
        EXPECT_EQ(answer->at(index).id, QString::number(index));
    EXPECT_EQ(gate.most(), 4);
}

TEST(CloudBatchingTest, TheFirstFailureStopsTheOthersAndDropsEveryResult)
{
    const auto batches =
        CloudBatching::split(texts(std::vector<int>(20, 1)), CloudBatching::kLanguageModelLimits);
    Gate gate;
    std::expected<std::vector<TranslationResult>, TranslationError> answer;

    std::jthread call(
        [&] { answer = CloudBatching::run(batches, 4, std::bind_front(&Gate::pass, &gate), {}); });
    ASSERT_TRUE(gate.waitForStarted(4));
    // The first batch answers; the second fails while the third and fourth still wait.
    gate.answer(0);
    gate.fail(1);
    call.join();

    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error(), TranslationError::provider(u"batch failed"_qs));
    // The fifth never started.
    EXPECT_LE(gate.started(), 5);
    EXPECT_EQ(gate.most(), 4);
}

TEST(CloudBatchingTest, StoppingTheCallStopsItsBatches)
{
    const auto batches =
        CloudBatching::split(texts(std::vector<int>(8, 1)), CloudBatching::kLanguageModelLimits);
    Gate gate;
    std::stop_source stop;
    std::expected<std::vector<TranslationResult>, TranslationError> answer;

    std::jthread call([&] {
        answer = CloudBatching::run(batches, 4, std::bind_front(&Gate::pass, &gate), stop.get_token());
    });
    ASSERT_TRUE(gate.waitForStarted(2));
    stop.request_stop();
    call.join();

    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error(), TranslationError::cancelled());
}

TEST(CloudBatchingTest, PartialsAreSpacedByMoreThanFiftyMilliseconds)
{
    CloudBatching::PartialSpacing spacing;
    const std::vector<std::pair<double, bool>> steps = {
        {0.0, true}, {0.02, false}, {0.05, false}, {0.0501, true}, {0.0502, false}, {0.2, true},
    };
    for (const auto& [now, handsOn] : steps)
        EXPECT_EQ(spacing.shouldHandOn(now), handsOn) << now;
}

} // namespace cloud_batching_test

} // namespace tulvo

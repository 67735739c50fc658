#include "platform/tesseract/RecognitionThread.h"

#include "fakes/ManualClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

namespace tulvo::testing {

namespace recognition_thread_test {

// What the models and the memory release did, in order, and on which threads.
struct Journal {
    std::mutex lock;
    std::vector<QString> events;
    std::set<std::thread::id> recognizingThreads;
    std::set<std::thread::id> releasingThreads;
    int liveModels = 0;
    // Models alive when each load began.
    std::vector<int> liveAtLoad;

    void record(QString event)
    {
        std::lock_guard guard(lock);
        events.push_back(std::move(event));
    }
    // As plain strings, which a failure prints readably.
    std::vector<std::string> snapshot()
    {
        std::lock_guard guard(lock);
        std::vector<std::string> list;
        for (const QString& event : events)
            list.push_back(event.toStdString());
        return list;
    }
    int loads()
    {
        std::lock_guard guard(lock);
        return static_cast<int>(liveAtLoad.size());
    }
};

// An image this wide is read until its caller stops the recognition.
constexpr int kReadUntilStopped = 21;

// Reads "<languages>:<image width>", so a result shows which model read which image.
class FakeModel final : public RecognitionModel {
public:
    FakeModel(Journal& journal, QStringList languages, std::shared_future<void> gate)
        : m_journal(journal), m_languages(std::move(languages)), m_gate(std::move(gate))
    {
    }
    ~FakeModel() override
    {
        std::lock_guard guard(m_journal.lock);
        --m_journal.liveModels;
        m_journal.releasingThreads.insert(std::this_thread::get_id());
        m_journal.events.push_back(u"unload "_qs + m_languages.join(u'+'));
    }

    std::expected<std::vector<OCREngineLine>, OCREngineError> recognize(const QImage& image,
                                                                        std::stop_token stop) override
    {
        m_gate.wait();
        if (image.width() == kReadUntilStopped) {
            m_journal.record(u"start reading until stopped"_qs);
            std::mutex lock;
            std::condition_variable_any stopped;
            std::unique_lock guard(lock);
            stopped.wait(guard, stop, [] { return false; });
            m_journal.record(u"stopped"_qs);
            return std::unexpected(OCREngineError::cancelled);
        }
        if (image.width() == 13) throw std::runtime_error("unreadable");
        const QString text = m_languages.join(u'+') + u':' + QString::number(image.width());
        {
            std::lock_guard guard(m_journal.lock);
            m_journal.recognizingThreads.insert(std::this_thread::get_id());
            m_journal.events.push_back(u"read "_qs + text);
        }
        return std::vector<OCREngineLine>{OCREngineLine{text, QRect(0, 0, 1, 1), 1.0f}};
    }

private:
    Journal& m_journal;
    QStringList m_languages;
    std::shared_future<void> m_gate;
};

QImage imageOfWidth(int width)
{
    QImage image(width, 4, QImage::Format_Grayscale8);
    image.fill(255);
    return image;
}

QString textOf(const RecognitionThread::Lines& lines)
{
    if (!lines) return u"error "_qs + rawName(lines.error());
    return lines->empty() ? QString() : lines->front().text;
}

// Waits (in real time, bounded) for a condition another thread brings about.
template <typename Condition> bool eventually(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

} // namespace recognition_thread_test

using namespace recognition_thread_test;

class RecognitionThreadTest : public ::testing::Test {
protected:
    static constexpr double kIdle = 30.0;

    std::unique_ptr<RecognitionThread> makeThread()
    {
        return std::make_unique<RecognitionThread>(
            [this](const QStringList& languages)
                -> std::expected<std::unique_ptr<RecognitionModel>, OCREngineError> {
                {
                    std::lock_guard guard(journal.lock);
                    journal.liveAtLoad.push_back(journal.liveModels);
                    journal.events.push_back(u"load "_qs + languages.join(u'+'));
                    if (failLoads > 0) {
                        --failLoads;
                        return std::unexpected(OCREngineError::unavailable);
                    }
                    ++journal.liveModels;
                }
                return std::make_unique<FakeModel>(journal, languages, gate);
            },
            clock, kIdle, [this] { journal.record(u"release memory"_qs); });
    }

    void TearDown() override { clock->close(); }

    Journal journal;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::promise<void> opener;
    std::shared_future<void> gate = opener.get_future().share();
    int failLoads = 0; // guarded by the journal's lock
    const QStringList english{u"eng"_qs};
    const QStringList chinese{u"chi_sim"_qs, u"eng"_qs};
};

TEST_F(RecognitionThreadTest, OneModelOnOneThreadReadsTheImagesOfManyCallers)
{
    opener.set_value();
    auto thread = makeThread();
    EXPECT_EQ(journal.loads(), 0) << "nothing is loaded before the first image";

    std::set<std::thread::id> callers;
    std::mutex callersLock;
    std::vector<std::future<std::vector<QString>>> runs;
    for (int caller = 0; caller < 4; ++caller) {
        runs.push_back(std::async(std::launch::async, [&, caller] {
            {
                std::lock_guard guard(callersLock);
                callers.insert(std::this_thread::get_id());
            }
            std::vector<QString> texts;
            for (int image = 0; image < 5; ++image)
                texts.push_back(textOf(thread->recognize(imageOfWidth(100 + caller * 10 + image), english)));
            return texts;
        }));
    }
    for (int caller = 0; caller < 4; ++caller) {
        const std::vector<QString> texts = runs[static_cast<std::size_t>(caller)].get();
        for (int image = 0; image < 5; ++image)
            EXPECT_EQ(texts[static_cast<std::size_t>(image)],
                      u"eng:"_qs + QString::number(100 + caller * 10 + image));
    }

    EXPECT_EQ(journal.loads(), 1);
    ASSERT_EQ(journal.recognizingThreads.size(), 1u);
    const std::thread::id recognizer = *journal.recognizingThreads.begin();
    EXPECT_FALSE(callers.contains(recognizer));
    EXPECT_NE(recognizer, std::this_thread::get_id());

    // Stopping lets the model go on its own thread.
    thread.reset();
    EXPECT_EQ(journal.liveModels, 0);
    EXPECT_EQ(journal.releasingThreads, std::set<std::thread::id>{recognizer});
}

TEST_F(RecognitionThreadTest, ANewSetOfLanguagesLoadsANewModelOnceTheOldIsGone)
{
    opener.set_value();
    auto thread = makeThread();
    const std::vector<std::pair<QStringList, QString>> reads{
        {english, u"eng:1"_qs},         {english, u"eng:2"_qs}, {chinese, u"chi_sim+eng:3"_qs},
        {chinese, u"chi_sim+eng:4"_qs}, {english, u"eng:5"_qs},
    };
    int width = 0;
    for (const auto& [languages, expected] : reads)
        EXPECT_EQ(textOf(thread->recognize(imageOfWidth(++width), languages)), expected);
    thread.reset();

    EXPECT_EQ(
        journal.snapshot(),
        (std::vector<std::string>{"load eng", "read eng:1", "release memory", "read eng:2", "release memory",
                                  "unload eng", "load chi_sim+eng", "read chi_sim+eng:3", "release memory",
                                  "read chi_sim+eng:4", "release memory", "unload chi_sim+eng", "load eng",
                                  "read eng:5", "release memory", "unload eng"}));
    // Never two models at once.
    EXPECT_EQ(journal.liveAtLoad, (std::vector<int>{0, 0, 0}));
}

TEST_F(RecognitionThreadTest, FailuresAreReportedAndTheThreadReadsOn)
{
    opener.set_value();
    failLoads = 1;
    auto thread = makeThread();

    // A model that cannot be loaded is tried again at the next image.
    EXPECT_EQ(textOf(thread->recognize(imageOfWidth(7), english)), u"error unavailable"_qs);
    EXPECT_EQ(textOf(thread->recognize(imageOfWidth(8), english)), u"eng:8"_qs);
    // A model that throws is let go and the image fails; the next image gets a fresh model.
    EXPECT_EQ(textOf(thread->recognize(imageOfWidth(13), english)), u"error failed"_qs);
    EXPECT_EQ(textOf(thread->recognize(imageOfWidth(9), english)), u"eng:9"_qs);
    EXPECT_EQ(journal.loads(), 3);
}

TEST_F(RecognitionThreadTest, FreedMemoryGoesBackAtTheEndOfEachBatch)
{
    auto thread = makeThread();
    // The first image holds the thread while three more queue behind it: one batch of four.
    std::vector<std::future<QString>> batch;
    // Lets the callers finish whatever happens, before their futures wait for them.
    struct OpenAtEnd {
        std::promise<void>& opener;
        bool opened = false;
        ~OpenAtEnd()
        {
            if (!opened) opener.set_value();
        }
    } openAtEnd{opener};
    batch.push_back(
        std::async(std::launch::async, [&] { return textOf(thread->recognize(imageOfWidth(1), english)); }));
    ASSERT_TRUE(eventually([&] { return journal.loads() == 1; }));
    for (int width = 2; width <= 4; ++width) {
        batch.push_back(std::async(std::launch::async, [&, width] {
            return textOf(thread->recognize(imageOfWidth(width), english));
        }));
        ASSERT_TRUE(eventually([&] { return thread->waitingCount() == width - 1; }));
    }
    opener.set_value();
    openAtEnd.opened = true;
    for (std::size_t i = 0; i < batch.size(); ++i)
        EXPECT_EQ(batch[i].get(), u"eng:"_qs + QString::number(i + 1));
    // A batch of one.
    EXPECT_EQ(textOf(thread->recognize(imageOfWidth(5), english)), u"eng:5"_qs);
    thread.reset();

    EXPECT_EQ(journal.snapshot(),
              (std::vector<std::string>{"load eng", "read eng:1", "read eng:2", "read eng:3", "read eng:4",
                                        "release memory", "read eng:5", "release memory", "unload eng"}));
}

TEST_F(RecognitionThreadTest, AModelUnusedForTheIdleTimeIsLetGo)
{
    opener.set_value();
    auto thread = makeThread();

    EXPECT_EQ(textOf(thread->recognize(imageOfWidth(1), english)), u"eng:1"_qs);
    ASSERT_EQ(clock->pendingWorkCount(), 1);
    clock->advance(kIdle - 1);
    // Another image just in time keeps the model and starts the idle time again.
    EXPECT_EQ(textOf(thread->recognize(imageOfWidth(2), english)), u"eng:2"_qs);
    ASSERT_EQ(clock->pendingWorkCount(), 1);
    clock->advance(kIdle - 1);
    EXPECT_EQ(journal.loads(), 1);
    EXPECT_EQ(journal.liveModels, 1);

    clock->advance(1);
    ASSERT_TRUE(eventually([&] {
        std::lock_guard guard(journal.lock);
        return journal.liveModels == 0;
    }));
    EXPECT_EQ(textOf(thread->recognize(imageOfWidth(3), english)), u"eng:3"_qs);
    thread.reset();

    EXPECT_EQ(journal.snapshot(),
              (std::vector<std::string>{"load eng", "read eng:1", "release memory", "read eng:2",
                                        "release memory", "unload eng", "release memory", "load eng",
                                        "read eng:3", "release memory", "unload eng"}));
    EXPECT_EQ(journal.releasingThreads.size(), 1u);
    EXPECT_EQ(journal.releasingThreads, journal.recognizingThreads);
}

TEST_F(RecognitionThreadTest, StoppingCancelsTheIdleTimerAndAThreadNeverUsedLoadsNothing)
{
    opener.set_value();
    auto unused = makeThread();
    unused.reset();
    EXPECT_EQ(journal.loads(), 0);
    EXPECT_EQ(clock->pendingWorkCount(), 0);

    auto thread = makeThread();
    EXPECT_EQ(textOf(thread->recognize(imageOfWidth(1), english)), u"eng:1"_qs);
    ASSERT_EQ(clock->pendingWorkCount(), 1);
    thread.reset();
    EXPECT_EQ(clock->pendingWorkCount(), 0);
    EXPECT_EQ(journal.liveModels, 0);
    // Time passing after the thread has gone touches nothing of it.
    clock->advance(kIdle * 2);
    EXPECT_EQ(journal.snapshot().back(), "unload eng");
}

TEST_F(RecognitionThreadTest, AStoppedCallerLeavesTheQueueAtOnceAndTheRecognitionUnderWayIsAskedToEnd)
{
    opener.set_value();
    auto thread = makeThread();
    std::stop_source running;
    auto underWay = std::async(std::launch::async, [&] {
        return textOf(thread->recognize(imageOfWidth(kReadUntilStopped), english, running.get_token()));
    });
    ASSERT_TRUE(eventually([&] {
        const auto events = journal.snapshot();
        return !events.empty() && events.back() == "start reading until stopped";
    }));

    std::stop_source waiting;
    auto queued = std::async(std::launch::async, [&] {
        return textOf(thread->recognize(imageOfWidth(22), english, waiting.get_token()));
    });
    ASSERT_TRUE(eventually([&] { return thread->waitingCount() == 1; }));
    // Answered while the recognition ahead of it still runs (it ends only when stopped).
    waiting.request_stop();
    EXPECT_EQ(queued.get(), u"error cancelled"_qs);
    EXPECT_EQ(thread->waitingCount(), 0);
    EXPECT_EQ(journal.snapshot().back(), "start reading until stopped");

    running.request_stop();
    EXPECT_EQ(underWay.get(), u"error cancelled"_qs);
    // A caller stopped before it asks is not queued at all; the thread reads on for the others.
    EXPECT_EQ(textOf(thread->recognize(imageOfWidth(23), english, running.get_token())),
              u"error cancelled"_qs);
    EXPECT_EQ(textOf(thread->recognize(imageOfWidth(5), english)), u"eng:5"_qs);
    thread.reset();
    EXPECT_EQ(journal.snapshot(),
              (std::vector<std::string>{"load eng", "start reading until stopped", "stopped",
                                        "release memory", "read eng:5", "release memory", "unload eng"}));
}

} // namespace tulvo::testing

#include "ocr/OCRCoordinator.h"
#include "core/ClipPage.h"
#include "core/ThreadPoolExecutor.h"
#include "core/UTI.h"
#include "fakes/FakeTextRecognizer.h"
#include "fakes/InMemoryClipStore.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "ocr/TextRecognizer.h"
#include "ocr/TextRecognizing.h"
#include "platform/OCREngine.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <thread>
#include <utility>

namespace tulvo::testing {

namespace ocr_coordinator_test {

struct Write {
    ClipStore::ClipID id;
    std::optional<QString> text;
    OCRStatus status;
    bool operator==(const Write&) const = default;
};

// An engine that reads until its caller stops it, or until the test lets it go.
class EngineReadingUntilStopped final : public OCREngine {
public:
    std::optional<QStringList> installedLanguages() override { return QStringList{u"eng"_qs}; }
    std::expected<std::vector<OCREngineLine>, OCREngineError> recognize(const QImage&, const QStringList&,
                                                                        std::stop_token stop) override
    {
        started.set_value();
        std::unique_lock guard(m_lock);
        m_wake.wait(guard, stop, [this] { return m_released; });
        sawStop = stop.stop_requested();
        if (sawStop) return std::unexpected(OCREngineError::cancelled);
        return std::vector<OCREngineLine>{};
    }
    void release()
    {
        {
            std::lock_guard guard(m_lock);
            m_released = true;
        }
        m_wake.notify_all();
    }

    std::promise<void> started;
    std::atomic<bool> sawStop = false;

private:
    std::mutex m_lock;
    std::condition_variable_any m_wake;
    bool m_released = false;
};

QByteArray blankPng(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace ocr_coordinator_test

using namespace ocr_coordinator_test;

// The history is the in-memory store; background work waits in a queue until the test runs it, so
// the test decides what happens between two steps of a drain.
class OcrCoordinatorTest : public ::testing::Test {
protected:
    using ClipID = ClipStore::ClipID;
    using Operation = InMemoryClipStore::Operation;

    std::unique_ptr<OCRCoordinator> makeCoordinator(bool enabled = true)
    {
        return std::make_unique<OCRCoordinator>(store, recognizer, enabled, mainQueue, executor,
                                                [this] { return available; });
    }

    // An image clip waiting for recognition; the higher the id, the more recently it was used.
    void addImage(ClipID id, QByteArray bytes = {})
    {
        if (bytes.isEmpty()) bytes = "img" + QByteArray::number(id);
        addImage(id, std::vector<Representation>{Representation{UTI::png, bytes}});
    }
    void addImage(ClipID id, std::vector<Representation> representations)
    {
        ClipItem clip;
        clip.id = id;
        clip.kind = ClipKind::image;
        clip.preview = QStringLiteral("image %1").arg(id);
        clip.contentHash = QStringLiteral("image-%1").arg(id);
        clip.createdAt = clip.updatedAt = clip.lastUsedAt = 1000.0 + static_cast<double>(id);
        store->add(clip, std::move(representations));
    }

    // Runs background work and main-queue work until neither has anything left.
    void runAll()
    {
        // A drain that never ends shows as a failure, not a hanging test.
        for (int step = 0;; ++step) {
            ASSERT_LT(step, 10'000) << "the drain does not end";
            mainQueue.runPending();
            if (!executor.runNext()) break;
        }
    }

    // Runs until `count` more results have been written (or nothing is left to run).
    void runUntilWrites(std::size_t count)
    {
        const std::size_t target = writes().size() + count;
        while (writes().size() < target) {
            mainQueue.runPending();
            if (!executor.runNext()) break;
        }
    }

    int fetches() const { return store->callCount(Operation::imageClipsNeedingOCR); }

    // The results the store took, in the order they were written; a write the store refused left
    // its clip pending and is not among them.
    std::vector<Write> writes() const
    {
        std::vector<Write> written;
        for (const InMemoryClipStore::Call& call : store->calls(Operation::setOCRResult)) {
            const ClipID id = call.ids.at(0);
            const std::optional<OCRStatus> status = store->ocrStatus(id);
            if (status && *status != OCRStatus::pending) written.push_back({id, call.key, *status});
        }
        return written;
    }

    std::vector<ClipID> writtenIDs() const
    {
        std::vector<ClipID> ids;
        for (const Write& write : writes())
            ids.push_back(write.id);
        return ids;
    }

    std::shared_ptr<InMemoryClipStore> store = std::make_shared<InMemoryClipStore>();
    std::shared_ptr<FakeTextRecognizer> recognizer = std::make_shared<FakeTextRecognizer>();
    ManualMainQueue mainQueue{std::make_shared<ManualClock>()};
    ManualExecutor executor;
    bool available = true;
};

TEST_F(OcrCoordinatorTest, StartObservesImageClipsAndDrainsAnEmptyHistoryWithoutWriting)
{
    CategoryRule imagesOnly;
    imagesOnly.predicates = {CategoryPredicate::kind({ClipKind::image})};

    auto coordinator = makeCoordinator();
    EXPECT_FALSE(coordinator->isObserving());
    coordinator->start();
    coordinator->start(); // a second start opens no second observation and no second drain
    EXPECT_TRUE(coordinator->isObserving());
    EXPECT_TRUE(coordinator->isDraining());
    runAll();

    const std::vector<InMemoryClipStore::Call> observations = store->calls(Operation::observe);
    ASSERT_EQ(observations.size(), 1u);
    EXPECT_EQ(observations[0].category, std::optional<CategoryRule>(imagesOnly));
    EXPECT_EQ(observations[0].limit, 200);
    EXPECT_FALSE(observations[0].manualSnippetOrder);
    EXPECT_EQ(store->lastObservedQuery(), std::optional<SearchQuery>(SearchQuery::empty()));
    EXPECT_EQ(store->activeObservationCount(), 1);
    const std::vector<InMemoryClipStore::Call> fetched = store->calls(Operation::imageClipsNeedingOCR);
    ASSERT_EQ(fetched.size(), 1u);
    EXPECT_EQ(fetched[0].limit, 8);

    EXPECT_FALSE(coordinator->isDraining());
    EXPECT_TRUE(writes().empty());
    EXPECT_TRUE(recognizer->seen().empty());
}

TEST_F(OcrCoordinatorTest, TwentyPendingClipsTakeThreePassesOfEightThenAnEmptyFetch)
{
    for (ClipID id = 1; id <= 20; ++id)
        addImage(id);

    auto coordinator = makeCoordinator();
    coordinator->start();
    runAll();

    // Each fetch asks for eight; every clip a fetch returned is written before the next fetch.
    std::vector<int> batchSizes;
    for (const InMemoryClipStore::Call& call : store->calls()) {
        if (call.operation == Operation::imageClipsNeedingOCR) {
            EXPECT_EQ(call.limit, 8);
            batchSizes.push_back(0);
        } else if (call.operation == Operation::setOCRResult) {
            ASSERT_FALSE(batchSizes.empty()) << "a write before the first fetch";
            ++batchSizes.back();
        }
    }
    EXPECT_EQ(batchSizes, (std::vector<int>{8, 8, 4, 0}));
    const std::vector<Write> writes = this->writes();
    ASSERT_EQ(writes.size(), 20u);
    // Most recently used first, one clip after another.
    for (std::size_t i = 0; i < writes.size(); ++i) {
        EXPECT_EQ(writes[i].id, static_cast<ClipID>(20 - i));
        EXPECT_EQ(writes[i].status, OCRStatus::done);
        EXPECT_EQ(writes[i].text, QStringLiteral("text of img") + QString::number(20 - i));
    }
    EXPECT_FALSE(coordinator->isDraining());
}

TEST_F(OcrCoordinatorTest, WritesWhatTheRecognizerReturnsOrTheFailure)
{
    struct Case {
        const char* name;
        OCROutcome outcome;
        std::optional<QString> text;
        OCRStatus status;
    };
    const std::vector<Case> cases{
        {"plain text", OCROutcome::recognized(QStringLiteral("Invoice 42")), QStringLiteral("Invoice 42"),
         OCRStatus::done},
        {"blank lines around the text are kept", OCROutcome::recognized(QStringLiteral("\n\n  Total\n\n")),
         QStringLiteral("\n\n  Total\n\n"), OCRStatus::done},
        {"only white space and line breaks", OCROutcome::recognized(QStringLiteral(" \n\t\r\n ")),
         std::nullopt, OCRStatus::done},
        {"nothing found", OCROutcome::recognized(QString()), std::nullopt, OCRStatus::done},
        {"recognition failed", OCROutcome::failed(), std::nullopt, OCRStatus::failed},
    };
    ClipID id = 0;
    for (const Case& c : cases) {
        ++id;
        addImage(id, "case" + QByteArray::number(id));
        recognizer->setOutcome("case" + QByteArray::number(id), c.outcome);
    }
    auto coordinator = makeCoordinator();
    coordinator->start();
    runAll();

    const std::vector<Write> writes = this->writes();
    ASSERT_EQ(writes.size(), cases.size());
    for (const Write& write : writes) {
        const Case& c = cases[static_cast<std::size_t>(write.id - 1)];
        EXPECT_EQ(write.text, c.text) << c.name;
        EXPECT_EQ(write.status, c.status) << c.name;
    }
}

TEST_F(OcrCoordinatorTest, ChoosesTheImageBytesByTypePreference)
{
    struct Case {
        const char* name;
        std::vector<Representation> representations;
        std::optional<QByteArray> expected;
    };
    const std::vector<Case> cases{
        {"PNG before TIFF whatever the order", {{UTI::tiff, "tiff"}, {UTI::png, "png"}}, QByteArray("png")},
        {"TIFF before JPEG", {{UTI::jpeg, "jpeg"}, {UTI::tiff, "tiff"}}, QByteArray("tiff")},
        {"JPEG before GIF", {{UTI::gif, "gif"}, {UTI::jpeg, "jpeg"}}, QByteArray("jpeg")},
        {"GIF before generic image", {{UTI::image, "image"}, {UTI::gif, "gif"}}, QByteArray("gif")},
        {"first of two PNGs", {{UTI::png, "first"}, {UTI::png, "second"}}, QByteArray("first")},
        {"another image type when no preferred one",
         {{UTI::plainText, "words"}, {QStringLiteral("public.camera-raw-image"), "raw"}},
         QByteArray("raw")},
        {"preferred type beats an earlier other image type",
         {{QStringLiteral("public.camera-raw-image"), "raw"}, {UTI::gif, "gif"}},
         QByteArray("gif")},
        {"no image type", {{UTI::plainText, "words"}, {UTI::html, "<p>"}}, std::nullopt},
        {"nothing", {}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OCRCoordinator::bestImageData(c.representations), c.expected) << c.name;
}

TEST_F(OcrCoordinatorTest, ClipsWithoutImageBytesFailAndClipsWithoutRepresentationsStayPending)
{
    addImage(3, std::vector<Representation>{{UTI::tiff, "tiff-bytes"}, {UTI::png, "png-bytes"}});
    addImage(2, std::vector<Representation>{{UTI::plainText, "not an image"}});
    addImage(1);
    // Clip 1 is deleted for good once the batch has been fetched: its content reads as empty.
    bool deleted = false;
    store->setOnCall(Operation::representations, [&] {
        if (std::exchange(deleted, true)) return;
        ASSERT_TRUE(store->hardDelete({1}).has_value());
    });

    auto coordinator = makeCoordinator();
    coordinator->start();
    runAll();

    ASSERT_TRUE(deleted);
    EXPECT_EQ(store->callCount(Operation::representations, 1), 1) << "the deleted clip was read";
    EXPECT_EQ(recognizer->seen(), std::vector<QByteArray>{"png-bytes"});
    EXPECT_EQ(writes(), (std::vector<Write>{{3, QStringLiteral("text of png-bytes"), OCRStatus::done},
                                            {2, std::nullopt, OCRStatus::failed}}));
    EXPECT_EQ(store->callCount(Operation::setOCRResult, 1), 0) << "a result for a clip that is gone";
    EXPECT_FALSE(coordinator->isDraining());
}

TEST_F(OcrCoordinatorTest, FailedFetchEndsTheDrainUntilTheNextChange)
{
    addImage(1);
    store->failNext(Operation::imageClipsNeedingOCR);
    auto coordinator = makeCoordinator();
    coordinator->start();
    runAll();
    EXPECT_EQ(fetches(), 1);
    EXPECT_FALSE(coordinator->isDraining());
    EXPECT_TRUE(writes().empty());

    // The next change of the image clips: another image is copied.
    addImage(2);
    runAll();
    EXPECT_EQ(writtenIDs(), (std::vector<ClipID>{2, 1}));
}

TEST_F(OcrCoordinatorTest, PassWithoutProgressEndsTheDrainAndLeavesTheClipsPending)
{
    struct Case {
        const char* name;
        bool failReads;
        bool failWrites;
    };
    for (const Case c : {Case{"reads fail", true, false}, Case{"writes fail", false, true}}) {
        store = std::make_shared<InMemoryClipStore>();
        for (ClipID id = 1; id <= 3; ++id)
            addImage(id);
        if (c.failReads) store->setFailing(Operation::representations);
        if (c.failWrites) store->setFailing(Operation::setOCRResult, StoreFailure::database(5, "busy"));
        auto coordinator = makeCoordinator();
        coordinator->start();
        runAll();

        EXPECT_EQ(fetches(), 1) << c.name;
        EXPECT_FALSE(coordinator->isDraining()) << c.name;
        // Every clip was tried, and each is still pending.
        EXPECT_EQ(store->callCount(Operation::representations), 3) << c.name;
        for (ClipID id = 1; id <= 3; ++id)
            EXPECT_EQ(store->ocrStatus(id), OCRStatus::pending) << c.name << " clip " << id;
    }
}

TEST_F(OcrCoordinatorTest, StuckClipIsFetchedAgainOnlyWhileOtherClipsProgress)
{
    for (ClipID id = 1; id <= 10; ++id)
        addImage(id);
    // The most recent clip can never be written.
    store->setFailingWhere(Operation::setOCRResult, InMemoryClipStore::naming(10));
    auto coordinator = makeCoordinator();
    coordinator->start();
    runAll();

    // Pass 1: 10..3 (7 written), pass 2: 10, 2, 1 (2 written), pass 3: only 10, no progress.
    EXPECT_EQ(fetches(), 3);
    EXPECT_EQ(writtenIDs(), (std::vector<ClipID>{9, 8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(store->callCount(Operation::setOCRResult, 10), 3);
    EXPECT_EQ(store->ocrStatus(10), OCRStatus::pending);
    EXPECT_FALSE(coordinator->isDraining());
}

TEST_F(OcrCoordinatorTest, UnavailableRecognitionLeavesClipsPendingUntilItReturns)
{
    addImage(1);
    addImage(2);
    available = false;
    auto coordinator = makeCoordinator();
    coordinator->start();
    runAll();

    EXPECT_TRUE(store->calls(Operation::setOCRResult).empty());
    EXPECT_TRUE(recognizer->seen().empty());
    EXPECT_FALSE(coordinator->isDraining());
    EXPECT_EQ(store->ocrStatus(1), OCRStatus::pending);

    available = true;
    coordinator->setEnabled(false);
    coordinator->setEnabled(true);
    runAll();
    EXPECT_EQ(writtenIDs(), (std::vector<ClipID>{2, 1}));
}

TEST_F(OcrCoordinatorTest, SwitchingOffEndsTheDrainBeforeTheNextClipAndOnResumesIt)
{
    for (ClipID id = 1; id <= 5; ++id)
        addImage(id);
    auto coordinator = makeCoordinator();
    coordinator->start();
    runUntilWrites(1);
    ASSERT_EQ(writtenIDs(), std::vector<ClipID>{5});

    // The recognition of clip 4 is under way when the coordinator is switched off: its result is
    // still written, and nothing after it.
    mainQueue.runPending();
    ASSERT_EQ(executor.pending(), 1u);
    coordinator->setEnabled(false);
    EXPECT_FALSE(coordinator->isEnabled());
    runAll();
    EXPECT_EQ(writtenIDs(), (std::vector<ClipID>{5, 4}));
    EXPECT_FALSE(coordinator->isDraining());
    EXPECT_EQ(store->callCount(Operation::setOCRResult, 3), 0);
    EXPECT_EQ(store->ocrStatus(3), OCRStatus::pending);

    coordinator->setEnabled(true);
    runAll();
    EXPECT_EQ(writtenIDs(), (std::vector<ClipID>{5, 4, 3, 2, 1}));
}

TEST_F(OcrCoordinatorTest, SwitchingOnWhenAlreadyOnDoesNothing)
{
    addImage(1);
    auto coordinator = makeCoordinator();
    coordinator->setEnabled(true);
    runAll();
    EXPECT_EQ(fetches(), 0);
    EXPECT_FALSE(coordinator->isDraining());
}

TEST_F(OcrCoordinatorTest, DisabledAtLaunchObservesButDrainsOnlyOnceSwitchedOn)
{
    addImage(1);
    auto coordinator = makeCoordinator(false);
    coordinator->start();
    runAll();
    EXPECT_TRUE(coordinator->isObserving());
    EXPECT_EQ(store->callCount(Operation::observe), 1);
    EXPECT_EQ(fetches(), 0);

    // A change of the image clips starts nothing while switched off.
    addImage(2);
    runAll();
    EXPECT_EQ(fetches(), 0);

    coordinator->setEnabled(true);
    runAll();
    EXPECT_EQ(writtenIDs(), (std::vector<ClipID>{2, 1}));
    EXPECT_EQ(store->callCount(Operation::observe), 1);
}

TEST_F(OcrCoordinatorTest, ClipCopiedDuringADrainIsReadByALaterPassOfTheSameDrain)
{
    addImage(1);
    addImage(2);
    auto coordinator = makeCoordinator();
    coordinator->start();
    runUntilWrites(1);

    // A new image arrives while the drain runs; the observation reports it.
    addImage(3);
    runAll();

    // Pass 1: 2, 1; pass 2: 3; pass 3: empty. No second drain fetched in between.
    EXPECT_EQ(writtenIDs(), (std::vector<ClipID>{2, 1, 3}));
    EXPECT_EQ(fetches(), 3);
}

TEST_F(OcrCoordinatorTest, ReleasedCoordinatorWritesNothingMore)
{
    for (ClipID id = 1; id <= 3; ++id)
        addImage(id);
    auto coordinator = makeCoordinator();
    coordinator->start();
    runUntilWrites(1);
    mainQueue.runPending(); // the next clip's work is queued
    ASSERT_EQ(store->activeObservationCount(), 1);
    coordinator.reset();
    EXPECT_EQ(store->activeObservationCount(), 0);
    runAll();

    // The clip already handed to the background is not read: it stays pending for the next run, and
    // nothing starts after it.
    EXPECT_EQ(writtenIDs(), (std::vector<ClipID>{3}));
    EXPECT_EQ(store->ocrStatus(2), std::optional<OCRStatus>(OCRStatus::pending));
    EXPECT_EQ(recognizer->seen().size(), 1u);
    EXPECT_EQ(fetches(), 1);

    // A change after the coordinator is gone starts nothing either.
    addImage(4);
    runAll();
    EXPECT_EQ(fetches(), 1);
}

TEST_F(OcrCoordinatorTest, RecognisesOffTheCallingThreadOnARealExecutor)
{
    addImage(1);
    const auto testThread = std::this_thread::get_id();
    std::thread::id recognitionThread;
    recognizer->setOnRecognize([&] { recognitionThread = std::this_thread::get_id(); });
    ThreadPoolExecutor realExecutor(2, "test.pool");
    OCRCoordinator coordinator(store, recognizer, true, mainQueue, realExecutor);
    coordinator.start();

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (coordinator.isDraining() && std::chrono::steady_clock::now() < deadline)
        mainQueue.runPending();
    EXPECT_FALSE(coordinator.isDraining());
    EXPECT_EQ(writtenIDs(), std::vector<ClipID>{1});
    EXPECT_NE(recognitionThread, testThread);
}

TEST_F(OcrCoordinatorTest, ReleasingTheCoordinatorStopsTheRecognitionUnderWayAndLeavesItsClipPending)
{
    addImage(1, blankPng({8, 8}));
    QTemporaryDir logs;
    auto engine = std::make_shared<EngineReadingUntilStopped>();
    auto reader =
        std::make_shared<TextRecognizer>(engine, std::make_shared<ManualClock>(), QStringList{u"en-US"_qs},
                                         TextRecognizerEnvironment{nullptr, logs.path(), nullptr});
    ThreadPoolExecutor realExecutor(2, "test.pool");
    auto coordinator = std::make_unique<OCRCoordinator>(store, reader, true, mainQueue, realExecutor);
    coordinator->start();
    std::future<void> started = engine->started.get_future();
    while (started.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        mainQueue.runPending();

    // The engine ends only when stopped; should the coordinator not stop it, the test lets it go
    // after a long while so that it fails instead of hanging.
    auto released = std::async(std::launch::async, [&] { coordinator.reset(); });
    const bool promptly = released.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    if (!promptly) engine->release();
    released.get();
    EXPECT_TRUE(promptly);
    EXPECT_TRUE(engine->sawStop);
    EXPECT_EQ(store->ocrStatus(1), std::optional<OCRStatus>(OCRStatus::pending));
    EXPECT_TRUE(writes().empty());
}

} // namespace tulvo::testing

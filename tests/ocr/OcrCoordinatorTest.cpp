#include "ocr/OCRCoordinator.h"
#include "core/ClipPage.h"
#include "core/ThreadPoolExecutor.h"
#include "core/UTI.h"
#include "fakes/FakeTextRecognizer.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/MockClipStore.h"
#include "ocr/TextRecognizing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace tulvo::testing {

namespace ocr_coordinator_test {

using ::testing::_;
using ::testing::Eq;
using ::testing::NiceMock;
using ::testing::Return;

struct StoredClip {
    std::vector<Representation> representations;
    OCRStatus status = OCRStatus::pending;
    std::optional<QString> text;
    bool deleted = false;
};

struct Write {
    ClipStore::ClipID id;
    std::optional<QString> text;
    OCRStatus status;
    bool operator==(const Write&) const = default;
};

} // namespace ocr_coordinator_test

using namespace ocr_coordinator_test;

// The store is a mock backed by a small in-memory history; background work waits in a queue until
// the test runs it, so the test decides what happens between two steps of a drain.
class OcrCoordinatorTest : public ::testing::Test {
protected:
    using ClipID = ClipStore::ClipID;

    void SetUp() override
    {
        ON_CALL(*store, imageClipsNeedingOCR(_))
            .WillByDefault([this](int limit) -> StoreResult<ClipStore::ClipIDs> {
                ++fetches;
                if (failFetch) return std::unexpected(StoreFailure::database(1, QStringLiteral("fetch")));
                ClipStore::ClipIDs ids;
                // Most recently used first: here, the higher id is the more recent clip.
                for (auto it = clips.rbegin(); it != clips.rend() && static_cast<int>(ids.size()) < limit;
                     ++it) {
                    if (it->second.status == OCRStatus::pending && !it->second.deleted &&
                        !it->second.representations.empty())
                        ids.push_back(it->first);
                }
                return ids;
            });
        ON_CALL(*store, representations(_))
            .WillByDefault([this](ClipID id) -> StoreResult<std::vector<Representation>> {
                if (failingReads.contains(id))
                    return std::unexpected(StoreFailure::database(1, QStringLiteral("read")));
                const auto found = clips.find(id);
                if (found == clips.end()) return std::vector<Representation>{};
                return found->second.representations;
            });
        ON_CALL(*store, setOCRResult(_, _, _))
            .WillByDefault(
                [this](ClipID id, const std::optional<QString>& text, OCRStatus status) -> StoreResult<void> {
                    if (failingWrites.contains(id))
                        return std::unexpected(StoreFailure::database(5, QStringLiteral("busy")));
                    writes.push_back({id, text, status});
                    clips[id].status = status;
                    clips[id].text = text;
                    return {};
                });
        // The observation hands its pages to the main queue it was given, as the store does.
        ON_CALL(*store, observe(_, _, _, _, _, _))
            .WillByDefault([this](const SearchQuery&, const std::optional<CategoryRule>&, bool, int,
                                  MainQueue& queue, std::function<void(ClipPage)> onPage) {
                pages = [&queue, onPage] { queue.async([onPage] { onPage(ClipPage{}); }); };
                return Subscription([this] { ++observationsEnded; });
            });
    }

    std::unique_ptr<OCRCoordinator> makeCoordinator(bool enabled = true)
    {
        return std::make_unique<OCRCoordinator>(store, recognizer, enabled, mainQueue, executor,
                                                [this] { return available; });
    }

    void addImage(ClipID id, QByteArray bytes = {})
    {
        if (bytes.isEmpty()) bytes = "img" + QByteArray::number(id);
        clips[id].representations = {Representation{UTI::png, bytes}};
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
        const std::size_t target = writes.size() + count;
        while (writes.size() < target) {
            mainQueue.runPending();
            if (!executor.runNext()) break;
        }
    }

    // The store reports a change of the image clips.
    void reportChange()
    {
        ASSERT_TRUE(pages);
        pages();
    }

    std::vector<ClipID> writtenIDs() const
    {
        std::vector<ClipID> ids;
        for (const Write& write : writes)
            ids.push_back(write.id);
        return ids;
    }

    std::shared_ptr<NiceMock<MockClipStore>> store = std::make_shared<NiceMock<MockClipStore>>();
    std::shared_ptr<FakeTextRecognizer> recognizer = std::make_shared<FakeTextRecognizer>();
    ManualMainQueue mainQueue{std::make_shared<ManualClock>()};
    ManualExecutor executor;
    // Hands the observation a page, once the coordinator observes.
    std::function<void()> pages;
    int observationsEnded = 0;

    std::map<ClipID, StoredClip> clips;
    std::set<ClipID> failingReads;
    std::set<ClipID> failingWrites;
    bool failFetch = false;
    bool available = true;
    int fetches = 0;
    std::vector<Write> writes;
};

TEST_F(OcrCoordinatorTest, StartObservesImageClipsAndDrainsAnEmptyHistoryWithoutWriting)
{
    CategoryRule imagesOnly;
    imagesOnly.predicates = {CategoryPredicate::kind({ClipKind::image})};
    EXPECT_CALL(*store, observe(Eq(SearchQuery::empty()), Eq(std::optional<CategoryRule>(imagesOnly)), false,
                                200, _, _))
        .Times(1);
    EXPECT_CALL(*store, imageClipsNeedingOCR(8)).Times(1);

    auto coordinator = makeCoordinator();
    EXPECT_FALSE(coordinator->isObserving());
    coordinator->start();
    coordinator->start(); // a second start opens no second observation and no second drain
    EXPECT_TRUE(coordinator->isObserving());
    EXPECT_TRUE(coordinator->isDraining());
    runAll();

    EXPECT_FALSE(coordinator->isDraining());
    EXPECT_TRUE(writes.empty());
    EXPECT_TRUE(recognizer->seen().empty());
}

TEST_F(OcrCoordinatorTest, TwentyPendingClipsTakeThreePassesOfEightThenAnEmptyFetch)
{
    for (ClipID id = 1; id <= 20; ++id)
        addImage(id);
    std::vector<int> batchSizes;
    ON_CALL(*store, imageClipsNeedingOCR(_))
        .WillByDefault([this, &batchSizes](int limit) -> StoreResult<ClipStore::ClipIDs> {
            ++fetches;
            ClipStore::ClipIDs ids;
            for (auto it = clips.rbegin(); it != clips.rend() && static_cast<int>(ids.size()) < limit; ++it)
                if (it->second.status == OCRStatus::pending) ids.push_back(it->first);
            batchSizes.push_back(static_cast<int>(ids.size()));
            return ids;
        });

    auto coordinator = makeCoordinator();
    coordinator->start();
    runAll();

    EXPECT_EQ(batchSizes, (std::vector<int>{8, 8, 4, 0}));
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
    addImage(3, "tiff-bytes");
    clips[3].representations = {{UTI::tiff, "tiff-bytes"}, {UTI::png, "png-bytes"}};
    clips[2].representations = {{UTI::plainText, "not an image"}};
    addImage(1);
    // Read as empty: the clip was deleted for good after the batch was fetched.
    ON_CALL(*store, representations(1)).WillByDefault(Return(std::vector<Representation>{}));

    auto coordinator = makeCoordinator();
    coordinator->start();
    runAll();

    EXPECT_EQ(recognizer->seen(), std::vector<QByteArray>{"png-bytes"});
    EXPECT_EQ(writes, (std::vector<Write>{{3, QStringLiteral("text of png-bytes"), OCRStatus::done},
                                          {2, std::nullopt, OCRStatus::failed}}));
    EXPECT_EQ(clips[1].status, OCRStatus::pending);
    EXPECT_FALSE(coordinator->isDraining());
}

TEST_F(OcrCoordinatorTest, FailedFetchEndsTheDrainUntilTheNextChange)
{
    addImage(1);
    failFetch = true;
    auto coordinator = makeCoordinator();
    coordinator->start();
    runAll();
    EXPECT_EQ(fetches, 1);
    EXPECT_FALSE(coordinator->isDraining());
    EXPECT_TRUE(writes.empty());

    failFetch = false;
    reportChange();
    runAll();
    EXPECT_EQ(writtenIDs(), std::vector<ClipID>{1});
}

TEST_F(OcrCoordinatorTest, PassWithoutProgressEndsTheDrainAndLeavesTheClipsPending)
{
    struct Case {
        const char* name;
        bool failReads;
        bool failWrites;
    };
    for (const Case c : {Case{"reads fail", true, false}, Case{"writes fail", false, true}}) {
        clips.clear();
        writes.clear();
        fetches = 0;
        failingReads.clear();
        failingWrites.clear();
        for (ClipID id = 1; id <= 3; ++id) {
            addImage(id);
            if (c.failReads) failingReads.insert(id);
            if (c.failWrites) failingWrites.insert(id);
        }
        auto coordinator = makeCoordinator();
        coordinator->start();
        runAll();

        EXPECT_EQ(fetches, 1) << c.name;
        EXPECT_FALSE(coordinator->isDraining()) << c.name;
        for (const auto& [id, clip] : clips)
            EXPECT_EQ(clip.status, OCRStatus::pending) << c.name << " clip " << id;
    }
}

TEST_F(OcrCoordinatorTest, StuckClipIsFetchedAgainOnlyWhileOtherClipsProgress)
{
    for (ClipID id = 1; id <= 10; ++id)
        addImage(id);
    failingWrites.insert(10); // the most recent clip can never be written
    auto coordinator = makeCoordinator();
    coordinator->start();
    runAll();

    // Pass 1: 10..3 (7 written), pass 2: 10, 2, 1 (2 written), pass 3: only 10, no progress.
    EXPECT_EQ(fetches, 3);
    EXPECT_EQ(writtenIDs(), (std::vector<ClipID>{9, 8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(clips[10].status, OCRStatus::pending);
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

    EXPECT_TRUE(writes.empty());
    EXPECT_TRUE(recognizer->seen().empty());
    EXPECT_FALSE(coordinator->isDraining());
    EXPECT_EQ(clips[1].status, OCRStatus::pending);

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
    EXPECT_EQ(clips[3].status, OCRStatus::pending);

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
    EXPECT_EQ(fetches, 0);
    EXPECT_FALSE(coordinator->isDraining());
}

TEST_F(OcrCoordinatorTest, DisabledAtLaunchObservesButDrainsOnlyOnceSwitchedOn)
{
    addImage(1);
    EXPECT_CALL(*store, observe(_, _, _, _, _, _)).Times(1);
    auto coordinator = makeCoordinator(false);
    coordinator->start();
    runAll();
    EXPECT_TRUE(coordinator->isObserving());
    EXPECT_EQ(fetches, 0);

    // A change of the image clips starts nothing while switched off.
    reportChange();
    runAll();
    EXPECT_EQ(fetches, 0);

    coordinator->setEnabled(true);
    runAll();
    EXPECT_EQ(writtenIDs(), std::vector<ClipID>{1});
}

TEST_F(OcrCoordinatorTest, ClipCopiedDuringADrainIsReadByALaterPassOfTheSameDrain)
{
    addImage(1);
    addImage(2);
    auto coordinator = makeCoordinator();
    coordinator->start();
    runUntilWrites(1);

    // A new image arrives and the observation reports it while the drain runs.
    addImage(3);
    reportChange();
    runAll();

    // Pass 1: 2, 1; pass 2: 3; pass 3: empty. No second drain fetched in between.
    EXPECT_EQ(writtenIDs(), (std::vector<ClipID>{2, 1, 3}));
    EXPECT_EQ(fetches, 3);
}

TEST_F(OcrCoordinatorTest, ReleasedCoordinatorWritesNothingMore)
{
    for (ClipID id = 1; id <= 3; ++id)
        addImage(id);
    auto coordinator = makeCoordinator();
    coordinator->start();
    runUntilWrites(1);
    mainQueue.runPending(); // the next clip's work is queued
    coordinator.reset();
    EXPECT_EQ(observationsEnded, 1);
    runAll();

    // The recognition already handed to the background finishes; nothing starts after it.
    EXPECT_EQ(writtenIDs(), (std::vector<ClipID>{3, 2}));
    EXPECT_EQ(fetches, 1);

    // A change reported after the coordinator is gone starts nothing either.
    reportChange();
    runAll();
    EXPECT_EQ(fetches, 1);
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

} // namespace tulvo::testing

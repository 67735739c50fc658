#include "pasteboard/ClipIngestQueue.h"

#include "core/ContentHash.h"
#include "core/ThreadPoolExecutor.h"
#include "core/UTI.h"
#include "fakes/InMemoryClipStore.h"
#include "fakes/LogCapture.h"
#include "fakes/ManualClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tulvo::clip_ingest_queue_test {

CapturedClip textClip(const QString& text)
{
    CapturedClip clip;
    clip.kind = ClipKind::text;
    clip.representations = {Representation{UTI::plainText, text.toUtf8()}};
    clip.plainText = text;
    clip.preview = text;
    clip.contentHash = ContentHash::text(text);
    clip.totalBytes = text.toUtf8().size();
    return clip;
}

using Operation = InMemoryClipStore::Operation;

// The store refuses every clip while a refusal is set and takes them otherwise.
void refuse(InMemoryClipStore& store, std::optional<StoreFailure> refusal)
{
    if (refusal)
        store.setFailing(Operation::ingest, *refusal);
    else
        store.clearFailing(Operation::ingest);
}

// The clips that reached the store, in order, by their content.
std::vector<QString> attempts(const InMemoryClipStore& store)
{
    std::vector<QString> hashes;
    for (const InMemoryClipStore::Call& call : store.calls(Operation::ingest))
        hashes.push_back(call.key.value_or(QString()));
    return hashes;
}

// What the store's log shows for clips of these texts.
std::vector<QString> hashesOf(std::initializer_list<const char*> texts)
{
    std::vector<QString> hashes;
    for (const char* text : texts)
        hashes.push_back(ContentHash::text(QString::fromUtf8(text)));
    return hashes;
}

const StoreFailure kDiskFull = StoreFailure::database(13, QStringLiteral("database or disk is full"));

class ClipIngestQueueTest : public ::testing::Test {
protected:
    void SetUp() override { build(); }

    void build()
    {
        ingest.reset();
        ingest = std::make_unique<ClipIngestQueue>(store, clock, executor);
        ingest->onStateChanged = [this](const IngestState& state) {
            std::lock_guard lock(mutex);
            states.push_back(state);
        };
    }

    // Queues a text copy and waits until the queue has dealt with it.
    void capture(const QString& text)
    {
        ingest->enqueue(textClip(text), RetentionPolicy{}, [this](const ClipItem& item) {
            std::lock_guard lock(mutex);
            stored.push_back(item.plainText.value_or(QString()).toStdString());
        });
        ingest->waitUntilIdle();
    }

    // Lets the retry timer fire once and waits for the retry.
    void retry()
    {
        clock->advance(ClipIngestQueue::kRetryInterval);
        ingest->waitUntilIdle();
    }

    std::vector<std::string> storedTexts()
    {
        std::lock_guard lock(mutex);
        return stored;
    }
    std::vector<IngestState> stateChanges()
    {
        std::lock_guard lock(mutex);
        return states;
    }

    // First: the queue runs work on it.
    ThreadPoolExecutor executor{2, "test.ingest"};
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<InMemoryClipStore> store = std::make_shared<InMemoryClipStore>();
    std::mutex mutex;
    std::vector<std::string> stored;
    std::vector<IngestState> states;
    std::unique_ptr<ClipIngestQueue> ingest; // last: goes first
};

TEST_F(ClipIngestQueueTest, RefusedClipsAreLoggedWithoutContentKeptAndStoredInOrderOnceWritable)
{
    enum class Trigger { retryTimer, nextCapture };
    for (const Trigger trigger : {Trigger::retryTimer, Trigger::nextCapture}) {
        SCOPED_TRACE(trigger == Trigger::retryTimer ? "retry timer" : "next capture");
        store = std::make_shared<InMemoryClipStore>();
        build();
        stored.clear();
        states.clear();
        const LogCapture log(QStringLiteral("tulvo.capture"));

        refuse(*store, kDiskFull);
        capture(QStringLiteral("private words"));
        capture(QStringLiteral("second secret"));
        // Each is tried on its own, the oldest first.
        EXPECT_EQ(attempts(*store), hashesOf({"private words", "private words", "second secret"}));
        EXPECT_TRUE(storedTexts().empty());
        EXPECT_EQ(store->callCount(Operation::pruneHistory), 0);
        EXPECT_EQ(
            log.lines(),
            (std::vector<QString>{
                QStringLiteral("capture not stored: kind=text subkind=none bytes=13 error=database error "
                               "13: database or disk is full"),
                QStringLiteral("capture not stored: kind=text subkind=none bytes=13 error=database error "
                               "13: database or disk is full"),
            }));
        // A retry that is refused again logs nothing more.
        retry();
        EXPECT_EQ(log.lines().size(), 2u);

        refuse(*store, std::nullopt);
        if (trigger == Trigger::retryTimer) {
            retry();
            EXPECT_EQ(storedTexts(), (std::vector<std::string>{"private words", "second secret"}));
        } else {
            capture(QStringLiteral("third"));
            EXPECT_EQ(storedTexts(), (std::vector<std::string>{"private words", "second secret", "third"}));
        }
        EXPECT_EQ(store->callCount(Operation::pruneHistory), static_cast<int>(storedTexts().size()));
        const std::vector<QString> lines = log.lines();
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[2], QStringLiteral("capture stored after a retry: kind=text subkind=none bytes=13"));
        EXPECT_EQ(lines[3], QStringLiteral("capture stored after a retry: kind=text subkind=none bytes=13"));
        for (const QString& line : lines) {
            EXPECT_FALSE(line.contains(QStringLiteral("private")) || line.contains(QStringLiteral("secret")))
                << qPrintable(line);
        }
        EXPECT_EQ(stateChanges(),
                  (std::vector<IngestState>{IngestState::refusing(StoreFailureCause::diskFull),
                                            IngestState::writable()}));
        // Nothing waits, so no retry is pending.
        EXPECT_EQ(clock->pendingWorkCount(), 0);
    }
}

TEST_F(ClipIngestQueueTest, EachCauseIsReportedAndOnlyAHistoryThatMayHealKeepsTheClip)
{
    struct Case {
        const char* name;
        StoreFailure failure;
        StoreFailureCause cause;
        bool kept;
    };
    const Case cases[] = {
        {"full disk", kDiskFull, StoreFailureCause::diskFull, true},
        {"damaged pages", StoreFailure::database(11, QStringLiteral("malformed")), StoreFailureCause::damaged,
         true},
        {"read-only file", StoreFailure::database(8, QStringLiteral("readonly")), StoreFailureCause::readOnly,
         true},
        {"read-only attachments", StoreFailure::file(EACCES, QStringLiteral("denied")),
         StoreFailureCause::readOnly, true},
        {"newer version", StoreFailure::database(kNewerVersionCode, QStringLiteral("newer")),
         StoreFailureCause::newerVersion, false},
        {"an error of that clip", StoreFailure::database(10, QStringLiteral("disk I/O error")),
         StoreFailureCause::other, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        store = std::make_shared<InMemoryClipStore>();
        build();
        stored.clear();
        states.clear();

        refuse(*store, test.failure);
        capture(QStringLiteral("refused"));
        EXPECT_EQ(stateChanges(), std::vector<IngestState>{IngestState::refusing(test.cause)});
        refuse(*store, std::nullopt);
        capture(QStringLiteral("next"));
        EXPECT_EQ(storedTexts(), test.kept ? (std::vector<std::string>{"refused", "next"})
                                           : std::vector<std::string>{"next"});
        EXPECT_EQ(stateChanges(),
                  (std::vector<IngestState>{IngestState::refusing(test.cause), IngestState::writable()}));
    }
}

TEST_F(ClipIngestQueueTest, AHistoryOfANewerVersionIsLoggedOncePerClipAndNeverRetried)
{
    const LogCapture log(QStringLiteral("tulvo.capture"));
    refuse(*store, StoreFailure::database(kNewerVersionCode, QStringLiteral("written by a newer version")));
    capture(QStringLiteral("one"));
    capture(QStringLiteral("two"));
    EXPECT_EQ(attempts(*store), hashesOf({"one", "two"}));
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(clock->pendingWorkCount(), 0);

    // However long it runs, neither is tried again.
    for (int i = 0; i < 3; ++i)
        retry();
    EXPECT_EQ(attempts(*store), hashesOf({"one", "two"}));
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(stateChanges(),
              std::vector<IngestState>{IngestState::refusing(StoreFailureCause::newerVersion)});
}

TEST_F(ClipIngestQueueTest, BeyondTheBoundTheOldestPendingClipIsDroppedWithItsOwnLine)
{
    struct Case {
        const char* name;
        std::vector<std::int64_t> sizes; // of the clips captured, in order
        std::vector<int> dropped;        // indexes of the clips dropped
    };
    constexpr std::int64_t kMiB = 1024 * 1024;
    std::vector<std::int64_t> overCount(ClipIngestQueue::kMaximumPendingClips + 2, 1);
    const Case cases[] = {
        {"one clip more than the count", overCount, {0, 1}},
        {"more bytes than the bound", {60 * kMiB, 60 * kMiB, 60 * kMiB}, {0}},
        {"one clip larger than the bound alone", {1, 200 * kMiB}, {0}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        store = std::make_shared<InMemoryClipStore>();
        build();
        stored.clear();
        refuse(*store, kDiskFull);
        const LogCapture log(QStringLiteral("tulvo.capture"));
        for (std::size_t i = 0; i < test.sizes.size(); ++i) {
            CapturedClip clip = textClip(QString::number(i));
            clip.totalBytes = test.sizes[i];
            ingest->enqueue(std::move(clip), RetentionPolicy{}, [this](const ClipItem& item) {
                std::lock_guard lock(mutex);
                stored.push_back(item.plainText.value_or(QString()).toStdString());
            });
        }
        ingest->waitUntilIdle();

        std::vector<QString> droppedLines;
        for (const QString& line : log.lines())
            if (line.startsWith(QStringLiteral("pending capture dropped:"))) droppedLines.push_back(line);
        ASSERT_EQ(droppedLines.size(), test.dropped.size());
        for (std::size_t d = 0; d < test.dropped.size(); ++d) {
            EXPECT_EQ(
                droppedLines[d],
                QStringLiteral("pending capture dropped: kind=text subkind=none bytes=%1 reason=more than "
                               "200 captures or 134217728 bytes wait for the history")
                    .arg(test.sizes[static_cast<std::size_t>(test.dropped[d])]));
        }

        // Once writable, the rest is stored in capture order.
        refuse(*store, std::nullopt);
        retry();
        std::vector<std::string> expected;
        for (std::size_t i = 0; i < test.sizes.size(); ++i) {
            if (std::ranges::find(test.dropped, static_cast<int>(i)) == test.dropped.end())
                expected.push_back(std::to_string(i));
        }
        EXPECT_EQ(storedTexts(), expected);
    }
}

TEST_F(ClipIngestQueueTest, AClipThatDoesNotFitHoldsUpNoOtherAndIsGivenUpWithItsLine)
{
    // A disk with this many bytes free refuses every clip larger than that with "no space".
    constexpr std::int64_t kBig = std::int64_t{40} * 1024 * 1024;
    constexpr std::int64_t kRoomy = std::int64_t{1} << 40;
    struct Case {
        const char* name;
        std::int64_t freeAtFirst;    // while the big clip and the first small one are captured
        std::int64_t freeAfterwards; // from the next retry on
        std::vector<std::string> stored;
        std::vector<std::int64_t> refusedSizes; // one "not stored" line each, in order
        bool bigGivenUp;
    };
    const Case cases[] = {
        {"nearly full, and stays so", 1000, 1000, {"small one", "small two"}, {kBig}, true},
        {"full to the last byte, then a little space", 0, 1000, {"small one", "small two"}, {kBig, 9}, true},
        {"full, then all the space back", 0, kRoomy, {"big", "small one", "small two"}, {kBig, 9}, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        store = std::make_shared<InMemoryClipStore>();
        build();
        stored.clear();
        auto freeBytes = std::make_shared<std::atomic<std::int64_t>>(test.freeAtFirst);
        const QString bigHash = ContentHash::text(QStringLiteral("big"));
        store->setFailingWhere(
            Operation::ingest,
            [freeBytes, bigHash](const InMemoryClipStore::Call& call) {
                const std::int64_t size = call.key == bigHash ? kBig : 9;
                return size > freeBytes->load();
            },
            StoreFailure::file(ENOSPC, QStringLiteral("cannot write ab/ab12")));
        const LogCapture log(QStringLiteral("tulvo.capture"));

        CapturedClip big = textClip(QStringLiteral("big"));
        big.totalBytes = kBig;
        ingest->enqueue(std::move(big), RetentionPolicy{}, [this](const ClipItem& item) {
            std::lock_guard lock(mutex);
            stored.push_back(item.plainText.value_or(QString()).toStdString());
        });
        capture(QStringLiteral("small one"));
        freeBytes->store(test.freeAfterwards);
        retry();
        capture(QStringLiteral("small two"));

        EXPECT_EQ(storedTexts(), test.stored);
        std::vector<QString> refusedLines;
        std::vector<QString> droppedLines;
        for (const QString& line : log.lines()) {
            if (line.startsWith(QStringLiteral("capture not stored:"))) refusedLines.push_back(line);
            if (line.startsWith(QStringLiteral("pending capture dropped:"))) droppedLines.push_back(line);
        }
        ASSERT_EQ(refusedLines.size(), test.refusedSizes.size());
        for (std::size_t i = 0; i < refusedLines.size(); ++i) {
            EXPECT_TRUE(refusedLines[i].contains(QStringLiteral(" bytes=%1 ").arg(test.refusedSizes[i])))
                << qPrintable(refusedLines[i]);
        }
        EXPECT_EQ(droppedLines,
                  test.bigGivenUp
                      ? std::vector<QString>{QStringLiteral("pending capture dropped: kind=text subkind=none "
                                                            "bytes=%1 reason=the history "
                                                            "took later captures but not this one")
                                                 .arg(kBig)}
                      : std::vector<QString>{});
        // Nothing is left waiting, so nothing is tried again.
        EXPECT_EQ(clock->pendingWorkCount(), 0);
    }
}

TEST_F(ClipIngestQueueTest, WhenTheQueueGoesEachPendingClipGetsALastTryAndOnlyTheRefusedAreDropped)
{
    struct Case {
        const char* name;
        bool takesThemAtTheEnd;
        std::vector<std::string> stored;
        std::vector<QString> lines;
    };
    const Case cases[] = {
        {"space came back meanwhile",
         true,
         {"last words", "after"},
         {QStringLiteral("capture stored after a retry: kind=text subkind=none bytes=10"),
          QStringLiteral("capture stored after a retry: kind=text subkind=none bytes=5")}},
        {"still full",
         false,
         {},
         {QStringLiteral("pending capture dropped: kind=text subkind=none bytes=10 reason=the program ended "
                         "before the history took it"),
          QStringLiteral("pending capture dropped: kind=text subkind=none bytes=5 reason=the program ended "
                         "before the history took it")}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        store = std::make_shared<InMemoryClipStore>();
        build();
        stored.clear();
        refuse(*store, kDiskFull);
        capture(QStringLiteral("last words"));
        capture(QStringLiteral("after"));
        EXPECT_EQ(clock->pendingWorkCount(), 1);
        if (test.takesThemAtTheEnd) refuse(*store, std::nullopt);

        const LogCapture log(QStringLiteral("tulvo.capture"));
        ingest.reset();
        EXPECT_EQ(storedTexts(), test.stored);
        EXPECT_EQ(log.lines(), test.lines);
        EXPECT_EQ(clock->pendingWorkCount(), 0);
        // No retry is left to reach the store.
        const std::size_t tries = attempts(*store).size();
        clock->advance(ClipIngestQueue::kRetryInterval);
        EXPECT_EQ(attempts(*store).size(), tries);
    }
}

} // namespace tulvo::clip_ingest_queue_test

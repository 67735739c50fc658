#include "pasteboard/ClipboardMonitor.h"

#include "core/ThreadPoolExecutor.h"
#include "core/UTI.h"
#include "fakes/FakePasteboardSource.h"
#include "fakes/InMemoryClipStore.h"
#include "fakes/LogCapture.h"
#include "fakes/ManualClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <latch>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tulvo::clipboard_monitor_test {

using Operation = InMemoryClipStore::Operation;

// A plain-text copy, attributed to `source` (when given) with `frontmost` in front.
RawPasteboard textCopy(const QString& text, std::optional<QString> source = std::nullopt,
                       std::optional<QString> frontmost = std::nullopt)
{
    RawPasteboard raw;
    raw.representations = {Representation{QStringLiteral("public.utf8-plain-text"), text.toUtf8()}};
    if (source) raw.source = SourceApp{source, std::nullopt};
    raw.frontmostBundleID = std::move(frontmost);
    return raw;
}

CaptureConfig blacklisting(QSet<QString> excluded)
{
    CaptureConfig config;
    config.blacklist = std::move(excluded);
    return config;
}

// Intervals that are exact binary fractions, so boundaries can be tested to the tick.
CaptureConfig exactPace()
{
    CaptureConfig config;
    config.activeInterval = 0.25;
    config.idleInterval = 1.0;
    config.idleAfter = 5.0;
    return config;
}

class ClipboardMonitorTest : public ::testing::Test {
protected:
    void build(CaptureConfig config = CaptureConfig::defaults())
    {
        monitor = std::make_unique<ClipboardMonitor>(source, PasteboardReader(), store, clock,
                                                     std::move(config), ledger, executor, queue);
        monitor->onCaptured = [this](const ClipItem& item) {
            std::lock_guard lock(mutex);
            delivered.push_back(item);
        };
    }

    // Moves time forward in steps short enough that no step holds two firings, and lets the ticks
    // of each step run before the next, as on a real machine.
    void run(double seconds)
    {
        constexpr double kStep = 1.0 / 16;
        for (double left = seconds; left > 1e-9; left -= kStep) {
            clock->advance(std::min(kStep, left));
            queue->sync([] {});
        }
        monitor->waitForPendingIngests();
    }

    void pollNow()
    {
        monitor->pollNow();
        monitor->waitForPendingIngests();
    }

    // The clips the store took, one per ingest it answered, in the order of the ingests.
    std::vector<ClipItem> ingested() const
    {
        std::vector<ClipItem> clips;
        for (const InMemoryClipStore::Call& call : store->calls(Operation::ingest))
            if (!call.ids.empty())
                if (const std::optional<ClipItem> clip = store->storedClip(call.ids.front()))
                    clips.push_back(*clip);
        return clips;
    }

    // As standard strings, so that failures print readably.
    std::vector<std::string> ingestedTexts() const
    {
        std::vector<std::string> texts;
        for (const ClipItem& clip : ingested())
            texts.push_back(clip.plainText.value_or(QStringLiteral("<none>")).toStdString());
        return texts;
    }

    std::vector<std::string> deliveredTexts()
    {
        std::lock_guard lock(mutex);
        std::vector<std::string> texts;
        for (const ClipItem& item : delivered)
            texts.push_back(item.plainText.value_or(QStringLiteral("<none>")).toStdString());
        return texts;
    }

    // First: everything below runs work on it.
    ThreadPoolExecutor executor{4, "test.pool"};
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<FakePasteboardSource> source = std::make_shared<FakePasteboardSource>(41);
    // No clock of its own: a clip's times are the capture's stamp or nothing.
    std::shared_ptr<InMemoryClipStore> store = std::make_shared<InMemoryClipStore>();
    std::shared_ptr<SerialQueue> queue = std::make_shared<SerialQueue>(executor, "test.capture");
    OwnPasteboardLedger ledger;
    std::mutex mutex;
    std::vector<ClipItem> delivered;
    std::unique_ptr<ClipboardMonitor> monitor; // last: goes first
};

TEST_F(ClipboardMonitorTest, WhatTheClipboardHoldsWhenWatchingBeginsIsRecordedOnce)
{
    // What the clipboard held before the monitor was built, with or without change events.
    struct Case {
        const char* name;
        bool events;
        RawPasteboard held;
        std::optional<OwnPasteboardWrite> ownWrite;
        std::vector<std::string> recorded;
        int reads;
    };
    const Case cases[] = {
        {"a copy, change events", true, textCopy("copied before"), std::nullopt, {"copied before"}, 1},
        {"a copy, polled", false, textCopy("copied before"), std::nullopt, {"copied before"}, 1},
        {"empty", true, RawPasteboard{}, std::nullopt, {}, 1},
        {"our own transient write", true, textCopy("ours"), OwnPasteboardWrite::transient, {}, 0},
        {"our own recorded write", false, textCopy("ours"), OwnPasteboardWrite::alreadyRecorded, {}, 0},
        {"our own new content", true, textCopy("made here"), OwnPasteboardWrite::derived, {"made here"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        monitor.reset();
        store = std::make_shared<InMemoryClipStore>();
        source->setSendsChangeEvents(c.events);
        RawPasteboard held = c.held;
        held.changeCount = source->changeCount();
        source->setSnapshot(held);
        if (c.ownWrite) ledger.registerChange(held.changeCount, *c.ownWrite);
        const int readsBefore = source->readCount();
        const LogCapture log(QStringLiteral("tulvo.capture"));
        build(exactPace());
        queue->sync([] {});
        EXPECT_EQ(source->readCount(), readsBefore) << "read before watching began";

        monitor->start();
        monitor->waitForPendingIngests();
        EXPECT_EQ(ingestedTexts(), c.recorded);
        EXPECT_EQ(deliveredTexts(), c.recorded);
        // A change event for the count already looked at, the ticks, a look on request, pausing,
        // resuming and starting again find nothing new: the content is taken once.
        source->setChangeCount(held.changeCount);
        run(2.0);
        pollNow();
        monitor->pause();
        monitor->resume();
        monitor->shutdown();
        monitor->start();
        run(2.0);
        EXPECT_EQ(ingestedTexts(), c.recorded);
        EXPECT_EQ(source->readCount() - readsBefore, c.reads);
        // An empty clipboard is not a copy that could not be read.
        EXPECT_TRUE(log.lines().empty());
        ledger.forget(held.changeCount);

        // The next copy is recorded as ever.
        source->copy(textCopy(c.name));
        run(0.25);
        std::vector<std::string> recorded = c.recorded;
        recorded.push_back(c.name);
        EXPECT_EQ(ingestedTexts(), recorded);
        {
            std::lock_guard lock(mutex);
            delivered.clear();
        }
    }
}

TEST_F(ClipboardMonitorTest, CopiesMadeAfterTheSeenCountAreTakenAtStartAtOnce)
{
    // With and without change events: the look at start does not wait for a tick or an event.
    for (const bool events : {false, true}) {
        SCOPED_TRACE(events ? "change events" : "polled");
        monitor.reset();
        store = std::make_shared<InMemoryClipStore>();
        source->setSendsChangeEvents(events);
        const int seen = source->changeCount();
        source->copy(textCopy("while starting, skipped"));
        source->copy(textCopy("while starting"));
        monitor =
            std::make_unique<ClipboardMonitor>(source, PasteboardReader(), store, clock,
                                               CaptureConfig::defaults(), ledger, executor, queue, seen);
        // Built, not started: nothing is looked at yet.
        queue->sync([] {});
        const int readsBefore = source->readCount();
        EXPECT_TRUE(ingestedTexts().empty());

        monitor->start();
        monitor->waitForPendingIngests();
        EXPECT_EQ(ingestedTexts(), (std::vector<std::string>{"while starting"}));
        EXPECT_EQ(source->readCount(), readsBefore + 1);
    }
}

TEST_F(ClipboardMonitorTest, AReadOnRequestHandsTheClipboardOverAndCapturesNothing)
{
    build();
    monitor->start();
    queue->sync([] {}); // the look at start
    source->copy(textCopy("asked for"));
    std::optional<RawPasteboard> read;
    monitor->readRaw([&](RawPasteboard raw) { read = std::move(raw); });
    queue->sync([] {});
    ASSERT_TRUE(read.has_value());
    ASSERT_FALSE(read->representations.empty());
    EXPECT_EQ(read->representations.front().data, QByteArray("asked for"));
    EXPECT_EQ(read->changeCount, source->changeCount());
    EXPECT_TRUE(ingestedTexts().empty()) << "the read on request was stored";
}

TEST_F(ClipboardMonitorTest, TimerRepeatsUntilShutdownAndCapturesEachChangeOnce)
{
    build();
    EXPECT_EQ(clock->pendingWorkCount(), 0);
    monitor->start();
    EXPECT_EQ(clock->pendingWorkCount(), 1);

    source->copy(textCopy("one"));
    run(0.25);
    source->copy(textCopy("two"));
    run(0.25);
    run(1.0); // nothing new: no further reads
    EXPECT_EQ(ingestedTexts(), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(source->readCount(), 2);
    EXPECT_EQ(clock->pendingWorkCount(), 1); // one firing of one series, however often it fired

    monitor->shutdown();
    EXPECT_EQ(clock->pendingWorkCount(), 0);
    source->copy(textCopy("after shutdown"));
    run(5.0);
    EXPECT_EQ(source->readCount(), 2);
    EXPECT_EQ(ingestedTexts().size(), 2u);
}

TEST_F(ClipboardMonitorTest, CaptureStampsTheClockAndPrunesToThePolicyOfThatMoment)
{
    CaptureConfig config;
    config.retentionPolicy = {RetentionPolicy::Count::n100, RetentionPolicy::Age::d7, 5};
    build(config);

    source->copy(textCopy("stamped"));
    const TimePoint at = clock->now();
    pollNow();
    EXPECT_EQ(store->callCount(Operation::pruneHistory), 1);
    EXPECT_EQ(store->lastRetentionPolicy(), config.retentionPolicy);
    const std::vector<ClipItem> stored = ingested();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].createdAt, at);
    std::lock_guard lock(mutex);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].id, stored[0].id);
    EXPECT_EQ(delivered[0].lastUsedAt, at);
}

TEST_F(ClipboardMonitorTest, OwnTransientAndAlreadyRecordedWritesAreFilteredUnreadAndConsumed)
{
    for (OwnPasteboardWrite kind : {OwnPasteboardWrite::transient, OwnPasteboardWrite::alreadyRecorded}) {
        SCOPED_TRACE(static_cast<int>(kind));
        monitor.reset();
        build();
        monitor->start();
        run(21.0);
        ASSERT_EQ(monitor->currentInterval(), 1.0);

        const int readsBefore = source->readCount();
        ledger.registerChange(source->changeCount() + 1, kind);
        source->copy(textCopy("our own write"));
        run(1.25);
        EXPECT_EQ(source->readCount(), readsBefore);
        EXPECT_EQ(monitor->currentInterval(), 0.2);
        EXPECT_EQ(monitor->currentLeewayMilliseconds(), 50);

        // The change is used up: a later look finds nothing new.
        pollNow();
        EXPECT_EQ(source->readCount(), readsBefore);
    }
    EXPECT_TRUE(ingestedTexts().empty());
}

TEST_F(ClipboardMonitorTest, DerivedWritesBypassTheApplicationFilterButNotPauseOrMarkers)
{
    const QString self = QStringLiteral("app.tulvo.Tulvo");
    const QString excluded = QStringLiteral("org.keepassxc.KeePassXC");
    struct Case {
        const char* name;
        CaptureConfig config;
        RawPasteboard raw;
        bool registerDerived;
        int snapshotCountOffset; // the snapshot belongs to a later generation when positive
        bool captured;
    };
    CaptureConfig whitelist;
    whitelist.mode = CaptureConfig::Mode::whitelist;
    whitelist.whitelist = {QStringLiteral("com.other")};
    CaptureConfig paused;
    paused.isPaused = true;
    RawPasteboard concealed = textCopy("secret", self);
    concealed.representations.push_back({QStringLiteral("org.nspasteboard.ConcealedType"), {}});

    const Case cases[] = {
        {"frontmost excluded", blacklisting({excluded}), textCopy("a", self, excluded), true, 0, true},
        {"frontmost excluded, foreign copy", blacklisting({excluded}), textCopy("a", self, excluded), false,
         0, false},
        {"program itself excluded", blacklisting({self}), textCopy("b", self, self), true, 0, true},
        {"whitelist mode", whitelist, textCopy("c", self, self), true, 0, true},
        {"whitelist mode, foreign copy", whitelist, textCopy("c", self, self), false, 0, false},
        {"paused", paused, textCopy("d", self), true, 0, false},
        {"do-not-record marker", CaptureConfig::defaults(), concealed, true, 0, false},
        {"snapshot of a later generation", blacklisting({excluded}), textCopy("e", self, excluded), true, 1,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        monitor.reset();
        build(c.config);
        const std::size_t before = ingestedTexts().size();

        const int count = source->copy(c.raw);
        if (c.registerDerived) ledger.registerChange(count, OwnPasteboardWrite::derived);
        if (c.snapshotCountOffset != 0) {
            RawPasteboard later = c.raw;
            later.changeCount = count + c.snapshotCountOffset;
            source->setSnapshot(later);
        }
        const int reads = source->readCount();
        pollNow();
        EXPECT_EQ(source->readCount(), reads + 1);
        EXPECT_EQ(ingestedTexts().size(), before + (c.captured ? 1 : 0));
    }

    // The relaxation is for that one read: the source stays as read, the settings are untouched.
    const std::vector<ClipItem> stored = ingested();
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored.front().source, (SourceApp{self, std::nullopt}));
}

TEST_F(ClipboardMonitorTest, ACopyMadeWhilePausedIsNeverCapturedLater)
{
    CaptureConfig paused;
    paused.isPaused = true;
    build(paused);
    monitor->start();
    run(21.0); // idle
    ASSERT_EQ(monitor->currentInterval(), 1.0);
    const int readsAtStart = source->readCount(); // the empty clipboard found at start

    source->copy(textCopy("while paused"));
    run(1.25);
    EXPECT_EQ(source->readCount(), readsAtStart + 1);
    EXPECT_EQ(monitor->currentInterval(), 0.2); // a filtered change counts as activity

    monitor->apply(CaptureConfig::defaults());
    run(2.0);
    pollNow();
    EXPECT_TRUE(ingestedTexts().empty());
    EXPECT_EQ(source->readCount(), readsAtStart + 1);

    source->copy(textCopy("after the pause"));
    run(0.25);
    EXPECT_EQ(ingestedTexts(), (std::vector<std::string>{"after the pause"}));
}

TEST_F(ClipboardMonitorTest, APausedMonitorCapturesOnlyWhatIsThereAtItsNextTickAfterResuming)
{
    build(exactPace());
    monitor->start();
    monitor->pause();
    EXPECT_EQ(clock->pendingWorkCount(), 0);

    for (const char* text : {"first", "second", "third"}) {
        source->copy(textCopy(text));
        run(1.0);
    }
    EXPECT_EQ(source->readCount(), 0);

    monitor->resume();
    EXPECT_EQ(clock->pendingWorkCount(), 1);
    run(0.1875); // the next tick is one interval after resuming
    EXPECT_EQ(source->readCount(), 0);
    run(0.0625);
    EXPECT_EQ(ingestedTexts(), (std::vector<std::string>{"third"}));
}

TEST_F(ClipboardMonitorTest, SlowsDownAfterTwentyQuietSecondsAndSpeedsUpAtTheNextChange)
{
    build();
    monitor->start();
    EXPECT_EQ(monitor->currentInterval(), 0.2);
    EXPECT_EQ(monitor->currentLeewayMilliseconds(), 50);

    run(19.75);
    EXPECT_EQ(monitor->currentInterval(), 0.2);
    run(0.5);
    EXPECT_EQ(monitor->currentInterval(), 1.0);
    EXPECT_EQ(monitor->currentLeewayMilliseconds(), 250);

    // The fast series is gone: a copy now waits for the next one-second tick.
    source->copy(textCopy("slow"));
    run(0.5);
    EXPECT_TRUE(ingestedTexts().empty());
    run(0.75);
    EXPECT_EQ(ingestedTexts(), (std::vector<std::string>{"slow"}));
    EXPECT_EQ(monitor->currentInterval(), 0.2);
    EXPECT_EQ(monitor->currentLeewayMilliseconds(), 50);

    source->copy(textCopy("fast again"));
    run(0.25);
    EXPECT_EQ(ingestedTexts().size(), 2u);
}

TEST_F(ClipboardMonitorTest, QuietSpellCountsFromTheLastChangeToTheTick)
{
    build(exactPace());
    monitor->start();
    run(2.0);
    source->copy(textCopy("at 2.25"));
    run(0.25);
    ASSERT_EQ(ingestedTexts().size(), 1u);

    run(4.75); // 7.0: the last change was 4.75 s ago
    EXPECT_EQ(monitor->currentInterval(), 0.25);
    run(0.25); // 7.25: exactly 5 s
    EXPECT_EQ(monitor->currentInterval(), 1.0);
}

TEST_F(ClipboardMonitorTest, TicksOfAReplacedSeriesNeverRun)
{
    // With no quiet spell at all every unchanged look slows the timer down, so a stale tick that
    // ran would show as a switch to the idle interval.
    CaptureConfig config = exactPace();
    config.idleAfter = 0;
    build(config);
    monitor->start();
    run(0.25);
    ASSERT_EQ(monitor->currentInterval(), 1.0);

    // Hold the queue while three firings of the slow series post their ticks.
    std::latch release(1);
    queue->async([&] { release.wait(); });
    source->copy(textCopy("wakes it up"));
    clock->advance(3.0);
    release.count_down();
    queue->sync([] {});
    monitor->waitForPendingIngests();

    // The first tick saw the change and started the fast series; the other two belonged to the
    // slow one.
    EXPECT_EQ(ingestedTexts(), (std::vector<std::string>{"wakes it up"}));
    EXPECT_EQ(monitor->currentInterval(), 0.25);
    EXPECT_EQ(clock->pendingWorkCount(), 1);
}

TEST_F(ClipboardMonitorTest, PollNowNeverChangesThePeriod)
{
    build();
    monitor->start();
    pollNow();
    EXPECT_EQ(monitor->currentInterval(), 0.2);
    // The empty clipboard found at start is read once; the poll reads nothing.
    EXPECT_EQ(source->readCount(), 1);

    run(21.0);
    ASSERT_EQ(monitor->currentInterval(), 1.0);
    source->copy(textCopy("polled"));
    pollNow();
    EXPECT_EQ(ingestedTexts(), (std::vector<std::string>{"polled"}));
    EXPECT_EQ(monitor->currentInterval(), 1.0);
    EXPECT_EQ(monitor->currentLeewayMilliseconds(), 250);
}

TEST_F(ClipboardMonitorTest, ApplyReplacesTheSettingsButKeepsThePeriodUntilTheNextSwitch)
{
    build();
    monitor->start();
    CaptureConfig slower;
    slower.activeInterval = 0.5;
    monitor->apply(slower);
    EXPECT_EQ(monitor->currentInterval(), 0.2);

    source->copy(textCopy("switches"));
    run(0.25);
    EXPECT_EQ(ingestedTexts().size(), 1u);
    EXPECT_EQ(monitor->currentInterval(), 0.5);
    EXPECT_EQ(monitor->currentLeewayMilliseconds(), 125);
}

TEST_F(ClipboardMonitorTest, LifecycleFollowsItsStates)
{
    build();
    // Built: pause, resume and shutdown do nothing.
    monitor->pause();
    monitor->resume();
    monitor->shutdown();
    EXPECT_EQ(clock->pendingWorkCount(), 0);

    monitor->start();
    monitor->start(); // already running
    EXPECT_EQ(clock->pendingWorkCount(), 1);
    monitor->pause();
    EXPECT_EQ(clock->pendingWorkCount(), 0);
    monitor->pause();
    monitor->shutdown(); // from Paused
    EXPECT_EQ(clock->pendingWorkCount(), 0);
    monitor->resume(); // never creates a timer
    EXPECT_EQ(clock->pendingWorkCount(), 0);

    monitor->start();
    EXPECT_EQ(clock->pendingWorkCount(), 1);
    source->copy(textCopy("running again"));
    run(0.25);
    EXPECT_EQ(ingestedTexts(), (std::vector<std::string>{"running again"}));

    // Start from Paused runs again too.
    monitor->pause();
    monitor->start();
    source->copy(textCopy("and again"));
    run(0.25);
    EXPECT_EQ(ingestedTexts().size(), 2u);
}

TEST_F(ClipboardMonitorTest, StoreFailuresDropTheClipAndTheWorkerGoesOn)
{
    enum class Failure { ingestFails, ingestThrows, pruneFails };
    struct Case {
        const char* name;
        Failure failure;
        int ingestsAnswered; // of the two copies' ingests, those that reached the store
        int prunes;
        bool delivered;
    };
    const Case cases[] = {
        {"ingest fails", Failure::ingestFails, 2, 1, false},
        {"ingest throws", Failure::ingestThrows, 1, 1, false},
        {"prune fails", Failure::pruneFails, 2, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        monitor.reset();
        delivered.clear();
        store = std::make_shared<InMemoryClipStore>();
        std::atomic<int> throws = 0;
        switch (c.failure) {
        case Failure::ingestFails: store->failNext(Operation::ingest); break;
        case Failure::ingestThrows:
            store->setOnCall(Operation::ingest, [&throws] {
                if (throws++ == 0) throw std::runtime_error("store broke");
            });
            break;
        case Failure::pruneFails:
            store->failNext(Operation::pruneHistory, 1, StoreFailure::database(5, "busy"));
            break;
        }
        build();

        source->copy(textCopy("x"));
        pollNow();
        EXPECT_EQ(deliveredTexts().size(), c.delivered ? 1u : 0u);
        // The worker is still there for the next copy.
        source->copy(textCopy("next"));
        pollNow();
        EXPECT_EQ(deliveredTexts().back(), "next");
        EXPECT_EQ(store->callCount(Operation::ingest), c.ingestsAnswered);
        EXPECT_EQ(store->callCount(Operation::pruneHistory), c.prunes);
        EXPECT_EQ(ingestedTexts().back(), "next");
    }
}

TEST_F(ClipboardMonitorTest, ClipsAreStoredInCaptureOrderEvenWhenAnIngestIsSlow)
{
    // The first ingest is held until the test lets it go.
    std::latch firstEntered(1);
    std::latch releaseFirst(1);
    std::atomic<int> entered = 0;
    store->setOnCall(Operation::ingest, [&] {
        if (entered++ > 0) return;
        firstEntered.count_down();
        releaseFirst.wait();
    });
    build();

    source->copy(textCopy("older"));
    monitor->pollNow();
    firstEntered.wait();
    clock->advance(1.0);
    source->copy(textCopy("newer"));
    monitor->pollNow();
    releaseFirst.count_down();
    monitor->waitForPendingIngests();

    EXPECT_EQ(ingestedTexts(), (std::vector<std::string>{"older", "newer"}));
    std::lock_guard lock(mutex);
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[0].plainText, QStringLiteral("older"));
    EXPECT_LT(delivered[0].lastUsedAt, delivered[1].lastUsedAt);
}

TEST_F(ClipboardMonitorTest, DestroyingTheMonitorStillStoresWhatWasCaptured)
{
    std::latch firstEntered(1);
    std::latch releaseFirst(1);
    std::atomic<int> entered = 0;
    store->setOnCall(Operation::ingest, [&] {
        if (entered++ > 0) return;
        firstEntered.count_down();
        releaseFirst.wait();
    });
    build();
    monitor->start();
    source->copy(textCopy("slow"));
    monitor->pollNow();
    firstEntered.wait();
    source->copy(textCopy("queued"));
    monitor->pollNow();

    std::jthread releaser([&] { releaseFirst.count_down(); });
    monitor.reset();
    EXPECT_EQ(deliveredTexts(), (std::vector<std::string>{"slow", "queued"}));
    EXPECT_EQ(ingestedTexts(), (std::vector<std::string>{"slow", "queued"}));
    EXPECT_EQ(clock->pendingWorkCount(), 0);
}

TEST_F(ClipboardMonitorTest, ACaptureTheStoreRefusesIsLoggedByKindSizeAndErrorWithoutItsContent)
{
    const LogCapture log(QStringLiteral("tulvo.capture"));
    store->failNext(Operation::ingest, 1, StoreFailure::database(13, "database or disk is full"));
    build();

    source->copy(textCopy("private words"));
    pollNow();
    EXPECT_TRUE(deliveredTexts().empty());
    EXPECT_EQ(store->callCount(Operation::ingest), 1);
    EXPECT_EQ(store->callCount(Operation::pruneHistory), 0) << "pruned after a refused capture";
    ASSERT_EQ(log.lines().size(), 1u);
    const QString line = log.lines().front();
    EXPECT_EQ(line.toStdString(), "capture not stored: kind=text subkind=none bytes=13 error=database error "
                                  "13: database or disk is full");
    EXPECT_FALSE(line.contains(QStringLiteral("private")));
}

TEST_F(ClipboardMonitorTest, ACopyThatYieldedNothingReadableStoresNoRowAndIsLogged)
{
    struct Case {
        const char* name;
        RawPasteboard copy;
        const char* line;
    };
    RawPasteboard onlyTheSource;
    onlyTheSource.representations = {Representation{UTI::source, QByteArray("app.example.editor")}};
    const std::vector<Case> cases{
        {"the owner answered nothing", RawPasteboard{}, "copy not stored: nothing readable, types=0"},
        {"only a metadata marker", onlyTheSource, "copy not stored: nothing readable, types=1"},
    };
    build();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const LogCapture log(QStringLiteral("tulvo.capture"));
        source->copy(test.copy);
        pollNow();
        EXPECT_EQ(log.lines(), std::vector<QString>{QString::fromLatin1(test.line)});
    }
    // The next readable copy is the first that reaches the store.
    source->copy(textCopy("readable"));
    pollNow();
    EXPECT_EQ(ingestedTexts(), std::vector<std::string>{"readable"});
}

TEST_F(ClipboardMonitorTest, AReadCutShortByTheNextCopyIsNotLoggedAsUnreadable)
{
    build();
    const LogCapture log(QStringLiteral("tulvo.capture"));
    // The owner's content left the clipboard while it was being read: the read comes back empty,
    // carrying the count of the copy that replaced it.
    RawPasteboard cutShort;
    cutShort.changeCount = source->copy(RawPasteboard{}) + 1;
    source->setSnapshot(cutShort);
    pollNow();
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(ingestedTexts().empty());
}

TEST_F(ClipboardMonitorTest, ControlCallsReturnWhileATickWaitsForASlowClipboardOwner)
{
    auto gate = std::make_shared<ReadGate>();
    source->setReadGate(gate);
    build(exactPace());
    monitor->start();
    gate->close();
    source->copy(textCopy("slow owner"));
    clock->advance(0.25); // the tick starts reading and is held there
    ASSERT_TRUE(gate->waitForHeldRead());

    // From another thread, so that a call that waited for the read shows as a failure, not a hang.
    auto calls = std::async(std::launch::async, [&] {
        monitor->pause();
        monitor->apply(CaptureConfig::defaults());
        monitor->resume();
        monitor->pollNow();
        return monitor->currentInterval();
    });
    const bool returned = calls.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    // The read is still held: the calls did not wait for it.
    EXPECT_EQ(gate->heldReads(), 1);
    gate->open();
    ASSERT_TRUE(returned);
    EXPECT_EQ(calls.get(), 0.25);

    // The held read finishes and its clip is stored; the queued look finds nothing new.
    monitor->waitForPendingIngests();
    EXPECT_EQ(ingestedTexts(), (std::vector<std::string>{"slow owner"}));
    EXPECT_EQ(source->readCount(), 1);
}

TEST_F(ClipboardMonitorTest, ASourceWithChangeEventsIsNeverPolled)
{
    source->setSendsChangeEvents(true);
    build(exactPace());
    EXPECT_FALSE(monitor->polls());
    monitor->start();
    queue->sync([] {}); // the look at start
    const int readsAtStart = source->readCount();
    // Nothing waits on the clock, now or after an hour of quiet.
    EXPECT_EQ(clock->pendingWorkCount(), 0);
    const int looksBefore = source->changeCountQueries();
    clock->advance(3600.0);
    queue->sync([] {});
    EXPECT_EQ(clock->pendingWorkCount(), 0);
    EXPECT_EQ(source->changeCountQueries(), looksBefore);

    // No time passes: the event alone brings the look.
    source->copy(textCopy("at once"));
    monitor->waitForPendingIngests();
    EXPECT_EQ(ingestedTexts(), (std::vector<std::string>{"at once"}));
    EXPECT_EQ(deliveredTexts(), (std::vector<std::string>{"at once"}));
    EXPECT_EQ(clock->pendingWorkCount(), 0);

    // An own write seen by a wake is filtered unread, and starts no timer either.
    ledger.registerChange(source->changeCount() + 1, OwnPasteboardWrite::transient);
    source->copy(textCopy("our own write"));
    monitor->waitForPendingIngests();
    EXPECT_EQ(source->readCount(), readsAtStart + 1);

    // Pausing and resuming start nothing on the clock; resuming looks at once at what changed.
    monitor->pause();
    source->copy(textCopy("while paused"));
    monitor->waitForPendingIngests();
    EXPECT_EQ(source->readCount(), readsAtStart + 1);
    monitor->resume();
    EXPECT_EQ(clock->pendingWorkCount(), 0);
    monitor->waitForPendingIngests();
    EXPECT_EQ(ingestedTexts(), (std::vector<std::string>{"at once", "while paused"}));
    run(60.0);
    EXPECT_EQ(source->readCount(), readsAtStart + 2);
}

TEST_F(ClipboardMonitorTest, ASourceWithoutChangeEventsIsPolled)
{
    build(exactPace());
    EXPECT_TRUE(monitor->polls());
    monitor->start();
    queue->sync([] {}); // the look at start
    EXPECT_EQ(clock->pendingWorkCount(), 1);
    source->copy(textCopy("polled"));
    monitor->waitForPendingIngests();
    EXPECT_TRUE(ingestedTexts().empty());
    run(0.25);
    EXPECT_EQ(ingestedTexts(), (std::vector<std::string>{"polled"}));
}

TEST_F(ClipboardMonitorTest, TheNextCopyIsReadWhileThePreviousOneIsStillBeingAttributed)
{
    source->setSendsChangeEvents(true);
    build();
    monitor->start();
    auto attribution = std::make_shared<ReadGate>();
    source->setAttributionGate(attribution);
    attribution->close();

    source->copy(textCopy("first"));
    ASSERT_TRUE(attribution->waitForHeldRead());
    // The first copy's attribution is held; the second copy is read all the same.
    source->copy(textCopy("second"));
    queue->sync([] {});
    EXPECT_EQ(source->readCount(), 2);
    EXPECT_EQ(attribution->heldReads(), 1);
    EXPECT_TRUE(ingestedTexts().empty());

    attribution->open();
    monitor->waitForPendingIngests();
    EXPECT_EQ(ingestedTexts(), (std::vector<std::string>{"first", "second"}));
}

TEST_F(ClipboardMonitorTest, ChangesThatComeWhileAWakeWaitsCoalesceAndOneDuringALookQueuesOneMore)
{
    source->setSendsChangeEvents(true);
    build();
    monitor->start();
    queue->sync([] {}); // the look at start
    const int readsAtStart = source->readCount();

    // While the queue is busy, three changes queue one look, which sees the last of them.
    std::latch release(1);
    queue->async([&] { release.wait(); });
    const int looksBefore = source->changeCountQueries();
    for (const char* text : {"a", "b", "c"})
        source->copy(textCopy(text));
    release.count_down();
    monitor->waitForPendingIngests();
    EXPECT_EQ(source->changeCountQueries() - looksBefore, 1);
    EXPECT_EQ(ingestedTexts(), (std::vector<std::string>{"c"}));

    // Changes that arrive while a look is reading queue one more look, which reads the newest.
    auto gate = std::make_shared<ReadGate>();
    source->setReadGate(gate);
    gate->close();
    source->copy(textCopy("being read"));
    ASSERT_TRUE(gate->waitForHeldRead());
    source->copy(textCopy("skipped"));
    source->copy(textCopy("newest"));
    gate->open();
    monitor->waitForPendingIngests();
    EXPECT_EQ(ingestedTexts(), (std::vector<std::string>{"c", "being read", "newest"}));
    EXPECT_EQ(source->readCount() - readsAtStart, 3);
    EXPECT_EQ(source->changeCountQueries() - looksBefore, 3);
}

TEST_F(ClipboardMonitorTest, OnlyARunningMonitorAnswersChangeEvents)
{
    source->setSendsChangeEvents(true);
    struct Case {
        const char* name;
        std::function<void(ClipboardMonitor&)> bringAbout;
    };
    const Case cases[] = {
        {"built, never started", [](ClipboardMonitor&) {}},
        {"paused",
         [](ClipboardMonitor& m) {
             m.start();
             m.pause();
         }},
        {"shut down",
         [](ClipboardMonitor& m) {
             m.start();
             m.shutdown();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        monitor.reset();
        EXPECT_EQ(source->observerCount(), 0u);
        source->setSnapshot(RawPasteboard{}); // the copy of the case before is not this case's
        build();
        c.bringAbout(*monitor);
        const int looksBefore = source->changeCountQueries();
        source->copy(textCopy(c.name));
        monitor->waitForPendingIngests();
        EXPECT_EQ(source->changeCountQueries(), looksBefore);
        EXPECT_TRUE(ingestedTexts().empty());
    }

    // A wake still waiting when the monitor is paused does not look; the copy waits for the look
    // at resuming.
    monitor.reset();
    source->setSnapshot(RawPasteboard{});
    build(exactPace());
    monitor->start();
    queue->sync([] {}); // the look at start
    std::latch release(1);
    queue->async([&] { release.wait(); });
    source->copy(textCopy("queued, then paused"));
    monitor->pause();
    const int looksBefore = source->changeCountQueries();
    release.count_down();
    monitor->waitForPendingIngests();
    EXPECT_EQ(source->changeCountQueries(), looksBefore);
    monitor->resume();
    monitor->waitForPendingIngests();
    EXPECT_EQ(ingestedTexts(), (std::vector<std::string>{"queued, then paused"}));

    // A monitor that is gone is no longer called: the copy below would reach freed memory.
    monitor.reset();
    EXPECT_EQ(source->observerCount(), 0u);
    source->copy(textCopy("after the monitor"));
}

TEST_F(ClipboardMonitorTest, CopiesAreCapturedOnceEachInOrderWhetherWokenOrPolled)
{
    for (const bool events : {true, false}) {
        SCOPED_TRACE(events ? "change events" : "polled");
        monitor.reset();
        store = std::make_shared<InMemoryClipStore>();
        source->setSendsChangeEvents(events);
        // What the case before left on the clipboard is gone; the look at the empty clipboard when
        // watching begins is over before the copies come.
        RawPasteboard empty;
        empty.changeCount = source->changeCount();
        source->setSnapshot(empty);
        build(exactPace());
        monitor->start();
        monitor->waitForPendingIngests();
        const int readsBefore = source->readCount();
        std::vector<std::string> copied;
        for (int i = 0; i < 24; ++i) {
            copied.push_back("copy " + std::to_string(i));
            source->copy(textCopy(QString::fromStdString(copied.back())));
            if (events)
                queue->sync([] {});
            else
                run(0.25);
        }
        monitor->waitForPendingIngests();
        EXPECT_EQ(ingestedTexts(), copied);
        EXPECT_EQ(source->readCount() - readsBefore, 24);
    }
}

TEST_F(ClipboardMonitorTest, EveryCopyIsStoredWithTheContentKeptForItInOrder)
{
    for (const bool events : {true, false}) {
        SCOPED_TRACE(events ? "change events" : "polled");
        monitor.reset();
        store = std::make_shared<InMemoryClipStore>();
        source->setSendsChangeEvents(events);
        source->setKeepsCopies(true);
        source->setSnapshot(RawPasteboard{}); // what the round before left is not this round's
        build(exactPace());
        monitor->start();
        queue->sync([] {}); // the look at start
        const int readsBefore = source->readCount();

        // The reader's turn comes only after the clipboard moved on several times.
        std::promise<void> release;
        queue->async([turn = release.get_future().share()] { turn.wait(); });
        source->copy(textCopy("one"));
        source->copy(textCopy("two"));
        // Our own transient write in between is skipped unread, as ever.
        ledger.registerChange(source->changeCount() + 1, OwnPasteboardWrite::transient);
        source->copy(textCopy("our own write"));
        source->copy(textCopy("three"));
        // The newest copy was not kept: it is read from the clipboard as it is now.
        source->setKeepsCopies(false);
        source->copy(textCopy("four, not kept"));
        source->setSnapshot(textCopy("four, as it is now"));
        release.set_value();
        if (events)
            monitor->waitForPendingIngests();
        else
            run(0.25);

        EXPECT_EQ(ingestedTexts(), (std::vector<std::string>{"one", "two", "three", "four, as it is now"}));
        EXPECT_EQ(source->readCount() - readsBefore, 1);
    }
}

TEST_F(ClipboardMonitorTest, AReadOfTheClipboardThatFindsALaterKeptCopyLeavesItToItsOwnCount)
{
    build();
    monitor->start();
    queue->sync([] {}); // the look at start
    // Nothing was kept of the copy the look finds newest, and the read finds the next copy, which
    // was kept: the count had not yet moved when the look began.
    const int cutShort = source->copy(textCopy("cut short"));
    source->setKeepsCopies(true);
    source->copy(textCopy("later"));
    source->setChangeCount(cutShort);
    pollNow();
    source->setChangeCount(cutShort + 1);
    pollNow();
    EXPECT_EQ(ingestedTexts(), (std::vector<std::string>{"later"}));
}

TEST_F(ClipboardMonitorTest, AnOlderCopyWhoseContentWasNotKeptIsSkipped)
{
    build();
    monitor->start();
    queue->sync([] {}); // the look at start
    const int readsAtStart = source->readCount();
    source->copy(textCopy("gone before anyone read it"));
    source->setKeepsCopies(true);
    source->copy(textCopy("kept"));
    pollNow();
    EXPECT_EQ(ingestedTexts(), (std::vector<std::string>{"kept"}));
    EXPECT_EQ(source->readCount(), readsAtStart);
}

TEST_F(ClipboardMonitorTest, LeewayIsAQuarterOfThePeriodAndAtLeastTenMilliseconds)
{
    const std::pair<double, std::int64_t> cases[] = {
        {0.2, 50}, {1.0, 250}, {0.04, 10}, {0.01, 10}, {0.05, 12}, {0.041, 10}, {2.0, 500}, {0.123, 30},
    };
    for (const auto& [interval, leeway] : cases)
        EXPECT_EQ(ClipboardMonitor::leewayMilliseconds(interval), leeway) << interval;
}

} // namespace tulvo::clipboard_monitor_test

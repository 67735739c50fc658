#include "expansion/TextExpansionEngine.h"

#include "core/ThreadPoolExecutor.h"
#include "core/UTI.h"
#include "expansion/ExpansionInjector.h"
#include "expansion/KeystrokeTap.h"
#include "fakes/FakeKeyEventMonitoring.h"
#include "fakes/FakePasteboard.h"
#include "fakes/FakeSyntheticEvents.h"
#include "fakes/InMemoryClipStore.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "system/SecurityScopedFileAccess.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QThread>

#include <atomic>
#include <thread>

namespace tulvo::testing {

using Operation = InMemoryClipStore::Operation;

namespace text_expansion_engine_test {

constexpr std::int64_t kSignatureID = 7;

ClipItem snippet(std::int64_t id, bool isSnippet = true, bool expansionEnabled = true)
{
    ClipItem item;
    item.id = id;
    item.kind = ClipKind::text;
    item.isSnippet = isSnippet;
    item.snippetAbbreviation = u"sig"_qs;
    item.snippetExpansionEnabled = expansionEnabled;
    return item;
}

const std::vector<Representation>& signatureContent()
{
    static const std::vector<Representation> content{Representation{UTI::plainText, "Best regards"}};
    return content;
}

} // namespace text_expansion_engine_test

class TextExpansionEngineTest : public ::testing::Test {
protected:
    TextExpansionEngineTest()
    {
        using namespace text_expansion_engine_test;
        store->add(snippet(kSignatureID), signatureContent());
        applications.addApplication(RunningApplication{100, u"org.example.Editor"_qs, u"Editor"_qs, 1});
        applications.addApplication(
            RunningApplication{200, u"org.keepassxc.KeePassXC"_qs, u"KeePassXC"_qs, 2});
        applications.setFrontmost(100);
        // Store calls run at once on the test's thread; their results wait on the main queue.
        executor.setRunsAtOnce(true);
    }

    std::unique_ptr<TextExpansionEngine> makeEngine(const AppSettings& settings = AppSettings::defaults())
    {
        return std::make_unique<TextExpansionEngine>(
            store, settings, std::make_unique<KeystrokeTap>(monitor, applications),
            std::make_unique<ExpansionInjector>(pasteboard, ledger, fileAccess, posting, keystroke, mainQueue,
                                                executor),
            applications, posting, mainQueue, executor);
    }

    // A started engine with its abbreviations loaded.
    std::unique_ptr<TextExpansionEngine> startedEngine(const AppSettings& settings = AppSettings::defaults())
    {
        auto engine = makeEngine(settings);
        engine->start();
        mainQueue.runPending();
        return engine;
    }

    // The texts typed by the expansions so far (after letting their waits pass).
    QStringList typedTexts()
    {
        clock->advance(1);
        QStringList texts;
        for (const PostedKeyEvent& posted : posting.posted())
            if (posted.event.isKeyDown && posted.event.keyCode == 0) texts << posted.event.text;
        return texts;
    }

    int backspaces() const
    {
        return static_cast<int>(
            std::count_if(posting.posted().begin(), posting.posted().end(), [](const auto& p) {
                return p.event.isKeyDown && p.event.keyCode == KeyCodes::deleteBackward;
            }));
    }

    std::shared_ptr<InMemoryClipStore> store = std::make_shared<InMemoryClipStore>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    ManualMainQueue mainQueue{clock};
    ManualExecutor executor;
    FakePasteboard pasteboard;
    OwnPasteboardLedger ledger;
    const SecurityScopedFileAccess fileAccess;
    FakeEventPosting posting;
    FakeApplicationControl applications;
    FakeKeyEventMonitoring monitor;
    SyntheticKeystroke keystroke{applications, posting, BuildTarget::tulvoDirect};
};

TEST_F(TextExpansionEngineTest, TypingThePrefixAndAnAbbreviationReplacesIt)
{
    auto engine = startedEngine();
    ASSERT_TRUE(engine->isTapRunning());
    EXPECT_EQ(engine->currentTriggers().size(), 1u);

    monitor.typeText(u"Thanks ;si"_qs);
    EXPECT_EQ(engine->bufferedText(), u";si"_qs);
    monitor.typeText(u"g"_qs);
    // Emptied at the match, before the expansion has even started.
    EXPECT_EQ(engine->bufferedText(), QString());

    mainQueue.runPending();
    EXPECT_EQ(backspaces(), 4);
    EXPECT_EQ(typedTexts(), QStringList{u"Best regards"_qs});
}

TEST_F(TextExpansionEngineTest, MatchingFollowsTheCaseSettingAndBackspaces)
{
    auto insensitive = startedEngine();
    monitor.typeText(u";SiG"_qs);
    mainQueue.runPending();
    EXPECT_EQ(typedTexts().size(), 1);
    insensitive.reset();

    posting.clearPosted();
    AppSettings sensitive = AppSettings::defaults();
    sensitive.textExpansionCaseSensitive = true;
    auto engine = startedEngine(sensitive);
    monitor.typeText(u";SiG"_qs);
    mainQueue.runPending();
    EXPECT_TRUE(typedTexts().isEmpty());

    // A typo corrected with backspace still completes.
    monitor.typeText(u";sx"_qs);
    monitor.typeKey({}, KeyCodes::deleteBackward);
    monitor.typeText(u"ig"_qs);
    mainQueue.runPending();
    EXPECT_EQ(typedTexts().size(), 1);
}

TEST_F(TextExpansionEngineTest, ABrokenTypingContextForgetsTheHalfTypedAbbreviation)
{
    auto engine = startedEngine();
    const std::function<void()> breaks[] = {
        [&] {
            monitor.deliver(ObservedEvent{ObservedEvent::Type::mouseDown, 0, 0, {}, 0});
        },
        [&] { monitor.typeKey({}, KeyCodes::leftArrow); },
        [&] { monitor.typeKey(u"a"_qs, 0, KeyFlags::command); },
        [&] { engine->apply(engine->settings()); },
    };
    for (const auto& breakContext : breaks) {
        monitor.typeText(u";si"_qs);
        breakContext();
        EXPECT_EQ(engine->bufferedText(), QString());
        monitor.typeText(u"g"_qs);
    }
    mainQueue.runPending();
    EXPECT_TRUE(posting.posted().empty());
}

TEST_F(TextExpansionEngineTest, ExcludedApplicationsNeverExpand)
{
    auto engine = startedEngine();
    engine->setExcludedApplications({BlockedAppEntry{u"org.keepassxc.KeePassXC"_qs, u"KeePassXC"_qs}});

    applications.setFrontmost(200);
    monitor.typeText(u";si"_qs);
    EXPECT_EQ(engine->bufferedText(), QString());
    // What was typed there does not count once another application is in front.
    applications.setFrontmost(100);
    monitor.typeText(u"g"_qs);
    mainQueue.runPending();
    EXPECT_TRUE(posting.posted().empty());

    monitor.typeText(u";sig"_qs);
    mainQueue.runPending();
    EXPECT_EQ(typedTexts().size(), 1);
}

TEST_F(TextExpansionEngineTest, SnippetsThatCannotExpandLeaveTheAbbreviationTyped)
{
    using namespace text_expansion_engine_test;
    struct Case {
        const char* name;
        std::optional<ClipItem> stored; // none: deleted
        std::optional<Operation> failing;
    };
    const Case cases[] = {
        {"expansion switched off after loading", snippet(kSignatureID, true, false), std::nullopt},
        {"no longer a snippet", snippet(kSignatureID, false, true), std::nullopt},
        {"deleted meanwhile", std::nullopt, std::nullopt},
        {"item lookup failed", snippet(kSignatureID), Operation::item},
        // Deleting the abbreviation would leave the user with nothing in its place.
        {"content lookup failed", snippet(kSignatureID), Operation::representations},
    };
    auto engine = startedEngine();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(store->hardDelete({kSignatureID}));
        if (c.stored) store->add(*c.stored, signatureContent());
        if (c.failing) store->failNext(*c.failing);
        store->clearCalls();
        monitor.typeText(u";sig"_qs);
        mainQueue.runPending();
        clock->advance(1);
        EXPECT_EQ(store->callCount(Operation::item), 1);
        // The failure was met, not skipped.
        if (c.failing) {
            EXPECT_EQ(store->callCount(*c.failing), 1);
        }
        EXPECT_TRUE(posting.posted().empty());
        EXPECT_EQ(pasteboard.writes(), 0);
        // The user's keys were held only while the snippet was looked up.
        EXPECT_EQ(posting.holds(), 0);
    }
}

TEST_F(TextExpansionEngineTest, ASecondAbbreviationIsMatchedFromScratch)
{
    auto engine = startedEngine();
    store->clearCalls();
    monitor.typeText(u";sig"_qs);
    mainQueue.runPending();
    clock->advance(1);
    monitor.typeText(u";sig"_qs);
    mainQueue.runPending();
    const InMemoryClipStore::Call lookup{Operation::item, {text_expansion_engine_test::kSignatureID}};
    EXPECT_EQ(store->calls(Operation::item), std::vector<InMemoryClipStore::Call>({lookup, lookup}));
    EXPECT_EQ(typedTexts().size(), 2);
    EXPECT_EQ(backspaces(), 8);
}

// From the match on, the user's keys are held: while the snippet is looked up and while it is
// typed. One of them completing another abbreviation is not yet in the application, so it is left
// as typed.
TEST_F(TextExpansionEngineTest, KeysTypedFromTheMatchOnArriveAfterTheExpansion)
{
    executor.setRunsAtOnce(false);
    auto engine = makeEngine();
    engine->start();
    executor.runAll();
    mainQueue.runPending();

    monitor.typeText(u";sig"_qs);
    EXPECT_TRUE(posting.isHoldingUserKeys());
    posting.typeAsUser(KeyEvent{true, 0, 0, u" "_qs, 0});
    // An abbreviation typed while the first is under way.
    monitor.typeText(u";sig"_qs);
    executor.runAll();
    mainQueue.runPending();
    clock->advance(1);
    executor.runAll();
    mainQueue.runPending();

    EXPECT_EQ(store->callCount(Operation::item), 1);
    EXPECT_EQ(typedTexts(), QStringList{u"Best regards"_qs});
    ASSERT_FALSE(posting.arrived().empty());
    EXPECT_EQ(posting.arrived().back(), (ArrivedKey{true, KeyEvent{true, 0, 0, u" "_qs, 0}}));
    EXPECT_EQ(posting.arrived()[posting.arrived().size() - 2].event.text, u"Best regards"_qs);
    EXPECT_EQ(posting.holds(), 0);
}

TEST_F(TextExpansionEngineTest, AnEngineGoneDuringTheLookupGivesTheKeysBack)
{
    executor.setRunsAtOnce(false);
    auto engine = makeEngine();
    engine->start();
    executor.runAll();
    mainQueue.runPending();
    monitor.typeText(u";sig"_qs);
    EXPECT_EQ(posting.holds(), 1);
    engine.reset();
    EXPECT_EQ(posting.holds(), 0);
}

TEST_F(TextExpansionEngineTest, TheTapRunsOnlyWhileEnabledAndPermitted)
{
    auto engine = startedEngine();
    ASSERT_TRUE(monitor.isWatching());

    AppSettings off = AppSettings::defaults();
    off.textSnippetExpansionEnabled = false;
    engine->apply(off);
    EXPECT_FALSE(engine->isTapRunning());
    EXPECT_FALSE(monitor.isWatching());

    engine->apply(AppSettings::defaults());
    EXPECT_TRUE(engine->isTapRunning());
    EXPECT_TRUE(monitor.isWatching());
    // A running tap is left alone.
    engine->apply(AppSettings::defaults());
    EXPECT_EQ(monitor.starts(), 2);

    posting.setPostEventAccess(false);
    engine->apply(AppSettings::defaults());
    EXPECT_FALSE(engine->isTapRunning());
    posting.setPostEventAccess(true);
    applications.setAccessibilityTrusted(false);
    engine->apply(AppSettings::defaults());
    EXPECT_FALSE(engine->isTapRunning());
    EXPECT_FALSE(monitor.isWatching());

    // A start that fails is tried again at the next apply.
    applications.setAccessibilityTrusted(true);
    monitor.setStartable(false);
    engine->apply(AppSettings::defaults());
    EXPECT_FALSE(engine->isTapRunning());
    monitor.setStartable(true);
    engine->apply(AppSettings::defaults());
    EXPECT_TRUE(engine->isTapRunning());

    engine->stop();
    EXPECT_FALSE(engine->isTapRunning());
    EXPECT_FALSE(monitor.isWatching());
}

TEST_F(TextExpansionEngineTest, AnEmptyPrefixExpandsNothing)
{
    AppSettings settings = AppSettings::defaults();
    settings.textExpansionPrefix.clear();
    auto engine = startedEngine(settings);
    monitor.typeText(u";sig sig"_qs);
    mainQueue.runPending();
    EXPECT_TRUE(posting.posted().empty());
}

TEST_F(TextExpansionEngineTest, ReloadedAbbreviationsReplaceTheOldOnesAndAFailedLoadLeavesNone)
{
    auto engine = startedEngine();
    monitor.typeText(u";si"_qs);

    ClipItem renamed = text_expansion_engine_test::snippet(text_expansion_engine_test::kSignatureID);
    renamed.snippetAbbreviation = u"bye"_qs;
    store->update(renamed);
    store->clearCalls();
    engine->reloadTriggers();
    // Until the result is back on the main thread the old abbreviations hold.
    EXPECT_EQ(engine->currentTriggers().front().abbreviation, u"sig"_qs);
    mainQueue.runPending();
    EXPECT_EQ(engine->currentTriggers().front().abbreviation, u"bye"_qs);
    EXPECT_EQ(engine->bufferedText(), QString());

    monitor.typeText(u"g;sig;bye"_qs);
    mainQueue.runPending();
    EXPECT_EQ(typedTexts().size(), 1);

    store->failNext(Operation::textExpansionTriggers);
    engine->reloadTriggers();
    mainQueue.runPending();
    EXPECT_TRUE(engine->currentTriggers().empty());
    EXPECT_EQ(store->callCount(Operation::textExpansionTriggers), 2);
}

TEST_F(TextExpansionEngineTest, ResultsArrivingAfterTheEngineIsGoneAreDropped)
{
    auto engine = startedEngine();
    monitor.typeText(u";sig"_qs);
    engine->reloadTriggers();
    engine.reset();
    EXPECT_FALSE(monitor.isWatching());
    mainQueue.runPending();
    clock->advance(1);
    EXPECT_TRUE(posting.posted().empty());
}

TEST_F(TextExpansionEngineTest, StoreCallsRunOffTheMainThreadOnARealExecutor)
{
    const auto mainThread = std::this_thread::get_id();
    std::atomic<bool> ranOnMainThread = false;
    std::atomic<int> loads = 0;
    store->setOnCall(Operation::textExpansionTriggers, [&] {
        ++loads;
        if (std::this_thread::get_id() == mainThread) ranOnMainThread = true;
    });

    ThreadPoolExecutor realExecutor(2, "test.pool");
    auto engine = std::make_unique<TextExpansionEngine>(
        store, AppSettings::defaults(), std::make_unique<KeystrokeTap>(monitor, applications),
        std::make_unique<ExpansionInjector>(pasteboard, ledger, fileAccess, posting, keystroke, mainQueue,
                                            realExecutor),
        applications, posting, mainQueue, realExecutor);
    engine->start();

    QDeadlineTimer deadline(10'000);
    while (engine->currentTriggers().empty() && !deadline.hasExpired()) {
        QThread::msleep(1);
        mainQueue.runPending();
    }
    ASSERT_EQ(engine->currentTriggers().size(), 1u);
    EXPECT_GE(loads.load(), 1);
    EXPECT_FALSE(ranOnMainThread);

    monitor.typeText(u";sig"_qs);
    while (posting.posted().empty() && !deadline.hasExpired()) {
        QThread::msleep(1);
        mainQueue.runPending();
    }
    EXPECT_EQ(backspaces(), 4);
    engine.reset();
}

TEST_F(TextExpansionEngineTest, AStoreCallUnderWayWhenTheEngineGoesLandsNowhere)
{
    executor.setRunsAtOnce(false);
    auto engine = makeEngine();
    engine->start();
    EXPECT_EQ(executor.pending(), 1u); // the first load waits on the executor
    engine.reset();                    // runs the load on the way out; its result is dropped
    EXPECT_EQ(executor.runAll(), 1);   // the executor's own turn finds nothing left
    mainQueue.runPending();
    clock->advance(1);
    EXPECT_EQ(clock->pendingWorkCount(), 0);
    EXPECT_TRUE(posting.posted().empty());
}

// The hold begins a moment after the key that completed the abbreviation: the keys typed in that
// moment reached the application behind it. The marker the hold posts tells them from the held
// ones; they are deleted with the abbreviation and typed again after the snippet.
TEST_F(TextExpansionEngineTest, KeysThatSlippedInBeforeTheHoldKeepTheirPlaceAfterTheSnippet)
{
    struct Case {
        const char* name;
        // Typed after the abbreviation and seen by the watcher before the marker.
        std::vector<ObservedEvent> keysBeforeMarker;
        // How many of those the hold received.
        std::optional<int> held;
        int expectedBackspaces;
        // Empty: no expansion, the abbreviation stays as typed.
        QStringList expectedTexts;
    };
    const auto key = [](const QString& text, std::uint16_t keyCode = 0, std::uint64_t flags = 0) {
        return ObservedEvent{ObservedEvent::Type::keyDown, keyCode, flags, text, 0};
    };
    const ObservedEvent space = key(u" "_qs, KeyCodes::space);
    const ObservedEvent d = key(u"d"_qs);
    const Case cases[] = {
        {"all held", {space, d}, 2, 4, {u"Best regards"_qs}},
        {"a space slipped in", {space, d}, 1, 5, {u"Best regards "_qs}},
        {"everything slipped in", {space, d}, 0, 6, {u"Best regards d"_qs}},
        {"a shifted capital slipped in", {key(u"D"_qs, 0, KeyFlags::shift)}, 0, 5, {u"Best regardsD"_qs}},
        {"nothing typed", {}, 0, 4, {u"Best regards"_qs}},
        // Keys that cannot be typed again: what they did to the text cannot be undone.
        {"a backspace slipped in", {key(u"\b"_qs, KeyCodes::deleteBackward)}, 0, 0, {}},
        {"an arrow key slipped in", {key({}, KeyCodes::leftArrow)}, 0, 0, {}},
        {"Return slipped in", {key(u"\r"_qs, KeyCodes::returnKey)}, 0, 0, {}},
        {"a Ctrl shortcut slipped in", {key(u"a"_qs, 0, KeyFlags::command)}, 0, 0, {}},
        {"the hold's count is unknown", {space}, std::nullopt, 0, {}},
    };
    posting.setMarksHolds(true);
    const ObservedEvent marker{ObservedEvent::Type::keyDown, 0xffff, 0, {}, EventTags::holdMarker};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        posting.clearPosted();
        auto engine = startedEngine();
        monitor.typeText(u";sig"_qs);
        ASSERT_EQ(posting.markersPosted(), 1);
        // The snippet is in before the marker comes round: the expansion waits for it.
        mainQueue.runPending();
        EXPECT_EQ(backspaces(), 0);
        for (const ObservedEvent& event : c.keysBeforeMarker)
            monitor.deliver(event);
        posting.setKeysHeldBeforeMarker(c.held);
        monitor.deliver(marker);
        // Keys after the marker were all held.
        monitor.typeText(u"one"_qs);
        mainQueue.runPending();
        EXPECT_EQ(backspaces(), c.expectedBackspaces);
        EXPECT_EQ(typedTexts(), c.expectedTexts);
        EXPECT_EQ(posting.holds(), 0);
        engine.reset();
        posting = FakeEventPosting{};
        posting.setMarksHolds(true);
    }
}

TEST_F(TextExpansionEngineTest, AMarkerThatNeverComesLeavesTheAbbreviationAndGivesTheKeysBack)
{
    posting.setMarksHolds(true);
    auto engine = startedEngine();
    monitor.typeText(u";sig "_qs);
    mainQueue.runPending();
    clock->advance(TextExpansionEngine::kMaxMarkerWait - 0.01);
    EXPECT_EQ(posting.holds(), 1);
    clock->advance(0.02);
    EXPECT_EQ(posting.holds(), 0);
    // A marker that comes round after all is too late.
    posting.setKeysHeldBeforeMarker(0);
    monitor.deliver(ObservedEvent{ObservedEvent::Type::keyDown, 0xffff, 0, {}, EventTags::holdMarker});
    mainQueue.runPending();
    EXPECT_EQ(backspaces(), 0);
    EXPECT_EQ(typedTexts(), QStringList{});
}

// The marker can come round before the snippet is in.
TEST_F(TextExpansionEngineTest, AMarkerBeforeTheSnippetWaitsForIt)
{
    executor.setRunsAtOnce(false);
    posting.setMarksHolds(true);
    auto engine = makeEngine();
    engine->start();
    executor.runAll();
    mainQueue.runPending();
    monitor.typeText(u";sig x"_qs);
    posting.setKeysHeldBeforeMarker(1);
    monitor.deliver(ObservedEvent{ObservedEvent::Type::keyDown, 0xffff, 0, {}, EventTags::holdMarker});
    mainQueue.runPending();
    EXPECT_EQ(backspaces(), 0);
    executor.runAll();
    mainQueue.runPending();
    EXPECT_EQ(backspaces(), 5);
    EXPECT_EQ(typedTexts(), QStringList{u"Best regards "_qs});
    EXPECT_EQ(posting.holds(), 0);
}

} // namespace tulvo::testing

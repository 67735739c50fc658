#include "pastequeueui/PasteQueueController.h"

#include "core/SerialQueue.h"
#include "core/UTI.h"
#include "diagnostics/TulvoLog.h"
#include "fakes/FakeDesktopAppearance.h"
#include "fakes/FakePasteKeyGrabbing.h"
#include "fakes/FakePasteboard.h"
#include "fakes/InMemoryClipStore.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/WidgetTestApplication.h"
#include "pasteboard/OwnPasteboardLedger.h"
#include "platform/SyntheticEvents.h"

#include <QRegularExpression>
#include <QWidget>

#include <gtest/gtest.h>

namespace tulvo {
namespace paste_queue_controller_test {

using State = PasteQueue::EntryState;

const PasteKeyPress kCtrlV{KeyCodes::v, KeyFlags::command, QStringLiteral("v"), false, 0};

ClipItem textClip(std::int64_t id, const QString& preview)
{
    ClipItem item;
    item.id = id;
    item.kind = ClipKind::text;
    item.preview = preview;
    return item;
}

std::vector<GeneralPasteboard::Item> textItems(const QString& text)
{
    return {{Representation{UTI::plainText, text.toUtf8()}}};
}

} // namespace paste_queue_controller_test

using namespace paste_queue_controller_test;

class PasteQueueControllerTest : public ::testing::Test {
protected:
    PasteQueueControllerTest()
    {
        testing::widgetApplication();
        executor->setRunsAtOnce(true);
        TulvoLog::setSink([this](const QString& line) { logLines.push_back(line); });
        pasteboard.setItems(textItems(QStringLiteral("the user's own text")));
        controller = makeController();
    }
    ~PasteQueueControllerTest() override
    {
        controller.reset();
        TulvoLog::setSink({});
    }

    std::unique_ptr<PasteQueueController> makeController()
    {
        PasteQueueController::Services services;
        services.store = store;
        services.pasteboard = &pasteboard;
        services.ownWrites = ledger;
        services.clock = clock;
        services.mainQueue = mainQueue;
        services.executor = executor;
        services.readQueue = &readQueue;
        services.keyGrabbing = &grabbing;
        services.texts = texts;
        services.appearance = &appearance;
        services.desktops = &desktops;
        services.keyPosting = &keys;
        auto made = std::make_unique<PasteQueueController>(std::move(services));
        made->keystrokeIsTulvos = [] { return false; };
        events.push_back(made->contentMissing.subscribe(
            [this](PasteQueueContentProblem problem) { problems.push_back(problem); }));
        events.push_back(made->changed.subscribe([this] {
            changes.push_back({controller->isRunning(), controller->remaining(),
                               controller->queue() ? controller->queue()->paused() : false});
        }));
        return made;
    }

    std::vector<ClipItem> clips(std::initializer_list<const char*> texts)
    {
        std::vector<ClipItem> result;
        for (const char* text : texts) {
            const std::int64_t id = ++lastID;
            store->setRepresentations(id, {Representation{UTI::plainText, QByteArray(text)}});
            result.push_back(textClip(id, QString::fromUtf8(text)));
        }
        return result;
    }

    void settle() { mainQueue->runPending(); }
    void advance(double seconds) { clock->advance(seconds); }
    std::optional<PasteKeyVerdict> press()
    {
        const std::optional<PasteKeyVerdict> verdict = grabbing.press(kCtrlV);
        settle();
        return verdict;
    }
    void targetReads()
    {
        pasteboard.serveRead();
        settle();
    }
    QString clipboardText() const
    {
        const std::vector<GeneralPasteboard::Item> items = pasteboard.items();
        if (items.empty()) return {};
        for (const Representation& representation : items.front())
            if (representation.uti == UTI::plainText) return QString::fromUtf8(representation.data);
        return {};
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
    SerialQueue readQueue{*executor, "paste queue test reads"};
    std::shared_ptr<InMemoryClipStore> store = std::make_shared<InMemoryClipStore>();
    FakePasteboard pasteboard;
    std::shared_ptr<OwnPasteboardLedger> ledger = std::make_shared<OwnPasteboardLedger>();
    FakePasteKeyGrabbing grabbing;
    std::shared_ptr<const Localizer> texts = testing::shippedLocalization();
    std::vector<QString> logLines;
    std::vector<PasteQueue::Key> posted;
    // The paste keys the queue posts.
    struct RecordedKeys final : PasteQueueKeyPosting {
        explicit RecordedKeys(std::vector<PasteQueue::Key>& into) : posted(into) {}
        void postKey(PasteQueue::Key key) override { posted.push_back(key); }
        std::vector<PasteQueue::Key>& posted;
    } keys{posted};
    // The windows the queue asks to keep on every workspace.
    struct RecordedDesktops final : AllDesktopsShowing {
        void showOnAllDesktops(std::uint64_t windowID) override { windows.push_back(windowID); }
        std::vector<std::uint64_t> windows;
    } desktops;
    FakeDesktopAppearance appearance;
    std::vector<PasteQueueContentProblem> problems;
    struct Change {
        bool running;
        std::size_t remaining;
        bool paused;
        bool operator==(const Change&) const = default;
    };
    std::vector<Change> changes;
    std::int64_t lastID = 100;
    std::vector<Subscription> events;
    std::unique_ptr<PasteQueueController> controller;
};

TEST_F(PasteQueueControllerTest, ThreeClipsPasteInOrderAndTheUsersTextComesBack)
{
    ASSERT_EQ(controller->start(clips({"alpha", "beta", "gamma"}), false, false),
              PasteQueueController::StartResult::started);
    settle();
    EXPECT_TRUE(grabbing.isStarted());
    ASSERT_NE(controller->hud().window(), nullptr);
    // The list shows on every workspace.
    EXPECT_EQ(desktops.windows,
              std::vector<std::uint64_t>{static_cast<std::uint64_t>(controller->hud().window()->winId())});
    const std::vector<QString> expected = {QStringLiteral("alpha"), QStringLiteral("beta"),
                                           QStringLiteral("gamma")};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(press(), PasteKeyVerdict::swallow) << i;
        ASSERT_EQ(posted.size(), i + 1) << i;
        EXPECT_EQ(posted.back(), (PasteQueue::Key{KeyCodes::v, KeyFlags::command}));
        EXPECT_EQ(clipboardText(), expected[i]);
        targetReads();
        advance(0.2);
    }
    EXPECT_FALSE(controller->isRunning());
    EXPECT_FALSE(grabbing.isStarted());
    EXPECT_EQ(controller->hud().window(), nullptr);
    EXPECT_EQ(clipboardText(), QStringLiteral("the user's own text"));
    const auto restored =
        std::find(logLines.begin(), logLines.end(),
                  QStringLiteral("[Tulvo][Paste] paste queue: restored the pre-queue pasteboard"));
    ASSERT_NE(restored, logLines.end());
    ASSERT_NE(restored + 1, logLines.end());
    EXPECT_EQ(*(restored + 1), QStringLiteral("[Tulvo][Paste] paste queue: finished"));
    EXPECT_EQ(logLines.front(), QStringLiteral("[Tulvo][Paste] paste queue: start items=3 collecting=false"));
}

TEST_F(PasteQueueControllerTest, PasteKeysArePostedOnlyOnceTheUsersKeyIsUp)
{
    // The press is decided while the user still holds its V: the entry is on the clipboard at once,
    // the key goes once the V is up. A press while the last entry waits for its read pastes the
    // user's own text after the restore, also once the key is up, before catching stops.
    ASSERT_EQ(controller->start(clips({"alpha"}), false, false), PasteQueueController::StartResult::started);
    settle();
    grabbing.keyHeld = true;
    EXPECT_EQ(press(), PasteKeyVerdict::swallow);
    EXPECT_EQ(clipboardText(), QStringLiteral("alpha"));
    EXPECT_TRUE(posted.empty());
    grabbing.releaseKey();
    ASSERT_EQ(posted.size(), 1u);

    grabbing.keyHeld = true;
    EXPECT_EQ(press(), PasteKeyVerdict::swallow);
    targetReads();
    advance(0.2);
    settle();
    EXPECT_FALSE(controller->isRunning());
    EXPECT_EQ(clipboardText(), QStringLiteral("the user's own text"));
    EXPECT_EQ(posted.size(), 1u);
    EXPECT_TRUE(grabbing.isStarted());
    grabbing.releaseKey();
    settle();
    EXPECT_EQ(posted.size(), 2u);
    EXPECT_FALSE(grabbing.isStarted());
}

TEST_F(PasteQueueControllerTest, LogLinesCarryIdsAndCountsButNeverContent)
{
    controller->start(clips({"secret alpha", "secret beta"}), false, false);
    settle();
    press();
    targetReads();
    advance(0.2);
    press();
    advance(1);
    ASSERT_FALSE(logLines.empty());
    const QRegularExpression allowed(QStringLiteral(
        R"(^\[Tulvo\]\[Paste\] paste queue: (start items=\d+ collecting=(true|false)|pasted \d+/\d+|)"
        R"(appended → \d+|restored the pre-queue pasteboard|finished|paused|resumed)$)"));
    for (const QString& line : logLines) {
        EXPECT_TRUE(allowed.match(line).hasMatch()) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("secret"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("own text"))) << line.toStdString();
    }
}

TEST_F(PasteQueueControllerTest, AFailedWritePostsNoKeyAndShowsTheEntryFailed)
{
    controller->start(clips({"alpha", "beta"}), false, false);
    settle();
    pasteboard.setWritable(false);
    EXPECT_EQ(press(), PasteKeyVerdict::swallow);
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(clipboardText(), QStringLiteral("the user's own text"));
    EXPECT_EQ(controller->hud().model().states().at(0), State::failed);
    pasteboard.setWritable(true);
    advance(0.5);
    press();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(clipboardText(), QStringLiteral("beta"));
}

TEST_F(PasteQueueControllerTest, ACopyMadeDuringTheQueueIsNotOverwrittenByTheRestore)
{
    controller->start(clips({"alpha"}), false, false);
    settle();
    press();
    EXPECT_EQ(clipboardText(), QStringLiteral("alpha"));
    pasteboard.setItems(textItems(QStringLiteral("copied while queued")));
    advance(1);
    EXPECT_FALSE(controller->isRunning());
    EXPECT_EQ(clipboardText(), QStringLiteral("copied while queued"));
}

TEST_F(PasteQueueControllerTest, ACopyAfterARestoreIsWhatTheNextRestorePutsBack)
{
    controller->start({}, true, false);
    settle();
    controller->append(clips({"alpha"}).front());
    settle();
    press();
    EXPECT_EQ(clipboardText(), QStringLiteral("alpha"));
    targetReads();
    advance(0.2);
    EXPECT_EQ(clipboardText(), QStringLiteral("the user's own text"));
    ASSERT_TRUE(controller->isRunning());
    pasteboard.setItems(textItems(QStringLiteral("newer copy")));
    controller->append(clips({"beta"}).front());
    settle();
    press();
    EXPECT_EQ(clipboardText(), QStringLiteral("beta"));
    targetReads();
    advance(0.2);
    EXPECT_EQ(clipboardText(), QStringLiteral("newer copy"));
    controller->end();
    EXPECT_EQ(clipboardText(), QStringLiteral("newer copy"));
}

TEST_F(PasteQueueControllerTest, MissingContentAndAnUnreadableHistoryAreToldApartOncePerQueue)
{
    // Content kept on another device: the clip has no representations here.
    std::vector<ClipItem> queued = clips({"alpha", "beta", "gamma"});
    store->setRepresentations(queued[0].id, {});
    store->setRepresentations(queued[1].id, {});
    controller->start(queued, false, false);
    settle();
    EXPECT_EQ(problems, std::vector<PasteQueueContentProblem>{PasteQueueContentProblem::onOtherDevice});
    EXPECT_EQ(controller->hud().model().states().at(0), State::failed);
    EXPECT_EQ(controller->hud().model().states().at(1), State::failed);
    EXPECT_EQ(controller->hud().model().next(), 2u);
    controller->end();

    // The history cannot be read: told apart, and logged with the kind of failure only.
    problems.clear();
    store->setFailing(InMemoryClipStore::Operation::representations);
    controller->start(clips({"delta", "epsilon"}), false, false);
    settle();
    EXPECT_EQ(problems, std::vector<PasteQueueContentProblem>{PasteQueueContentProblem::unreadable});
    const bool logged = std::any_of(logLines.begin(), logLines.end(), [](const QString& line) {
        return line.startsWith(QStringLiteral("[Tulvo][Paste] paste queue: could not read clip")) &&
               line.contains(QStringLiteral("database error"));
    });
    EXPECT_TRUE(logged);
}

TEST_F(PasteQueueControllerTest, StartingTwiceIsRefusedAndLeavesTheRunningQueue)
{
    controller->start(clips({"alpha", "beta"}), false, false);
    settle();
    EXPECT_EQ(controller->start(clips({"gamma", "delta", "epsilon"}), false, false),
              PasteQueueController::StartResult::alreadyRunning);
    EXPECT_EQ(controller->queue()->count(), 2u);
    EXPECT_EQ(controller->hud().model().titles().size(), 2u);
}

TEST_F(PasteQueueControllerTest, APasteKeyThatCannotBeCaughtAsksForAccessAndStartsNothing)
{
    grabbing.startSucceeds = false;
    int asked = 0;
    controller->requestSystemAccess = [&asked] { ++asked; };
    EXPECT_EQ(controller->start(clips({"alpha", "beta"}), false, false),
              PasteQueueController::StartResult::needsAccessibility);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(controller->isRunning());
    EXPECT_EQ(controller->hud().window(), nullptr);
}

TEST_F(PasteQueueControllerTest, TheUsersContentIsHeldOnlyWhileTheQueueRuns)
{
    controller->start(clips({"alpha", "beta"}), false, false);
    settle();
    EXPECT_TRUE(controller->holdsSnapshot());
    controller->end();
    EXPECT_FALSE(controller->holdsSnapshot());
    EXPECT_FALSE(controller->isRunning());
    // Nothing was pasted, so nothing is written back.
    EXPECT_EQ(pasteboard.writes(), 0);
}

TEST_F(PasteQueueControllerTest, ChangesAreToldOnlyWhenRunningRemainingOrPauseMove)
{
    controller->start(clips({"alpha", "beta"}), false, false);
    settle();
    controller->hud().model().actions()->togglePause();
    controller->hud().model().actions()->togglePause();
    settle();
    controller->end();
    EXPECT_EQ(changes,
              (std::vector<Change>{{true, 2, false}, {true, 2, true}, {true, 2, false}, {false, 0, false}}));
}

TEST_F(PasteQueueControllerTest, ALoadThatEndsAfterTheQueueChangesNothing)
{
    executor->setRunsAtOnce(false);
    controller->start(clips({"alpha", "beta"}), false, false);
    controller->end();
    while (executor->runNext()) {
    }
    settle();
    EXPECT_FALSE(controller->isRunning());
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(pasteboard.writes(), 0);
}

TEST_F(PasteQueueControllerTest, CopiesJoinARunningQueueButNotAPausedOne)
{
    controller->start(clips({"alpha", "beta"}), false, false);
    settle();
    controller->append(clips({"gamma"}).front());
    EXPECT_EQ(controller->queue()->count(), 3u);
    EXPECT_EQ(controller->hud().model().titles().back(), QStringLiteral("gamma"));
    controller->togglePause();
    controller->append(clips({"delta"}).front());
    EXPECT_EQ(controller->queue()->count(), 3u);
    EXPECT_TRUE(std::find(logLines.begin(), logLines.end(),
                          QStringLiteral("[Tulvo][Paste] paste queue: appended → 3")) != logLines.end());
}

TEST_F(PasteQueueControllerTest, ARowClickPastesThatRowWithCtrlV)
{
    controller->start(clips({"alpha", "beta", "gamma"}), false, false);
    settle();
    controller->hud().model().actions()->pasteRow(1);
    settle();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], (PasteQueue::Key{9, 0x100000}));
    EXPECT_EQ(clipboardText(), QStringLiteral("beta"));
    EXPECT_EQ(controller->hud().model().states().at(0), State::skipped);
}

TEST_F(PasteQueueControllerTest, MovesAndReversalsReorderTheListTheQueueAndThePastes)
{
    controller->start(clips({"alpha", "beta", "gamma"}), false, false);
    settle();
    controller->hud().model().actions()->move(2, 0);
    settle();
    EXPECT_EQ(
        controller->hud().model().titles(),
        (std::vector<QString>{QStringLiteral("gamma"), QStringLiteral("alpha"), QStringLiteral("beta")}));
    EXPECT_EQ(controller->hud().model().ids(), (std::vector<std::int64_t>{2, 0, 1}));
    controller->hud().model().actions()->reverse();
    settle();
    EXPECT_EQ(
        controller->hud().model().titles(),
        (std::vector<QString>{QStringLiteral("beta"), QStringLiteral("alpha"), QStringLiteral("gamma")}));
    press();
    EXPECT_EQ(clipboardText(), QStringLiteral("beta"));
}

TEST_F(PasteQueueControllerTest, KeysPassWhileTheQueueIsPausedOrTheProgramHasTheKeyboard)
{
    controller->start(clips({"alpha", "beta"}), false, false);
    settle();
    controller->togglePause();
    EXPECT_EQ(press(), PasteKeyVerdict::pass);
    controller->togglePause();
    settle();
    controller->keystrokeIsTulvos = [] { return true; };
    EXPECT_EQ(press(), PasteKeyVerdict::pass);
    EXPECT_TRUE(posted.empty());
}

TEST_F(PasteQueueControllerTest, ToggleKeepListTellsTheNewValue)
{
    std::vector<bool> told;
    const Subscription telling =
        controller->keepsListChanged.subscribe([&told](bool keeps) { told.push_back(keeps); });
    controller->start(clips({"alpha", "beta"}), false, false);
    settle();
    controller->hud().model().actions()->toggleKeepsList();
    EXPECT_EQ(told, std::vector<bool>{true});
    EXPECT_TRUE(controller->hud().model().keepsListWhenDone());
}

} // namespace tulvo

#include "platform/x11/X11ActiveWindowWatcher.h"
#include "platform/x11/X11Connection.h"

#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/TestSelectionOwner.h"
#include "fakes/XvfbSession.h"

#include <gtest/gtest.h>

namespace tulvo::x11_active_window_watcher_test {

using x11_test::TestWindow;

class X11ActiveWindowWatcherTest : public ::testing::Test {
protected:
    static void TearDownTestSuite() { x11.end(); }

    void SetUp() override
    {
        auto session = x11.acquire();
        ASSERT_TRUE(session) << session.error().toStdString();
        auto opened = X11Connection::open();
        ASSERT_TRUE(opened) << opened.error().description().toStdString();
        display = std::move(*opened);
    }

    // Runs what the watcher handed to the main queue until `changes` reaches `count`.
    bool changesReach(int count)
    {
        return waitUntil([&] {
            queue->runPending();
            return changes >= count;
        });
    }

    static inline SuiteXvfbSession x11;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1'700'000'000.0);
    std::shared_ptr<ManualMainQueue> queue = std::make_shared<ManualMainQueue>(clock);
    std::shared_ptr<X11Connection> display;
    int changes = 0;
};

TEST_F(X11ActiveWindowWatcherTest, EachActivationIsReportedOnTheMainQueueUntilStopped)
{
    X11ActiveWindowWatcher watcher(queue, display);
    ASSERT_TRUE(watcher.start([this] { ++changes; }));

    auto first = TestWindow::show(u"first"_qs, u"First"_qs);
    auto second = TestWindow::show(u"second"_qs, u"Second"_qs);
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(activateWindow(first->id()));
    ASSERT_TRUE(changesReach(1));
    const int afterFirst = changes;
    // The window manager may still be giving the newly mapped second window the focus: activate
    // whichever of the two is not active now, so that this activation surely changes the active one.
    const ChildRun active = runChild(u"xdotool"_qs, {u"getactivewindow"_qs});
    ASSERT_TRUE(active.finished && active.exitCode == 0);
    const QString next = active.output.trimmed() == second->id().toLatin1() ? first->id() : second->id();
    ASSERT_TRUE(activateWindow(next));
    ASSERT_TRUE(changesReach(afterFirst + 1));

    // Stopped: an activation is not reported, even once its notice would have been handed over.
    watcher.stop();
    const int stopped = changes;
    ASSERT_TRUE(activateWindow(first->id()));
    // A sentinel watcher started after the stop sees the activation; the stopped one stays silent.
    int sentinel = 0;
    X11ActiveWindowWatcher later(queue, display);
    ASSERT_TRUE(later.start([&] { ++sentinel; }));
    ASSERT_TRUE(activateWindow(second->id()));
    ASSERT_TRUE(waitUntil([&] {
        queue->runPending();
        return sentinel > 0;
    }));
    EXPECT_EQ(changes, stopped);
}

TEST_F(X11ActiveWindowWatcherTest, WatchersOnOneConnectionDoNotTakeEachOthersNotices)
{
    // Two watchers select the root's property notices on the same connection; one stopping leaves
    // the other its selection.
    X11ActiveWindowWatcher stopped(queue, display);
    X11ActiveWindowWatcher watcher(queue, display);
    int stoppedChanges = 0;
    ASSERT_TRUE(stopped.start([&] { ++stoppedChanges; }));
    ASSERT_TRUE(watcher.start([this] { ++changes; }));
    stopped.stop();

    auto window = TestWindow::show(u"only"_qs, u"Only"_qs);
    ASSERT_TRUE(window);
    ASSERT_TRUE(activateWindow(window->id()));
    ASSERT_TRUE(changesReach(1));
    EXPECT_EQ(stoppedChanges, 0);
}

TEST_F(X11ActiveWindowWatcherTest, WithoutAWorkingConnectionNothingIsWatched)
{
    X11ActiveWindowWatcher unconnected(queue, nullptr);
    EXPECT_FALSE(unconnected.start([this] { ++changes; }));
    X11ActiveWindowWatcher unqueued(nullptr, display);
    EXPECT_FALSE(unqueued.start([this] { ++changes; }));
}

} // namespace tulvo::x11_active_window_watcher_test

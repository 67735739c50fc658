#include "panelview/RowPointerActions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tulvo {
namespace {

// Records every callback in order.
struct PointerLog {
    std::vector<std::string> calls;
    bool ready = true;

    RowPointerActions actions(bool withReorder, bool withDragOut)
    {
        RowPointerActions actions;
        actions.onLeftClick = [this] { calls.push_back("click"); };
        actions.onModifiedClick = [this](bool command, bool shift) {
            calls.push_back(std::string("modified ") + (command ? "ctrl" : "") + (shift ? "shift" : ""));
        };
        actions.onRightClick = [this] { calls.push_back("right"); };
        if (withReorder)
            actions.reorder = RowPointerActions::ReorderActions{
                [this] { calls.push_back("reorder began"); },
                [this](double dy) { calls.push_back("reorder " + std::to_string(static_cast<int>(dy))); },
                [this] { calls.push_back("reorder ended"); }};
        if (withDragOut)
            actions.dragOut = RowPointerActions::DragOutActions{
                [this] { calls.push_back("prepare"); }, [this] { return ready; },
                [this] { calls.push_back("start"); }, [this] { calls.push_back("cancel"); }};
        return actions;
    }
};

TEST(RowPointerTracker, ClickBelowSixPointsDragFromSix)
{
    PointerLog log;
    RowPointerTracker tracker;
    tracker.press(log.actions(false, true), {10, 10}, 10, Qt::LeftButton, {}, false);
    tracker.move({13, 14.9}, 14.9); // 4.9 points
    tracker.release();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"prepare", "click"}));

    log.calls.clear();
    tracker.press(log.actions(false, true), {10, 10}, 10, Qt::LeftButton, {}, false);
    tracker.move({16, 10}, 10); // exactly 6 points
    EXPECT_EQ(tracker.state(), RowPointerTracker::State::draggingOut);
    tracker.dragEnded();
    tracker.release();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"prepare", "start"}));
    EXPECT_EQ(tracker.state(), RowPointerTracker::State::idle);
}

TEST(RowPointerTracker, DragWaitsForTheContentsAndCancelsWhenReleasedBefore)
{
    PointerLog log;
    log.ready = false;
    RowPointerTracker tracker;
    tracker.press(log.actions(false, true), {0, 0}, 0, Qt::LeftButton, {}, false);
    tracker.move({0, 8}, 8);
    tracker.move({0, 9}, 9);
    EXPECT_EQ(tracker.state(), RowPointerTracker::State::armed);
    log.ready = true;
    tracker.move({0, 10}, 10);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"prepare", "start"}))
        << "starts at the first move once ready";

    log.calls.clear();
    log.ready = false;
    tracker.press(log.actions(false, true), {0, 0}, 0, Qt::LeftButton, {}, false);
    tracker.move({0, 8}, 8);
    tracker.release();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"prepare", "cancel"})) << "no click after an armed drag";
}

TEST(RowPointerTracker, ModifiedPressActsAtOnceAndNeverDrags)
{
    PointerLog log;
    RowPointerTracker tracker;
    tracker.press(log.actions(false, true), {0, 0}, 0, Qt::LeftButton, Qt::ControlModifier, false);
    tracker.move({0, 30}, 30);
    tracker.release();
    tracker.press(log.actions(false, true), {0, 0}, 0, Qt::LeftButton, Qt::ShiftModifier, false);
    tracker.release();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"modified ctrl", "modified shift"}));
}

TEST(RowPointerTracker, GripPressReordersAndNeverClicks)
{
    PointerLog log;
    RowPointerTracker tracker;
    tracker.press(log.actions(true, true), {0, 0}, 100, Qt::LeftButton, {}, true);
    tracker.release();
    EXPECT_TRUE(log.calls.empty()) << "a press on the grip without movement does nothing";

    tracker.press(log.actions(true, true), {0, 0}, 100, Qt::LeftButton, {}, true);
    tracker.move({0, 20}, 120);
    tracker.move({0, 50}, 150);
    tracker.release();
    EXPECT_EQ(log.calls,
              (std::vector<std::string>{"reorder began", "reorder 20", "reorder 50", "reorder ended"}));
}

TEST(RowPointerTracker, GripIgnoredWithoutReorderActions)
{
    PointerLog log;
    RowPointerTracker tracker;
    tracker.press(log.actions(false, false), {0, 0}, 0, Qt::LeftButton, {}, true);
    tracker.release();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"click"}));
}

TEST(RowPointerTracker, WithoutDragOutEveryPressAndReleaseIsAClick)
{
    PointerLog log;
    RowPointerTracker tracker;
    tracker.press(log.actions(false, false), {0, 0}, 0, Qt::LeftButton, {}, false);
    tracker.move({200, 200}, 200);
    tracker.release();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"click"}));
}

TEST(RowPointerTracker, RightPressCallsOnlyTheRightClick)
{
    PointerLog log;
    RowPointerTracker tracker;
    tracker.press(log.actions(true, true), {0, 0}, 0, Qt::RightButton, {}, false);
    tracker.release();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"right"}));
}

} // namespace
} // namespace tulvo

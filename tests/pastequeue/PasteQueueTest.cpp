#include "pastequeue/PasteQueue.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace tulvo;

namespace tulvo {

void PrintTo(const PasteQueue::Action& action, std::ostream* out)
{
    static const char* const names[] = {"paste",   "postAfterRestore", "wake",
                                        "skipped", "unavailable",      "restore"};
    *out << names[static_cast<int>(action.kind)] << "(index " << action.index << ", key "
         << action.key.keyCode << "/" << action.key.flags << ", at " << action.at << ")";
}

} // namespace tulvo

namespace paste_queue_test {

using State = PasteQueue::EntryState;
using Action = PasteQueue::Action;
using Actions = PasteQueue::Actions;

const PasteQueue::Key k{9, 0x100000};
const PasteQueue::Key k2{9, 0x120000};

// A queue whose entries are all loaded at time 0.
PasteQueue loadedQueue(std::vector<bool> isImage, bool keepsOpen = false, bool keepsList = false)
{
    PasteQueue queue(std::move(isImage), keepsOpen, keepsList);
    for (std::size_t i = 0; i < queue.count(); ++i)
        queue.loaded(i, 0);
    return queue;
}

} // namespace paste_queue_test

using namespace paste_queue_test;

TEST(PasteQueue, WorkedExample)
{
    PasteQueue queue = loadedQueue({false, false, false});
    struct Step {
        double at;
        enum { press, read, tick } event;
        Actions expected;
    };
    const Step steps[] = {
        {100.00, Step::press, {Action::paste(0, k)}},
        {100.03, Step::read, {}},
        {100.05, Step::press, {Action::wake(100.12)}},
        {100.12, Step::tick, {Action::paste(1, k)}},
        {100.60, Step::press, {Action::paste(2, k), Action::wake(101.00)}},
        {100.65, Step::read, {Action::wake(100.73)}},
        {100.73, Step::tick, {Action::restore()}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.at);
        Actions actions;
        switch (step.event) {
        case Step::press: actions = queue.pressed(k, step.at); break;
        case Step::read: actions = queue.noteRead(step.at); break;
        case Step::tick: actions = queue.tick(step.at); break;
        }
        EXPECT_EQ(actions, step.expected);
    }
    EXPECT_EQ(queue.states(), (std::vector{State::pasted, State::unconfirmed, State::pasted}));
    EXPECT_EQ(queue.phase(), PasteQueue::Phase::finished);
    EXPECT_TRUE(queue.tick(200).empty());
    EXPECT_TRUE(queue.pressed(k, 200).empty());
}

TEST(PasteQueue, PacesTheNextPostByWhetherTheLastWasRead)
{
    struct Case {
        const char* name;
        bool firstIsImage;
        bool read;
        double deadline;
    };
    const Case cases[] = {
        {"read text", false, true, 10.12},
        {"unread text", false, false, 10.4},
        {"read image", true, true, 10.12},
        {"unread image", true, false, 10.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PasteQueue queue = loadedQueue({c.firstIsImage, false, false});
        ASSERT_EQ(queue.pressed(k, 10), Actions{Action::paste(0, k)});
        if (c.read) {
            EXPECT_TRUE(queue.noteRead(10.01).empty());
        }
        EXPECT_EQ(queue.pressed(k2, 10.05), Actions{Action::wake(c.deadline)});
        // Early wakes wait again; the deadline itself posts.
        EXPECT_EQ(queue.tick(c.deadline - 0.01), Actions{Action::wake(c.deadline)});
        EXPECT_EQ(queue.tick(c.deadline), Actions{Action::paste(1, k2)});
        EXPECT_EQ(queue.states()[0], c.read ? State::pasted : State::unconfirmed);
    }
}

TEST(PasteQueue, ReadWhileKeysWaitPostsAsSoonAsTheShorterDeadlineAllows)
{
    PasteQueue queue = loadedQueue({false, false, false});
    queue.pressed(k, 10);
    EXPECT_EQ(queue.pressed(k, 10.01), Actions{Action::wake(10.4)});
    // A read late enough that the read deadline has passed posts at once.
    EXPECT_EQ(queue.noteRead(10.2), Actions{Action::paste(1, k)});
}

TEST(PasteQueue, PressWhileLoadingWaitsWithoutWakeAndPostsWhenLoaded)
{
    PasteQueue queue({false, false}, false, false);
    EXPECT_TRUE(queue.pressed(k, 1).empty());
    EXPECT_EQ(queue.waiting().size(), 1u);
    EXPECT_TRUE(queue.loaded(1, 2).empty()); // not the next entry
    EXPECT_EQ(queue.loaded(0, 3), Actions{Action::paste(0, k)});
    // Out of range and repeated calls change nothing.
    EXPECT_TRUE(queue.loaded(0, 4).empty());
    EXPECT_TRUE(queue.loaded(7, 4).empty());
    EXPECT_TRUE(queue.failedToLoad(7, 4).empty());
}

TEST(PasteQueue, FailedEntryIsReportedOnceAndPassedOver)
{
    PasteQueue queue({false, false}, false, false);
    queue.loaded(1, 0);
    queue.pressed(k, 1);
    EXPECT_EQ(queue.failedToLoad(0, 2),
              (Actions{Action::unavailable(0), Action::paste(1, k), Action::wake(2.4)}));
    EXPECT_TRUE(queue.failedToLoad(0, 3).empty());
    EXPECT_EQ(queue.states()[0], State::failed);
}

TEST(PasteQueue, LastPostDrainsAndAReadShortensTheWait)
{
    PasteQueue queue = loadedQueue({false});
    EXPECT_EQ(queue.pressed(k, 5), (Actions{Action::paste(0, k), Action::wake(5.4)}));
    EXPECT_EQ(queue.phase(), PasteQueue::Phase::draining);
    EXPECT_EQ(queue.noteRead(5.1), Actions{Action::wake(5.1 + 0.08)});
    // A second read of another type moves the deadline.
    EXPECT_EQ(queue.noteRead(5.15), Actions{Action::wake(5.15 + 0.08)});
    EXPECT_EQ(queue.tick(5.18), Actions{Action::wake(5.15 + 0.08)});
    EXPECT_EQ(queue.tick(5.15 + 0.08), Actions{Action::restore()});
    EXPECT_EQ(queue.phase(), PasteQueue::Phase::finished);
    EXPECT_TRUE(queue.end().empty());
}

TEST(PasteQueue, KeysBeyondTheEntriesArePostedAfterTheRestore)
{
    PasteQueue queue = loadedQueue({false, false, false});
    EXPECT_EQ(queue.pressed(k, 1), Actions{Action::paste(0, k)});
    EXPECT_EQ(queue.pressed(k, 1.01), Actions{Action::wake(1.4)});
    EXPECT_EQ(queue.pressed(k, 1.02), Actions{Action::wake(1.4)});
    EXPECT_TRUE(queue.pressed(k2, 1.03).empty()); // surplus
    EXPECT_EQ(queue.afterRestore(), std::vector{k2});
    EXPECT_EQ(queue.tick(1.4), (Actions{Action::paste(1, k), Action::wake(1.4 + 0.4)}));
    EXPECT_EQ(queue.tick(1.4 + 0.4), (Actions{Action::paste(2, k), Action::wake(1.4 + 0.4 + 0.4)}));
    // A key pressed while draining joins them.
    EXPECT_TRUE(queue.pressed(k, 1.9).empty());
    EXPECT_EQ(queue.tick(1.4 + 0.4 + 0.4),
              (Actions{Action::restore(), Action::postAfterRestore(k2), Action::postAfterRestore(k)}));
    EXPECT_EQ(queue.phase(), PasteQueue::Phase::finished);
}

TEST(PasteQueue, EndRestoresOnlyWhenAnEntryIsOnTheClipboard)
{
    PasteQueue untouched = loadedQueue({false, false});
    EXPECT_TRUE(untouched.end().empty());
    EXPECT_EQ(untouched.phase(), PasteQueue::Phase::finished);

    PasteQueue posted = loadedQueue({false, false});
    posted.pressed(k, 1);
    posted.pressed(k, 1.1);
    EXPECT_EQ(posted.end(), Actions{Action::restore()}); // the waiting key is dropped
    EXPECT_EQ(posted.states()[0], State::unconfirmed);
}

TEST(PasteQueue, RowClicks)
{
    // A second click on the same row within 0.35 s is the same click.
    PasteQueue queue = loadedQueue({false, false, false, false, false});
    EXPECT_EQ(queue.pasteRow(1, k, 0), (Actions{Action::skipped(0), Action::paste(1, k)}));
    EXPECT_TRUE(queue.pasteRow(1, k, 0.2).empty());
    EXPECT_EQ(queue.cursor(), 2u);
    // 0.35 s later it is a new click: the row loads again and is pasted once more.
    EXPECT_TRUE(queue.pasteRow(1, k, 0.35).empty());
    EXPECT_EQ(queue.cursor(), 1u);
    EXPECT_EQ(queue.states()[1], State::loading);
    // While that click waits, other clicks do nothing.
    EXPECT_TRUE(queue.pasteRow(3, k, 0.36).empty());
    EXPECT_EQ(queue.cursor(), 1u);
    EXPECT_EQ(queue.loaded(1, 0.37), Actions{Action::wake(0.4)});
    EXPECT_EQ(queue.tick(0.4), Actions{Action::paste(1, k)});
    EXPECT_EQ(queue.states(),
              (std::vector{State::skipped, State::posted, State::ready, State::ready, State::ready}));

    PasteQueue withFailure = loadedQueue({false, false});
    PasteQueue failing({false, false}, false, false);
    failing.failedToLoad(1, 0);
    EXPECT_TRUE(failing.pasteRow(1, k, 1).empty());
    EXPECT_TRUE(withFailure.pasteRow(2, k, 1).empty()); // outside the list
}

TEST(PasteQueue, ClickingALaterRowSkipsThePendingRowsBeforeIt)
{
    PasteQueue queue = loadedQueue({false, false, false, false, false});
    EXPECT_EQ(queue.pasteRow(3, k, 1),
              (Actions{Action::skipped(0), Action::skipped(1), Action::skipped(2), Action::paste(3, k)}));
    EXPECT_EQ(queue.states(),
              (std::vector{State::skipped, State::skipped, State::skipped, State::posted, State::ready}));
    EXPECT_EQ(queue.cursor(), 4u);
}

TEST(PasteQueue, ClickOnAPausedQueuePastesThenDrainsAndStaysPaused)
{
    PasteQueue queue = loadedQueue({false, false, false});
    EXPECT_TRUE(queue.pause(1).empty());
    EXPECT_EQ(queue.pasteRow(1, k, 2), (Actions{Action::skipped(0), Action::paste(1, k), Action::wake(2.4)}));
    EXPECT_EQ(queue.phase(), PasteQueue::Phase::draining);
    EXPECT_EQ(queue.tick(2.4), Actions{Action::restore()});
    EXPECT_TRUE(queue.paused());
    EXPECT_EQ(queue.phase(), PasteQueue::Phase::active);
    EXPECT_EQ(queue.states()[1], State::unconfirmed);
}

TEST(PasteQueue, ClickPastingTheLastPendingEntryWrapsTheList)
{
    PasteQueue queue({false, false, false}, false, false);
    queue.loaded(2, 0);
    queue.failedToLoad(0, 0);
    EXPECT_EQ(queue.pasteRow(2, k, 1), (Actions{Action::skipped(1), Action::paste(2, k)}));
    EXPECT_EQ(queue.states(), (std::vector{State::failed, State::loading, State::loading}));
    // Back at the top; the pump passes over the failed first entry.
    EXPECT_EQ(queue.cursor(), 1u);
    EXPECT_EQ(queue.nextIndex(), 1u);
    EXPECT_EQ(queue.phase(), PasteQueue::Phase::active);
}

TEST(PasteQueue, ResumeOfAKeepListQueueStartsAgainFromTheTop)
{
    PasteQueue queue = loadedQueue({false}, false, true);
    queue.pressed(k, 1);
    EXPECT_EQ(queue.tick(1.4), Actions{Action::restore()});
    EXPECT_TRUE(queue.paused());
    EXPECT_NE(queue.phase(), PasteQueue::Phase::finished);
    EXPECT_TRUE(queue.pressed(k, 2).empty()); // dropped while paused
    EXPECT_TRUE(queue.resume(3).empty());
    EXPECT_EQ(queue.states(), std::vector{State::loading});
    EXPECT_EQ(queue.cursor(), 0u);
}

TEST(PasteQueue, CollectingQueueWaitsForNewEntries)
{
    PasteQueue queue({}, true, false);
    EXPECT_TRUE(queue.pressed(k, 1).empty()); // nothing to serve: the key goes to the user's content
    EXPECT_EQ(queue.afterRestore(), std::vector{k});
    queue.append(false);
    EXPECT_TRUE(queue.afterRestore().empty());
    EXPECT_EQ(queue.loaded(0, 2), (Actions{Action::paste(0, k), Action::wake(2.4)}));
    EXPECT_EQ(queue.tick(2.4), Actions{Action::restore()});
    EXPECT_EQ(queue.phase(), PasteQueue::Phase::active);
    EXPECT_FALSE(queue.paused());
    queue.pause(3);
    EXPECT_TRUE(queue.resume(4).empty()); // nothing pending: it just waits
    EXPECT_EQ(queue.states(), std::vector{State::unconfirmed});
}

TEST(PasteQueue, AppendWhileDrainingServesTheWaitingKeysWithTheNewEntry)
{
    PasteQueue queue({false}, true, false);
    queue.loaded(0, 0);
    queue.pressed(k, 1);
    EXPECT_EQ(queue.phase(), PasteQueue::Phase::draining);
    EXPECT_TRUE(queue.pressed(k2, 1.1).empty());
    queue.append(false);
    EXPECT_EQ(queue.phase(), PasteQueue::Phase::active);
    EXPECT_EQ(queue.loaded(1, 1.2), Actions{Action::wake(1.4)});
    EXPECT_EQ(queue.tick(1.4), (Actions{Action::paste(1, k2), Action::wake(1.4 + 0.4)}));

    PasteQueue paused = loadedQueue({false});
    paused.pause(0);
    paused.append(true);
    EXPECT_EQ(paused.count(), 1u);
    PasteQueue finished = loadedQueue({false});
    finished.end();
    finished.append(true);
    EXPECT_EQ(finished.count(), 1u);
}

TEST(PasteQueue, ReverseRemaining)
{
    PasteQueue single = loadedQueue({false, false});
    single.pressed(k, 0);
    EXPECT_FALSE(single.reverseRemaining().has_value());

    // States [pasted, ready, loading, failed] with the cursor at 1.
    for (const auto& [postIndex, expected] :
         {std::pair{std::size_t(1), std::size_t(3)}, std::pair{std::size_t(0), std::size_t(0)}}) {
        PasteQueue queue({false, true, false, false}, false, false);
        queue.loaded(0, 0);
        queue.failedToLoad(3, 0);
        if (postIndex == 1) {
            // Post entry 1 (then step back so it is pending again at the cursor).
            queue.loaded(1, 0);
            queue.pasteRow(1, k, 0);
            queue.stepBack(0.5);
        } else {
            queue.pressed(k, 0);
        }
        queue.loaded(1, 1);
        ASSERT_EQ(queue.cursor(), 1u);
        ASSERT_EQ(queue.lastPostIndex(), postIndex);
        ASSERT_EQ(queue.states(), (std::vector{postIndex == 1 ? State::skipped : State::posted, State::ready,
                                               State::loading, State::failed}));
        EXPECT_EQ(queue.reverseRemaining(), (std::pair{std::size_t(1), std::size_t(4)}));
        EXPECT_EQ(queue.states()[1], State::failed);
        EXPECT_EQ(queue.states()[3], State::ready);
        EXPECT_EQ(queue.isImage(), (std::vector{false, false, false, true}));
        EXPECT_EQ(queue.cursor(), 1u);
        EXPECT_EQ(queue.lastPostIndex(), expected);
    }
}

TEST(PasteQueue, MoveKeepsTheCursorOnTheNextEntry)
{
    struct Case {
        const char* name;
        std::size_t from, to;
        std::size_t cursor;
    };
    // Entry 0 is posted; the cursor is at 1.
    const Case cases[] = {
        {"next entry down", 1, 3, 1},           {"next entry to the top", 3, 0, 0},
        {"next entry up to the top", 1, 0, 0},  {"later pending entry before the next", 3, 1, 1},
        {"done entry after the next", 0, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PasteQueue queue({false, false, false, true}, false, false);
        queue.loaded(0, 0);
        queue.pressed(k, 0);
        queue.move(c.from, c.to, 1);
        EXPECT_EQ(queue.cursor(), c.cursor);
        EXPECT_EQ(queue.isImage()[c.to], c.from == 3);
    }
    PasteQueue queue({false, false, false}, false, false);
    queue.loaded(0, 0);
    queue.pressed(k, 0);
    queue.move(0, 2, 1);
    EXPECT_EQ(queue.lastPostIndex(), 2u);
    EXPECT_EQ(queue.states(), (std::vector{State::loading, State::loading, State::posted}));
    EXPECT_TRUE(queue.move(1, 1, 1).empty());
    EXPECT_TRUE(queue.move(1, 3, 1).empty());
}

TEST(PasteQueue, PauseDropsWaitingKeysButKeepsKeysForAfterTheRestore)
{
    PasteQueue queue = loadedQueue({false, false});
    queue.pressed(k, 1);
    queue.pressed(k, 1.01);                       // waits for the pacing
    EXPECT_TRUE(queue.pressed(k2, 1.02).empty()); // surplus, kept for after the restore
    EXPECT_EQ(queue.pause(1.1), Actions{Action::wake(1.4)});
    EXPECT_TRUE(queue.waiting().empty());
    EXPECT_EQ(queue.tick(1.4), (Actions{Action::restore(), Action::postAfterRestore(k2)}));
    EXPECT_TRUE(queue.paused());
    EXPECT_TRUE(queue.pause(2).empty());
}

TEST(PasteQueue, SkipAndStepBack)
{
    PasteQueue queue = loadedQueue({false, false, false});
    EXPECT_EQ(queue.skipNext(1), Actions{Action::skipped(0)});
    EXPECT_EQ(queue.nextIndex(), 1u);
    EXPECT_EQ(queue.remaining(), 2u);
    EXPECT_EQ(queue.pressed(k, 2), Actions{Action::paste(1, k)});
    EXPECT_EQ(queue.stepBackIndex(), 1u);
    // Stepping back sets the entry to load again; the controller loads it and it pastes once more.
    EXPECT_TRUE(queue.stepBack(3).empty());
    EXPECT_EQ(queue.states(), (std::vector{State::skipped, State::loading, State::ready}));
    queue.pressed(k, 3.1);
    EXPECT_EQ(queue.loaded(1, 3.5), Actions{Action::paste(1, k)});
}

#include "screenshotoverlay/OverlayElementMode.h"
#include "OverlayElementTestSupport.h"

#include <gtest/gtest.h>

#include <Qt>

#include <memory>
#include <vector>

namespace tulvo::overlay_element_mode_test {

using overlay_element_testing::AXDebugVariable;
using overlay_element_testing::ElementDesktop;
using overlay_element_testing::rects;

class OverlayElementModeTest : public ::testing::Test {
protected:
    std::unique_ptr<OverlayElementMode> makeMode(bool controlHeldAtOpen = false)
    {
        OverlayElementMode::Host host{
            .choosing = [this] { return choosing; },
            .windows = [this]() -> const std::vector<PickableWindow>& { return desk.windows; },
            .changed = [this] { ++changes; },
            .textCopied = [this] { ++copiedAndEnded; },
        };
        return std::make_unique<OverlayElementMode>(desk.source, desk.services, controlHeldAtOpen, std::move(host));
    }

    // Element mode on over `point`, with the detector's answers in.
    std::unique_ptr<OverlayElementMode> enteredAt(QPointF point)
    {
        auto mode = makeMode();
        EXPECT_TRUE(mode->pointerMoved(point, true));
        desk.queue->runPending();
        return mode;
    }

    ElementDesktop desk;
    bool choosing = true;
    int changes = 0;
    int copiedAndEnded = 0;
};

TEST_F(OverlayElementModeTest, StartsWithCtrlOnlyOnceCtrlWasSeenReleased)
{
    auto opened = makeMode(/*controlHeldAtOpen*/ true);
    EXPECT_FALSE(opened->isArmed());
    EXPECT_FALSE(opened->pointerMoved(ElementDesktop::kOnIcon, true)) << "Ctrl still down from the shortcut";
    opened->controlChanged(true, ElementDesktop::kOnIcon);
    EXPECT_FALSE(opened->isActive());
    EXPECT_EQ(desk.detector->chainRequests(), 0);

    opened->controlChanged(false, ElementDesktop::kOnIcon);
    EXPECT_TRUE(opened->isArmed());
    opened->controlChanged(true, ElementDesktop::kOnIcon);
    EXPECT_TRUE(opened->isActive());

    // A move without Ctrl arms it as well, and ends it.
    auto moved = makeMode(true);
    EXPECT_FALSE(moved->pointerMoved(ElementDesktop::kOnIcon, false));
    EXPECT_TRUE(moved->isArmed());
    EXPECT_TRUE(moved->pointerMoved(ElementDesktop::kOnIcon, true));
    EXPECT_FALSE(moved->pointerMoved(ElementDesktop::kOnIcon, false));
    EXPECT_FALSE(moved->isActive());
}

TEST_F(OverlayElementModeTest, DoesNotStartWithoutAccessibilityOrWhileNotChoosing)
{
    desk.detector->setAvailable(false);
    auto unavailable = makeMode();
    EXPECT_FALSE(unavailable->pointerMoved(ElementDesktop::kOnIcon, true));
    EXPECT_FALSE(unavailable->enter(ElementDesktop::kOnIcon));

    desk.detector->setAvailable(true);
    choosing = false;
    auto dragging = makeMode();
    EXPECT_FALSE(dragging->enter(ElementDesktop::kOnIcon));
    choosing = true;

    desk.services.elements = nullptr;
    OverlayElementSource noService(nullptr, QRectF(ElementDesktop::kOrigin, QSizeF(400, 300)));
    OverlayElementMode without(noService, desk.services, false,
                               {.choosing = [] { return true; },
                                .windows = [this]() -> const std::vector<PickableWindow>& { return desk.windows; },
                                .changed = [] {},
                                .textCopied = [] {}});
    EXPECT_FALSE(without.pointerMoved(ElementDesktop::kOnIcon, true));
    EXPECT_FALSE(without.keyPressed(Qt::Key_BracketRight));
    EXPECT_EQ(desk.detector->chainRequests(), 0);
}

TEST_F(OverlayElementModeTest, OffersTheOnScreenElementsUnderThePointerInnermostFirst)
{
    auto mode = enteredAt(ElementDesktop::kOnIcon);
    EXPECT_EQ(rects(mode->chain()),
              (std::vector<QRectF>{ElementDesktop::kButton, ElementDesktop::kToolbar, ElementDesktop::kPane}))
        << "the 5-point icon is left out, frames come back in the overlay's coordinates";
    EXPECT_EQ(mode->pickedRect(), ElementDesktop::kButton);
    EXPECT_FALSE(mode->hoveredWindow());
    EXPECT_FALSE(mode->needsPermission());
    EXPECT_GT(changes, 0);

    // An element reaching past the display is cut to it.
    mode->pointerMoved(ElementDesktop::kOnList, true);
    desk.queue->runPending();
    EXPECT_EQ(rects(mode->chain()), std::vector<QRectF>{QRectF(0, 140, 50, 50)});
}

TEST_F(OverlayElementModeTest, FallsBackToTheWindowWhereNoElementIsFound)
{
    auto mode = enteredAt(ElementDesktop::kOnBlank);
    EXPECT_TRUE(mode->chain().empty());
    EXPECT_FALSE(mode->pickedRect());
    ASSERT_TRUE(mode->hoveredWindow());
    EXPECT_EQ(mode->hoveredWindow()->id, 15u);

    const int asked = desk.detector->chainRequests();
    mode->pointerMoved(ElementDesktop::kOnNoWindow, true);
    desk.queue->runPending();
    EXPECT_EQ(desk.detector->chainRequests(), asked) << "no window, nobody to ask";
    EXPECT_FALSE(mode->hoveredWindow());
    EXPECT_TRUE(mode->chain().empty());

    // Accessibility went away while element mode is on: the window stays the candidate.
    desk.detector->setAvailable(false);
    mode->pointerMoved(ElementDesktop::kOnIcon, true);
    desk.queue->runPending();
    EXPECT_TRUE(mode->needsPermission());
    EXPECT_TRUE(mode->chain().empty());
    ASSERT_TRUE(mode->hoveredWindow());
    EXPECT_EQ(mode->hoveredWindow()->id, 11u);
    EXPECT_EQ(desk.detector->chainRequests(), asked);
}

TEST_F(OverlayElementModeTest, AsksAgainOnlyOnceThePointerMovedFourPoints)
{
    auto mode = enteredAt(ElementDesktop::kOnIcon);
    ASSERT_EQ(desk.detector->chainRequests(), 1);

    const int changesBefore = changes;
    EXPECT_TRUE(mode->pointerMoved(ElementDesktop::kOnIcon + QPointF(3, 0), true));
    EXPECT_TRUE(mode->pointerMoved(ElementDesktop::kOnIcon + QPointF(2.4, 2.4), true));
    EXPECT_EQ(desk.detector->chainRequests(), 1);
    EXPECT_GT(changes, changesBefore) << "the loupe still follows";

    mode->pointerMoved(ElementDesktop::kOnIcon + QPointF(0, 4), true);
    EXPECT_EQ(desk.detector->chainRequests(), 2);
}

TEST_F(OverlayElementModeTest, DropsAnswersThatArriveAfterElementModeEndedOrThePointerLeft)
{
    auto ended = makeMode();
    ended->pointerMoved(ElementDesktop::kOnIcon, true);
    ended->controlChanged(false, ElementDesktop::kOnIcon);
    desk.queue->runPending();
    EXPECT_FALSE(ended->isActive());
    EXPECT_TRUE(ended->chain().empty());

    auto left = makeMode();
    left->pointerMoved(ElementDesktop::kOnIcon, true);
    left->clearChain();
    desk.queue->runPending();
    EXPECT_TRUE(left->isActive());
    EXPECT_TRUE(left->chain().empty());
    EXPECT_FALSE(left->hoveredWindow());

    // The pointer moved on to another window before the first answer: only the newer one counts.
    auto movedOn = makeMode();
    movedOn->pointerMoved(ElementDesktop::kOnIcon, true);
    movedOn->pointerMoved(ElementDesktop::kOnBlank, true);
    desk.queue->runPending();
    EXPECT_TRUE(movedOn->chain().empty());
    ASSERT_TRUE(movedOn->hoveredWindow());
    EXPECT_EQ(movedOn->hoveredWindow()->id, 15u);

    // Ending the object with questions out is safe: their answers go nowhere.
    auto gone = makeMode();
    gone->pointerMoved(ElementDesktop::kOnPage, true);
    gone.reset();
    desk.queue->runPending();
}

TEST_F(OverlayElementModeTest, LeavingForgetsTheChainAndThePermissionNotice)
{
    auto mode = enteredAt(ElementDesktop::kOnIcon);
    const int changesBefore = changes;
    mode->exit();
    EXPECT_FALSE(mode->isActive());
    EXPECT_TRUE(mode->chain().empty());
    EXPECT_EQ(mode->index(), 0);
    EXPECT_FALSE(mode->pickedRect());
    EXPECT_GT(changes, changesBefore);

    // Entering again looks afresh even at the same point.
    const int asked = desk.detector->chainRequests();
    EXPECT_TRUE(mode->enter(ElementDesktop::kOnIcon));
    EXPECT_EQ(desk.detector->chainRequests(), asked + 1);
}

TEST_F(OverlayElementModeTest, StepsThroughTheLevelsWithinTheChain)
{
    struct Case {
        const char* what;
        int startIndex;
        int key;
        int expectedIndex;
    };
    const Case cases[] = {
        {"] goes out", 0, Qt::Key_BracketRight, 1},
        {"Up goes out", 1, Qt::Key_Up, 2},
        {"] past the outermost keeps it", 2, Qt::Key_BracketRight, 2},
        {"[ goes in", 2, Qt::Key_BracketLeft, 1},
        {"Down goes in", 1, Qt::Key_Down, 0},
        {"Down below the innermost keeps it", 0, Qt::Key_Down, 0},
    };
    for (const Case& c : cases) {
        auto mode = enteredAt(ElementDesktop::kOnIcon);
        ASSERT_EQ(mode->chain().size(), 3u);
        mode->stepLevel(c.startIndex);
        const int changesBefore = changes;
        EXPECT_TRUE(mode->keyPressed(c.key)) << c.what;
        EXPECT_EQ(mode->index(), c.expectedIndex) << c.what;
        EXPECT_EQ(changes - changesBefore, c.expectedIndex != c.startIndex ? 1 : 0) << c.what;
        EXPECT_EQ(mode->pickedRect(), mode->chain()[static_cast<std::size_t>(c.expectedIndex)].rect) << c.what;
    }

    auto mode = enteredAt(ElementDesktop::kOnIcon);
    EXPECT_FALSE(mode->stepLevel(-5));
    EXPECT_TRUE(mode->stepLevel(10));
    EXPECT_EQ(mode->index(), 2);

    // The wheel: out for a positive delta, in for a negative one, taken even when it does nothing.
    EXPECT_TRUE(mode->scrolled(-0.3));
    EXPECT_EQ(mode->index(), 1);
    EXPECT_TRUE(mode->scrolled(0));
    EXPECT_EQ(mode->index(), 1);
    EXPECT_TRUE(mode->scrolled(2.5));
    EXPECT_EQ(mode->index(), 2);

    // Outside element mode the keys and the wheel are left to the overlay (arrows nudge, the wheel
    // zooms the loupe).
    mode->exit();
    for (int key : {Qt::Key_BracketRight, Qt::Key_BracketLeft, Qt::Key_Up, Qt::Key_Down, Qt::Key_C})
        EXPECT_FALSE(mode->keyPressed(key)) << key;
    EXPECT_FALSE(mode->scrolled(1));

    // In element mode without a chain, the brackets and arrows are still element mode's; the wheel
    // is not.
    auto blank = enteredAt(ElementDesktop::kOnBlank);
    EXPECT_TRUE(blank->keyPressed(Qt::Key_Up));
    EXPECT_FALSE(blank->scrolled(1));
    EXPECT_FALSE(blank->keyPressed(Qt::Key_C));
}

// When each chain request went out, in seconds after the first.
class RedetectTimeline {
public:
    explicit RedetectTimeline(ElementDesktop& desk) : m_desk(desk) {}

    // The number of chain requests at each of these times.
    std::vector<int> countsAt(const std::vector<double>& times)
    {
        std::vector<int> counts;
        double now = 0;
        for (double time : times) {
            m_desk.clock->advance(time - now);
            now = time;
            counts.push_back(m_desk.detector->chainRequests());
        }
        return counts;
    }

private:
    ElementDesktop& m_desk;
};

TEST_F(OverlayElementModeTest, WakesACoarseApplicationOnceAndLooksAgainFiveTimesOverThreeSeconds)
{
    auto mode = enteredAt(ElementDesktop::kOnPage);
    EXPECT_TRUE(mode->isCoarse()) << "the browser shows only its page";
    EXPECT_EQ(desk.detector->enabledPIDs(), std::vector<qint64>{ElementDesktop::kBrowserPID});

    // Looks again at 0.2, 0.6, 1.2, 2.0 and 3.0 seconds, then no more.
    RedetectTimeline timeline(desk);
    EXPECT_EQ(timeline.countsAt({0.19, 0.21, 0.59, 0.61, 1.19, 1.21, 1.99, 2.01, 2.99, 3.01, 10}),
              (std::vector<int>{1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6}));
    EXPECT_EQ(desk.detector->enabledPIDs(), std::vector<qint64>{ElementDesktop::kBrowserPID})
        << "woken once per overlay";

    // Moving within the page afterwards asks once more but wakes nobody again.
    mode->pointerMoved(ElementDesktop::kOnPage + QPointF(10, 10), true);
    desk.clock->advance(10);
    EXPECT_EQ(desk.detector->chainRequests(), 7);
    EXPECT_EQ(desk.detector->enabledPIDs().size(), 1u);
}

TEST_F(OverlayElementModeTest, StopsLookingAgainOnceTheApplicationShowsItsElements)
{
    auto mode = enteredAt(ElementDesktop::kOnPage);
    ASSERT_TRUE(mode->isCoarse());
    // The browser builds its tree after being asked.
    const QRectF link(265, 165, 30, 12);
    desk.detector->add(ElementDesktop::kBrowserPID,
                       overlay_element_testing::element(QStringLiteral("link"), link.translated(ElementDesktop::kOrigin),
                                                        desk.page));
    desk.clock->advance(0.2);
    EXPECT_FALSE(mode->isCoarse());
    EXPECT_EQ(mode->pickedRect(), link);
    desk.clock->advance(10);
    EXPECT_EQ(desk.detector->chainRequests(), 2);
}

TEST_F(OverlayElementModeTest, TreatsAnElementAsLargeAsItsWindowAsCoarseAndANoAnswerAsWell)
{
    auto pane = enteredAt(ElementDesktop::kOnPaneOnly);
    EXPECT_TRUE(pane->isCoarse());
    EXPECT_EQ(rects(pane->chain()), std::vector<QRectF>{ElementDesktop::kPane}) << "still offered";

    auto blank = enteredAt(ElementDesktop::kOnBlank);
    EXPECT_TRUE(blank->isCoarse());

    auto fine = enteredAt(ElementDesktop::kOnIcon);
    EXPECT_FALSE(fine->isCoarse());
    EXPECT_EQ(desk.detector->enabledPIDs(),
              (std::vector<qint64>{ElementDesktop::kEditorPID, ElementDesktop::kBlankPID}));
}

TEST_F(OverlayElementModeTest, LeavingStopsLookingAgain)
{
    auto mode = enteredAt(ElementDesktop::kOnPage);
    ASSERT_EQ(desk.detector->chainRequests(), 1);
    mode->controlChanged(false, ElementDesktop::kOnPage);
    desk.clock->advance(10);
    EXPECT_EQ(desk.detector->chainRequests(), 1);

    // Nor while a drag runs.
    auto dragged = enteredAt(ElementDesktop::kOnPage);
    const int asked = desk.detector->chainRequests();
    choosing = false;
    desk.clock->advance(10);
    EXPECT_EQ(desk.detector->chainRequests(), asked);
}

TEST_F(OverlayElementModeTest, CopiesTheOfferedElementsTextAndEndsTheCapture)
{
    auto mode = enteredAt(ElementDesktop::kOnIcon);
    EXPECT_TRUE(mode->keyPressed(Qt::Key_C));
    EXPECT_TRUE(mode->keyPressed(Qt::Key_C)) << "a second press while the first is answered";
    desk.queue->runPending();
    EXPECT_EQ(desk.desktop->copied, QStringList{QStringLiteral("Save")});
    EXPECT_EQ(copiedAndEnded, 1);
    EXPECT_EQ(desk.desktop->beeps, 0);
}

TEST_F(OverlayElementModeTest, BeepsWhenThereIsNoTextToCopy)
{
    struct Case {
        const char* what;
        QString role;
        std::optional<QString> name;
        std::optional<QString> contents;
        bool clipboardTakesIt;
    };
    const Case cases[] = {
        {"no text at all", QStringLiteral("push button"), std::nullopt, std::nullopt, true},
        {"only white space", QStringLiteral("label"), QStringLiteral("  \n"), std::nullopt, true},
        {"a password field", QString::fromUtf16(kFakePasswordRole), QStringLiteral("Password"),
         QStringLiteral("hunter2"), true},
        {"the clipboard refuses", QStringLiteral("label"), QStringLiteral("Name"), std::nullopt, false},
    };
    for (const Case& c : cases) {
        ElementDesktop local;
        FakeElement field = overlay_element_testing::element(c.role, QRectF(1400, 160, 60, 20), nullptr, c.name);
        field.contents = c.contents;
        local.detector->add(ElementDesktop::kEditorPID, field);
        local.desktop->acceptsCopies = c.clipboardTakesIt;
        int ended = 0;
        OverlayElementMode mode(local.source, local.services, false,
                                {.choosing = [] { return true; },
                                 .windows = [&local]() -> const std::vector<PickableWindow>& { return local.windows; },
                                 .changed = [] {},
                                 .textCopied = [&ended] { ++ended; }});
        mode.pointerMoved(QPointF(130, 65), true);
        local.queue->runPending();
        ASSERT_TRUE(mode.pickedRect()) << c.what;
        EXPECT_TRUE(mode.keyPressed(Qt::Key_C)) << c.what;
        local.queue->runPending();
        EXPECT_EQ(local.desktop->beeps, 1) << c.what;
        EXPECT_EQ(ended, 0) << c.what << ": the capture goes on";
        EXPECT_TRUE(local.desktop->copied.isEmpty()) << c.what;
    }
}

TEST_F(OverlayElementModeTest, CopiesNothingOnceTheCaptureEndedBeforeTheTextArrived)
{
    auto mode = enteredAt(ElementDesktop::kOnIcon);
    EXPECT_TRUE(mode->keyPressed(Qt::Key_C));
    choosing = false;
    desk.queue->runPending();
    EXPECT_TRUE(desk.desktop->copied.isEmpty());
    EXPECT_EQ(desk.desktop->beeps, 0);
    EXPECT_EQ(copiedAndEnded, 0);
}

TEST_F(OverlayElementModeTest, WritesADebugLineForEveryLookWhenAsked)
{
    const AXDebugVariable restore;
    qputenv(AXDebugVariable::kName, "1");
    ::testing::internal::CaptureStderr();
    auto mode = enteredAt(ElementDesktop::kOnIcon);
    mode->pointerMoved(ElementDesktop::kOnNoWindow, true);
    const std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(written, "[AX] detect at (84, 74) avail=true win.pid=4011 chain=3\n"
                       "[AX] detect at (5, 5) avail=true win.pid=-1 chain=0\n");

    qunsetenv(AXDebugVariable::kName);
    ::testing::internal::CaptureStderr();
    mode->pointerMoved(ElementDesktop::kOnIcon, true);
    desk.queue->runPending();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

} // namespace tulvo::overlay_element_mode_test

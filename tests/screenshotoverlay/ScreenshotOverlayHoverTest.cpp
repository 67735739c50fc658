#include "OverlayStateFixture.h"
#include "screenshotoverlay/OverlayEdgeSnapping.h"

#include <gtest/gtest.h>

#include <functional>

namespace tulvo::overlay_hover_test {

using overlay_testing::describedWindow;
using overlay_testing::FakeEdgeSnap;
using overlay_testing::FakeElementMode;
using overlay_testing::pattern;
using State = ScreenshotOverlayState;

class ScreenshotOverlayHoverTest : public overlay_testing::OverlayStateFixture {
protected:
    static QPoint globalPoint(QPointF local) { return (local + QPointF(kOrigin)).toPoint(); }
};

TEST_F(ScreenshotOverlayHoverTest, ThePointerRoutedFromTheSessionHoversOnlyOnItsDisplay)
{
    auto state = makeState();
    state->routeDrawingCursor(globalPoint({60, 50}), false);
    EXPECT_EQ(state->hoveredWindowID(), 11u);
    EXPECT_EQ(state->loupePoint(), QPointF(60, 50));

    state->routeDrawingCursor(globalPoint({300, 200}), false);
    EXPECT_EQ(state->hoveredWindowID(), 12u);

    // On another display: nothing is hovered here, and the loupe goes.
    state->routeDrawingCursor(QPoint(100, 100), false);
    EXPECT_FALSE(state->hoveredWindowRect());
    EXPECT_FALSE(state->loupePoint());

    // While a drag runs the routing leaves it alone.
    state->pressed({100, 100}, false);
    state->dragged({150, 150}, false);
    state->routeDrawingCursor(globalPoint({300, 200}), false);
    EXPECT_FALSE(state->hoveredWindowRect());
    EXPECT_EQ(state->liveSelection(), QRectF(100, 100, 50, 50));
}

TEST_F(ScreenshotOverlayHoverTest, TheInitialHoverIsTheWindowUnderThePointer)
{
    auto state = makeState();
    state->seedInitialHover(globalPoint({300, 200}));
    EXPECT_EQ(state->candidate(), QRectF(200, 100, 150, 150));
    EXPECT_EQ(state->loupePoint(), QPointF(300, 200));

    auto elsewhere = makeState();
    elsewhere->seedInitialHover(QPoint(10, 10));
    EXPECT_FALSE(elsewhere->candidate());
    EXPECT_FALSE(elsewhere->loupePoint());
}

TEST_F(ScreenshotOverlayHoverTest, CtrlPicksElementsAndItsReleaseGoesBackToTheWindow)
{
    FakeElementMode elements;
    auto state = makeState();
    state->setElementMode(&elements);
    state->pointerMoved({60, 50});
    ASSERT_EQ(state->hoveredWindowID(), 11u);

    state->controlChanged(true);
    ASSERT_TRUE(state->isElementModeActive());
    EXPECT_EQ(elements.enteredAt, std::vector<QPointF>{QPointF(60, 50)});
    EXPECT_FALSE(state->hoveredWindowRect());

    elements.chain = {QRectF(55, 45, 20, 10), QRectF(50, 40, 200, 100), QRectF(0, 0, 400, 300)};
    state->pointerMoved({70, 55}, true);
    EXPECT_EQ(elements.movedTo, std::vector<QPointF>{QPointF(70, 55)});
    EXPECT_EQ(state->loupePoint(), QPointF(70, 55));
    EXPECT_EQ(state->candidate(), QRectF(55, 45, 20, 10));

    struct Step {
        const char* what;
        std::function<bool(State&)> input;
        int level;
    };
    const std::vector<Step> steps{
        {"] steps out", [](State& s) { return s.keyPressed(Qt::Key_BracketRight); }, 1},
        {"Up steps out", [](State& s) { return s.keyPressed(key(Qt::Key_Up, Qt::ControlModifier)); }, 2},
        {"beyond the outermost stays there", [](State& s) { return s.keyPressed(Qt::Key_BracketRight); }, 2},
        {"[ steps in", [](State& s) { return s.keyPressed(Qt::Key_BracketLeft); }, 1},
        {"the wheel away steps out", [](State& s) { return s.scrolled(3, false); }, 2},
        {"the wheel back steps in", [](State& s) { return s.scrolled(-0.5, true); }, 1},
        {"Down steps in", [](State& s) { return s.keyPressed(Qt::Key_Down); }, 0},
        {"no wheel movement, no step", [](State& s) { return s.scrolled(0, true); }, 0},
    };
    for (const Step& step : steps) {
        EXPECT_TRUE(step.input(*state)) << step.what;
        EXPECT_EQ(elements.level, step.level) << step.what;
        EXPECT_EQ(state->elementRect(), elements.chain[static_cast<std::size_t>(step.level)]) << step.what;
    }
    // The loupe's zoom was never touched meanwhile.
    EXPECT_EQ(state->loupeZoom(), 8);

    state->controlChanged(false);
    EXPECT_FALSE(state->isElementModeActive());
    EXPECT_EQ(elements.exits, 1);
    EXPECT_EQ(state->hoveredWindowID(), 11u);
    EXPECT_FALSE(state->elementRect());
}

TEST_F(ScreenshotOverlayHoverTest, AClickInElementModeTakesThePickedElement)
{
    FakeElementMode elements;
    elements.chain = {QRectF(55.2, 45.4, 20, 10.3)};
    auto state = makeState();
    state->setElementMode(&elements);
    state->pointerMoved({60, 50}, true);
    ASSERT_TRUE(state->isElementModeActive());
    state->pressed({60, 50}, false);
    state->released({60, 50}, false);
    ASSERT_EQ(recorder.outcomes.size(), 1u);
    EXPECT_EQ(recorder.outcomes.front().rect, global(QRectF(55, 45, 20, 11)));
}

TEST_F(ScreenshotOverlayHoverTest, ElementModeStartsOnlyWhenItMay)
{
    struct Case {
        const char* what;
        bool controlHeldAtStart;
        bool available;
        std::function<void(State&)> input;
        bool active;
        // The window under the pointer is still the candidate.
        bool hoverKept;
    };
    const std::vector<Case> cases{
        {"Ctrl held since the overlay opened", true, true,
         [](State& s) {
             s.pointerMoved({60, 50}, true);
             s.controlChanged(true);
             s.routeDrawingCursor(globalPoint({60, 50}), true);
         },
         false, true},
        {"once released, pressing it again starts element mode", true, true,
         [](State& s) {
             s.pointerMoved({60, 50}, true);
             s.controlChanged(false);
             s.controlChanged(true);
         },
         true, false},
        {"routed Ctrl, after a routed release", true, true,
         [](State& s) {
             s.routeDrawingCursor(globalPoint({60, 50}), true);
             s.routeDrawingCursor(globalPoint({60, 50}), false);
             s.routeDrawingCursor(globalPoint({60, 50}), true);
         },
         true, false},
        {"a pointer move with Ctrl", false, true, [](State& s) { s.pointerMoved({60, 50}, true); }, true, false},
        {"not during a drag", false, true,
         [](State& s) {
             s.pressed({60, 50}, false);
             s.controlChanged(true);
         },
         false, false},
        {"not where elements cannot be picked", false, false,
         [](State& s) {
             s.pointerMoved({60, 50});
             s.controlChanged(true);
         },
         false, true},
    };
    for (const Case& c : cases) {
        FakeElementMode elements;
        elements.available = c.available;
        auto state = makeState({.controlHeldAtStart = c.controlHeldAtStart});
        state->setElementMode(&elements);
        c.input(*state);
        EXPECT_EQ(state->isElementModeActive(), c.active) << c.what;
        EXPECT_EQ(state->hoveredWindowID().has_value(), c.hoverKept) << c.what;
    }
}

TEST_F(ScreenshotOverlayHoverTest, LeavingTheDisplayLetsGoOfHoverLoupeAndChain)
{
    FakeElementMode elements;
    auto state = makeState();
    state->setElementMode(&elements);
    state->keyPressed(Qt::Key_F);
    state->pointerMoved({60, 50});
    state->pointerLeft();
    EXPECT_FALSE(state->keyboardCandidate());
    EXPECT_FALSE(state->hoveredWindowRect());
    EXPECT_FALSE(state->loupePoint());
    EXPECT_EQ(elements.clears, 1);
}

TEST_F(ScreenshotOverlayHoverTest, ADraggedPointSnapsToEdgesOnlyWhenItMay)
{
    struct Case {
        const char* what;
        bool withElements;
        std::optional<UserDefaults::Value> setting;
        bool shift;
        bool alt;
        QRectF selection;
    };
    // From (10, 10) to (93, 97); the stand-in snaps to multiples of 50.
    const std::vector<Case> cases{
        {"snaps", true, std::nullopt, false, false, QRectF(10, 10, 90, 90)},
        {"snaps with the setting on", true, true, false, false, QRectF(10, 10, 90, 90)},
        {"a text reads as every flag of the settings: \"yes\" is on", true, QStringLiteral("yes"), false,
         false, QRectF(10, 10, 90, 90)},
        {"and \"no\" is off", true, QStringLiteral("no"), false, false, QRectF(10, 10, 83, 87)},
        {"not with the setting off", true, false, false, false, QRectF(10, 10, 83, 87)},
        {"not where elements cannot be detected", false, std::nullopt, false, false, QRectF(10, 10, 83, 87)},
        {"not with Shift: a square", true, std::nullopt, true, false, QRectF(10, 10, 87, 87)},
        {"not with Alt: around the press point", true, std::nullopt, false, true, QRectF(0, 0, 93, 97)},
    };
    for (const Case& c : cases) {
        if (c.setting)
            defaults->setObject(QStringLiteral("screenshotElementSnap"), *c.setting);
        else
            defaults->removeObject(QStringLiteral("screenshotElementSnap"));
        settings.reopen();
        FakeEdgeSnap snap;
        auto state = makeState({.withElements = c.withElements});
        state->setEdgeSnap(&snap);
        state->pressed({10, 10}, c.shift, c.alt);
        EXPECT_EQ(snap.resets, 1) << c.what;
        state->dragged({93, 97}, c.shift, c.alt);
        EXPECT_EQ(state->liveSelection(), c.selection) << c.what;
        // The loupe stays on the pointer itself.
        EXPECT_EQ(state->loupePoint(), QPointF(93, 97)) << c.what;
    }
}

TEST_F(ScreenshotOverlayHoverTest, AnArrowKeyEndsSnappingForTheRestOfTheDrag)
{
    FakeEdgeSnap snap;
    auto state = makeState({.withElements = true});
    state->setEdgeSnap(&snap);
    state->pressed({10, 10}, false);
    state->dragged({93, 97}, false);
    ASSERT_EQ(snap.asked.size(), 1u);
    state->keyPressed(Qt::Key_Right);
    EXPECT_EQ(state->liveSelection(), QRectF(10, 10, 91, 90));
    state->dragged({130, 140}, false);
    EXPECT_EQ(snap.asked.size(), 1u);
    EXPECT_EQ(state->liveSelection(), QRectF(10, 10, 120, 130));
    state->released({130, 140}, false);

    // The next drag snaps again.
    auto next = makeState({.withElements = true});
    next->setEdgeSnap(&snap);
    next->pressed({10, 10}, false);
    next->dragged({93, 97}, false);
    EXPECT_EQ(snap.asked.size(), 2u);
}

TEST_F(ScreenshotOverlayHoverTest, TheProgramsOwnWindowsAreNeverPickable)
{
    CaptureScreen screen;
    screen.frame = QRect(kOrigin, kSize);
    OverlayServices own = services();
    own.ownPid = 777;
    ScreenshotOverlayState state(screen, pattern({400, 300}), 1.0, ScreenshotOverlay::Mode::annotate,
                                 {QRectF(screen.frame)}, own);
    state.snapshotOnScreenWindows({describedWindow(31, QRectF(1300, 120, 100, 100), WindowLevel::normal, 777),
                                   describedWindow(32, QRectF(1300, 120, 200, 200), WindowLevel::normal, 778)});
    ASSERT_EQ(state.pickableWindows().size(), 1u);
    EXPECT_EQ(state.pickableWindows().front().id, 32u);
}

TEST_F(ScreenshotOverlayHoverTest, APickNamesTheWindowAndItsPlaceFromTheFront)
{
    auto state = makeState();
    EXPECT_EQ(state->pick(12u),
              (WindowPick{.id = 12, .rect = QRectF(200, 100, 150, 150), .fullRect = QRectF(200, 100, 150, 150), .z = 1}));
    EXPECT_EQ(state->pick(11u)->z, 0);
    EXPECT_FALSE(state->pick(99u));
    EXPECT_FALSE(state->pick(std::nullopt));
}

FakeElement element(const QString& role, QRectF frame, std::shared_ptr<const FakeElement> parent = nullptr)
{
    FakeElement made;
    made.role = role;
    made.frame = frame;
    made.parent = std::move(parent);
    return made;
}

// Without stand-ins, the desktop's elements serve element mode and edge snapping.
TEST_F(ScreenshotOverlayHoverTest, TheDesktopsElementsArePickedWithCtrlAndTakenByReturn)
{
    // In window A (application 4011, local 50,40): a pane with a button in it (desktop coordinates).
    auto pane = detector->add(4011, element(QStringLiteral("pane"), QRectF(1340, 150, 150, 80)));
    detector->add(4011, element(QStringLiteral("button"), QRectF(1350, 160, 40, 20), pane));
    auto state = makeState({.withElements = true});

    state->pointerMoved({70, 70}, true);
    ASSERT_TRUE(state->isElementModeActive());
    EXPECT_FALSE(state->elementRect()) << "the detector answers later";
    mainQueue->runPending();
    EXPECT_EQ(state->elementRect(), QRectF(70, 60, 40, 20));
    EXPECT_EQ(state->candidate(), QRectF(70, 60, 40, 20));

    EXPECT_TRUE(state->keyPressed(key(Qt::Key_Up)));
    EXPECT_EQ(state->elementRect(), QRectF(60, 50, 150, 80));

    EXPECT_TRUE(state->keyPressed(key(Qt::Key_Return)));
    ASSERT_EQ(recorder.outcomes.size(), 1u);
    EXPECT_EQ(recorder.outcomes.front().rect, global(QRectF(60, 50, 150, 80)));
}

TEST_F(ScreenshotOverlayHoverTest, CtrlHeldFromTheShortcutStartsElementModeOnlyOnceReleased)
{
    detector->add(4011, element(QStringLiteral("button"), QRectF(1350, 160, 40, 20)));
    auto state = makeState({.withElements = true, .controlHeldAtStart = true});

    state->pointerMoved({70, 70}, true);
    EXPECT_FALSE(state->isElementModeActive());
    EXPECT_EQ(state->candidate(), QRectF(50, 40, 200, 100)) << "the window under the pointer";

    state->controlChanged(false);
    state->controlChanged(true);
    EXPECT_TRUE(state->isElementModeActive());
    mainQueue->runPending();
    EXPECT_EQ(state->elementRect(), QRectF(70, 60, 40, 20));
}

TEST_F(ScreenshotOverlayHoverTest, ADraggedCornerSnapsOntoTheEdgesOfTheWindowUnderIt)
{
    struct Case {
        const char* what;
        bool withElements;
        bool shift;
        QRectF selection;
    };
    const Case cases[] = {
        {"snapped onto window A's corner", true, false, QRectF(10, 10, 40, 30)},
        {"Shift draws a square as it is", true, true, QRectF(10, 10, 42, 42)},
        {"without the desktop's elements", false, false, QRectF(10, 10, 42, 33)},
    };
    for (const Case& c : cases) {
        auto state = makeState({.withElements = c.withElements});
        state->pressed({10, 10}, c.shift);
        state->dragged({52, 43}, c.shift);
        mainQueue->runPending();
        state->dragged({52, 43}, c.shift);
        EXPECT_EQ(state->liveSelection(), c.selection) << c.what;
    }
}

} // namespace tulvo::overlay_hover_test

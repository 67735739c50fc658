#include "screenshotoverlay/OverlayKeyboard.h"

#include "GeometryPrinting.h"

#include <gtest/gtest.h>

#include <vector>

namespace tulvo::overlay_keyboard_test {

using Situation = OverlayKeyboard::Situation;
using Action = OverlayKeyAction;

constexpr Situation kChoosing{.choosing = true, .hasSettings = true};

Situation with(auto change)
{
    Situation situation = kChoosing;
    change(situation);
    return situation;
}

TEST(OverlayKeyboard, EachSingleKeyRunsOnlyWhenItHasSomethingToDo)
{
    struct Case {
        const char* what;
        Action action;
        Situation situation;
        bool enabled;
    };
    const Situation annotating{.annotating = true, .loupeShown = true, .hasSettings = true};
    const Situation finished{.loupeShown = true, .hasSettings = true};
    const Situation dragging = with([](Situation& s) { s.dragging = true; });
    const Situation loupe = with([](Situation& s) { s.loupeShown = true; });
    const Situation picked = with([](Situation& s) {
        s.elementModeActive = true;
        s.elementPicked = true;
    });
    const std::vector<Case> cases{
        {"Return while choosing", Action::take, kChoosing, true},
        {"Return while dragging", Action::take, dragging, true},
        {"Esc while annotating", Action::cancel, annotating, true},
        {"Return while annotating", Action::take, annotating, true},
        {"only take and cancel while annotating", Action::loupeZoomIn, annotating, false},
        {"nothing once finished", Action::cancel, finished, false},
        {"Tab while dragging", Action::takeLastRegion, dragging, true},
        {"D with no drag", Action::lastRegion, kChoosing, true},
        {"D during a drag", Action::lastRegion, dragging, false},
        {"F during a drag", Action::wholeScreen, dragging, false},
        {"C reads the colour under the loupe", Action::copy, loupe, true},
        {"C without the loupe", Action::copy, kChoosing, false},
        {"C during a drag", Action::copyRGB, with([](Situation& s) {
             s.loupeShown = true;
             s.dragging = true;
         }),
         false},
        {"C copies no colour outside annotate mode", Action::copyHSL, with([](Situation& s) {
             s.loupeShown = true;
             s.mode = ScreenshotOverlay::Mode::captureText;
         }),
         false},
        {"C in element mode with nothing picked", Action::copy, with([](Situation& s) {
             s.loupeShown = true;
             s.elementModeActive = true;
         }),
         false},
        {"C copies a picked element's text in any mode", Action::copy, with([](Situation& s) {
             s.elementModeActive = true;
             s.elementPicked = true;
             s.mode = ScreenshotOverlay::Mode::captureText;
         }),
         true},
        {"= with the loupe", Action::loupeZoomIn, loupe, true},
        {"- without it", Action::loupeZoomOut, kChoosing, false},
        {"] in element mode", Action::largerElement, picked, true},
        {"[ outside it", Action::smallerElement, loupe, false},
        {"Ctrl+/ with settings", Action::toggleHints, kChoosing, true},
        {"Ctrl+/ without", Action::toggleHints, with([](Situation& s) { s.hasSettings = false; }), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OverlayKeyboard::canPerform(c.action, c.situation), c.enabled) << c.what;
}

TEST(OverlayKeyboard, AnArrowMovesOneDevicePixelOrTenWithShift)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        double scale;
        QPointF step;
    };
    const std::vector<Case> cases{
        {Qt::Key_Left, {}, 1, QPointF(-1, 0)},
        {Qt::Key_Right, {}, 2, QPointF(0.5, 0)},
        {Qt::Key_Up, Qt::ShiftModifier, 2, QPointF(0, -5)},
        {Qt::Key_Down, Qt::ShiftModifier, 1, QPointF(0, 10)},
        // A display of fewer device than logical pixels still moves a whole logical pixel.
        {Qt::Key_Down, {}, 0.5, QPointF(0, 1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OverlayKeyboard::arrowStep(c.key, c.modifiers, c.scale), c.step)
            << c.key << " at " << c.scale;
    EXPECT_TRUE(OverlayKeyboard::isArrow(Qt::Key_Up));
    EXPECT_FALSE(OverlayKeyboard::isArrow(Qt::Key_PageUp));
}

TEST(OverlayKeyboard, ASummonedRegionStaysWhileThePointerKeepsNear)
{
    OverlayKeyboard keyboard;
    EXPECT_FALSE(keyboard.candidateStaysFor(QPointF(0, 0)));
    keyboard.summon(QRectF(0, 0, 400, 300), QPointF(100, 100));
    EXPECT_EQ(keyboard.candidate(), QRectF(0, 0, 400, 300));
    EXPECT_TRUE(keyboard.candidateStaysFor(QPointF(100, 100 + OverlayKeyboard::kCandidateAnchorReach)));
    EXPECT_FALSE(keyboard.candidateStaysFor(QPointF(100 + OverlayKeyboard::kCandidateAnchorReach, 100.5)));
    keyboard.dropCandidate();
    EXPECT_FALSE(keyboard.candidate());
    EXPECT_FALSE(keyboard.candidateStaysFor(QPointF(100, 100)));
}

TEST(OverlayKeyboard, OnlyTheDesktopsEchoOfAWarpIsAbsorbedAndOnlyUntilAnotherReport)
{
    OverlayKeyboard keyboard;
    EXPECT_FALSE(keyboard.absorbsEcho(QPoint(10, 10)));
    keyboard.warpedTo(QPoint(10, 10));
    EXPECT_TRUE(keyboard.absorbsEcho(QPoint(10, 10)));
    // Repeats of the echo are absorbed as well, until the pointer is reported elsewhere.
    EXPECT_TRUE(keyboard.absorbsEcho(QPoint(10, 10)));
    EXPECT_FALSE(keyboard.absorbsEcho(QPoint(11, 10)));
    EXPECT_FALSE(keyboard.absorbsEcho(QPoint(10, 10)));

    keyboard.warpedTo(QPoint(3, 4));
    keyboard.forgetWarp();
    EXPECT_FALSE(keyboard.absorbsEcho(QPoint(3, 4)));
}

} // namespace tulvo::overlay_keyboard_test

#include "pinwindow/PinnedImageWindowController.h"
#include "pinwindow/PinWindowRig.h"

#include "pinchrome/PinnedImageControlsOverlay.h"
#include "pinsession/PinWindowHandle.h"
#include "pinsession/PinnedImageSessionController.h"
#include "pinwindow/PinnedImagePanel.h"

#include <QKeyEvent>
#include <QMenu>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QTest>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace tulvo {

namespace pin_window_controller_test {

using testing::PinWindowRig;

struct LayoutCase {
    const char* name;
    QSize pixels;
    std::optional<QSizeF> displaySize;
    double backingScale;
    QPointF pointer;
    std::optional<QRectF> preferred;
    QRectF frame;
    double scale;
    QSizeF initialSize;
};

// The second screen sits right of the first: 1000 x 800, no bar, twice the pixels.
const LayoutCase kLayouts[] = {
    // Too wide: shrunk to the visible width and centred in the visible frame.
    {"wideImageShrunk", {4000, 1000}, {}, 1, {10, 10}, {}, {0, 283, 1440, 360}, 0.36, {4000, 1000}},
    // Small: never enlarged; the half pixel of the centring rounds away from zero.
    {"smallImageCentred", {200, 100}, {}, 1, {10, 10}, {}, {620, 413, 200, 100}, 1, {200, 100}},
    {"displaySizeWins", {600, 300}, QSizeF(300, 150), 1, {10, 10}, {}, {570, 388, 300, 150}, 1, {300, 150}},
    {"pointerPicksScreen", {400, 200}, {}, 2, {1500, 300}, {}, {1840, 350, 200, 100}, 1, {200, 100}},
    {"preferredMovesOnly",
     {200, 100},
     {},
     1,
     {10, 10},
     QRectF(5, 6, 999, 999),
     {5, 6, 200, 100},
     1,
     {200, 100}},
};

TEST(PinnedImageWindowControllerTest, OpensAtItsInitialLayout)
{
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.name);
        PinWindowRig rig;
        rig.screens.push_back({{QRectF(1440, 0, 1000, 800), QRectF(1440, 0, 1000, 800)}, c.backingScale});
        rig.pointer = c.pointer;
        PinnedImagePayload payload = PinWindowRig::image(c.pixels);
        payload.displayPointSize = c.displaySize;
        const auto controller = rig.make(payload, std::nullopt, c.preferred);

        EXPECT_EQ(controller->window()->frame(), c.frame);
        EXPECT_EQ(QRectF(controller->panel().geometry()), c.frame);
        EXPECT_NEAR(controller->sessionController().scale(), c.scale, 1e-9);
        EXPECT_EQ(controller->sessionController().initialSize(), c.initialSize);
        EXPECT_FALSE(controller->panel().isVisible()) << "built, not shown";
    }
}

TEST(PinnedImageWindowControllerTest, ScreenChoiceFallsBackToTheSourceWindowThenTheFirstScreen)
{
    const std::vector<PinnedScreen> screens{{{QRectF(0, 0, 100, 100), QRectF(0, 0, 100, 100)}, 1},
                                            {{QRectF(100, 0, 100, 100), QRectF(100, 0, 100, 100)}, 2}};
    const QPointF offScreen(-50, -50);
    EXPECT_EQ(
        PinnedImageWindowController::targetScreen(screens, offScreen, QRectF(120, 10, 20, 20))->backingScale,
        2);
    EXPECT_EQ(PinnedImageWindowController::targetScreen(screens, offScreen, std::nullopt)->backingScale, 1);
    EXPECT_FALSE(PinnedImageWindowController::targetScreen({}, offScreen, std::nullopt));
    // Without a screen the 960 x 640 frame is used.
    EXPECT_EQ(PinnedImageWindowController::imageLayout({2000, 100}, {}, std::nullopt).frame,
              QRectF(0, 296, 960, 48));
}

TEST(PinnedImageWindowControllerTest, StartsAtTheDefaultOpacityPreference)
{
    for (const auto& [percent, opacity] : {std::pair{100, 1.0}, {20, 0.2}, {70, 0.7}}) {
        PinWindowRig rig;
        rig.settings.defaultOpacityPercent = percent;
        const auto controller = rig.make(PinWindowRig::image({40, 40}));
        EXPECT_NEAR(controller->sessionController().opacity(), opacity, 1e-9) << percent;
    }
}

TEST(PinnedImageWindowControllerTest, SessionMovesAndResizesTheWindow)
{
    PinWindowRig rig;
    const auto controller = rig.make(PinWindowRig::image({200, 100}));
    controller->show(false);
    rig.pointer = QPointF(-100, -100);
    controller->sessionController().setScale(2, QPointF(720, 463), PinnedStickerScaleAnimation::immediate);
    EXPECT_EQ(controller->panel().size(), QSize(400, 200));
    EXPECT_EQ(controller->window()->frame().size(), QSizeF(400, 200));
}

TEST(PinnedImageWindowControllerTest, KindWithoutViewClosesWhenShownAndTellsTheManager)
{
    PinWindowRig rig;
    const auto controller = rig.make(PinnedDocumentPayload{QStringLiteral("/tmp/slides.key")});
    EXPECT_FALSE(controller->hasContentView());
    controller->show(true);
    EXPECT_EQ(rig.closes, 1);
    EXPECT_FALSE(controller->window());
    EXPECT_FALSE(controller->panel().isVisible());
}

TEST(PinnedImageWindowControllerTest, EscapeClosesOnceAndTheWindowIsGone)
{
    PinWindowRig rig;
    const auto controller = rig.make(PinWindowRig::image({40, 40}));
    controller->show(true);
    ASSERT_TRUE(controller->panel().isVisible());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&controller->panel(), &escape);
    EXPECT_EQ(rig.closes, 1);
    EXPECT_FALSE(controller->window());
    EXPECT_FALSE(controller->panel().isVisible());
    controller->panel().close();
    EXPECT_EQ(rig.closes, 1);
}

TEST(PinnedImageWindowControllerTest, ShownWithoutKeyStaysBehindTheGateUntilClicked)
{
    PinWindowRig rig;
    const auto controller = rig.make(PinWindowRig::image({40, 40}));
    controller->show(false);
    EXPECT_FALSE(controller->panel().keyFocusGate().canBecomeKey());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&controller->panel(), &press);
    EXPECT_TRUE(controller->panel().keyFocusGate().canBecomeKey());
}

TEST(PinnedImageWindowControllerTest, LosingTheKeyboardEndsLiveTextSelectionOfThatPinOnly)
{
    PinWindowRig rig;
    const auto first = rig.make(PinWindowRig::image({40, 40}));
    const auto second = rig.make(PinWindowRig::image({40, 40}));
    first->show(true);
    second->show(true);
    first->sessionController().beginImageTextSelection();
    second->sessionController().beginImageTextSelection();
    ASSERT_TRUE(first->sessionController().isSelectingImageText());

    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&first->panel(), &deactivate);
    EXPECT_FALSE(first->sessionController().isSelectingImageText());
    EXPECT_TRUE(second->sessionController().isSelectingImageText());
}

// ---- click-through and reveal

TEST(PinnedImageWindowControllerTest, ClickThroughExactlyAtTheTransparencyThreshold)
{
    const std::pair<double, bool> cases[] = {{1.0, false}, {0.00011, false}, {0.0001, true}, {0.0, true}};
    for (const auto& [opacity, through] : cases) {
        PinWindowRig rig;
        const auto controller = rig.make(PinWindowRig::image({40, 40}));
        controller->show(false);
        controller->sessionController().setOpacity(opacity);
        EXPECT_EQ(controller->panel().isTransparentForInput(), through) << opacity;
        EXPECT_EQ(static_cast<bool>(rig.revealInput.motion), through) << "hover watch at " << opacity;
    }
}

TEST(PinnedImageWindowControllerTest, CtrlRevealsATransparentPinUntilReleased)
{
    PinWindowRig rig;
    const auto controller = rig.make(PinWindowRig::image({40, 40}));
    controller->show(false);
    PinnedImageSessionController& session = controller->sessionController();
    session.setOpacity(0);
    ASSERT_TRUE(rig.revealInput.control) << "Ctrl is watched once shown";

    rig.revealInput.control(true);
    EXPECT_TRUE(session.isCommandRevealingTransparentSticker());
    EXPECT_FALSE(controller->panel().isTransparentForInput());
    EXPECT_TRUE(controller->controlsOverlay().isVisible());

    rig.revealInput.control(false);
    EXPECT_FALSE(session.isCommandRevealingTransparentSticker());
    EXPECT_TRUE(controller->panel().isTransparentForInput());
    EXPECT_FALSE(controller->controlsOverlay().isVisible()) << "pointer is outside: chrome hidden at once";
}

TEST(PinnedImageWindowControllerTest, FadingOutWhileCtrlIsHeldRevealsAtOnceAndRaisingEndsIt)
{
    PinWindowRig rig;
    const auto controller = rig.make(PinWindowRig::image({40, 40}));
    controller->show(false);
    PinnedImageSessionController& session = controller->sessionController();
    rig.controlHeld = true;
    session.setOpacity(0);
    EXPECT_TRUE(session.isCommandRevealingTransparentSticker());
    EXPECT_FALSE(controller->panel().isTransparentForInput());

    session.setOpacity(0.5);
    EXPECT_FALSE(session.isCommandRevealingTransparentSticker());
    EXPECT_FALSE(controller->panel().isTransparentForInput());
    // Ctrl alone does not reveal a visible pin.
    rig.revealInput.control(true);
    EXPECT_FALSE(session.isCommandRevealingTransparentSticker());
}

TEST(PinnedImageWindowControllerTest, PointerOverATransparentPinShowsItsChromeAndLeavingHidesIt)
{
    PinWindowRig rig;
    const auto controller = rig.make(PinWindowRig::image({200, 100}));
    controller->show(false);
    controller->sessionController().setOpacity(0);
    ASSERT_TRUE(rig.revealInput.motion);

    rig.pointer = controller->window()->frame().center();
    rig.revealInput.motion();
    EXPECT_TRUE(controller->controlsOverlay().isVisible());
    rig.pointer = QPointF(5, 890);
    rig.revealInput.motion();
    EXPECT_FALSE(controller->controlsOverlay().isVisible());
}

TEST(PinnedImageWindowControllerTest, ClosingStopsWatchingInput)
{
    PinWindowRig rig;
    const auto controller = rig.make(PinWindowRig::image({40, 40}));
    controller->show(false);
    controller->sessionController().setOpacity(0);
    ASSERT_TRUE(rig.revealInput.control && rig.revealInput.motion);
    controller->window()->close();
    EXPECT_FALSE(rig.revealInput.control);
    EXPECT_FALSE(rig.revealInput.motion);
}

// ---- wheel and pinch

QWheelEvent wheel(QPointF global, QPoint angle, Qt::KeyboardModifiers modifiers, QPoint pixels = {})
{
    return QWheelEvent(QPointF(1, 1), global, pixels, angle, Qt::NoButton, modifiers, Qt::NoScrollPhase,
                       false);
}

TEST(PinnedImageWindowControllerTest, CtrlWheelZoomsAndCtrlShiftWheelFades)
{
    struct Case {
        const char* name;
        QPoint angle;
        QPoint pixels;
        Qt::KeyboardModifiers modifiers;
        bool handled;
        double scale;   // times the scale before
        double opacity; // after, from 0.5
    };
    const Case cases[] = {
        {"plainWheelIsLeft", {0, 120}, {}, Qt::NoModifier, false, 1, 0.5},
        {"ctrlWheelUpZooms", {0, 120}, {}, Qt::ControlModifier, true, std::exp(0.1), 0.5},
        {"ctrlWheelDownShrinks", {0, -120}, {}, Qt::ControlModifier, true, std::exp(-0.1), 0.5},
        {"tenLinesFade", {0, -1200}, {}, Qt::ControlModifier | Qt::ShiftModifier, true, 1, 0.45},
        {"sidewaysShiftWheel", {1200, 0}, {}, Qt::ControlModifier | Qt::ShiftModifier, true, 1, 0.55},
        {"preciseFade", {0, 10}, {0, 10}, Qt::ControlModifier | Qt::ShiftModifier, true, 1, 0.65},
        {"altIsNotOurs", {0, 120}, {}, Qt::ControlModifier | Qt::AltModifier, false, 1, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PinWindowRig rig;
        const auto controller = rig.make(PinWindowRig::image({200, 100}));
        controller->show(false);
        PinnedImageSessionController& session = controller->sessionController();
        session.setOpacity(0.5);
        const double before = session.scale();
        const QPointF centre = controller->window()->frame().center();
        EXPECT_EQ(controller->handleWheel(wheel(centre, c.angle, c.modifiers, c.pixels)), c.handled);
        EXPECT_NEAR(session.scale(), before * c.scale, 1e-6);
        EXPECT_NEAR(session.opacity(), c.opacity, 1e-9);
    }
}

// Counts the gestures that reach the pin's widgets: the sentinel that a pinch was left to the window.
class WidgetGestureCounter final : public QObject {
public:
    explicit WidgetGestureCounter(QWidget& window)
    {
        window.installEventFilter(this);
        for (QWidget* child : window.findChildren<QWidget*>())
            child->installEventFilter(this);
    }
    int gestures = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::NativeGesture) ++gestures;
        return false;
    }
};

// A pinch step as the application hands the server's gestures on: to the window they were sent to.
void pinch(QWidget& window, QPointF global, double magnification)
{
    const QPointF local = global - QPointF(window.geometry().topLeft());
    QNativeGestureEvent step(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, local, local,
                             global, magnification, {});
    QCoreApplication::sendEvent(window.windowHandle(), &step);
}

TEST(PinnedImageWindowControllerTest, APinchZoomsThePinOnlyWhenItIsTheVisibleWindowUnderThePointer)
{
    struct Case {
        const char* name;
        double magnification;
        bool inside;
        double opacity;
        bool hidden;
        double scale; // after, from 1
    };
    const Case cases[] = {
        {"pinchOut", 0.1, true, 1, false, 1.2},
        {"pinchIn", -0.2, true, 1, false, 0.6},
        // Never a negative factor: the session's own limits then apply.
        {"deepPinchIn", -0.6, true, 1, false, PinnedImageSessionController::minimumScale},
        {"outsideFrame", 0.1, false, 1, false, 1},
        {"transparentPin", 0.1, true, 0, false, 1},
        {"hiddenPin", 0.1, true, 1, true, 1},
        {"noChange", 0, true, 1, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PinWindowRig rig;
        const auto controller = rig.make(PinWindowRig::image({200, 100}));
        controller->show(false);
        controller->sessionController().setOpacity(c.opacity);
        if (c.hidden) controller->panel().hide();
        ASSERT_NEAR(controller->sessionController().scale(), 1, 1e-9);
        const QRectF frame = controller->window()->frame();
        const QPointF at = c.inside ? frame.center() : frame.bottomRight() + QPointF(20, 20);
        WidgetGestureCounter reached(controller->panel());

        pinch(controller->panel(), at, c.magnification);
        const bool zoomed = c.scale != 1;
        EXPECT_NEAR(controller->sessionController().scale(), c.scale, 1e-6);
        // An unused pinch reaches the widget under the pointer and goes up to its parents.
        EXPECT_EQ(reached.gestures > 0, !zoomed) << "a used pinch is kept from the window";
    }
}

TEST(PinnedImageWindowControllerTest, APinchGoesToThePinWhoseWindowWasUnderThePointer)
{
    PinWindowRig rig;
    const auto below = rig.make(PinWindowRig::image({200, 100}));
    below->show(false);
    const QRectF belowFrame = below->window()->frame();
    const auto above = rig.make(PinWindowRig::image({200, 100}), std::nullopt, belowFrame.translated(50, 30));
    above->show(false);
    const QPointF overlap = belowFrame.center() + QPointF(50, 20);
    ASSERT_TRUE(above->window()->frame().contains(overlap));

    // The server sends the pinch to the window on top at the pointer: the pin below is not asked.
    pinch(above->panel(), overlap, 0.1);
    EXPECT_NEAR(above->sessionController().scale(), 1.2, 1e-6);
    EXPECT_NEAR(below->sessionController().scale(), 1, 1e-6);

    // Sent straight to a pin's widget, a pinch does nothing: the router is the one way in.
    QNativeGestureEvent direct(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, {5, 5},
                               {5, 5}, belowFrame.topLeft() + QPointF(5, 5), 0.1, {});
    QApplication::sendEvent(&below->panel(), &direct);
    EXPECT_NEAR(below->sessionController().scale(), 1, 1e-6);
}

TEST(PinnedImageWindowControllerTest, PinsListenForPinchesFromShowingUntilTheirWindowsClose)
{
    PinWindowRig rig;
    const auto first = rig.make(PinWindowRig::image({200, 100}));
    const auto second = rig.make(PinWindowRig::image({200, 100}));
    EXPECT_TRUE(rig.magnifyRouter.owners().empty()) << "built, not shown";
    first->show(false);
    second->show(false);
    first->show(false);
    EXPECT_EQ(rig.magnifyRouter.owners().size(), 2u);

    first->window()->close();
    EXPECT_EQ(rig.magnifyRouter.owners(), std::vector<QObject*>{&second->panel()});
    second->window()->close();
    EXPECT_TRUE(rig.magnifyRouter.owners().empty());
    const std::size_t seen = rig.magnifyRouter.pinchesSeen();
    pinch(second->panel(), second->panel().geometry().center(), 0.1);
    EXPECT_EQ(rig.magnifyRouter.pinchesSeen(), seen) << "the last close removed the listener";
}

// ---- context menu

QStringList describe(const QMenu& menu)
{
    QStringList entries;
    for (const QAction* action : menu.actions())
        entries << (action->isSeparator()
                        ? QStringLiteral("--")
                        : action->text() + (action->isChecked() ? QStringLiteral(" *") : ""));
    return entries;
}

QAction* entry(const QMenu& menu, const QString& prefix)
{
    for (QAction* action : menu.actions())
        if (action->text().startsWith(prefix)) return action;
    return nullptr;
}

TEST(PinnedImageWindowControllerTest, ContextMenuListsTheImagePinsEntriesWithTheOwnersExtras)
{
    PinWindowRig rig;
    PinnedImageWindowCallbacks callbacks;
    int extraRuns = 0;
    callbacks.contextMenuExtras = [&] {
        return std::vector<PinnedStickerExtraMenuItem>{{QStringLiteral("Extra"), [&] { ++extraRuns; }}};
    };
    rig.settings.showsShadow = true;
    PinnedImageWindowController controller(PinWindowRig::image({40, 40}), std::nullopt, std::nullopt,
                                           callbacks, rig.deps());
    const auto menu = controller.buildContextMenu();
    const QStringList entries = describe(*menu);
    const QStringList expected{"menu.copy",
                               "menu.hideStickers\tSuper+H",
                               "--",
                               "sticker.showShadow\tS *",
                               "--",
                               "sticker.zoomIn\t=",
                               "sticker.zoomOut\t-",
                               "sticker.resetZoom\t1",
                               "--",
                               "sticker.rotate90\tR",
                               "sticker.flipHorizontal\tH",
                               "sticker.flipVertical\tV",
                               "--",
                               "Extra",
                               "--",
                               "sticker.close\tEsc"};
    EXPECT_EQ(entries, expected);
    entry(*menu, "Extra")->trigger();
    EXPECT_EQ(extraRuns, 1);
}

TEST(PinnedImageWindowControllerTest, ContextMenuEntriesActOnThePin)
{
    PinWindowRig rig;
    const auto controller = rig.make(PinWindowRig::image({200, 100}));
    controller->show(false);
    PinnedImageSessionController& session = controller->sessionController();
    const auto menu = controller->buildContextMenu();

    // Turns and mirrors are animated by the image view.
    entry(*menu, "sticker.rotate90")->trigger();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return session.rotationQuarterTurns() == 1 && !session.isAnimatingTransform(); }));
    entry(*menu, "sticker.flipHorizontal")->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return session.flipHorizontal() && !session.isAnimatingTransform(); }));
    const double before = session.scale();
    entry(*menu, "sticker.zoomIn")->trigger();
    EXPECT_GT(session.scale(), before);
    rig.pointer = QPointF(-10, -10);
    entry(*menu, "sticker.resetZoom")->trigger();
    EXPECT_DOUBLE_EQ(session.scale(), 1);
    const bool shadow = controller->showsShadow();
    entry(*menu, "sticker.showShadow")->trigger();
    EXPECT_NE(controller->showsShadow(), shadow);
    entry(*menu, "menu.hideStickers")->trigger();
    EXPECT_EQ(rig.hideAllRequests, 1);
    const int before_copy = rig.pasteboard.changeCount();
    entry(*menu, "menu.copy")->trigger();
    EXPECT_GT(rig.pasteboard.changeCount(), before_copy);
    entry(*menu, "sticker.close")->trigger();
    EXPECT_EQ(rig.closes, 1);
    EXPECT_FALSE(controller->window());
}

} // namespace pin_window_controller_test

} // namespace tulvo

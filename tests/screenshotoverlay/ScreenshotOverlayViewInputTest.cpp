#include "OverlayStateFixture.h"
#include "fakes/WidgetTestApplication.h"
#include "screenshotoverlay/ScreenshotOverlayView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QResizeEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace tulvo::overlay_view_input_test {

using overlay_testing::FakeElementMode;
using State = ScreenshotOverlayState;

// The view's input reaching the state, with Qt's own events (the offscreen platform).
class ScreenshotOverlayViewInputTest : public overlay_testing::OverlayStateFixture {
protected:
    void SetUp() override
    {
        OverlayStateFixture::SetUp();
        if (!QCoreApplication::instance()) qputenv("QT_QPA_PLATFORM", "offscreen");
        testing::widgetApplication();
        view = std::make_unique<ScreenshotOverlayView>(makeState({.withRecognizer = true}));
        view->state().setElementMode(&elements);
    }

    void send(QEvent& event) { QCoreApplication::sendEvent(view.get(), &event); }

    void move(QPointF local, Qt::MouseButtons buttons = Qt::NoButton, Qt::KeyboardModifiers modifiers = {})
    {
        QMouseEvent event(QEvent::MouseMove, local, local, local + QPointF(kOrigin), Qt::NoButton, buttons,
                          modifiers);
        send(event);
    }

    void button(QEvent::Type type, QPointF local, Qt::MouseButton which, Qt::KeyboardModifiers modifiers = {})
    {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonPress ? Qt::MouseButtons(which) : Qt::NoButton;
        QMouseEvent event(type, local, local, local + QPointF(kOrigin), which, held, modifiers);
        send(event);
    }

    void keyPress(int key, Qt::KeyboardModifiers modifiers = {}, quint32 scanCode = 0)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, scanCode, 0, 0);
        send(event);
    }

    void keyRelease(int key, Qt::KeyboardModifiers modifiers = {})
    {
        QKeyEvent event(QEvent::KeyRelease, key, modifiers);
        send(event);
    }

    void wheel(QPoint pixelDelta, QPoint angleDelta)
    {
        QWheelEvent event(QPointF(20, 280), QPointF(20, 280) + QPointF(kOrigin), pixelDelta, angleDelta,
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        send(event);
    }

    // A touchpad pinch report of `value` (the change of scale) of the gesture `type`; whether the
    // view took it.
    bool pinch(double value, Qt::NativeGestureType type = Qt::ZoomNativeGesture)
    {
        const QPointF local(20, 280);
        QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, local, local,
                                  local + QPointF(kOrigin), value, QPointF());
        event.ignore();
        send(event);
        return event.isAccepted();
    }

    FakeElementMode elements;
    std::unique_ptr<ScreenshotOverlayView> view;
};

TEST_F(ScreenshotOverlayViewInputTest, KeysReachTheOverlayAsPlainKeysNeverThroughAnInputMethod)
{
    EXPECT_FALSE(view->testAttribute(Qt::WA_InputMethodEnabled));
    // The key at E's position, whatever the layout calls it.
    keyPress(Qt::Key_D, Qt::NoModifier, 26);
    EXPECT_EQ(view->state().mode(), ScreenshotOverlay::Mode::captureText);
    keyPress(Qt::Key_Escape);
    ASSERT_EQ(recorder.outcomes.size(), 1u);
    EXPECT_TRUE(recorder.outcomes.front().result.isCancelled());
}

TEST_F(ScreenshotOverlayViewInputTest, PointerMovesHoverAndCtrlPicksElements)
{
    move({60, 50});
    EXPECT_EQ(view->state().hoveredWindowID(), 11u);

    // A move with Ctrl starts element mode; releasing Ctrl ends it.
    move({60, 50}, Qt::NoButton, Qt::ControlModifier);
    EXPECT_TRUE(view->state().isElementModeActive());
    keyRelease(Qt::Key_Control);
    EXPECT_FALSE(view->state().isElementModeActive());
    EXPECT_EQ(view->state().hoveredWindowID(), 11u);
    keyPress(Qt::Key_Control, Qt::ControlModifier);
    EXPECT_TRUE(view->state().isElementModeActive());
}

TEST_F(ScreenshotOverlayViewInputTest, ADragWithAltGrowsAroundThePressPoint)
{
    button(QEvent::MouseButtonPress, {200, 150}, Qt::LeftButton, Qt::AltModifier);
    move({250, 180}, Qt::LeftButton, Qt::AltModifier);
    EXPECT_EQ(view->state().liveSelection(), QRectF(150, 120, 100, 60));
    button(QEvent::MouseButtonRelease, {250, 180}, Qt::LeftButton, Qt::AltModifier);
    ASSERT_EQ(recorder.outcomes.size(), 1u);
    EXPECT_EQ(recorder.outcomes.front().rect, global(QRectF(150, 120, 100, 60)));
}

TEST_F(ScreenshotOverlayViewInputTest, TheWheelZoomsTheLoupeByLinesOrTouchpadPixels)
{
    move({20, 280});
    // Six lines of 120 eighths of a degree are one level.
    wheel(QPoint(), QPoint(0, 720));
    EXPECT_EQ(view->state().loupeZoom(), 16);
    // A touchpad's 100 pixels are one level.
    wheel(QPoint(0, -100), QPoint(0, -120));
    EXPECT_EQ(view->state().loupeZoom(), 8);
}

TEST_F(ScreenshotOverlayViewInputTest, APinchZoomsTheLoupeWhileItIsShown)
{
    // Without the loupe the pinch is not the overlay's.
    EXPECT_FALSE(pinch(1.0));
    EXPECT_EQ(view->state().loupeZoom(), 8);

    move({20, 280});
    // Two thirds of a unit of spreading are one level; pinching in goes back.
    EXPECT_TRUE(pinch(0.7));
    EXPECT_EQ(view->state().loupeZoom(), 16);
    EXPECT_TRUE(pinch(-0.8));
    EXPECT_EQ(view->state().loupeZoom(), 8);
    // A turn of two fingers is no zoom.
    EXPECT_FALSE(pinch(45, Qt::RotateNativeGesture));
    EXPECT_EQ(view->state().loupeZoom(), 8);
}

TEST_F(ScreenshotOverlayViewInputTest, ResizesBringTheHintPanelUpToDateOncePerTurn)
{
    mainQueue->runPending();
    hintRefreshes = 0;
    for (QSize size : {QSize(300, 200), QSize(400, 300)}) {
        QResizeEvent event(size, view->size());
        send(event);
    }
    EXPECT_EQ(hintRefreshes, 0);
    mainQueue->runPending();
    EXPECT_EQ(hintRefreshes, 1);
}

TEST_F(ScreenshotOverlayViewInputTest, ARightClickCancels)
{
    button(QEvent::MouseButtonPress, {60, 50}, Qt::RightButton);
    ASSERT_EQ(recorder.outcomes.size(), 1u);
    EXPECT_TRUE(recorder.outcomes.front().result.isCancelled());
}

} // namespace tulvo::overlay_view_input_test

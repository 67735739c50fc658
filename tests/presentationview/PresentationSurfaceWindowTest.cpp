#include "presentationview/PresentationSurfaceWindow.h"

#include "PresentationViewApplication.h"

#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"
#include "liveoverlay/LiveAnnotationCanvas.h"
#include "liveoverlayview/KeyableOverlayPanel.h"
#include "liveoverlayview/LiveAnnotationCanvasView.h"
#include "liveoverlayview/LiveBackdropView.h"
#include "recordingchrome/RecordingEffectsView.h"
#include "ui/DesktopCompositing.h"

#include <QTest>

#include <cmath>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <gtest/gtest.h>

namespace tulvo::presentationview_testing {

class SurfaceCompositing final : public DesktopCompositing {
public:
    bool desktopComposites() override { return composites; }
    bool composites = false;
};

// A plain X window of another client that counts the button presses it receives: the sentinel that
// a click went through the surface, or did not.
class SentinelWindow {
public:
    explicit SentinelWindow(QRect frame)
    {
        m_connection = xcb_connect(nullptr, nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_root = screen->root;
        m_window = xcb_generate_id(m_connection);
        const std::uint32_t values[] = {0x3366cc, 1, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_EXPOSURE};
        xcb_create_window(
            m_connection, XCB_COPY_FROM_PARENT, m_window, m_root, static_cast<std::int16_t>(frame.x()),
            static_cast<std::int16_t>(frame.y()), static_cast<std::uint16_t>(frame.width()),
            static_cast<std::uint16_t>(frame.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
            XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
        xcb_map_window(m_connection, m_window);
        xcb_flush(m_connection);
    }
    ~SentinelWindow() { xcb_disconnect(m_connection); }

    // A click of the first button at a root point, as a user's would be.
    void click(QPoint at)
    {
        xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root,
                            static_cast<std::int16_t>(at.x()), static_cast<std::int16_t>(at.y()), 0);
        xcb_test_fake_input(m_connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(m_connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(m_connection);
    }

    // Reads the events that have arrived, after a round trip (so every event the server sent before
    // it is in).
    int presses()
    {
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            if ((event->response_type & 0x7f) == XCB_BUTTON_PRESS) ++m_presses;
            free(event);
        }
        return m_presses;
    }

private:
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_window_t m_window = 0;
    int m_presses = 0;
};

// Counts the presses that reach a widget.
class PressCounter final : public QObject {
public:
    int presses = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress) ++presses;
        return QObject::eventFilter(watched, event);
    }
};

class PresentationSurfaceWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString failure;
        if (!application(&failure)) GTEST_SKIP() << failure.toStdString();
        context.compositing = &compositing;
        context.mainQueue = queue;
        context.clock = clock;
        context.grabScreen = [this](const QRect& frame) -> std::optional<QImage> {
            grabs.push_back(frame);
            QImage picture(frame.size(), QImage::Format_RGB32);
            picture.fill(QColor(0x33, 0x66, 0xcc));
            return picture;
        };
    }
    void TearDown() override { clock->close(); }

    std::unique_ptr<presentationview::PresentationSurfaceWindow> make()
    {
        auto surface = std::make_unique<presentationview::PresentationSurfaceWindow>(context, screen);
        (void)QTest::qWaitForWindowExposed(surface->panel(), 10000);
        return surface;
    }

    static void stroke(LiveAnnotationCanvas& canvas, annotation::Point from, annotation::Point to)
    {
        canvas.isDrawingEnabled = true;
        canvas.mouseDown({from, {}, 1});
        for (int i = 1; i <= 10; ++i)
            canvas.mouseDragged({from + (to - from) * (i / 10.0), {}, 1});
        canvas.mouseUp({to, {}, 1});
    }

    SurfaceCompositing compositing;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> queue = std::make_shared<ManualMainQueue>(clock);
    presentationview::PresentationViewContext context;
    PresentationScreen screen{7, QRect(0, 0, kScreenWidth, kScreenHeight),
                              QRect(0, 0, kScreenWidth, kScreenHeight), 1};
    std::vector<QRect> grabs;
};

TEST_F(PresentationSurfaceWindowTest, CoversTheDisplayWithItsLayersAndPassesClicksAtFirst)
{
    auto surface = make();
    EXPECT_EQ(surface->displayID(), 7u);
    EXPECT_EQ(surface->frame(), screen.frame);
    EXPECT_TRUE(surface->ignoresMouseEvents());
    EXPECT_TRUE(surface->panel()->isMouseTransparent());
    EXPECT_TRUE(surface->windowID().has_value());
    // Bottom to top: backdrop, spotlight, effects, canvas; each fills the window.
    const QObjectList layers = surface->canvasView()->parentWidget()->children();
    ASSERT_EQ(layers.size(), 4);
    EXPECT_EQ(layers[0], static_cast<QObject*>(surface->backdropView()));
    EXPECT_EQ(layers[3], static_cast<QObject*>(surface->canvasView()));
    EXPECT_EQ(surface->canvasView()->geometry(), QRect(QPoint(0, 0), screen.frame.size()));

    surface->setFrame(QRect(0, 0, 800, 600));
    EXPECT_EQ(surface->canvasView()->geometry(), QRect(0, 0, 800, 600));
    EXPECT_EQ(surface->backdropView()->geometry(), QRect(0, 0, 800, 600));
}

TEST_F(PresentationSurfaceWindowTest, ShapedToTheStrokeWithoutACompositor)
{
    auto surface = make();
    stroke(surface->canvas(), {300, 300}, {500, 300});
    surface->refreshShape();
    const QRegion shape = surface->shape();
    EXPECT_TRUE(shape.contains(QPoint(400, 300)));
    EXPECT_TRUE(shape.contains(QPoint(300, 300)));
    EXPECT_FALSE(shape.contains(QPoint(400, 340)));
    EXPECT_FALSE(shape.contains(QPoint(900, 600)));

    // Undone, the stroke's place is the live screen again.
    surface->canvas().undo();
    surface->refreshShape();
    EXPECT_FALSE(surface->shape().contains(QPoint(400, 300)));

    // A backdrop covers the whole display: no shape.
    surface->applyBackdrop(LiveAnnotationBackdrop::whiteboard);
    EXPECT_TRUE(surface->shape().isEmpty());

    // With a compositor the window is translucent and never shaped.
    surface->applyBackdrop(LiveAnnotationBackdrop::none);
    EXPECT_FALSE(surface->shape().isEmpty());
    compositing.composites = true;
    surface->refreshShape();
    EXPECT_TRUE(surface->shape().isEmpty());
}

// Without a compositor the key pill and a click ring are in the shape from the next frame on, the
// ring through its whole growth; what is not drawn stays out of it.
TEST_F(PresentationSurfaceWindowTest, WithoutACompositorTheShapeFollowsTheKeyPillAndTheRings)
{
    auto surface = make();
    ASSERT_EQ(surface->shape(), QRegion(0, 0, 1, 1));
    surface->effects().showKeyCombo(QStringLiteral("Ctrl+C"), false);
    surface->effects().ripple(QPointF(600, 400));
    const QRectF pill = surface->effectsView()->pillFrame();
    const QPoint inPill(int(pill.left()) + 4, int(pill.center().y()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return surface->shape().contains(inPill); }, 10000))
        << "the pill is shaped in without another repaint asking for it";

    clock->advance(0.2);
    ASSERT_EQ(surface->effectsView()->rings().size(), 1u);
    const QPoint onRing(int(std::floor(600 + surface->effectsView()->rings()[0].radius - 0.5)), 400);
    EXPECT_TRUE(QTest::qWaitFor([&] { return surface->shape().contains(onRing); }, 10000))
        << "the ring's line, still in the shape as it grows";
    EXPECT_FALSE(surface->shape().contains(QPoint(600, 400))) << "the live screen inside the ring";
    EXPECT_FALSE(surface->shape().contains(QPoint(900, 200)));

    clock->advance(RecordingEffectsView::ringLifetime);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !surface->shape().contains(onRing); }, 10000));
}

TEST_F(PresentationSurfaceWindowTest, PassThroughLetsTheClickReachTheWindowBelowAndDrawingTakesIt)
{
    SentinelWindow below(QRect(100, 100, 400, 300));
    auto surface = make();
    PressCounter counter;
    surface->canvasView()->installEventFilter(&counter);

    below.click(QPoint(200, 200));
    ASSERT_TRUE(QTest::qWaitFor([&] { return below.presses() == 1; }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.presses, 0);

    surface->setIgnoresMouseEvents(false);
    surface->canvas().isDrawingEnabled = true;
    // Without a compositor a drawing surface shows the display as it was behind the ink.
    EXPECT_EQ(grabs, std::vector<QRect>{screen.frame});
    EXPECT_TRUE(surface->shape().isEmpty());
    QTest::qWait(0);
    below.click(QPoint(220, 220));
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.presses == 1; }, 10000));
    EXPECT_EQ(below.presses(), 1);

    // Back to pass-through: clicks reach the window below again.
    surface->setIgnoresMouseEvents(true);
    QTest::qWait(0);
    below.click(QPoint(240, 240));
    ASSERT_TRUE(QTest::qWaitFor([&] { return below.presses() == 2; }, 10000));
}

} // namespace tulvo::presentationview_testing

#pragma once

// What the tests of the live drawing windows share: a context whose compositing the test switches
// and whose screen grabs are recorded (each a plain blue picture), a stroke across a canvas, and a
// plain X window of another client underneath as the sentinel of where a click went.

#include "LiveDrawingViewApplication.h"

#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"
#include "liveoverlay/LiveAnnotationCanvas.h"
#include "ui/DesktopCompositing.h"

#include <QColor>
#include <QImage>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tulvo::livedrawingview_testing {

class SwitchedCompositing final : public DesktopCompositing {
public:
    bool desktopComposites() override { return composites; }
    bool composites = false;
};

// A plain X window of another client that counts the button presses it receives: the sentinel that
// a click went through a drawing window, or did not.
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
    SentinelWindow(const SentinelWindow&) = delete;
    SentinelWindow& operator=(const SentinelWindow&) = delete;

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

// `Context` is the window area's context (LiveDrawingViewContext or one built on it).
template <class Context> class LiveDrawingSurfaceFixture : public ::testing::Test {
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

    // The program's application on its server.
    virtual QApplication* application(QString* failure) = 0;

    // A pen stroke as the canvas's view forwards the mouse.
    static void stroke(LiveAnnotationCanvas& canvas, annotation::Point from, annotation::Point to)
    {
        canvas.isDrawingEnabled = true;
        canvas.mouseDown({from, {}, 1});
        for (int i = 1; i <= 10; ++i)
            canvas.mouseDragged({from + (to - from) * (i / 10.0), {}, 1});
        canvas.mouseUp({to, {}, 1});
        canvas.isDrawingEnabled = false;
    }

    SwitchedCompositing compositing;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> queue = std::make_shared<ManualMainQueue>(clock);
    Context context;
    std::vector<QRect> grabs;
};

} // namespace tulvo::livedrawingview_testing

#pragma once

// What the tests of a live drawing host (presentation mode, the drawing during a recording, the host
// itself) share: an in-memory drawing surface holding a real live canvas, so strokes, undo and
// clearing are the canvas's own, and the desktop-wide keyboard over the watcher's fake.

#include "fakes/FakeKeyEventMonitoring.h"
#include "fakes/ManualClock.h"
#include "hotkeys/GlobalKeyboardMonitor.h"
#include "livedrawing/LiveDrawingSurface.h"
#include "liveoverlay/LiveAnnotationCanvas.h"
#include "platform/SyntheticEvents.h"
#include "product/BuildTarget.h"

#include <memory>
#include <optional>

namespace tulvo::livedrawing_testing {

inline annotation::Size canvasSize(const QRect& frame)
{
    return annotation::Size{static_cast<double>(frame.width()), static_cast<double>(frame.height())};
}

// A drawing surface of the interface `Surface` (LiveDrawingSurface, or one built on it whose own
// members the deriving fake adds) that records what it was told.
template <class Surface = LiveDrawingSurface> class FakeDrawingSurface : public Surface {
public:
    FakeDrawingSurface(const QRect& frame, LiveCanvasServices services, std::optional<std::uint32_t> windowID)
        : m_frame(frame), m_windowID(windowID), m_canvas(canvasSize(frame), std::move(services))
    {
    }

    LiveAnnotationCanvas& canvas() override { return m_canvas; }
    QRect frame() const override { return m_frame; }
    void setFrame(const QRect& frame) override
    {
        m_frame = frame;
        m_canvas.resizeCanvas(canvasSize(frame));
    }
    void setIgnoresMouseEvents(bool ignores) override { ignoresMouse = ignores; }
    void setDrawingCursor(bool drawing) override { drawingCursor = drawing; }
    bool isKeyWindow() const override { return keyWindow; }
    void resignKeyWithoutHiding() override
    {
        keyWindow = false;
        ++resignations;
    }
    std::optional<std::uint32_t> windowID() const override { return m_windowID; }
    void close() override { closed = true; }

    // One pen stroke (or draft of the current tool) across the canvas, as the view forwards it;
    // nothing lands while drawing is off.
    void drawStroke(annotation::Point from = {20, 20}, annotation::Point to = {120, 90})
    {
        m_canvas.mouseDown(LivePointerEvent{from, {}, 1});
        m_canvas.mouseDragged(LivePointerEvent{to, {}, 1});
        m_canvas.mouseUp(LivePointerEvent{to, {}, 1});
    }

    // As a real window starts: every click goes through.
    bool ignoresMouse = true;
    bool drawingCursor = false;
    bool keyWindow = false;
    int resignations = 0;
    bool closed = false;

private:
    QRect m_frame;
    std::optional<std::uint32_t> m_windowID;
    LiveAnnotationCanvas m_canvas;
};

// The one desktop-wide keyboard monitor over a watcher the test feeds by hand, on the test's clock
// (which stamps the events).
class LiveDrawingKeyboardRig {
public:
    explicit LiveDrawingKeyboardRig(std::shared_ptr<ManualClock> clock) : m_clock(std::move(clock)) {}

    // Made on first use, for `target` (the App Store channel watches nothing).
    GlobalKeyboardMonitor& monitor(const BuildTarget& target = BuildTarget::tulvoDirect)
    {
        if (!m_monitor) {
            auto fake = std::make_unique<FakeKeyEventMonitoring>();
            watcher = fake.get();
            m_monitor = std::make_unique<GlobalKeyboardMonitor>(std::move(fake), m_clock, target);
        }
        return *m_monitor;
    }
    bool isWatching() const { return m_monitor && m_monitor->isWatching(); }

    // A modifier change, `after` seconds after the last.
    void modifiers(std::uint64_t flags, double after)
    {
        m_clock->advance(after);
        monitor();
        watcher->deliver(ObservedEvent{ObservedEvent::Type::flagsChanged, 0, flags, {}, 0});
    }
    // The same change reported again at once.
    void repeatModifiers(std::uint64_t flags)
    {
        monitor();
        watcher->deliver(ObservedEvent{ObservedEvent::Type::flagsChanged, 0, flags, {}, 0});
    }
    // A key pressed in any application.
    void key(std::uint16_t keyCode, std::uint64_t flags = 0)
    {
        monitor();
        watcher->deliver(ObservedEvent{ObservedEvent::Type::keyDown, keyCode, flags, {}, 0});
    }

    FakeKeyEventMonitoring* watcher = nullptr;

private:
    std::shared_ptr<ManualClock> m_clock;
    std::unique_ptr<GlobalKeyboardMonitor> m_monitor;
};

} // namespace tulvo::livedrawing_testing

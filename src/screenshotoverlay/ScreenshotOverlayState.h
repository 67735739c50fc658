#pragma once

// What one selection overlay knows and decides, without a window: the display it covers and its
// frozen picture, the windows that can be picked, the region being dragged out, the window under the
// pointer, and how a chosen region becomes the finished image. The window in front of it feeds it
// pointer and key input and paints what it reads here; tests drive it with made-up input.
//
// Coordinates: "local" ones are the overlay's own, logical pixels from the display's top-left corner,
// y down; the rectangle reported with a finished image is global (the desktop's logical pixels).
// Main thread only.

#include "capture/PickableWindow.h"
#include "capture/ScreenshotOverlay.h"
#include "screenshotoverlay/OverlayServices.h"

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace tulvo {

class ScreenshotOverlayState {
public:
    // Choosing a region, or done: an outcome went out and every later input is ignored.
    enum class Phase { drawing, finished };

    // `displayBounds`: the frames of every active display (logical pixels), against which windows as
    // large as a display are told apart.
    ScreenshotOverlayState(CaptureScreen screen, std::optional<QImage> frozen, double scale,
                           ScreenshotOverlay::Mode mode, std::vector<QRectF> displayBounds,
                           OverlayServices services);

    void setCallbacks(ScreenshotOverlay::Callbacks callbacks);
    // Receives the overlay's log lines (what it could pick, what it could not do).
    void setLog(std::function<void(const QString& line)> log);

    const CaptureScreen& screen() const { return m_screen; }
    double scale() const { return m_scale; }
    ScreenshotOverlay::Mode mode() const { return m_mode; }
    Phase phase() const { return m_phase; }
    // The overlay's own rectangle: the display's size at the origin.
    QRectF bounds() const;

    bool hasFrozen() const { return m_frozen.has_value(); }
    // The frozen picture in device pixels; null without one.
    QImage frozen() const { return m_frozen.value_or(QImage()); }
    // Keeps the first picture only; a pick that waited for it completes now. Whether it was taken.
    bool attachFrozen(const QImage& image);

    void addPreCapturedWindowImages(const std::map<std::uint32_t, QImage>& images, bool replace);
    void addPreCapturedTrims(const std::map<std::uint32_t, TrimmedWindowImage>& trims);
    // Shrinks each pickable window whose picture matches its rectangle to that picture's trimmed
    // content.
    void tightenPickableWindows();
    // The pickable windows from the desktop's window list (frontmost first), by the rules of
    // PickableWindowList.
    void snapshotOnScreenWindows(const WindowList& windows);
    const std::vector<PickableWindow>& pickableWindows() const { return m_windows; }

    // Pointer input, in local coordinates; `shift`: Shift is held.
    // The pointer moved without a button, or was routed here from another display.
    void pointerMoved(QPointF local);
    // The pointer left the display.
    void pointerLeft();
    void pressed(QPointF local, bool shift);
    void dragged(QPointF local, bool shift);
    void released(QPointF local, bool shift);
    void rightPressed();
    // A key (Qt::Key); whether the overlay used it.
    bool keyPressed(int key);
    // Ends the session without a region, as Escape does.
    void cancel();

    // What is drawn.
    // The region being dragged out: the drag's rectangle clipped to the display, none while it is
    // smaller than ScreenshotSelectionGeometry's minimum on either side or no drag runs.
    std::optional<QRectF> liveSelection() const;
    // What a click would take, shown lighter: the region waiting for the frozen picture, else the
    // window under the pointer. None while a drag shows a selection.
    std::optional<QRectF> candidate() const;
    std::optional<std::uint32_t> hoveredWindowID() const { return m_hoveredWindowID; }
    bool isDragging() const { return m_start.has_value(); }
    bool isWaitingForFrozen() const { return m_pending.has_value(); }

    // The frozen picture's pixels under a local rectangle: its edges pushed out to whole device
    // pixels and clipped to the picture.
    QRect pixelRect(const QRectF& local) const;

private:
    struct Pending {
        QRectF rect;
        std::optional<std::uint32_t> windowID;
    };

    QPointF clamped(QPointF local) const;
    // A chosen region on whole device pixels.
    QRectF snapped(const QRectF& local) const;
    void updateHover(QPointF local);
    void clearHover();
    const PickableWindow* windowAt(QPointF local) const;
    // Takes a region, now when the frozen picture is there, else once it arrives.
    void commit(const QRectF& rect, std::optional<std::uint32_t> windowID);
    // The window under the pointer, else the whole display.
    void commitHoveredOrWhole();
    void complete(const QRectF& rect, std::optional<std::uint32_t> windowID);
    void finish(const QImage& image, const QRectF& rect);
    void reportCancel();
    void log(const QString& line) const;

    CaptureScreen m_screen;
    std::optional<QImage> m_frozen;
    double m_scale = 1.0;
    ScreenshotOverlay::Mode m_mode = ScreenshotOverlay::Mode::annotate;
    std::vector<QRectF> m_displayBounds;
    OverlayServices m_services;
    ScreenshotOverlay::Callbacks m_callbacks;
    std::function<void(const QString&)> m_log;

    std::map<std::uint32_t, QImage> m_windowImages;
    std::map<std::uint32_t, TrimmedWindowImage> m_trims;
    std::vector<PickableWindow> m_windows;
    // Each pickable window's rectangle before tightening, in the same order.
    std::vector<QRectF> m_untightened;

    Phase m_phase = Phase::drawing;
    std::optional<QPointF> m_start;
    std::optional<QPointF> m_current;
    bool m_constrained = false;
    std::optional<QRectF> m_hoveredRect;
    std::optional<std::uint32_t> m_hoveredWindowID;
    std::optional<Pending> m_pending;
};

} // namespace tulvo

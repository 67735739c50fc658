#pragma once

// The selection overlay of one display on an X11 desktop. Its window (ScreenshotOverlayView) is
// kept out of the window manager's hands, so it never takes the input focus from the application in
// front: becoming key grabs the keyboard and the pointer instead, and closing gives both back, so
// a key typed afterwards reaches that application again. When another program holds a grab, they are
// asked for again for a moment (the shortcut's own keys may still be down); one still held then ends
// the session as cancelled (and says why in the log) rather than waiting for input that never comes.
// An overlay waiting for its frozen picture stays off the screen, since X11 cannot keep a window out
// of a grab of the display that may still be under way; it shows, and takes the keyboard when it
// was asked to, once the picture comes.
//
// Every pointer move and every press or release of Ctrl that reaches the window goes to the
// session through onCursorMoved, before the window handles it: the overlay holding the pointer gets
// the moves over every display, and the session passes them on to each overlay
// (routeDrawingCursor). A move over another display without a button held is left to that
// display's overlay.
//
// Its window may be one kept from an earlier session over the same display (OverlayViewPool), and
// goes back there when it closes.
//
// Main thread only.

#include "capture/ScreenshotOverlay.h"
#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "screenshotoverlay/OverlayServices.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QObject;
class QWidget;

namespace tulvo {

class OverlayViewPool;
class ScreenshotOverlayView;

namespace x11_screenshot_overlay_detail {
class PointerReporter;
}

class X11ScreenshotOverlay final : public ScreenshotOverlay {
public:
    using Log = std::function<void(const QString& line)>;

    // `displayBounds`: the frames of every active display (logical pixels). `views`: where the window
    // is taken from when one over this display is kept, and goes back to; none: the window is made
    // for this overlay and goes with it.
    X11ScreenshotOverlay(const CaptureScreen& screen, std::optional<QImage> frozen, double scale, Mode mode,
                         std::vector<QRectF> displayBounds, OverlayServices services, Log log,
                         std::shared_ptr<OverlayViewPool> views = nullptr);
    // Closes the window.
    ~X11ScreenshotOverlay() override;

    X11ScreenshotOverlay(const X11ScreenshotOverlay&) = delete;
    X11ScreenshotOverlay& operator=(const X11ScreenshotOverlay&) = delete;

    void setCallbacks(Callbacks callbacks) override;
    const CaptureScreen& screen() const override { return m_screen; }
    bool hasFrozen() const override;
    void attachFrozen(const QImage& image) override;
    void addPreCapturedWindowImages(const std::map<std::uint32_t, QImage>& images, bool replace) override;
    void addPreCapturedTrims(const std::map<std::uint32_t, TrimmedWindowImage>& trims) override;
    void tightenPickableWindows() override;
    void snapshotOnScreenWindows(const WindowList& windows) override;
    void seedInitialHover() override;
    void routeDrawingCursor(QPoint global, bool controlHeld) override;
    void show() override;
    void close() override;
    void makeKey() override;
    // Holding both grabs; another overlay of the session that took them since has them instead.
    bool isKey() const override;
    // X11 offers no way to hide a window from other programs' screen captures.
    void setVisibleToOtherApps(bool visible) override { static_cast<void>(visible); }

    // The overlay's window; none once it is closed.
    QWidget* window() const;

private:
    // How often, and how far apart, the grabs are asked for before the session gives up.
    static constexpr int kGrabAttempts = 40;
    static constexpr double kGrabRetrySeconds = 0.05;

    // Takes both grabs, or gives back the one it got and tries again later while attempts are left.
    void takeGrabs(int attemptsLeft);
    void releaseGrabs();
    // The region is taken: the window goes off the screen and, unless the pool keeps it for the
    // next session, lets go of its display-sized frame before the region's picture is rendered.
    void letGoOfWindow();
    // Once the region is marked up in place, the window keeps both grabs but Qt stops sending every
    // event to the view, so the editor's canvas, text fields and toolbar under it get theirs.
    void holdGrabsForEditing();

    const CaptureScreen m_screen;
    std::shared_ptr<MainQueue> m_mainQueue;
    Log m_log;
    std::shared_ptr<OverlayViewPool> m_views;
    QPointer<ScreenshotOverlayView> m_view;
    // Watches the window's input; goes with the window.
    QPointer<x11_screenshot_overlay_detail::PointerReporter> m_pointerReporter;
    // Asked for before the picture came: done when it comes.
    bool m_showRequested = false;
    bool m_keyRequested = false;
    bool m_keyboardGrabbed = false;
    bool m_pointerGrabbed = false;
    // The grabs are the window's alone (holdGrabsForEditing).
    bool m_windowGrabsOnly = false;
    Cancellable m_grabRetry;
    bool m_grabRetryPending = false;
    Lifetime m_lifetime;
};

} // namespace tulvo

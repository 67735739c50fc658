#pragma once

// One selection overlay of a screenshot session: a window over one display that shows that display
// frozen and lets the user pick a region (or a window) in it. The session makes one per display
// through a ScreenshotOverlayFactory, feeds it the frozen picture and window pictures as they
// arrive, and hears its outcome through the callbacks it sets before showing it.
//
// Coordinates: global ones are the desktop's logical pixels (root window space, y down). Main
// thread only.

#include "annotation/AnnotationAction.h"
#include "capture/ScreenRecorder.h"
#include "capture/WindowImageTrimmer.h"
#include "platform/DisplayCapturing.h"
#include "platform/WindowListing.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace tulvo {

class ScreenshotOverlay {
public:
    // What the overlay was opened for. Only the modes this program offers are listed.
    enum class Mode { annotate, captureText, scrollCapture, record, translate };

    // Set by the session before the overlay is shown; each is called on the main thread.
    struct Callbacks {
        // A finished image with the chosen action and its region (global), or a cancel (no region).
        std::function<void(const AnnotationResult& result, const std::optional<QRectF>& rect)> onFinish;
        // The picture (device pixels) of the region picked in text capture: the session closes the
        // overlays, which lets go of the keyboard and the pointer, and then has the text read.
        std::function<void(const QImage& image)> onTextRegion;
        // The picture (device pixels) and region (global) picked in translate mode: the session
        // closes the overlays, then the region's translation card opens.
        std::function<void(const QImage& image, const QRectF& rect)> onTranslateRegion;
        // The region (global) picked for a scrolling capture, the window when one was picked and the
        // overlay's still picture of the region (device pixels, as the capture streams it; null for
        // none): the session closes the overlays, then the scrolling capture starts over the live
        // screen from what the user saw.
        std::function<void(const QRectF& rect, std::optional<std::uint32_t> windowID, const QImage& seen)>
            onScrollRegion;
        // Record mode: the armed region (global) started from its bar, with the window when one was
        // picked and the options chosen there; the session closes the overlays, the recording arms.
        std::function<void(const ScreenRecorder::Pick& pick)> onRecordStart;
        // The overlay began marking up its region in place (or armed it for a recording): the other
        // displays' overlays can go.
        std::function<void()> onBeganAnnotation;
        // A window's picture that was not handed in earlier; blocks, so the overlay calls it off
        // the main thread. Nothing when it cannot be had (the overlay then crops its frozen picture).
        std::function<std::optional<QImage>(std::uint32_t windowID)> captureWindowImage;
        // The pointer moved or a modifier changed while over the overlay (`global`, logical pixels):
        // the session passes it on to every overlay through routeDrawingCursor.
        std::function<void(QPoint global, bool controlHeld)> onCursorMoved;
    };

    virtual ~ScreenshotOverlay() = default;

    virtual void setCallbacks(Callbacks callbacks) = 0;

    // The display the overlay covers.
    virtual const CaptureScreen& screen() const = 0;
    virtual bool hasFrozen() const = 0;
    // The display's frozen picture arrived (device pixels); a pick made while waiting completes now.
    virtual void attachFrozen(const QImage& image) = 0;

    // Pictures of single windows taken in advance, by window id. With `replace` false an image the
    // overlay already holds for a window stays.
    virtual void addPreCapturedWindowImages(const std::map<std::uint32_t, QImage>& images, bool replace) = 0;
    // Windows whose pictures were trimmed to their opaque content; replaces the trim of a window.
    virtual void addPreCapturedTrims(const std::map<std::uint32_t, TrimmedWindowImage>& trims) = 0;
    // Narrows the pickable windows to their trimmed content, once trims are in.
    virtual void tightenPickableWindows() = 0;
    // The windows that can be picked, from the session's window list (frontmost first).
    virtual void snapshotOnScreenWindows(const WindowList& windows) = 0;
    // Hovers whatever lies under the pointer before it first moves.
    virtual void seedInitialHover() = 0;
    // The pointer moved or a modifier changed anywhere on the desktop (`global`, logical pixels).
    virtual void routeDrawingCursor(QPoint global, bool controlHeld) = 0;

    // The overlay's window.
    // Shows it over its display without taking the keyboard; opaque once it has its frozen picture.
    virtual void show() = 0;
    // Takes it off the screen for good.
    virtual void close() = 0;
    // Gives it the keyboard (and the pointer) and raises it.
    virtual void makeKey() = 0;
    virtual bool isKey() const = 0;
    // Whether other programs' screen captures may see the window (a no-op where the desktop cannot
    // hide windows from them).
    virtual void setVisibleToOtherApps(bool visible) = 0;

protected:
    ScreenshotOverlay() = default;
    ScreenshotOverlay(const ScreenshotOverlay&) = default;
    ScreenshotOverlay& operator=(const ScreenshotOverlay&) = default;
};

class ScreenshotOverlayFactory {
public:
    virtual ~ScreenshotOverlayFactory() = default;

    // An overlay over `screen`, not shown yet; `frozen` is its picture when the display is frozen
    // already, `scale` its device pixels per logical pixel.
    virtual std::unique_ptr<ScreenshotOverlay> makeOverlay(const CaptureScreen& screen,
                                                           std::optional<QImage> frozen, double scale,
                                                           ScreenshotOverlay::Mode mode) = 0;

protected:
    ScreenshotOverlayFactory() = default;
    ScreenshotOverlayFactory(const ScreenshotOverlayFactory&) = default;
    ScreenshotOverlayFactory& operator=(const ScreenshotOverlayFactory&) = default;
};

} // namespace tulvo

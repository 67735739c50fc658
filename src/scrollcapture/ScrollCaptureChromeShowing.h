#pragma once

// The windows of a running scrolling capture as the session drives them: the border around the
// region, the heads-up bar under it and the live preview beside it, shown together when a session
// starts and closed together when it ends. Declared here so the session needs none of the widgets;
// the application implements it over the views.
//
// Rectangles are in the desktop's logical pixels (y down). Main thread.

#include <QRectF>

#include <functional>

namespace tulvo {

class ScrollCaptureHUDModel;

class ScrollCaptureChromeShowing {
public:
    // What the bar's buttons do.
    struct Actions {
        std::function<void()> onFinish;
        std::function<void()> onCancel;
        std::function<void()> onToggleMode;
    };

    virtual ~ScrollCaptureChromeShowing() = default;

    // Shows the border around `region`, the bar and the preview over `model` (which outlives them).
    virtual void show(const QRectF& region, ScrollCaptureHUDModel& model, Actions actions) = 0;
    // The border's waiting colour (orange) or its running one; nothing while nothing is shown.
    virtual void setPaused(bool paused) = 0;
    // Takes every window off the screen; nothing when none is shown.
    virtual void close() = 0;
    // Whether a window lies over the region (only where the screen leaves no room beside it).
    virtual bool overlapsRegion() const = 0;
    // Hides the windows that lie over the region while its frames are grabbed, or shows them again.
    virtual void setHiddenWhileGrabbing(bool hidden) = 0;

protected:
    ScrollCaptureChromeShowing() = default;
    ScrollCaptureChromeShowing(const ScrollCaptureChromeShowing&) = default;
    ScrollCaptureChromeShowing& operator=(const ScrollCaptureChromeShowing&) = default;
};

} // namespace tulvo

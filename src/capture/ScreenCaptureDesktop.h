#pragma once

// What screen capture asks of the desktop: the grabbing services, opened once capture starts, and
// the grab of single keys the capture cards close with (Escape).
//
// Main thread.

#include "platform/DisplayCapturing.h"
#include "platform/GlobalHotKeyGrabbing.h"

#include <QString>

#include <expected>
#include <functional>
#include <memory>

namespace tulvo {

class Clock;
class ElementDetecting;
class MainQueue;
class WindowImageCapturing;
class WindowListing;

// What screen captures are taken through: the displays' pictures, the list of windows on screen and
// single windows' pictures (any thread may use them), and the other applications' interface
// elements that the selection overlay offers (main thread; none where the desktop has no
// accessibility service to ask).
struct ScreenCapturePlatform {
    std::shared_ptr<DisplayCapturing> displays;
    std::shared_ptr<WindowListing> windows;
    std::shared_ptr<WindowImageCapturing> windowImages;
    std::shared_ptr<ElementDetecting> elements;
};

class ScreenCaptureDesktop : public virtual HotKeyGrabbingMaking {
public:
    virtual ~ScreenCaptureDesktop() = default;

    // Grabbing the screen, or why it cannot be grabbed, in words for people. Grab durations are read
    // from `clock` and each grab's timing line goes to `log`; `scaleOf` answers a display's device
    // pixels per logical pixel by its name, and the desktop's as a whole (the primary display's) for
    // an empty name; it is called from the grabbing threads, so it answers from what the main thread
    // read beforehand. The element detector answers through `mainQueue`.
    virtual std::expected<ScreenCapturePlatform, QString>
    openScreenCapture(std::shared_ptr<const Clock> clock,
                      std::function<double(const QString& displayName)> scaleOf,
                      DisplayCapturing::GrabLog log, std::shared_ptr<MainQueue> mainQueue) = 0;

protected:
    ScreenCaptureDesktop() = default;
    ScreenCaptureDesktop(const ScreenCaptureDesktop&) = default;
    ScreenCaptureDesktop& operator=(const ScreenCaptureDesktop&) = default;
};

} // namespace tulvo

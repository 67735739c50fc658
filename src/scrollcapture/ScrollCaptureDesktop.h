#pragma once

// What scrolling capture asks of the desktop besides the screen grabbing it shares with screenshots:
// its own key grabs (Escape and Return end a session), the scroll bars under a region, and the
// opening of what a session needs of its own when it starts.
//
// Main thread.

#include "capture/ScreenCaptureDesktop.h"
#include "platform/GlobalHotKeyGrabbing.h"

#include <QString>

#include <expected>
#include <memory>

namespace tulvo {

class RegionFrameStreaming;
class ScrollBarAccess;
class ScrollWheelPosting;
class ScrollWheelTurnWatching;

// What a scrolling capture session opens of its own when it starts: the live stream of a region and
// the wheel poster, which posts at the desktop's scale of that moment.
struct ScrollCaptureSessionPlatform {
    std::shared_ptr<RegionFrameStreaming> streaming;
    std::shared_ptr<ScrollWheelPosting> wheel;
};

// Opens a session's own services when it starts, or says why they cannot be opened, in words for
// people.
class ScrollCaptureSessionOpening {
public:
    virtual ~ScrollCaptureSessionOpening() = default;
    virtual std::expected<ScrollCaptureSessionPlatform, QString> openSession(double desktopScale) = 0;

protected:
    ScrollCaptureSessionOpening() = default;
    ScrollCaptureSessionOpening(const ScrollCaptureSessionOpening&) = default;
    ScrollCaptureSessionOpening& operator=(const ScrollCaptureSessionOpening&) = default;
};

// What scrolling capture needs of the desktop besides the screen grabbing it shares with screenshots:
// the scroll bars under a region where the desktop can tell them (none: no position), the opening
// of a session's own services (none: scrolling capture is not offered) and the user's wheel turns
// (none: the desktop cannot report them; the end of a document is then told by the frames alone).
struct ScrollCapturePlatform {
    std::shared_ptr<ScrollBarAccess> scrollBars;
    std::shared_ptr<ScrollCaptureSessionOpening> sessions;
    std::shared_ptr<ScrollWheelTurnWatching> wheelTurns = nullptr;
};

class ScrollCaptureDesktop : public virtual HotKeyGrabbingMaking {
public:
    virtual ~ScrollCaptureDesktop() = default;

    // Scrolling capture over the screen grabbing `screen` (the displays, windows and elements it
    // shares), or why it is not offered. Opens nothing of a session's own: that waits for the session.
    virtual std::expected<ScrollCapturePlatform, QString>
    openScrollCapture(const ScreenCapturePlatform& screen)
    {
        (void)screen;
        return std::unexpected(QStringLiteral("scrolling capture is not offered on this desktop"));
    }

protected:
    ScrollCaptureDesktop() = default;
    ScrollCaptureDesktop(const ScrollCaptureDesktop&) = default;
    ScrollCaptureDesktop& operator=(const ScrollCaptureDesktop&) = default;
};

} // namespace tulvo

#pragma once

// Posting scroll-wheel events, as automatic scrolling does to move the content under a capture
// region: through the input stream like the user's own mouse, or to the window of one process under
// a point. The Linux layer does it with XTEST and XSendEvent; tests record what was posted.
//
// Coordinates: logical pixels of the desktop (origin at the top-left corner of the root window, y
// down), as Qt's global positions and the window list give them.

#include <QPoint>

#include <cstdint>
#include <optional>

namespace tulvo {

class ScrollWheelPosting {
public:
    virtual ~ScrollWheelPosting() = default;

    // Whether this process can post wheel events at all (never asks the user anything).
    virtual bool canPost() = 0;

    // Moves the pointer to `point`.
    virtual void warpPointer(QPoint point) = 0;

    // Posts one vertical wheel movement of `wheelDelta` lines: positive moves towards the start of
    // the content (wheel up), negative towards its end; 0 posts nothing.
    //  - `process` empty: into the input stream, where the pointer is (the caller keeps the pointer
    //    inside the region it scrolls);
    //  - `process` set: to that process's window under `point` only; nothing when it has none there.
    virtual void postWheel(int wheelDelta, QPoint point, std::optional<std::int32_t> process) = 0;

protected:
    ScrollWheelPosting() = default;
    ScrollWheelPosting(const ScrollWheelPosting&) = default;
    ScrollWheelPosting& operator=(const ScrollWheelPosting&) = default;
};

} // namespace tulvo

#pragma once

// What the capture coordinator asks of the application around a capture: to get the screen ready
// (hide its own panel, for example) before a session starts. The coordinator holds its host weakly;
// without one, captures start after the extra delay alone.
//
// Main thread only.

#include <functional>

namespace tulvo {

class CaptureHost {
public:
    virtual ~CaptureHost() = default;

    // Gets the screen ready for a capture, then runs `then` on the main thread, no earlier than
    // `extraDelay` seconds from now (0, negative or NaN: no wait of its own beyond the preparation).
    virtual void prepareForCapture(double extraDelay, std::function<void()> then) = 0;

protected:
    CaptureHost() = default;
    CaptureHost(const CaptureHost&) = default;
    CaptureHost& operator=(const CaptureHost&) = default;
};

} // namespace tulvo

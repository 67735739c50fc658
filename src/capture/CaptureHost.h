#pragma once

// What the capture coordinator asks of the application around a capture: to get the screen ready
// (hide its own panel, for example) before a session starts. The coordinator holds its host weakly;
// without one, captures start after the extra delay alone.
//
// A window of the program that a capture must not see (the clipboard panel) steps aside through
// CaptureObstruction, which its owner adds to the capture side that runs the captures
// (CaptureObstructions) while the window exists.
//
// Main thread only.

#include "core/Subscription.h"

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

class CaptureObstruction {
public:
    virtual ~CaptureObstruction() = default;

    // Whether it is on screen where a capture would see it now.
    virtual bool obstructsCapture() const = 0;
    // Leaves the screen, then runs `gone` on the main thread.
    virtual void stepAsideForCapture(std::function<void()> gone) = 0;

protected:
    CaptureObstruction() = default;
    CaptureObstruction(const CaptureObstruction&) = default;
    CaptureObstruction& operator=(const CaptureObstruction&) = default;
};

class CaptureObstructions {
public:
    virtual ~CaptureObstructions() = default;

    // Captures ask `obstruction` (which must outlive the subscription) to step aside until the
    // subscription ends. One at a time: a later one takes the place of an earlier one.
    [[nodiscard]] virtual Subscription addObstruction(CaptureObstruction& obstruction) = 0;

protected:
    CaptureObstructions() = default;
    CaptureObstructions(const CaptureObstructions&) = default;
    CaptureObstructions& operator=(const CaptureObstructions&) = default;
};

} // namespace tulvo

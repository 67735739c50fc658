#pragma once

// The countdown of a delayed screenshot: a small round panel over the middle of a screen that shows
// the whole seconds left, above other windows, without taking the keyboard or the pointer. It lowers
// its number once a second and, when the number would reach 0, closes and calls its completion.
//
// The capture coordinator makes one per delayed capture through CaptureCountdowns; the application
// gives it the panel form (PanelCaptureCountdown), tests a fake. Main thread only.

#include <QRectF>

#include <functional>
#include <memory>

namespace tulvo {

class CaptureCountdown {
public:
    virtual ~CaptureCountdown() = default;

    // Shows `seconds` (at least 1) centred on `frame` (global logical pixels; the empty rectangle
    // centres it on the origin) and counts down; `completion` runs once, `seconds` seconds from now,
    // after the panel has closed. Called once per countdown.
    virtual void run(int seconds, const QRectF& frame, std::function<void()> completion) = 0;
    // Stops the count and closes the panel without calling the completion. Nothing when the
    // countdown has finished or was never run.
    virtual void cancel() = 0;

protected:
    CaptureCountdown() = default;
    CaptureCountdown(const CaptureCountdown&) = default;
    CaptureCountdown& operator=(const CaptureCountdown&) = default;
};

class CaptureCountdowns {
public:
    virtual ~CaptureCountdowns() = default;

    // A new countdown, not running yet.
    virtual std::shared_ptr<CaptureCountdown> makeCountdown() = 0;

protected:
    CaptureCountdowns() = default;
    CaptureCountdowns(const CaptureCountdowns&) = default;
    CaptureCountdowns& operator=(const CaptureCountdowns&) = default;
};

} // namespace tulvo

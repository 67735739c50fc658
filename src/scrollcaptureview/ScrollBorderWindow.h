#pragma once

// The thin frame around a scrolling capture's region for the whole session: accent while capture
// runs, orange while it waits (tracking lost, or the pointer left the region in automatic mode).
//
// The window is the region enlarged by 3 points on every side, cut to the 2-point band from 3 to 1
// points outside the region: the line never covers a captured pixel, and the window has no pixels
// over the region, so grabs of the region never see it (with or without a compositing manager). It
// lets every click through. Main thread.

#include "scrollcaptureview/ScrollCaptureChrome.h"

#include <QColor>
#include <QRectF>

#include <memory>

class QWidget;

namespace tulvo {

class ScrollBorderWindow {
public:
    static constexpr double outset = 3;
    static constexpr double lineWidth = 2;

    // Creates and shows the window around `region`.
    ScrollBorderWindow(const QRectF& region, const ScrollCaptureChromeDeps& deps);
    ~ScrollBorderWindow();
    ScrollBorderWindow(const ScrollBorderWindow&) = delete;
    ScrollBorderWindow& operator=(const ScrollBorderWindow&) = delete;

    // Orange while paused, the accent otherwise.
    void setPaused(bool paused);
    bool isPaused() const;
    // The colour the line is drawn in now.
    QColor lineColor() const;
    // Takes the window off the screen; the owner drops it afterwards.
    void orderOut();

    // The window's frame: the region enlarged by `outset`.
    static QRectF frameFor(const QRectF& region);
    // The window, for tests; null after orderOut().
    QWidget* window() const;

private:
    class Frame;
    std::unique_ptr<Frame> m_frame;
};

} // namespace tulvo

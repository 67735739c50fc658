#pragma once

// Other applications' interface elements as far as reading the position of a scroll area goes: the
// element at a point, its parents, a scroll area's vertical scroll bar and that bar's value. The
// Linux layer asks AT-SPI; tests build a tree by hand.
//
// Threads: every call of an element and elementAt() may block while the other application answers
// (each within the implementation's time-out), so they are made only inside a job given to post(),
// never on the main thread.

#include <QPoint>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

class AccessibleScrollElement {
public:
    virtual ~AccessibleScrollElement() = default;

    // Whether the element is a scroll area (a pane whose content scrolls); false when its role is
    // another or cannot be read.
    virtual bool isScrollArea() = 0;
    // Its parent; null at the top or when it cannot be read.
    virtual std::shared_ptr<AccessibleScrollElement> parent() = 0;
    // A scroll area's vertical scroll bar; null when it has none (or only a horizontal one) or it
    // cannot be read.
    virtual std::shared_ptr<AccessibleScrollElement> verticalScrollBar() = 0;
    // A scroll bar's position as a fraction of its range (0 at the start, 1 at the end), as the
    // application reports it: possibly outside 0 ... 1, or not a number. Empty when it cannot be
    // read or has no numeric value.
    virtual std::optional<double> fraction() = 0;

protected:
    AccessibleScrollElement() = default;
    AccessibleScrollElement(const AccessibleScrollElement&) = default;
    AccessibleScrollElement& operator=(const AccessibleScrollElement&) = default;
};

class ScrollBarAccess {
public:
    virtual ~ScrollBarAccess() = default;

    // Whether other applications' elements can be read at all (the accessibility service answers).
    // Any thread.
    virtual bool isAvailable() = 0;
    // Runs `job` on the thread where the calls of this interface are made, after the jobs posted
    // before it. Any thread.
    virtual void post(std::function<void()> job) = 0;
    // Inside a job: the innermost element of process `pid` at `point` (logical pixels of the desktop,
    // origin top-left); null when there is none or the application does not answer.
    virtual std::shared_ptr<AccessibleScrollElement> elementAt(std::int32_t pid, QPoint point) = 0;

protected:
    ScrollBarAccess() = default;
    ScrollBarAccess(const ScrollBarAccess&) = default;
    ScrollBarAccess& operator=(const ScrollBarAccess&) = default;
};

} // namespace tulvo

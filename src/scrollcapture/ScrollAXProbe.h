#pragma once

// Reads how far the content under a capture region has scrolled, from the vertical scroll bar of
// the scroll area under the region's centre as the accessibility service tells it. Optional: when
// anything is missing (no accessibility service, no window, no scroll area, no vertical bar) there
// is no probe and the session runs without a position.
//
// Threads: made and used on the main thread, but every question to the other application runs on
// the accessibility service's thread and the answer comes back through the main queue, so a busy
// application never holds up the main thread.

#include "core/Lifetime.h"

#include <QPoint>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

class AccessibleScrollElement;
class ElementDetecting;
class MainQueue;
class ScrollBarAccess;
class ScrollTargetResolver;

class ScrollAXProbe {
public:
    // The walk up from the element at the point looks at no more than this many elements (the
    // element itself and its ancestors).
    static constexpr int kMaxWalk = 24;

    // Finds the probe for `point` (logical pixels of the desktop, origin top-left): the owner of the
    // window under it (`targets`), asked to expose its elements (`detector`), then the element at the
    // point and up to its scroll area and that area's vertical scroll bar. `done` gets the probe, or
    // null, on the main thread unless `owner` has ended by then.
    static void find(QPoint point, const ScrollTargetResolver& targets, ElementDetecting* detector,
                     std::shared_ptr<ScrollBarAccess> access, std::shared_ptr<MainQueue> mainQueue,
                     const Lifetime& owner, std::function<void(std::unique_ptr<ScrollAXProbe>)> done);

    // The walk from `element`: the vertical scroll bar of the first scroll area among it and its
    // ancestors (at most kMaxWalk elements); null when a scroll area without a vertical bar comes
    // first, a parent cannot be read, or no scroll area is found. Blocks: for the access thread only.
    static std::shared_ptr<AccessibleScrollElement>
    scrollBarAbove(std::shared_ptr<AccessibleScrollElement> element);
    // A reported fraction as the probe gives it: clamped to 0 ... 1; nothing when not finite.
    static std::optional<double> clampedFraction(std::optional<double> reported);

    // Reads the bar's position (0 ... 1, or nothing) and hands it to `done` on the main thread unless
    // `owner` has ended by then.
    void value(const Lifetime& owner, std::function<void(std::optional<double>)> done) const;

private:
    ScrollAXProbe(std::shared_ptr<AccessibleScrollElement> scrollBar, std::shared_ptr<ScrollBarAccess> access,
                  std::shared_ptr<MainQueue> mainQueue);

    std::shared_ptr<AccessibleScrollElement> m_scrollBar;
    std::shared_ptr<ScrollBarAccess> m_access;
    std::shared_ptr<MainQueue> m_mainQueue;
};

} // namespace tulvo

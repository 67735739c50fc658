#include "scrollcapture/ScrollAXProbe.h"

#include "core/MainQueue.h"
#include "platform/ElementDetecting.h"
#include "platform/ScrollBarAccess.h"
#include "scrollcapture/ScrollDriver.h"

#include <algorithm>
#include <cmath>

namespace tulvo {

ScrollAXProbe::ScrollAXProbe(std::shared_ptr<AccessibleScrollElement> scrollBar,
                             std::shared_ptr<ScrollBarAccess> access, std::shared_ptr<MainQueue> mainQueue)
    : m_scrollBar(std::move(scrollBar)), m_access(std::move(access)), m_mainQueue(std::move(mainQueue))
{
}

void ScrollAXProbe::find(QPoint point, const ScrollTargetResolver& targets, ElementDetecting* detector,
                         std::shared_ptr<ScrollBarAccess> access, std::shared_ptr<MainQueue> mainQueue,
                         const Lifetime& owner, std::function<void(std::unique_ptr<ScrollAXProbe>)> done)
{
    auto answer = owner.bind(std::move(done));
    const std::optional<std::int32_t> pid =
        access && access->isAvailable() ? targets.ownerPIDAtPoint(point) : std::nullopt;
    if (!pid) {
        // Answered like a search that found nothing: later, on the main thread.
        mainQueue->async([answer]() mutable { answer(nullptr); });
        return;
    }
    if (detector) detector->enableAccessibility(*pid);
    ScrollBarAccess& thread = *access;
    thread.post([pid = *pid, point, access = std::move(access), mainQueue,
                 answer = std::move(answer)]() mutable {
        std::shared_ptr<AccessibleScrollElement> scrollBar = scrollBarAbove(access->elementAt(pid, point));
        mainQueue->async([scrollBar = std::move(scrollBar), access = std::move(access), mainQueue,
                          answer = std::move(answer)]() mutable {
            answer(scrollBar ? std::unique_ptr<ScrollAXProbe>(new ScrollAXProbe(
                                   std::move(scrollBar), std::move(access), std::move(mainQueue)))
                             : nullptr);
        });
    });
}

std::shared_ptr<AccessibleScrollElement>
ScrollAXProbe::scrollBarAbove(std::shared_ptr<AccessibleScrollElement> element)
{
    for (int examined = 0; examined < kMaxWalk && element; ++examined) {
        // The first scroll area decides: one without a vertical bar ends the search.
        if (element->isScrollArea()) return element->verticalScrollBar();
        element = element->parent();
    }
    return nullptr;
}

std::optional<double> ScrollAXProbe::clampedFraction(std::optional<double> reported)
{
    if (!reported || !std::isfinite(*reported)) return std::nullopt;
    return std::clamp(*reported, 0.0, 1.0);
}

void ScrollAXProbe::value(const Lifetime& owner, std::function<void(std::optional<double>)> done) const
{
    auto answer = onMainThread<std::optional<double>>(m_mainQueue, owner, std::move(done));
    m_access->post([scrollBar = m_scrollBar, answer = std::move(answer)] {
        answer(clampedFraction(scrollBar->fraction()));
    });
}

} // namespace tulvo

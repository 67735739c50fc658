#include "panel/CategoryTabRules.h"

#include <algorithm>
#include <cmath>

namespace tulvo::CategoryTabRules {

int slotAt(double x, int count, double stride)
{
    const int slot = static_cast<int>(std::floor(x / stride));
    return std::clamp(slot, 0, std::max(count - 1, 0));
}

std::optional<int> hoveredSlot(double x, bool insideRow, int count, double stride)
{
    if (!insideRow) return std::nullopt;
    const int slot = static_cast<int>(std::floor(x / stride));
    if (slot < 0 || slot >= count) return std::nullopt;
    return slot;
}

int strideTargetIndex(int start, double dx, int count, double stride)
{
    // std::round rounds halves away from zero.
    const int target = start + static_cast<int>(std::round(dx / stride));
    return std::clamp(target, 0, std::max(count - 1, 0));
}

double strideOffset(int index, const std::optional<TabDrag>& drag, double stride)
{
    if (!drag) return 0;
    const int s = drag->startIndex;
    const int t = drag->targetIndex;
    if (index == s) return drag->translationX;
    if (s < index && index <= t) return -stride;
    if (t <= index && index < s) return stride;
    return 0;
}

double pillWidth(const QString& id, const PillWidths& widths)
{
    const auto found = widths.find(id);
    return found == widths.end() ? kBarUnmeasuredWidth : found->second;
}

double centerX(int index, const std::vector<QString>& order, const PillWidths& widths)
{
    double x = 0;
    for (int i = 0; i < index; ++i)
        x += pillWidth(order[static_cast<std::size_t>(i)], widths) + kBarSpacing;
    return x + pillWidth(order[static_cast<std::size_t>(index)], widths) / 2;
}

int centerTargetIndex(int start, double translation, const std::vector<QString>& order,
                      const PillWidths& widths)
{
    const int count = static_cast<int>(order.size());
    if (start < 0 || start >= count) return start;
    const double moved = centerX(start, order, widths) + translation;
    int target = start;
    if (translation > 0) {
        for (int i = start + 1; i < count; ++i)
            if (centerX(i, order, widths) < moved) target = i;
    } else if (translation < 0) {
        for (int i = start - 1; i >= 0; --i)
            if (centerX(i, order, widths) > moved) target = i;
    }
    return target;
}

double centerOffset(int index, const std::optional<TabDrag>& drag, const std::vector<QString>& order,
                    const PillWidths& widths)
{
    if (!drag) return 0;
    const int s = drag->startIndex;
    if (s < 0 || s >= static_cast<int>(order.size())) return 0;
    const double slot = pillWidth(order[static_cast<std::size_t>(s)], widths) + kBarSpacing;
    return strideOffset(index, drag, slot);
}

void PressTracker::press(double x)
{
    m_startX = x;
    m_pressed = true;
    m_didDrag = false;
}

std::optional<double> PressTracker::move(double x)
{
    if (!m_pressed) return std::nullopt;
    const double dx = x - m_startX;
    if (!m_didDrag && std::abs(dx) < m_threshold) return std::nullopt;
    m_didDrag = true;
    return dx;
}

PressEnd PressTracker::release(int clickCount)
{
    if (!m_pressed) return PressEnd::none;
    const PressEnd end = m_didDrag        ? PressEnd::dragEnd
                         : clickCount < 2 ? PressEnd::select
                                          : PressEnd::doubleClick;
    m_pressed = false;
    m_didDrag = false;
    return end;
}

bool dropAcceptable(bool draggingOut, bool manualCategory)
{
    return draggingOut && manualCategory;
}

bool dropTakesClips(bool draggingOut, bool manualCategory, bool haveClipIDs)
{
    return dropAcceptable(draggingOut, manualCategory) && haveClipIDs;
}

} // namespace tulvo::CategoryTabRules

#include "panelview/BarStripScrolling.h"

#include <algorithm>
#include <cmath>

namespace tulvo::barstrip {

double cardWidth(double stripHeight)
{
    return std::max(stripHeight - kPaddingTop - kPaddingBottom, kMinimumCardWidth);
}

double maxOffset(double contentWidth, double visibleWidth)
{
    return std::max(0.0, contentWidth - visibleWidth);
}

double clampOffset(double x, double maximum)
{
    if (std::isnan(x)) return 0;
    return std::min(maximum, std::max(x, 0.0));
}

std::optional<double> wheelTarget(const Wheel& wheel, double current, double maximum)
{
    if (wheel.phased) return std::nullopt;
    if (!(std::abs(wheel.dy) > std::abs(wheel.dx)) || wheel.dy == 0) return std::nullopt;
    const double factor = wheel.precise ? 1 : kLineWheelFactor;
    return clampOffset(current - wheel.dy * factor, maximum);
}

std::optional<double> pageTarget(bool forward, double current, double visibleWidth, double maximum)
{
    const double step = visibleWidth * kPageFraction;
    if (step <= 0) return std::nullopt;
    return clampOffset(forward ? current + step : current - step, maximum);
}

std::optional<double> nudgeTarget(const QRectF& rect, double margin, double visibleX, double current,
                                  double visibleWidth, double maximum)
{
    if (visibleWidth <= rect.width() + 2 * margin) return std::nullopt;
    const double left = rect.left() + visibleX;
    const double right = rect.right() + visibleX;
    double target = current;
    if (left - current < margin) {
        target = left - margin;
    } else if (right - current > visibleWidth - margin) {
        target = right - (visibleWidth - margin);
    }
    target = clampOffset(target, maximum);
    if (std::abs(target - current) < 0.5) return std::nullopt;
    return target;
}

std::optional<int> viewportEdgeCard(bool first, double visibleX, double visibleWidth, double cardWidth,
                                    int count)
{
    if (count <= 0) return std::nullopt;
    const double stride = cardWidth + kCardSpacing;
    const double index = first ? std::ceil((visibleX - kPaddingLeading) / stride - 0.001)
                               : std::floor((visibleX + visibleWidth - kPaddingLeading) / stride) - 1;
    return std::min(std::max(static_cast<int>(index), 0), count - 1);
}

double maximumBarHeight(std::optional<double> screenAvailableHeight)
{
    if (!screenAvailableHeight) return kMaximumBarHeight;
    return std::min(*screenAvailableHeight - kScreenHeadroom, kMaximumBarHeight);
}

double draggedBarHeight(BarEdge edge, double startHeight, double dy, double maximum)
{
    const double wanted = edge == BarEdge::bottom ? startHeight - dy : startHeight + dy;
    return std::min(std::max(wanted, kMinimumBarHeight), maximum);
}

bool cardLooksSelected(const PanelSelection& selection, bool inMultiSelection, ClipID id)
{
    return !selection.loadMoreRowSelected && (selection.selectedID == id || inMultiSelection);
}

EmptyState emptyState(bool queryEmpty, bool manualCategorySelected)
{
    if (queryEmpty && manualCategorySelected) return {QStringLiteral("folder"), "panel.manualEmpty"};
    if (!queryEmpty) return {QStringLiteral("magnifyingglass"), "panel.noMatches"};
    return {QStringLiteral("doc.on.clipboard"), "panel.noHistory"};
}

} // namespace tulvo::barstrip

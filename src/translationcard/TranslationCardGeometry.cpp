#include "translationcard/TranslationCardGeometry.h"

#include <algorithm>
#include <cmath>

namespace tulvo::TranslationCardGeometry {

namespace geometry_detail {

bool isOccupied(QPointF place, const std::vector<QRectF>& occupied)
{
    return std::ranges::any_of(occupied, [place](const QRectF& frame) {
        return std::abs(frame.x() - place.x()) < gap && std::abs(frame.y() - place.y()) < gap;
    });
}

} // namespace geometry_detail

QPointF topRight(QSizeF size, QRectF bounds, const std::vector<QRectF>& occupied)
{
    const double top = bounds.y() + bounds.height();
    const double columnTop = top - size.height() - edgeInset;
    double x = bounds.x() + bounds.width() - size.width() - edgeInset;
    double y = columnTop;
    for (int move = 0; move < maximumCascadeMoves; ++move) {
        if (!geometry_detail::isOccupied({x, y}, occupied)) break;
        y -= cascade;
        if (y < bounds.y() + edgeInset) {
            y = columnTop;
            x -= size.width() + gap;
        }
    }
    return {std::max(x, bounds.x() + edgeInset), y};
}

QRectF resized(QRectF initial, QSizeF delta, QSizeF minimum, QSizeF limit)
{
    const double width = std::min(std::max(minimum.width(), limit.width()),
                                  std::max(minimum.width(), initial.width() + delta.width()));
    const double height = std::min(std::max(minimum.height(), limit.height()),
                                   std::max(minimum.height(), initial.height() - delta.height()));
    const double top = initial.y() + initial.height();
    return {initial.x(), top - height, width, height};
}

double stackedHeight(double content, double chrome, double minimum, double limit,
                     std::optional<double> userHeight)
{
    double height = std::min(limit, content + chrome);
    if (userHeight) height = std::min(height, *userHeight);
    return std::max(minimum, height);
}

QRectF keepingTop(QRectF frame, double height)
{
    return {frame.x(), frame.y() + frame.height() - height, frame.width(), height};
}

bool scrolls(double contentHeight, double chrome, double cardHeight)
{
    return contentHeight + chrome > cardHeight + 1;
}

QRectF constrained(QRectF frame, QRectF visible)
{
    const double width = std::min(frame.width(), visible.width());
    const double height = std::min(frame.height(), visible.height());
    const double x = std::min(std::max(frame.x(), visible.x()), visible.x() + visible.width() - width);
    const double y = std::min(std::max(frame.y(), visible.y()), visible.y() + visible.height() - height);
    return {x, y, width, height};
}

QRectF toYDown(QRectF yUp, QRectF primary)
{
    const double primaryBottom = primary.y() + primary.height();
    return {yUp.x() + primary.x(), primaryBottom - yUp.y() - yUp.height(), yUp.width(), yUp.height()};
}

QRectF toYUp(QRectF yDown, QRectF primary)
{
    const double primaryBottom = primary.y() + primary.height();
    return {yDown.x() - primary.x(), primaryBottom - yDown.y() - yDown.height(), yDown.width(),
            yDown.height()};
}

QPointF pointToYUp(QPointF yDown, QRectF primary)
{
    return {yDown.x() - primary.x(), primary.y() + primary.height() - yDown.y()};
}

} // namespace tulvo::TranslationCardGeometry

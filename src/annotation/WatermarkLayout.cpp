#include "annotation/WatermarkLayout.h"

#include "annotation/ElementBounds.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tulvo::annotation::WatermarkLayout {

namespace {

// The gap between tiles, in font sizes at spacing 1.
constexpr double kGapRatio = 3;
// Tiles never touch, whatever spacing is asked for.
constexpr double kMinimumSpacing = 0.1;
constexpr double kMinimumStep = 1;
// Columns and rows beyond the farthest canvas corner, so staggered and turned rows still reach it.
constexpr int kExtraColumns = 2;
constexpr int kExtraRows = 1;

Size tileSize(const QString& text, double fontSize)
{
    return ElementBounds::textSize(text.isEmpty() ? QStringLiteral(" ") : text, fontSize);
}

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180;
}

// `local` turned by the angle and placed at `origin`.
Point place(Point local, double angle, Point origin)
{
    const double cosine = std::cos(angle);
    const double sine = std::sin(angle);
    return {origin.x + local.x * cosine - local.y * sine, origin.y + local.x * sine + local.y * cosine};
}

} // namespace

Point anchor(Size canvas, Size offset)
{
    return {canvas.width / 2 + offset.width, canvas.height / 2 + offset.height};
}

std::vector<Point> tileCenters(const QString& text, double fontSize, double angleDegrees, double spacing,
                               Size offset, Size canvas)
{
    if (!(canvas.width > 0) || !(canvas.height > 0)) return {};
    const Size step = tileStep(text, fontSize, spacing);
    const double columnStep = step.width;
    const double rowStep = step.height;
    const Point center = anchor(canvas, offset);
    double reach = 0;
    for (const Point corner :
         {Point{0, 0}, Point{canvas.width, 0}, Point{0, canvas.height}, Point{canvas.width, canvas.height}})
        reach = std::max(reach, distance(center, corner));
    const double columnReach = std::ceil(reach / columnStep) + kExtraColumns;
    const double rowReach = std::ceil(reach / rowStep) + kExtraRows;
    // A size or offset that is not a number leaves nothing to lay out.
    if (!std::isfinite(columnReach) || !std::isfinite(rowReach) || !std::isfinite(angleDegrees)) return {};
    const auto columns = static_cast<long long>(columnReach);
    const auto rows = static_cast<long long>(rowReach);
    const double angle = radians(angleDegrees);
    std::vector<Point> centers;
    centers.reserve(static_cast<std::size_t>((2 * columns + 1) * (2 * rows + 1)));
    for (long long row = -rows; row <= rows; ++row) {
        const double shift = row % 2 != 0 ? columnStep / 2 : 0;
        for (long long column = -columns; column <= columns; ++column)
            centers.push_back(
                place({static_cast<double>(column) * columnStep + shift, static_cast<double>(row) * rowStep},
                      angle, center));
    }
    return centers;
}

Size tileStep(const QString& text, double fontSize, double spacing)
{
    const Size tile = tileSize(text, fontSize);
    const double gap = fontSize * kGapRatio * std::max(spacing, kMinimumSpacing);
    return {std::max(tile.width + gap, kMinimumStep), std::max(tile.height + gap, kMinimumStep)};
}

std::array<Point, 4> centerTileCorners(const QString& text, double fontSize, double angleDegrees, Size offset,
                                       Size canvas)
{
    const Size tile = tileSize(text, fontSize);
    const double halfWidth = tile.width / 2;
    const double halfHeight = tile.height / 2;
    const double angle = radians(angleDegrees);
    const Point center = anchor(canvas, offset);
    return {place({-halfWidth, -halfHeight}, angle, center), place({halfWidth, -halfHeight}, angle, center),
            place({halfWidth, halfHeight}, angle, center), place({-halfWidth, halfHeight}, angle, center)};
}

bool centerTileHitTest(const QString& text, double fontSize, double angleDegrees, Size offset, Size canvas,
                       Point point, double tolerance)
{
    if (text.isEmpty() || !(canvas.width > 0) || !(canvas.height > 0)) return false;
    const Size tile = tileSize(text, fontSize);
    const Point delta = point - anchor(canvas, offset);
    const double angle = radians(angleDegrees);
    const double cosine = std::cos(angle);
    const double sine = std::sin(angle);
    const double along = delta.x * cosine + delta.y * sine;
    const double across = -delta.x * sine + delta.y * cosine;
    return std::abs(along) <= tile.width / 2 + tolerance && std::abs(across) <= tile.height / 2 + tolerance;
}

} // namespace tulvo::annotation::WatermarkLayout

#include "annotation/SelectionHandles.h"

#include "annotation/ElementBounds.h"
#include "annotation/ElementKind.h"
#include "annotation/LeaderSupport.h"
#include "annotation/SegmentCurve.h"
#include "annotation/WatermarkLayout.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace tulvo::annotation {

namespace {

double toRadians(double degrees)
{
    return degrees * std::numbers::pi / 180;
}

// The mid points of a segment or leader, or the apex of its single bend.
void appendBendHandles(std::vector<HandlePoint>& list, Point start, Point end, const AnnotationStyle& style)
{
    if (style.midPoints && !style.midPoints->empty()) {
        for (std::size_t index = 0; index < style.midPoints->size(); ++index)
            list.push_back({Handle::midPoint(static_cast<int>(index)), (*style.midPoints)[index]});
        return;
    }
    list.push_back({Handle::curveMid(), SegmentCurve::apex(start, end, style.curvature)});
}

std::vector<HandlePoint> pointHandles(const AnnotationElement& element)
{
    const ElementKind& kind = kindOf(element);
    const Rect body = kind.bodyRect(element);
    std::vector<HandlePoint> list = kind.bodyHandles(element, body);
    if (!kind.supportsLeader()) return list;

    if (const std::optional<Point> tip = element.style.leaderTip) {
        list.push_back({Handle::segmentEnd(), *tip});
        const Point start = LeaderSupport::leaderStart(element, body).value_or(body.center());
        appendBendHandles(list, start, *tip, element.style);
    } else {
        // Above the middle of the frame, clear of its corner grips.
        list.push_back({Handle::leaderSpawn(), {body.midX(), kind.frameBox(element).minY()}});
    }
    return list;
}

// The watermark text as the size grip measures it: a space stands in for an empty text.
QString watermarkText(const AnnotationElement& element)
{
    const QString* text = element.kind.string();
    return text && !text->isEmpty() ? *text : QStringLiteral(" ");
}

} // namespace

bool isCorner(RectHandle handle)
{
    return handle == RectHandle::topLeft || handle == RectHandle::topRight ||
           handle == RectHandle::bottomRight || handle == RectHandle::bottomLeft;
}

Point position(RectHandle handle, const Rect& stored)
{
    const Rect box = stored.standardized();
    switch (handle) {
    case RectHandle::topLeft: return {box.minX(), box.minY()};
    case RectHandle::top: return {box.midX(), box.minY()};
    case RectHandle::topRight: return {box.maxX(), box.minY()};
    case RectHandle::right: return {box.maxX(), box.midY()};
    case RectHandle::bottomRight: return {box.maxX(), box.maxY()};
    case RectHandle::bottom: return {box.midX(), box.maxY()};
    case RectHandle::bottomLeft: return {box.minX(), box.maxY()};
    case RectHandle::left: return {box.minX(), box.midY()};
    }
    return box.origin;
}

std::optional<RectHandle> Handle::rectHandle() const
{
    if (m_case != Case::rect) return std::nullopt;
    return m_rect;
}

std::optional<int> Handle::midPointIndex() const
{
    if (m_case != Case::midPoint) return std::nullopt;
    return m_index;
}

std::size_t hashValue(const Handle& handle)
{
    std::size_t hash = static_cast<std::size_t>(handle.kind());
    if (const std::optional<RectHandle> box = handle.rectHandle())
        hash = hash * 31 + static_cast<std::size_t>(*box);
    if (const std::optional<int> index = handle.midPointIndex()) hash = hash * 31 + std::hash<int>{}(*index);
    return hash;
}

namespace HandleLayout {

std::vector<HandlePoint> handles(const AnnotationElement& element)
{
    const Geometry& geometry = element.geometry;
    if (const Geometry::Segment* segment = geometry.asSegment()) {
        std::vector<HandlePoint> list{{Handle::segmentStart(), segment->from},
                                      {Handle::segmentEnd(), segment->to}};
        appendBendHandles(list, segment->from, segment->to, element.style);
        return list;
    }
    if (const Rect* box = geometry.asRect()) return kindOf(element).boxHandles(element, box->standardized());
    if (geometry.asPath()) {
        const Rect bounds = geometry.boundingBox();
        std::vector<HandlePoint> list;
        if (bounds.width() > 0 && bounds.height() > 0) appendBoxHandles(list, bounds);
        return list;
    }
    return pointHandles(element);
}

void appendBoxHandles(std::vector<HandlePoint>& list, const Rect& box)
{
    for (const RectHandle handle : allRectHandles)
        list.push_back({Handle::rect(handle), position(handle, box)});
}

std::vector<HandlePoint> pathPointHandles(const AnnotationElement& element)
{
    std::vector<HandlePoint> list;
    if (const std::vector<Point>* points = element.geometry.asPath()) {
        list.reserve(points->size());
        for (std::size_t index = 0; index < points->size(); ++index)
            list.push_back({Handle::midPoint(static_cast<int>(index)), (*points)[index]});
    }
    return list;
}

Rect textFrameBox(const Rect& body, double fontSize)
{
    const Rect box = body.standardized();
    const double lift = std::round(textFrameLiftRatio * fontSize);
    return {box.minX() - textFramePadding, box.minY() - textFramePadding - lift,
            box.width() + 2 * textFramePadding, box.height() + 2 * textFramePadding};
}

Point watermarkDialPosition(const AnnotationElement& element, const Rect& stored)
{
    const Rect box = stored.standardized();
    const AnnotationStyle& style = element.style;
    const Point center = WatermarkLayout::anchor(box.size, style.watermarkOffset);
    const double radius =
        std::max(style.watermarkSpacing, 0.3) * std::max(0.12 * std::min(box.width(), box.height()), 1.0);
    const double angle = toRadians(style.watermarkAngle);
    return {center.x - radius * std::sin(angle), center.y + radius * std::cos(angle)};
}

Point watermarkSizeGrip(const AnnotationElement& element, const Rect& stored)
{
    const Rect box = stored.standardized();
    const AnnotationStyle& style = element.style;
    const Size text = ElementBounds::textSize(watermarkText(element), style.fontSize);
    const Point center = WatermarkLayout::anchor(box.size, style.watermarkOffset);
    const double angle = toRadians(style.watermarkAngle);
    const double cosine = std::cos(angle);
    const double sine = std::sin(angle);
    return {center.x + cosine * text.width / 2 - sine * text.height / 2,
            center.y + cosine * text.height / 2 + sine * text.width / 2};
}

} // namespace HandleLayout

namespace LensDial {

namespace {

constexpr double kMinRingRadius = 26;
constexpr double kMaxRingRadius = 42;

} // namespace

Point center(const Rect& stored)
{
    const Rect box = stored.standardized();
    const double height = box.height();
    // Below the middle, so the lens does not cover what it magnifies, but never out of a low box.
    const double offset = std::min(0.22 * height + 10, std::max(0.0, 0.5 * height - 16));
    return {box.midX(), box.midY() + offset};
}

double ringRadius(const Rect& box)
{
    return std::clamp(0.24 * box.standardized().height(), kMinRingRadius, kMaxRingRadius);
}

Point dotPosition(const Rect& box)
{
    const Point middle = center(box);
    return {middle.x + ringRadius(box), middle.y};
}

double zoom(double startZoom, double draggedBy)
{
    const double raw = startZoom + draggedBy / pointsPerZoomUnit;
    // Also catches a raw value that is not a number.
    if (!(raw >= minZoom)) return minZoom;
    return std::round(10 * std::min(raw, maxZoom)) / 10;
}

double ringSwell(double startZoom, double currentZoom)
{
    return std::clamp(4 * (currentZoom - startZoom), -12.0, 16.0);
}

} // namespace LensDial

} // namespace tulvo::annotation

#include "annotation/ElementDrawing.h"

#include "annotation/ElementRotation.h"
#include "annotation/SegmentCurve.h"

#include <QPainter>
#include <QPen>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace tulvo::annotation::ElementDrawing {

namespace {

using Case = AnnotationKind::Case;

// Without a blur of its own, a shadow falls this far below its source.
constexpr double kDefaultShadowDrop = 2;
// A shadow with only a blur falls by this fraction of the blur.
constexpr double kShadowDropPerBlur = 0.5;

// Luma weights of sRGB components.
constexpr double kLumaRed = 0.299;
constexpr double kLumaGreen = 0.587;
constexpr double kLumaBlue = 0.114;

// Gaps are this fraction of their dash, and never narrower than kMinimumDashGap.
constexpr double kDashGapRatio = 0.6;
constexpr double kMinimumDashGap = 2;

// A line halo without a width of its own is a quarter of the line, and never thinner than
// kMinimumDefaultHalo; a given width is never thinner than kMinimumHalo.
constexpr double kHaloPerLineWidth = 0.25;
constexpr double kMinimumDefaultHalo = 2;
constexpr double kMinimumHalo = 0.5;

// Curve samples per gap between two points of a line's spine and of a freehand stroke.
constexpr int kLineSamplesPerSegment = 24;
constexpr int kFreehandSamplesPerSegment = 8;

// A highlighter is this translucent, and this many times wider than its line width.
constexpr double kHighlighterAlpha = 0.4;
constexpr double kHighlighterWidthFactor = 3;

// The rotation applyBodyRotation turns the element by, or nullopt when it turns nothing.
std::optional<QTransform> bodyRotation(const AnnotationElement& element)
{
    const double degrees = ElementRotation::degrees(element);
    if (degrees == 0) return std::nullopt;
    const Point centre = ElementRotation::center(element);
    QTransform transform;
    transform.translate(centre.x, centre.y);
    transform.rotate(degrees);
    transform.translate(-centre.x, -centre.y);
    return transform;
}

QPen roundPen(const QColor& color, double width)
{
    return QPen(QBrush(color), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

} // namespace

ShadowMetrics shadowMetrics(const AnnotationStyle& style, double defaultBlur)
{
    // Stored offsets are in a y-up drawing space: a negative height falls down the image.
    if (style.shadowOffset)
        return {QPointF(style.shadowOffset->width, -style.shadowOffset->height),
                style.shadowRadius.value_or(defaultBlur)};
    if (style.shadowRadius)
        return {QPointF(0, kShadowDropPerBlur * *style.shadowRadius), *style.shadowRadius};
    return {QPointF(0, kDefaultShadowDrop), defaultBlur};
}

QColor outlineColor(const RGBAColor& color)
{
    const double luma = kLumaRed * color.red + kLumaGreen * color.green + kLumaBlue * color.blue;
    return (luma > haloLumaThreshold ? darkHalo : lightHalo).qColor();
}

Rect regionRect(const AnnotationElement& element)
{
    const Geometry& geometry = element.geometry;
    switch (geometry.kind()) {
    case Geometry::Case::segment: {
        const Geometry::Segment& s = *geometry.asSegment();
        return Rect(std::min(s.from.x, s.to.x), std::min(s.from.y, s.to.y), std::abs(s.to.x - s.from.x),
                    std::abs(s.to.y - s.from.y));
    }
    case Geometry::Case::rect: return *geometry.asRect();
    case Geometry::Case::path:
    case Geometry::Case::point: return geometry.boundingBox();
    }
    return {};
}

bool needsGroupCompositing(const AnnotationElement& element)
{
    const AnnotationStyle& style = element.style;
    switch (element.kind.kind()) {
    case Case::text:
    case Case::stepBadge: return style.textOutline || style.leaderTip.has_value();
    case Case::watermark: return style.textOutline;
    case Case::arrow:
    case Case::line: return style.outline;
    case Case::rectangle:
    case Case::ellipse:
    case Case::translatedText: return style.fillColor.has_value();
    case Case::image:
    case Case::freehand:
    case Case::highlighter:
    case Case::mosaic:
    case Case::blur:
    case Case::magnifier:
    case Case::spotlight: return false;
    }
    return false;
}

std::optional<std::array<double, 2>> dashLengths(const AnnotationElement& element)
{
    if (!element.style.dashed) return std::nullopt;
    const double dash = element.style.dashLength.value_or(element.defaultDashLength());
    const double gap = std::max(kDashGapRatio * dash, kMinimumDashGap) * element.dashGapScale();
    return std::array<double, 2>{dash, gap};
}

void applyLineDash(QPen& pen, const AnnotationElement& element)
{
    const std::optional<std::array<double, 2>> lengths = dashLengths(element);
    if (!lengths) return;
    // A zero width is a one-pixel cosmetic pen, which Qt dashes in pixels.
    const double unit = pen.widthF() > 0 ? pen.widthF() : 1;
    pen.setDashPattern({(*lengths)[0] / unit, (*lengths)[1] / unit});
    pen.setDashOffset(0);
}

void applyBodyRotation(QPainter& painter, const AnnotationElement& element)
{
    if (const std::optional<QTransform> rotation = bodyRotation(element))
        painter.setWorldTransform(*rotation, true);
}

QPainterPath rotated(const QPainterPath& path, const AnnotationElement& element)
{
    const std::optional<QTransform> rotation = bodyRotation(element);
    return rotation ? rotation->map(path) : path;
}

double lineHaloWidth(const AnnotationStyle& style)
{
    if (style.outlineWidth) return std::max(*style.outlineWidth, kMinimumHalo);
    return std::max(kHaloPerLineWidth * style.lineWidth, kMinimumDefaultHalo);
}

void strokeLine(QPainter& painter, const AnnotationElement& element)
{
    const Geometry::Segment* segment = element.geometry.asSegment();
    if (!segment) return;
    const AnnotationStyle& style = element.style;

    QPainterPath path(segment->from.toQt());
    if (style.midPoints && !style.midPoints->empty()) {
        const std::vector<Point> spine =
            SegmentCurve::spine(segment->from, segment->to, style, kLineSamplesPerSegment);
        for (std::size_t i = 1; i < spine.size(); ++i)
            path.lineTo(spine[i].toQt());
    } else if (style.curvature != 0) {
        path.quadTo(SegmentCurve::control(segment->from, segment->to, style.curvature).toQt(),
                    segment->to.toQt());
    } else {
        path.lineTo(segment->to.toQt());
    }

    painter.save();
    painter.setBrush(Qt::NoBrush);
    const auto stroke = [&](const QColor& color, double width) {
        QPen pen = roundPen(color, width);
        applyLineDash(pen, element);
        painter.setPen(pen);
        painter.drawPath(path);
    };
    if (style.outline) stroke(outlineColor(style.strokeColor), style.lineWidth + 2 * lineHaloWidth(style));
    stroke(style.strokeColor.qColor(), style.lineWidth);
    painter.restore();
}

void drawShape(QPainter& painter, const AnnotationElement& element)
{
    const Rect box = regionRect(element).standardized();
    const AnnotationStyle& style = element.style;
    QPainterPath path;
    if (element.kind.kind() == Case::ellipse) {
        path.addEllipse(box.toQt());
    } else if (style.cornerRadius > 0) {
        // A corner can be no rounder than half the shorter side; Qt would squash a larger radius
        // into an elliptic corner instead.
        const double radius = std::min(style.cornerRadius, std::min(box.width(), box.height()) / 2);
        path.addRoundedRect(box.toQt(), radius, radius);
    } else {
        path.addRect(box.toQt());
    }

    painter.save();
    QPen pen(QBrush(style.strokeColor.qColor()), style.lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    applyLineDash(pen, element);
    painter.setPen(pen);
    // Filled and outlined in one pass, the outline over the fill.
    painter.setBrush(style.fillColor ? QBrush(style.fillColor->qColor()) : QBrush(Qt::NoBrush));
    painter.drawPath(path);
    painter.restore();
}

void drawFreehand(QPainter& painter, const AnnotationElement& element)
{
    const std::vector<Point>* points = element.geometry.asPath();
    if (!points || points->empty()) return;
    const std::vector<Point> samples = SegmentCurve::splineSamples(*points, kFreehandSamplesPerSegment);
    // A single point stays a bare move, which strokes nothing.
    QPainterPath path(points->front().toQt());
    for (std::size_t i = 1; i < samples.size(); ++i)
        path.lineTo(samples[i].toQt());

    painter.save();
    QPen pen = roundPen(element.style.strokeColor.qColor(), element.style.lineWidth);
    applyLineDash(pen, element);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

void drawHighlighter(QPainter& painter, const AnnotationElement& element)
{
    const std::vector<Point>* points = element.geometry.asPath();
    if (!points || points->empty()) return;
    QPainterPath path(points->front().toQt());
    for (std::size_t i = 1; i < points->size(); ++i)
        path.lineTo((*points)[i].toQt());

    painter.save();
    painter.setOpacity(element.style.opacity * kHighlighterAlpha);
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    painter.setPen(roundPen(element.style.strokeColor.qColor(),
                            std::max(1.0, element.style.lineWidth) * kHighlighterWidthFactor));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

} // namespace tulvo::annotation::ElementDrawing

#include "annotation/RegionDrawing.h"

#include "annotation/AnnotationImage.h"
#include "annotation/ElementDrawing.h"
#include "annotation/ElementRotation.h"
#include "annotation/MosaicEngine.h"
#include "annotation/ShadowDrawing.h"

#include <QBrush>
#include <QImage>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPen>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace tulvo::annotation::ElementDrawing {

namespace {

// A rectangle with its corners rounded by `radius`, held to half its shorter side: a larger radius
// would give elliptic corners instead of round ones.
QPainterPath roundedRect(const QRectF& rect, double radius)
{
    QPainterPath path;
    const double corner = std::min(std::min(rect.width(), rect.height()) / 2, radius);
    if (corner > 0)
        path.addRoundedRect(rect, corner, corner);
    else
        path.addRect(rect);
    return path;
}

double borderWidth(const AnnotationStyle& style)
{
    return style.outlineWidth.value_or(style.lineWidth);
}

// The area an effect shows in: a brushed stroke, the (rounded, rotated) rectangle, or the bounding
// box of any other shape.
QPainterPath regionArea(const AnnotationElement& element)
{
    const Geometry& geometry = element.geometry;
    if (const std::vector<Point>* points = geometry.asPath(); points && points->size() > 1) {
        QPainterPath spine(ElementRotation::toWorld(points->front(), element).toQt());
        for (auto point = points->begin() + 1; point != points->end(); ++point)
            spine.lineTo(ElementRotation::toWorld(*point, element).toQt());
        const AnnotationStyle& style = element.style;
        QPainterPathStroker stroker;
        stroker.setWidth(std::max({minimumBrushedRegionWidth, style.lineWidth, style.mosaicBlockSize}));
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        return stroker.createStroke(spine);
    }
    if (const Rect* rect = geometry.asRect())
        return rotated(roundedRect(rect->standardized().toQt(), element.style.cornerRadius), element);
    QPainterPath box;
    box.addRect(geometry.boundingBox().standardized().toQt());
    return rotated(box, element);
}

// Fills `area` with `source`, an image lying over `extent` through `placement` (source pixels to
// image coordinates). Nothing shows outside the extent: a texture brush would repeat the image there.
void fillWithImage(QPainter& painter, const QPainterPath& area, const QImage& source, const QRectF& extent,
                   const QTransform& placement)
{
    painter.save();
    painter.setClipRect(extent, Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QBrush brush(source);
    // A texture brush shrinks an image by its display pixel ratio; here every image is in pixels.
    const double ratio = source.devicePixelRatio();
    brush.setTransform(placement * QTransform::fromScale(ratio, ratio));
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    painter.drawPath(area);
    painter.restore();
}

// The soft shadow an opaque fill of `outline` would cast, without the fill: the region drawn next
// covers it. Only the part reaching into `canvas` is worked out.
void castOutlineShadow(QPainter& painter, const QPainterPath& outline, const AnnotationStyle& style,
                       Size canvas)
{
    const ShadowMetrics metrics = shadowMetrics(style, effectShadowBlur);
    const double reach =
        shadowSpread(metrics.blur) + std::abs(metrics.offset.x()) + std::abs(metrics.offset.y()) + 1;
    const QRect box =
        outline.boundingRect()
            .intersected(QRectF(0, 0, canvas.width, canvas.height).adjusted(-reach, -reach, reach, reach))
            .toAlignedRect();
    if (box.isEmpty()) return;
    QImage source(box.size(), QImage::Format_ARGB32_Premultiplied);
    if (source.isNull()) return;
    source.fill(Qt::transparent);
    {
        QPainter fill(&source);
        fill.setRenderHint(QPainter::Antialiasing);
        fill.translate(-box.topLeft());
        fill.fillPath(outline, Qt::black);
    }
    drawShadow(painter, source, box.topLeft(), ShadowSpec{metrics.offset, metrics.blur, shadowColor.qColor()});
}

void drawRegionShadow(QPainter& painter, const AnnotationElement& element, Size canvas)
{
    const AnnotationStyle& style = element.style;
    if (!style.shadow) return;
    // A border reaches half its width beyond the outline, and casts its shadow too.
    const double grown = style.textOutline ? borderWidth(style) / 2 : 0;
    if (const std::optional<QPainterPath> outline = regionOutlinePath(element, grown))
        castOutlineShadow(painter, *outline, style, canvas);
}

void strokeBorder(QPainter& painter, const QPainterPath& outline, const AnnotationStyle& style)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(style.strokeColor.qColor(), borderWidth(style));
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
    painter.restore();
}

void drawRegionBorder(QPainter& painter, const AnnotationElement& element)
{
    if (!element.style.textOutline) return;
    if (const std::optional<QPainterPath> outline = regionOutlinePath(element, 0))
        strokeBorder(painter, *outline, element.style);
}

} // namespace

std::optional<QPainterPath> regionOutlinePath(const AnnotationElement& element, double expandedBy)
{
    const Rect* rect = element.geometry.asRect();
    if (!rect) return std::nullopt;
    const QRectF grown =
        rect->standardized().toQt().adjusted(-expandedBy, -expandedBy, expandedBy, expandedBy);
    const double halfShorter = std::min(grown.width(), grown.height()) / 2;
    const double corner = std::min(halfShorter - expandedBy, element.style.cornerRadius);
    QPainterPath path;
    if (corner > 0) {
        const double radius = std::min(halfShorter, corner + expandedBy);
        path.addRoundedRect(grown, radius, radius);
    } else {
        path.addRect(grown);
    }
    return rotated(path, element);
}

void drawImageElement(QPainter& painter, const AnnotationElement& element, AnnotationImageDecodeCache& cache)
{
    const AnnotationImage* payload = element.kind.imagePayload();
    if (!payload) return;
    const std::optional<QImage> picture = cache.image(*payload);
    if (!picture || picture->isNull()) return;
    painter.save();
    painter.setOpacity(element.style.opacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(regionRect(element).standardized().toQt(), *picture);
    painter.restore();
}

void drawEffectRegion(QPainter& painter, const AnnotationElement& element, MosaicEngine& mosaic)
{
    std::optional<QImage> source;
    switch (element.kind.kind()) {
    case AnnotationKind::Case::mosaic: source = mosaic.pixelated(element.style.mosaicBlockSize); break;
    case AnnotationKind::Case::blur: source = mosaic.blurred(element.style.blurRadius); break;
    default: return;
    }
    if (!source || source->isNull()) return;
    // The sources are copies of the base image, so they cover the canvas exactly.
    const Size canvas{double(source->width()), double(source->height())};
    drawRegionShadow(painter, element, canvas);
    fillWithImage(painter, regionArea(element), *source, QRectF(0, 0, canvas.width, canvas.height), {});
    drawRegionBorder(painter, element);
}

void drawMagnifier(QPainter& painter, const QImage& base, const AnnotationElement& element, Size canvas)
{
    drawRegionShadow(painter, element, canvas);
    if (!base.isNull() && canvas.width > 0 && canvas.height > 0) {
        const AnnotationStyle& style = element.style;
        const double zoom =
            std::max(style.magnifierZoom.value_or(defaultMagnifierZoom), minimumMagnifierZoom);
        const Point lens = regionRect(element).standardized().center();
        const Size offset = style.magnifierOffset.value_or(Size{});
        // The lens shows what lies `offset` away from its own centre, enlarged about that point.
        QTransform magnify;
        magnify.translate(lens.x, lens.y);
        magnify.scale(zoom, zoom);
        magnify.translate(-(lens.x + offset.width), -(lens.y + offset.height));
        const QTransform onCanvas =
            QTransform::fromScale(canvas.width / base.width(), canvas.height / base.height()) * magnify;
        fillWithImage(painter, regionArea(element), base,
                      magnify.mapRect(QRectF(0, 0, canvas.width, canvas.height)), onCanvas);
    }
    drawRegionBorder(painter, element);
}

void drawSpotlights(const std::vector<AnnotationElement>& spotlights, QPainter& painter, Size canvas)
{
    if (spotlights.empty()) return;
    const RGBAColor dim = spotlights.front().style.fillColor.value_or(defaultSpotlightDimColor);
    const QRectF canvasRect(0, 0, canvas.width, canvas.height);

    std::vector<QPainterPath> holes;
    holes.reserve(spotlights.size());
    QPainterPath allHoles;
    // Winding, so that where holes overlap the overlap is a hole as well.
    allHoles.setFillRule(Qt::WindingFill);
    for (const AnnotationElement& spotlight : spotlights) {
        holes.push_back(
            rotated(roundedRect(regionRect(spotlight).standardized().toQt(), spotlight.style.cornerRadius),
                    spotlight));
        allHoles.addPath(holes.back());
    }
    QPainterPath dimmed;
    dimmed.addRect(canvasRect);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(dimmed.subtracted(allHoles), dim.qColor());
    painter.restore();

    for (std::size_t index = 0; index < spotlights.size(); ++index) {
        const AnnotationElement& spotlight = spotlights[index];
        const AnnotationStyle& style = spotlight.style;
        if (!spotlight.geometry.asRect() || !(style.shadow || style.textOutline)) continue;
        const QPainterPath& outline = holes[index];
        if (style.shadow) {
            // Only the shadow falling on the dimmed area shows; the hole stays clear.
            QPainterPath outside;
            outside.setFillRule(Qt::OddEvenFill);
            outside.addRect(canvasRect);
            outside.addPath(outline);
            painter.save();
            painter.setClipPath(outside, Qt::IntersectClip);
            castOutlineShadow(painter, outline, style, canvas);
            painter.restore();
        }
        if (style.textOutline) strokeBorder(painter, outline, style);
    }
}

} // namespace tulvo::annotation::ElementDrawing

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

// Source pixels asked for beyond a region's outline: its antialiased edge and the smoothing of a
// scaled or turned source read one pixel further.
constexpr double kSourceMargin = 2;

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

// A region's outline before it is turned: a rectangle and its corner radius (0 for square corners).
struct Outline {
    QRectF rect;
    double radius = 0;
};

std::optional<Outline> outlineOf(const AnnotationElement& element, double expandedBy)
{
    const Rect* rect = element.geometry.asRect();
    if (!rect) return std::nullopt;
    const QRectF grown =
        rect->standardized().toQt().adjusted(-expandedBy, -expandedBy, expandedBy, expandedBy);
    const double halfShorter = std::min(grown.width(), grown.height()) / 2;
    // The radius of the region itself (limited by its own size) grows with the outline.
    const double corner = std::min(halfShorter - expandedBy, element.style.cornerRadius);
    return Outline{grown, corner > 0 ? std::min(halfShorter, corner + expandedBy) : 0};
}

// Where the pieces of a shadow cast by a shortened outline go along one axis: the shadow of a long
// edge is the same all along it once past the corners, so a short copy is cast and its middle line
// stretched over the `repeat` lines that were left out.
struct ShadowSlices {
    int middle = 0; // the line of the short shadow that is stretched
    int repeat = 0; // lines left out of the short outline
};

ShadowSlices slicesFor(double length, double corner)
{
    const double repeat = std::floor(length - 2 * corner);
    if (!(repeat >= 1)) return {};
    return {static_cast<int>(corner), static_cast<int>(std::min(repeat, double(1 << 24)))};
}

// The soft shadow an opaque fill of `outline`, turned with the element, would cast; without the
// fill, which the region drawn next covers. Casting a whole screen-sized region's shadow would blur
// every pixel under it on every redraw: only a copy with the corners and short edges is cast, and
// its edges are stretched to the outline's length. With `kept`, the pieces are kept for the next
// redraw as OutlinePasses keeps them, so a region that stays as it was is neither blurred nor
// stretched again.
void castOutlineShadow(QPainter& painter, const Outline& outline, const AnnotationElement& element,
                       ElementLayerCache* kept = nullptr)
{
    OutlinePasses passes(painter, element, kept, {}, {}, OutlinePasses::Part::shadow);
    if (passes.done()) return;
    const ShadowMetrics metrics = shadowMetrics(element.style, effectShadowBlur);
    const int spread = shadowSpread(metrics.blur);
    const QRectF& rect = outline.rect;
    if (rect.isEmpty() || !std::isfinite(rect.width()) || !std::isfinite(rect.height())) return;
    // Lines this far from a corner are clear of its curve and of the blur around it.
    const double corner = std::ceil(outline.radius) + spread + 1;
    const QPointF origin(std::floor(rect.left()), std::floor(rect.top()));
    const QPointF phase = rect.topLeft() - origin;
    const ShadowSlices across = slicesFor(rect.width(), corner);
    const ShadowSlices down = slicesFor(rect.height(), corner);
    const QRectF shortRect(phase, QSizeF(rect.width() - across.repeat, rect.height() - down.repeat));
    QImage source(static_cast<int>(std::ceil(shortRect.right())),
                  static_cast<int>(std::ceil(shortRect.bottom())), QImage::Format_ARGB32_Premultiplied);
    // Without memory for the shadow nothing is drawn, and nothing is kept that would stand for it.
    if (source.isNull()) return passes.paintDirectly();
    source.fill(Qt::transparent);
    {
        QPainter fill(&source);
        fill.setRenderHint(QPainter::Antialiasing);
        fill.fillPath(roundedRect(shortRect, outline.radius), Qt::black);
    }
    const std::optional<ShadowImage> shadow = castShadow(source, metrics.blur, shadowColor.qColor());
    if (!shadow) return passes.paintDirectly();

    painter.save();
    painter.translate(metrics.offset);
    applyBodyRotation(painter, element);
    // Stretching repeats lines that are all alike: only a turned or scaled shadow needs filtering.
    painter.setRenderHint(QPainter::SmoothPixmapTransform,
                          painter.deviceTransform().type() > QTransform::TxTranslate);
    painter.translate(origin + QPointF(shadow->origin));
    // Pieces along one axis: before the middle line, the middle line stretched, after it.
    const auto pieces = [spread](int size, const ShadowSlices& slices) {
        struct Piece {
            int from;
            int length;
            int at;
            int drawnLength;
        };
        if (slices.repeat == 0) return std::vector<Piece>{{0, size, 0, size}};
        const int middle = slices.middle + spread;
        return std::vector<Piece>{
            {0, middle, 0, middle},
            {middle, 1, middle, slices.repeat + 1},
            {middle + 1, size - middle - 1, middle + 1 + slices.repeat, size - middle - 1}};
    };
    const QImage& image = shadow->image;
    for (const auto& column : pieces(image.width(), across))
        for (const auto& row : pieces(image.height(), down)) {
            const QRectF target(column.at, row.at, column.drawnLength, row.drawnLength);
            // A pixel more around the piece for its smoothed edge.
            const QRectF reach = target.adjusted(-1, -1, 1, 1);
            // Stretched both ways, a single pixel: one colour, filled rather than scaled.
            if (column.length == 1 && row.length == 1) {
                const QColor color = QColor::fromRgba(qUnpremultiply(image.pixel(column.from, row.from)));
                passes.paint(reach, [&](QPainter& p) { p.fillRect(target, color); });
            } else {
                const QRectF from(column.from, row.from, column.length, row.length);
                passes.paint(reach, [&](QPainter& p) { p.drawImage(target, image, from); });
            }
        }
    painter.restore();
}

// With `kept`, the shadow's pieces are kept for the next redraw.
void drawRegionShadow(QPainter& painter, const AnnotationElement& element, ElementLayerCache* kept = nullptr)
{
    const AnnotationStyle& style = element.style;
    if (!style.shadow) return;
    // A border reaches half its width beyond the outline, and casts its shadow too.
    const double grown = style.textOutline ? borderWidth(style) / 2 : 0;
    if (const std::optional<Outline> outline = outlineOf(element, grown))
        castOutlineShadow(painter, *outline, element, kept);
}

QPen borderPen(const AnnotationStyle& style)
{
    QPen pen(style.strokeColor.qColor(), borderWidth(style));
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

void strokeBorder(QPainter& painter, const QPainterPath& outline, const AnnotationStyle& style)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(outline, borderPen(style));
    painter.restore();
}

// With `kept`, the border's picture is kept for the next redraw as OutlinePasses keeps it.
void drawRegionBorder(QPainter& painter, const AnnotationElement& element, ElementLayerCache* kept = nullptr)
{
    if (!element.style.textOutline) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    {
        OutlinePasses passes(painter, element, kept, {});
        if (!passes.done())
            if (const std::optional<QPainterPath> outline = regionOutlinePath(element, 0))
                passes.stroke(*outline, borderPen(element.style), OutlinePasses::Laying::asPainted);
    }
    painter.restore();
}

} // namespace

std::optional<QPainterPath> regionOutlinePath(const AnnotationElement& element, double expandedBy)
{
    const std::optional<Outline> outline = outlineOf(element, expandedBy);
    if (!outline) return std::nullopt;
    return rotated(roundedRect(outline->rect, outline->radius), element);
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
    const AnnotationKind::Case kind = element.kind.kind();
    if (kind != AnnotationKind::Case::mosaic && kind != AnnotationKind::Case::blur) return;
    const QPainterPath area = regionArea(element);
    // Only the source pixels under the region are asked for (a pixel more for the smoothing at its
    // edge), within what the painter still shows.
    QRectF needed = area.boundingRect();
    if (painter.hasClipping()) needed &= painter.clipBoundingRect();
    const QRect pixels =
        needed.adjusted(-kSourceMargin, -kSourceMargin, kSourceMargin, kSourceMargin).toAlignedRect();
    const std::optional<QImage> source = kind == AnnotationKind::Case::mosaic
                                             ? mosaic.pixelated(element.style.mosaicBlockSize, pixels)
                                             : mosaic.blurred(element.style.blurRadius, pixels);
    if (!source || source->isNull()) return;
    // The sources are copies of the base image, so they cover the canvas exactly.
    const Size canvas{double(source->width()), double(source->height())};
    drawRegionShadow(painter, element, &mosaic.layers());
    fillWithImage(painter, area, *source, QRectF(0, 0, canvas.width, canvas.height), {});
    drawRegionBorder(painter, element, &mosaic.layers());
}

void drawMagnifier(QPainter& painter, const QImage& base, const AnnotationElement& element, Size canvas,
                   ElementLayerCache* kept)
{
    drawRegionShadow(painter, element, kept);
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
            // Only the shadow falling on the dimmed area shows; the hole stays clear. The clip spans
            // only the shadow's reach around the hole: one as large as the canvas costs more to make
            // and to draw through than the shadow itself.
            const ShadowMetrics metrics = shadowMetrics(style, effectShadowBlur);
            const double reach = 2 * shadowSpread(metrics.blur) + std::abs(metrics.offset.x()) +
                                 std::abs(metrics.offset.y()) + 2;
            QPainterPath outside;
            outside.setFillRule(Qt::OddEvenFill);
            outside.addRect(
                QRectF(outline.boundingRect().adjusted(-reach, -reach, reach, reach).toAlignedRect()));
            outside.addPath(outline);
            painter.save();
            painter.setClipPath(outside, Qt::IntersectClip);
            castOutlineShadow(painter, *outlineOf(spotlight, 0), spotlight);
            painter.restore();
        }
        if (style.textOutline) strokeBorder(painter, outline, style);
    }
}

} // namespace tulvo::annotation::ElementDrawing

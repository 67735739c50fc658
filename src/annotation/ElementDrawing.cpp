#include "annotation/ElementDrawing.h"

#include "annotation/AnnotationImage.h"
#include "annotation/ElementKind.h"
#include "annotation/ElementLayerCache.h"
#include "annotation/ElementRotation.h"
#include "annotation/LeaderSupport.h"
#include "annotation/MosaicEngine.h"
#include "annotation/SegmentCurve.h"
#include "annotation/ShadowDrawing.h"

#include <QPainter>
#include <QPen>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tulvo::annotation::ElementDrawing {

namespace {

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

// Spline samples per gap of a leader through mid points.
constexpr int kLeaderSamplesPerSegment = 12;
// Room around an element's geometry for what its procedures paint beyond it (line ends, arrow heads,
// halos, glyph overhang and antialiasing), in line widths, leader widths and font sizes.
constexpr double kReachPerLineWidth = 3;
constexpr double kReachPerLeaderWidth = 2;
constexpr double kReachPerFontSize = 0.5;
constexpr double kReachSlack = 8;

// A generous box, in image coordinates, holding everything `element` paints; nullopt when it may
// paint anywhere (a watermark tiles the whole canvas). Bounds the offscreen layer of shadowed and
// composited elements, which would otherwise be a whole canvas per element.
std::optional<Rect> paintBounds(const AnnotationElement& element)
{
    const AnnotationStyle& style = element.style;
    const ElementKind& kind = kindOf(element);
    if (kind.paintsWholeCanvas()) return std::nullopt;

    Rect body = regionRect(element).standardized();
    if (const Geometry::Segment* segment = element.geometry.asSegment()) {
        // Bent strokes and their splines may leave the box of their end points.
        for (const Point p : SegmentCurve::spine(segment->from, segment->to, style, kLineSamplesPerSegment))
            body = body.united(p);
    } else if (const std::vector<Point>* points = element.geometry.asPath()) {
        for (const Point p : SegmentCurve::splineSamples(*points, kFreehandSamplesPerSegment))
            body = body.united(p);
    } else if (element.geometry.asPoint()) {
        body = body.united(LeaderSupport::bodyRect(element).standardized());
    }

    double reach = kReachPerLineWidth * std::max(style.lineWidth, 1.0) + 2 * lineHaloWidth(style) +
                   2 * std::max(style.outlineWidth.value_or(0), 0.0) + kReachSlack;
    if (kind.drawsGlyphs()) reach += kReachPerFontSize * std::max(style.fontSize, 0.0);
    const std::optional<Rect> grown = body.insetBy(-reach, -reach);
    Rect bounds = ElementRotation::worldBounds(grown.value_or(body), element);

    // A leader stays where it points however its body turns.
    if (const std::optional<Point> tip = LeaderSupport::tip(element); tip && kind.supportsLeader()) {
        const Point start = LeaderSupport::center(element);
        const std::vector<Point> through =
            SegmentCurve::throughMidPoints(start, style.midPoints.value_or(std::vector<Point>{}), *tip);
        Rect leader = Rect::spanning(start, *tip).united(SegmentCurve::control(start, *tip, style.curvature));
        for (const Point p : SegmentCurve::splineSamples(through, kLeaderSamplesPerSegment))
            leader = leader.united(p);
        const double leaderReach = kReachPerLeaderWidth * std::max(style.resolvedLeaderWidth(), 1.0) + reach;
        bounds = bounds.united(leader.insetBy(-leaderReach, -leaderReach).value_or(leader));
    }
    return bounds;
}

// An offscreen image standing in for the part of the painter's device an element may paint on.
struct Layer {
    QImage image;
    // Where the image lies in the painter's untransformed coordinates.
    QRect area;
};

// A transparent layer over the part of the device that `bounds` (image coordinates, nullopt for
// everything) covers under the painter's transform and clip; nullopt when nothing of it shows or
// the image cannot be made.
std::optional<Layer> makeLayer(const QPainter& painter, const std::optional<Rect>& bounds)
{
    const QPaintDevice* device = painter.device();
    QRectF area(0, 0, device->width(), device->height());
    // The painter's window and viewport count too: layers work in the device's own coordinates.
    const QTransform toDevice = painter.combinedTransform();
    const bool finite = bounds && std::isfinite(bounds->minX()) && std::isfinite(bounds->maxX()) &&
                        std::isfinite(bounds->minY()) && std::isfinite(bounds->maxY());
    // Bounds that overflowed cover the whole device.
    if (finite) area = area.intersected(toDevice.mapRect(bounds->toQt()));
    if (painter.hasClipping()) area = area.intersected(toDevice.mapRect(painter.clipBoundingRect()));
    const QRect pixels = area.toAlignedRect();
    if (pixels.isEmpty()) return std::nullopt;

    const double ratio = device->devicePixelRatio();
    QImage image(QSize(int(std::ceil(pixels.width() * ratio)), int(std::ceil(pixels.height() * ratio))),
                 QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return std::nullopt;
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return Layer{std::move(image), pixels};
}

// Sets up a painter on `layer` that maps coordinates as `target` does, clip included.
void beginLayerPainter(QPainter& layerPainter, Layer& layer, const QPainter& target)
{
    layerPainter.begin(&layer.image);
    layerPainter.setRenderHints(target.renderHints());
    layerPainter.setWorldTransform(target.combinedTransform() *
                                   QTransform::fromTranslate(-layer.area.x(), -layer.area.y()));
    if (target.hasClipping()) layerPainter.setClipPath(target.clipPath());
}

// The layer's shadow (when given): the layer's coverage blurred and tinted, placed in device
// coordinates. Shadows are measured on the device, unaffected by the painter's transform.
void castLayerShadow(ElementLayer& layer, const std::optional<ShadowMetrics>& shadow)
{
    if (!shadow) return;
    const double ratio = layer.image.devicePixelRatio();
    std::optional<ShadowImage> cast = castShadow(layer.image, shadow->blur * ratio, shadowColor.qColor());
    if (!cast) return;
    cast->image.setDevicePixelRatio(ratio);
    layer.shadowPosition = QPointF(layer.area.topLeft()) + shadow->offset + QPointF(cast->origin) / ratio;
    layer.shadow = std::move(cast->image);
}

// Draws the layer's shadow (when it has one) and then, when `withContent`, the layer itself, both at
// `opacity`.
void compositeLayer(QPainter& target, const ElementLayer& layer, double opacity, bool withContent)
{
    target.save();
    target.setWorldTransform(QTransform());
    target.setViewTransformEnabled(false);
    target.setOpacity(opacity);
    if (layer.shadow) target.drawImage(layer.shadowPosition, *layer.shadow);
    if (withContent) target.drawImage(QPointF(layer.area.topLeft()), layer.image);
    target.restore();
}

// Outlines with fewer elements than this are cheap to fill in any colour.
constexpr int kLayeredOutlineElements = 64;

// Whether an outline is better drawn opaque through a layer than in `color` directly.
bool drawsThroughLayer(const QPainter& painter, const QPainterPath& path, const QColor& color)
{
    return color.alpha() > 0 && color.alpha() < 255 && path.elementCount() >= kLayeredOutlineElements &&
           painter.compositionMode() == QPainter::CompositionMode_SourceOver;
}

// Paints through `paint` into a clear layer over `bounds` (the painter's coordinates) and returns it,
// to be laid on the painter at `opacity`. With `throughLayer` the layer is painted in `color` made
// opaque and laid at the colour's alpha; otherwise it is painted in `color` itself and laid as it is.
template <typename Paint>
OutlinePicture outlinePicture(const QPainter& painter, const QRectF& bounds, const QColor& color,
                              bool throughLayer, Paint&& paint)
{
    const std::optional<Layer> layer = makeLayer(painter, Rect::fromQt(bounds));
    if (!layer) return {};
    QImage image = layer->image;
    QColor drawn = color;
    if (throughLayer) drawn.setAlpha(255);
    {
        QPainter layerPainter(&image);
        layerPainter.setRenderHints(painter.renderHints());
        layerPainter.setWorldTransform(painter.combinedTransform() *
                                       QTransform::fromTranslate(-layer->area.x(), -layer->area.y()));
        paint(layerPainter, drawn);
    }
    return OutlinePicture{std::move(image), layer->area, throughLayer ? color.alphaF() : 1};
}

// A pixel more on every side of a filled outline for the antialiased edge.
QRectF fillReach(const QPainterPath& path)
{
    return path.controlPointRect().adjusted(-1, -1, 1, 1);
}

// The stroke reaches half the pen beyond the outline, a square end or a mitred corner farther.
QRectF strokeReach(const QPainterPath& path, const QPen& pen)
{
    const double reach =
        pen.widthF() * (pen.joinStyle() == Qt::MiterJoin ? std::max(pen.miterLimit(), 1.0) : 1) + 1;
    return path.controlPointRect().adjusted(-reach, -reach, reach, reach);
}

bool strokesThroughLayer(const QPainter& painter, const QPainterPath& path, const QPen& pen)
{
    return pen.brush().style() == Qt::SolidPattern && !pen.isCosmetic() &&
           drawsThroughLayer(painter, path, pen.color());
}

// The key a kept picture of `element` is laid again under: everything that changes its pixels.
ElementLayerState layerStateOf(const QPainter& painter, const AnnotationElement& element, Size canvas,
                               Hidden hidden)
{
    const QPaintDevice* device = painter.device();
    return ElementLayerState{element,
                             canvas,
                             hidden.watermarkCenterTile,
                             hidden.stepBadgeNumber,
                             hidden.textGlyphs,
                             painter.combinedTransform(),
                             painter.renderHints(),
                             QSize(device->width(), device->height()),
                             device->devicePixelRatio()};
}

} // namespace

void draw(QPainter& painter, const AnnotationElement& element, Size canvas, MosaicEngine& mosaic,
          Hidden hidden)
{
    AnnotationImageDecodeCache images;
    draw(painter, element, canvas, mosaic, images, hidden);
}

void draw(QPainter& painter, const AnnotationElement& element, Size canvas, MosaicEngine& mosaic,
          AnnotationImageDecodeCache& images, Hidden hidden)
{
    if (const TranslatedBlock* block = element.kind.translatedBlock(); block && block->isHidden) return;

    const ElementKind& kind = kindOf(element);
    const AnnotationStyle& style = element.style;
    const bool castsShadow = style.shadow && !kind.castsOwnShadow();
    const bool asOneImage = (castsShadow || style.opacity < 1) && kind.needsGroupCompositing(style);
    const KindPainting with{canvas, mosaic, images, hidden};
    const auto paint = [&](QPainter& p) {
        if (kind.turnsWithPainter()) applyBodyRotation(p, element);
        kind.paint(p, element, with);
    };

    painter.save();
    if (!castsShadow && !asOneImage) {
        painter.setOpacity(style.opacity);
        paint(painter);
        painter.restore();
        return;
    }

    // A shadow is cast by what the element paints, so it is painted offscreen first. Composited as
    // one image, the layer takes the opacity once; otherwise each pass already took it. The picture
    // and its shadow are kept for the next redraw; a clipped painter paints only part of it, so
    // what it makes is not kept.
    std::optional<ElementLayerState> state;
    if (!painter.hasClipping()) state = layerStateOf(painter, element, canvas, hidden);
    ElementLayerCache& cache = mosaic.layers();
    const ElementLayer* layer = state ? cache.find(*state) : nullptr;
    std::optional<ElementLayer> made;
    if (!layer) {
        if (std::optional<Layer> offscreen = makeLayer(painter, paintBounds(element))) {
            QPainter layerPainter;
            beginLayerPainter(layerPainter, *offscreen, painter);
            layerPainter.setOpacity(asOneImage ? 1 : style.opacity);
            paint(layerPainter);
            layerPainter.end();
            made.emplace(ElementLayer{std::move(offscreen->image), offscreen->area, std::nullopt, {}});
            if (castsShadow) castLayerShadow(*made, shadowMetrics(style, drawnShadowBlur));
            layer = &*made;
        }
    }
    if (layer) {
        // A highlighter multiplies with the image under it, which the layer cannot: it only casts
        // the shadow, and the stroke is drawn directly over it.
        const bool blendsWithImage = kind.blendsWithImage();
        compositeLayer(painter, *layer, asOneImage ? style.opacity : 1, !blendsWithImage);
        if (blendsWithImage) {
            painter.setOpacity(style.opacity);
            paint(painter);
        }
        if (made && state) cache.store(std::move(*state), std::move(*made));
    }
    painter.restore();
}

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
    return kindOf(element).needsGroupCompositing(element.style);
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

void fillOutline(QPainter& painter, const QPainterPath& path, const QColor& color)
{
    if (!drawsThroughLayer(painter, path, color)) {
        painter.fillPath(path, color);
        return;
    }
    layOutlinePicture(painter, fillOutlinePicture(painter, path, color));
}

void strokeOutline(QPainter& painter, const QPainterPath& path, const QPen& pen)
{
    if (!strokesThroughLayer(painter, path, pen)) {
        painter.strokePath(path, pen);
        return;
    }
    layOutlinePicture(painter, strokeOutlinePicture(painter, path, pen));
}

OutlinePicture fillOutlinePicture(const QPainter& painter, const QPainterPath& path, const QColor& color)
{
    return outlinePicture(
        painter, fillReach(path), color, drawsThroughLayer(painter, path, color),
        [&](QPainter& layerPainter, const QColor& drawn) { layerPainter.fillPath(path, drawn); });
}

OutlinePicture strokeOutlinePicture(const QPainter& painter, const QPainterPath& path, const QPen& pen)
{
    return outlinePicture(painter, strokeReach(path, pen), pen.color(),
                          strokesThroughLayer(painter, path, pen),
                          [&](QPainter& layerPainter, const QColor& drawn) {
                              QPen drawnPen = pen;
                              drawnPen.setColor(drawn);
                              layerPainter.strokePath(path, drawnPen);
                          });
}

void layOutlinePicture(QPainter& painter, const OutlinePicture& picture)
{
    if (picture.image.isNull()) return;
    painter.save();
    painter.setWorldTransform(QTransform());
    painter.setViewTransformEnabled(false);
    painter.setOpacity(painter.opacity() * picture.opacity);
    painter.drawImage(QPointF(picture.area.topLeft()), picture.image);
    painter.restore();
}

OutlinePasses::OutlinePasses(QPainter& painter, const AnnotationElement& element, ElementLayerCache* kept,
                             Size canvas, Hidden hidden, Part part)
    : m_painter(painter)
{
    if (!kept || !laysExactly()) return;
    const ElementLayerState state = layerStateOf(painter, element, canvas, hidden);
    OutlinePictures& pictures = part == Part::shadow ? kept->shadows(state) : kept->outlines(state);
    if (pictures.complete) {
        for (const OutlinePicture& picture : pictures.outlines)
            layOutlinePicture(painter, picture);
        m_done = true;
        return;
    }
    if (std::exchange(pictures.drawnBefore, true) && !pictures.unkept) m_recording = &pictures;
}

OutlinePasses::~OutlinePasses()
{
    if (m_recording) m_recording->complete = true;
}

bool OutlinePasses::laysExactly() const
{
    return !m_painter.hasClipping() && m_painter.opacity() == 1 &&
           m_painter.device()->devicePixelRatio() == 1 &&
           m_painter.compositionMode() == QPainter::CompositionMode_SourceOver;
}

void OutlinePasses::paintDirectly()
{
    if (m_recording) giveUp();
}

void OutlinePasses::giveUp()
{
    m_recording->outlines.clear();
    m_recording->unkept = true;
    m_recording = nullptr;
}

void OutlinePasses::fill(const QPainterPath& path, const QColor& color, Laying laying)
{
    if (m_recording && !laysExactly()) giveUp();
    if (!m_recording) {
        if (laying == Laying::asPainted)
            m_painter.fillPath(path, color);
        else
            fillOutline(m_painter, path, color);
        return;
    }
    m_recording->outlines.push_back(laying == Laying::asPainted
                                        ? outlinePicture(m_painter, fillReach(path), color, false,
                                                         [&](QPainter& layerPainter, const QColor& drawn) {
                                                             layerPainter.fillPath(path, drawn);
                                                         })
                                        : fillOutlinePicture(m_painter, path, color));
    layOutlinePicture(m_painter, m_recording->outlines.back());
}

void OutlinePasses::stroke(const QPainterPath& path, const QPen& pen, Laying laying)
{
    if (m_recording && (!laysExactly() || pen.isCosmetic())) giveUp();
    if (!m_recording) {
        if (laying == Laying::asPainted)
            m_painter.strokePath(path, pen);
        else
            strokeOutline(m_painter, path, pen);
        return;
    }
    m_recording->outlines.push_back(
        laying == Laying::asPainted ? outlinePicture(m_painter, strokeReach(path, pen), pen.color(), false,
                                                     [&](QPainter& layerPainter, const QColor&) {
                                                         layerPainter.strokePath(path, pen);
                                                     })
                                    : strokeOutlinePicture(m_painter, path, pen));
    layOutlinePicture(m_painter, m_recording->outlines.back());
}

void OutlinePasses::paint(const QRectF& reach, const std::function<void(QPainter&)>& paint)
{
    if (m_recording && !laysExactly()) giveUp();
    if (!m_recording) {
        paint(m_painter);
        return;
    }
    m_recording->outlines.push_back(
        outlinePicture(m_painter, reach, Qt::black, false,
                       [&](QPainter& layerPainter, const QColor&) { paint(layerPainter); }));
    layOutlinePicture(m_painter, m_recording->outlines.back());
}

void strokeLine(QPainter& painter, const AnnotationElement& element, ElementLayerCache* kept, Size canvas)
{
    const Geometry::Segment* segment = element.geometry.asSegment();
    if (!segment) return;
    OutlinePasses passes(painter, element, kept, canvas);
    if (passes.done()) return;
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

    const auto stroke = [&](const QColor& color, double width) {
        QPen pen = roundPen(color, width);
        applyLineDash(pen, element);
        passes.stroke(path, pen, OutlinePasses::Laying::asPainted);
    };
    if (style.outline) stroke(outlineColor(style.strokeColor), style.lineWidth + 2 * lineHaloWidth(style));
    stroke(style.strokeColor.qColor(), style.lineWidth);
}

void drawShape(QPainter& painter, const AnnotationElement& element, ElementLayerCache* kept, Size canvas)
{
    OutlinePasses passes(painter, element, kept, canvas);
    if (passes.done()) return;
    const std::optional<QPainterPath> path = kindOf(element).shapeOutline(element);
    if (!path) return;
    const AnnotationStyle& style = element.style;

    QPen pen(QBrush(style.strokeColor.qColor()), style.lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    applyLineDash(pen, element);
    // The outline over the fill.
    if (style.fillColor) passes.fill(*path, style.fillColor->qColor(), OutlinePasses::Laying::asPainted);
    passes.stroke(*path, pen, OutlinePasses::Laying::asPainted);
}

void drawFreehand(QPainter& painter, const AnnotationElement& element, ElementLayerCache* kept, Size canvas)
{
    const std::vector<Point>* points = element.geometry.asPath();
    if (!points || points->empty()) return;
    OutlinePasses passes(painter, element, kept, canvas);
    if (passes.done()) return;
    const std::vector<Point> samples = SegmentCurve::splineSamples(*points, kFreehandSamplesPerSegment);
    // A single point stays a bare move, which strokes nothing.
    QPainterPath path(points->front().toQt());
    for (std::size_t i = 1; i < samples.size(); ++i)
        path.lineTo(samples[i].toQt());

    QPen pen = roundPen(element.style.strokeColor.qColor(), element.style.lineWidth);
    applyLineDash(pen, element);
    passes.stroke(path, pen, OutlinePasses::Laying::asPainted);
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

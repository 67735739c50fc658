#include "annotation/TextDrawing.h"

#include "annotation/AnnotationElement.h"
#include "annotation/AnnotationFonts.h"
#include "annotation/ArrowDrawing.h"
#include "annotation/ElementDrawing.h"
#include "annotation/ElementLayerCache.h"
#include "annotation/LeaderSupport.h"
#include "annotation/StepBadgeLabel.h"
#include "annotation/TranslatedTextLayout.h"
#include "annotation/WatermarkLayout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPen>
#include <QStringList>
#include <QTextLayout>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tulvo::annotation::ElementDrawing {

namespace text_drawing_detail {

constexpr double kTextHaloWidth = 6;

constexpr double kBadgeRingPerRadius = 0.1;
constexpr double kBadgeMinimumRing = 2;
// A tip this close to the badge's centre has no leader to show.
constexpr double kBadgeShortestLeader = 1;
constexpr double kBadgeLeaderPull = 8;
constexpr double kBadgeMinimumLeaderPull = 1;
constexpr double kPullEpsilon = 0.001;

constexpr double kWatermarkHaloPerFontSize = 1.0 / 12;
constexpr double kWatermarkMinimumHalo = 1.5;
// A tile centre this close to the anchor is the centre tile.
constexpr double kCenterTileReach = 0.5;
// Drawing tiles from images pays once this many are on view.
constexpr int kTileImageMinimumTiles = 16;
// The sub-pixel positions a tile image is made for, per axis: a tile lands within a quarter of a
// pixel of its place. Each image costs a fill of the halo, the slowest part of a tile.
constexpr int kTilePhases = 2;
// Larger tiles are few on any canvas and are filled directly.
constexpr double kTileImageMaximumPixels = 512.0 * 512.0;

constexpr double kTranslatedMinimumFontSize = 1;
constexpr double kPlateMarginPerFontSize = 0.08;
constexpr double kPlateMinimumMargin = 1;
constexpr double kPlateCornerPerFontSize = 0.15;

// One face at one size: its line measures, and the outlines and widths of lines set in it.
struct SetLines {
    QFont font;
    QFontMetricsF metrics;
    AnnotationFonts::LineMetrics line; // at the size
    double scale;

    SetLines(const QString& name, double fontSize)
        : font(AnnotationFonts::font(name)), metrics(font), line(AnnotationFonts::lineMetrics(name)),
          scale(AnnotationFonts::scale(fontSize))
    {
        line.ascent *= scale;
        line.descent *= scale;
        line.leading *= scale;
    }

    double width(const QString& text) const { return metrics.horizontalAdvance(text) * scale; }

    // The outline of one line with its baseline starting at `origin`.
    QPainterPath outline(const QString& text, QPointF origin) const
    {
        QPainterPath reference;
        reference.setFillRule(Qt::WindingFill);
        reference.addText(0, 0, font, text);
        QTransform placement;
        placement.translate(origin.x(), origin.y());
        placement.scale(scale, scale);
        QPainterPath placed = placement.map(reference);
        placed.setFillRule(Qt::WindingFill);
        return placed;
    }
};

QPen haloPen(const QColor& color, double width)
{
    QPen pen(color, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

// One watermark tile, centred on the origin: the text and its halo.
struct WatermarkTile {
    QPainterPath text;
    std::optional<QPainterPath> halo;
    QColor textColor;
    QColor haloColor;

    void paint(QPainter& painter) const
    {
        if (halo) fillOutline(painter, *halo, haloColor);
        fillOutline(painter, text, textColor);
    }

    // The box the tile paints in, about its centre.
    QRectF bounds() const
    {
        return halo ? halo->boundingRect().united(text.boundingRect()) : text.boundingRect();
    }
};

// Tiles land within this many device pixels of their outlines' bounds: the antialiased edge, and the
// quarter pixel a tile picture may lie off its place.
constexpr double kTileSpillPixels = 2;

// Whether tiles painting in `bounds` (about each centre), laid out `step` apart in the pattern's
// frame and mapped to the device by `world`, never touch the same device pixel. A distance of d in
// the pattern's frame is at least d * |det| / |world|_F on the device.
bool tilesApart(const QRectF& bounds, Size step, const QTransform& world)
{
    const double determinant = std::abs(world.m11() * world.m22() - world.m12() * world.m21());
    const double norm = std::sqrt(world.m11() * world.m11() + world.m12() * world.m12() +
                                  world.m21() * world.m21() + world.m22() * world.m22());
    if (!(determinant > 0) || !std::isfinite(norm)) return false;
    const double spill = kTileSpillPixels * norm / determinant;
    return bounds.width() + 2 * spill <= step.width && bounds.height() + 2 * spill <= step.height;
}

Point anchorOf(const AnnotationElement& element)
{
    if (const Point* point = element.geometry.asPoint()) return *point;
    return element.geometry.boundingBox().center();
}

// Labels on light badges are black, else white, by the same test as the halos.
double luma(const RGBAColor& color)
{
    return 0.299 * color.red + 0.587 * color.green + 0.114 * color.blue;
}

} // namespace text_drawing_detail

namespace detail = text_drawing_detail;

namespace {

// The glyphs through the element's passes.
void drawGlyphs(QPainter& painter, const AnnotationElement& element, OutlinePasses& passes)
{
    const QString* text = element.kind.string();
    if (!text || text->isEmpty()) return;
    const AnnotationStyle& style = element.style;
    const std::optional<QPen> halo =
        style.textOutline
            ? std::optional(detail::haloPen(outlineColor(style.strokeColor),
                                            style.outlineWidth.value_or(detail::kTextHaloWidth)))
            : std::nullopt;

    const detail::SetLines set(AnnotationFonts::helvetica, style.fontSize);
    const Point anchor = detail::anchorOf(element);
    const double advance = set.line.lineHeight() * (1 + textLineGapRatio);
    const QColor body = style.strokeColor.qColor();
    constexpr auto laying = OutlinePasses::Laying::longTranslucentThroughLayer;
    painter.save();
    applyBodyRotation(painter, element);
    const QStringList lines = text->split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // An empty line keeps its place and draws nothing.
        if (lines[i].isEmpty()) continue;
        const QPainterPath outline = set.outline(
            lines[i], QPointF(anchor.x, anchor.y + set.line.ascent + static_cast<double>(i) * advance));
        if (halo) passes.stroke(outline, *halo, laying);
        passes.fill(outline, body, laying);
    }
    painter.restore();
}

} // namespace

void drawTextGlyphs(QPainter& painter, const AnnotationElement& element, ElementLayerCache* kept, Size canvas)
{
    OutlinePasses passes(painter, element, kept, canvas);
    if (!passes.done()) drawGlyphs(painter, element, passes);
}

void drawText(QPainter& painter, const AnnotationElement& element, ElementLayerCache* kept, Size canvas,
              bool hideGlyphs)
{
    OutlinePasses passes(painter, element, kept, canvas, Hidden{.textGlyphs = hideGlyphs});
    if (passes.done()) return;
    drawTextLeader(painter, element, &passes);
    if (!hideGlyphs) drawGlyphs(painter, element, passes);
}

std::optional<Point> stepBadgeLeaderStart(const AnnotationElement& element)
{
    const AnnotationStyle& style = element.style;
    const Point center = detail::anchorOf(element);
    if (!style.leaderTip || !(distance(*style.leaderTip, center) > detail::kBadgeShortestLeader))
        return std::nullopt;
    // The leader begins a little inside the circle, so that no seam shows between them.
    Point start = LeaderSupport::leaderStart(element).value_or(center);
    const double gap = distance(center, start);
    if (gap > detail::kPullEpsilon) {
        const double pull = style.leaderWidth ? std::max(*style.leaderWidth, detail::kBadgeMinimumLeaderPull)
                                              : detail::kBadgeLeaderPull;
        start = start + (center - start) * (std::min(gap, pull) / gap);
    }
    return start;
}

void drawStepBadge(QPainter& painter, const QString& label, const AnnotationElement& element, bool hideNumber,
                   ElementLayerCache* kept, Size canvas)
{
    OutlinePasses passes(painter, element, kept, canvas, Hidden{.stepBadgeNumber = hideNumber});
    if (passes.done()) return;
    constexpr auto asPainted = OutlinePasses::Laying::asPainted;
    const AnnotationStyle& style = element.style;
    const Point center = detail::anchorOf(element);
    const double radius = LeaderSupport::badgeRadius(style);
    QPainterPath circle;
    circle.addEllipse(center.toQt(), radius, radius);
    const QColor body = style.strokeColor.qColor();

    std::optional<QPainterPath> solidLeader;
    if (const std::optional<Point> start = stepBadgeLeaderStart(element)) {
        if (const std::optional<LeaderRoute> route = leaderRoute(element, *start)) {
            if (style.dashed) {
                passes.paintDirectly();
                drawDashedLeader(painter, element, *route);
            } else
                solidLeader = leaderArrowPath(*route);
        }
    }

    if (style.textOutline) {
        const QColor halo = outlineColor(style.strokeColor);
        const double ring = style.outlineWidth.value_or(
            std::max(radius * detail::kBadgeRingPerRadius, detail::kBadgeMinimumRing));
        if (solidLeader) {
            // The halo rings the leader and the circle together: stroked twice as wide, then
            // covered by the body on the inside.
            QPen pen(halo, 2 * ring);
            pen.setJoinStyle(Qt::RoundJoin);
            pen.setCapStyle(Qt::RoundCap);
            passes.stroke(*solidLeader, pen, asPainted);
            passes.stroke(circle, pen, asPainted);
            passes.fill(*solidLeader, body, asPainted);
            passes.fill(circle, body, asPainted);
        } else {
            passes.fill(circle, body, asPainted);
            passes.stroke(circle, QPen(halo, ring), asPainted);
        }
    } else {
        if (solidLeader) passes.fill(*solidLeader, body, asPainted);
        passes.fill(circle, body, asPainted);
    }

    if (hideNumber || label.isEmpty()) return;
    const detail::SetLines set(AnnotationFonts::helveticaBold, StepBadgeLabel::fittedFontSize(label, radius));
    const QColor ink =
        detail::luma(style.strokeColor) > haloLumaThreshold ? QColor(Qt::black) : QColor(Qt::white);
    const QStringList lines = label.split(QLatin1Char('\n'));
    const double lineHeight = set.line.lineHeight();
    // The block of lines is centred on the badge; only the label turns with the element.
    const double firstBaseline =
        center.y - static_cast<double>(lines.size()) * lineHeight / 2 + set.line.ascent;
    painter.save();
    applyBodyRotation(painter, element);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].isEmpty()) continue;
        passes.fill(set.outline(lines[i], QPointF(center.x - set.width(lines[i]) / 2,
                                                  firstBaseline + static_cast<double>(i) * lineHeight)),
                    ink, OutlinePasses::Laying::longTranslucentThroughLayer);
    }
    painter.restore();
}

void drawWatermark(QPainter& painter, const QString& text, const AnnotationElement& element, Size canvas,
                   bool hideCenterTile, ElementLayerCache* kept)
{
    if (text.isEmpty()) return;
    const AnnotationStyle& style = element.style;
    const QTransform world = painter.worldTransform();
    // Kept from the last redraw when it drew the same pattern through the same painter.
    WatermarkPictures* pictures =
        kept
            ? &kept->watermark(ElementLayerState{element, canvas, hideCenterTile, false, false, world,
                                                 painter.renderHints(),
                                                 QSize(painter.device()->width(), painter.device()->height()),
                                                 painter.device()->devicePixelRatio()})
            : nullptr;
    // The whole pattern is laid from one picture, which a clip or another way of compositing would
    // cut or blend otherwise than the tiles themselves.
    const bool laysWhole = pictures && !painter.hasClipping() &&
                           painter.compositionMode() == QPainter::CompositionMode_SourceOver;
    if (laysWhole && !pictures->whole.isNull()) {
        painter.save();
        painter.resetTransform();
        painter.drawImage(QPointF(0, 0), pictures->whole);
        painter.restore();
        return;
    }
    const std::vector<Point> centers = WatermarkLayout::tileCenters(
        text, style.fontSize, style.watermarkAngle, style.watermarkSpacing, style.watermarkOffset, canvas);
    if (centers.empty()) return;

    // One tile's text, centred on the origin; every tile draws the same outlines.
    const detail::SetLines set(AnnotationFonts::helvetica, style.fontSize);
    const QStringList lines = text.split(QLatin1Char('\n'));
    const double lineHeight = set.line.lineHeight();
    const double firstBaseline = -static_cast<double>(lines.size()) * lineHeight / 2 + set.line.ascent;
    QPainterPath outline;
    outline.setFillRule(Qt::WindingFill);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // An empty line is set as a space, so it keeps its height.
        const QString line = lines[i].isEmpty() ? QStringLiteral(" ") : lines[i];
        outline.addPath(set.outline(
            line, QPointF(-set.width(line) / 2, firstBaseline + static_cast<double>(i) * lineHeight)));
    }
    detail::WatermarkTile tile{std::move(outline), std::nullopt, style.strokeColor.qColor(),
                               outlineColor(style.strokeColor)};
    if (style.textOutline) {
        QPainterPathStroker stroker;
        stroker.setWidth(style.outlineWidth.value_or(
            std::max(style.fontSize * detail::kWatermarkHaloPerFontSize, detail::kWatermarkMinimumHalo)));
        stroker.setJoinStyle(Qt::RoundJoin);
        stroker.setCapStyle(Qt::FlatCap);
        tile.halo = stroker.createStroke(tile.text);
        tile.halo->setFillRule(Qt::WindingFill);
    }

    // Only the tiles on view are drawn: the pattern covers the circle about the anchor that holds
    // the canvas, and on a wide canvas most of it lies off the picture.
    const QTransform turn = QTransform().rotate(style.watermarkAngle);
    const QTransform linear = turn * QTransform(world.m11(), world.m12(), world.m21(), world.m22(), 0, 0);
    const QRectF reach = linear.mapRect(tile.halo ? tile.halo->boundingRect() : tile.text.boundingRect())
                             .adjusted(-1, -1, 1, 1);
    QRectF view(QPointF(0, 0), QSizeF(painter.device()->width(), painter.device()->height()));
    if (painter.hasClipping()) view &= world.mapRect(painter.clipBoundingRect());
    struct OnView {
        Point center;
        QPointF deviceCenter;
    };
    std::vector<OnView> onView;
    for (const Point center : centers) {
        const QPointF deviceCenter = world.map(center.toQt());
        if (reach.translated(deviceCenter).intersects(view)) onView.push_back({center, deviceCenter});
    }

    // Decided before the centre tile is left out, so that the other tiles do not move by a fraction
    // of a pixel when it is.
    const bool prerender = static_cast<int>(onView.size()) >= detail::kTileImageMinimumTiles &&
                           world.isAffine() && painter.device()->devicePixelRatio() == 1 &&
                           painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
                           reach.width() * reach.height() <= detail::kTileImageMaximumPixels;
    if (hideCenterTile) {
        // The tile being edited in place is the one at the anchor, wherever the pattern lies.
        const Point anchor = WatermarkLayout::anchor(canvas, style.watermarkOffset);
        std::erase_if(
            onView, [&](const OnView& at) { return distance(at.center, anchor) < detail::kCenterTileReach; });
    }

    if (!prerender) {
        for (const OnView& at : onView) {
            painter.save();
            painter.translate(at.center.x, at.center.y);
            painter.rotate(style.watermarkAngle);
            tile.paint(painter);
            painter.restore();
        }
        return;
    }

    // Many tiles: each is the same picture at another place, so it is drawn once per sub-pixel
    // position into an image and copied from there. Halos make a tile costly to fill, and a wide
    // canvas holds hundreds of tiles.
    const QPoint corner(static_cast<int>(std::floor(reach.left())),
                        static_cast<int>(std::floor(reach.top())));
    const QSize size(static_cast<int>(std::ceil(reach.right())) - corner.x() + 1,
                     static_cast<int>(std::ceil(reach.bottom())) - corner.y() + 1);
    std::vector<QImage> made;
    std::vector<QImage>& images = pictures ? pictures->tiles : made;
    // A pattern drawn once (a flattening for copy or save) gains nothing from a whole picture: it is
    // made when the same pattern is drawn a second time.
    const bool drawnBefore = !images.empty();
    images.resize(detail::kTilePhases * detail::kTilePhases);
    const auto phaseOf = [](double coordinate, double& whole) {
        whole = std::floor(coordinate);
        int phase = static_cast<int>(std::round((coordinate - whole) * detail::kTilePhases));
        if (phase == detail::kTilePhases) {
            phase = 0;
            whole += 1;
        }
        return phase;
    };
    // Where no two tiles touch a pixel, laying them into a clear picture first and the picture onto
    // the painter gives the same pixels as laying each onto the painter; the picture is kept and the
    // next redraw lays it alone.
    QImage pattern;
    if (laysWhole && drawnBefore &&
        detail::tilesApart(tile.bounds(),
                           WatermarkLayout::tileStep(text, style.fontSize, style.watermarkSpacing), world)) {
        pattern = QImage(painter.device()->width(), painter.device()->height(),
                         QImage::Format_ARGB32_Premultiplied);
        if (!pattern.isNull()) pattern.fill(Qt::transparent);
    }
    std::optional<QPainter> patternPainter;
    if (!pattern.isNull()) patternPainter.emplace(&pattern);
    bool patternComplete = true;
    painter.save();
    painter.resetTransform();
    for (const OnView& at : onView) {
        double x = 0;
        double y = 0;
        const int phaseX = phaseOf(at.deviceCenter.x(), x);
        const int phaseY = phaseOf(at.deviceCenter.y(), y);
        QImage& image = images[static_cast<std::size_t>(phaseY * detail::kTilePhases + phaseX)];
        if (image.isNull()) {
            image = QImage(size, QImage::Format_ARGB32_Premultiplied);
            if (!image.isNull()) {
                image.fill(Qt::transparent);
                QPainter tilePainter(&image);
                tilePainter.setRenderHints(painter.renderHints());
                tilePainter.setTransform(
                    linear * QTransform::fromTranslate(
                                 -corner.x() + static_cast<double>(phaseX) / detail::kTilePhases,
                                 -corner.y() + static_cast<double>(phaseY) / detail::kTilePhases));
                tile.paint(tilePainter);
            }
        }
        if (!image.isNull()) {
            (patternPainter ? *patternPainter : painter)
                .drawImage(QPointF(x + corner.x(), y + corner.y()), image);
            continue;
        }
        // No memory for the image: this tile is filled directly, and the whole picture lacks it.
        patternComplete = false;
        painter.setTransform(world);
        painter.translate(at.center.x, at.center.y);
        painter.rotate(style.watermarkAngle);
        tile.paint(painter);
        painter.resetTransform();
    }
    if (patternPainter) {
        patternPainter->end();
        painter.drawImage(QPointF(0, 0), pattern);
        if (patternComplete) pictures->whole = std::move(pattern);
    }
    painter.restore();
}

void drawTranslatedBlock(QPainter& painter, const TranslatedBlock& block, const AnnotationElement& element,
                         bool hideGlyphs)
{
    const Rect region = regionRect(element).standardized();
    if (!(region.width() > 0) || !(region.height() > 0)) return;
    const AnnotationStyle& style = element.style;
    const double fontSize = std::max(style.fontSize, detail::kTranslatedMinimumFontSize);

    painter.save();
    applyBodyRotation(painter, element);
    if (style.fillColor) {
        const double margin =
            std::max(detail::kPlateMarginPerFontSize * fontSize, detail::kPlateMinimumMargin);
        const QRectF plate = region.toQt().adjusted(-margin, -margin, margin, margin);
        const double corner =
            std::min(std::min(plate.width(), plate.height()) / 2, detail::kPlateCornerPerFontSize * fontSize);
        QPainterPath path;
        path.addRoundedRect(plate, corner, corner);
        painter.fillPath(path, style.fillColor->qColor());
    }

    const QString text = block.displayedText();
    const std::optional<Rect> box = region.insetBy(TranslatedTextLayout::paddingRatio * fontSize,
                                                   TranslatedTextLayout::verticalPaddingRatio * fontSize);
    if (!hideGlyphs && !text.isEmpty() && box && box->width() > 0 && box->height() > 0) {
        // The text flows down from the top of the block; what runs past its bottom is cut off.
        painter.setClipRect(region.toQt(), Qt::IntersectClip);
        const double spacing =
            TranslatedTextLayout::extraLineSpacing(text, region.width(), fontSize, region.height());
        const std::unique_ptr<QTextLayout> layout =
            TranslatedTextLayout::typeset(text, region.width(), fontSize, spacing);
        painter.translate(box->minX(), box->minY());
        const double scale = AnnotationFonts::scale(fontSize);
        painter.scale(scale, scale);
        painter.setPen(style.strokeColor.qColor());
        layout->draw(&painter, QPointF(0, 0));
    }
    painter.restore();
}

} // namespace tulvo::annotation::ElementDrawing

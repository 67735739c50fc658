#include "screenshotoverlay/OverlayPainter.h"

#include "annotation/DocumentRenderer.h"
#include "capture/CaptureComposition.h"
#include "screenshotoverlay/LoupeGeometry.h"
#include "screenshotoverlay/RegionInfoBadgePainter.h"
#include "screenshotoverlay/RegionSizeLabel.h"
#include "ui/PanelFont.h"

#include <QColorSpace>
#include <QColorTransform>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace tulvo {

namespace overlay_painter_detail {

// The guides' and the composition outlines' light blue.
QColor guideColor(double alpha)
{
    return QColor::fromRgbF(0.3f, 0.75f, 1.0f, static_cast<float>(alpha));
}

// The desktop's accent and "system blue" are not ours to ask for on every desktop: one blue.
const QColor systemBlue(0, 122, 255);

constexpr double kGuideDash = 4;
constexpr double kGuideGap = 3;
constexpr double kOutlineDash = 5;
constexpr double kOutlineGap = 3;
constexpr double kOutlineAlpha = 0.9;
constexpr double kLoupePointerGap = 4;
constexpr double kLoupeLabelInsetX = 4;
constexpr double kLoupeLabelInsetY = 2;
constexpr double kLoupeLabelRadius = 3;
constexpr double kTagGap = 8;
constexpr double kTagBelowGap = 30;
constexpr double kTagMargin = 4;
constexpr double kTagSwatch = 12;
constexpr double kTagInset = 5;
constexpr double kTagAlpha = 0.78;
constexpr double kNoticeInsetX = 10;
constexpr double kNoticeInsetY = 5;
constexpr double kNoticeRadius = 6;
constexpr double kNoticeAlpha = 0.8;
constexpr double kRemoveCrossArm = 3.78;
constexpr double kRemoveCrossWidth = 1.6;
// Antialiased edges reach a pixel beyond the geometry.
constexpr int kEdgePad = 1;

QFont loupeLabelFont()
{
    return panelFont(10, QFont::DemiBold);
}
QFont tagFont()
{
    return panelFont(11, QFont::DemiBold);
}
QFont noticeFont()
{
    return panelFont(13, QFont::Medium);
}

QSizeF textSize(const QFont& font, const QString& text)
{
    const QFontMetricsF metrics(font);
    return QSizeF(metrics.horizontalAdvance(text), metrics.height());
}

// The pixels a rectangle's painting may touch; a line (a rectangle without width or height) too.
QRegion padded(const QRectF& rect, double pad = kEdgePad)
{
    const QRectF grown = rect.normalized().adjusted(-pad, -pad, pad, pad);
    if (grown.isEmpty()) return {};
    return QRegion(grown.toAlignedRect());
}

QPainterPath roundedPath(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const double r = std::min(radius, std::min(rect.width(), rect.height()) / 2);
    if (r > 0)
        path.addRoundedRect(rect, r, r);
    else
        path.addRect(rect);
    return path;
}

QRectF noticeFrame(const QString& text, const QRectF& bounds)
{
    const QSizeF size = textSize(noticeFont(), text);
    const QPointF origin = bounds.center() - QPointF(size.width() / 2, size.height() / 2) -
                           QPointF(kNoticeInsetX, kNoticeInsetY);
    return QRectF(origin, QSizeF(size.width() + 2 * kNoticeInsetX, size.height() + 2 * kNoticeInsetY));
}

// Which guides a handle being dragged shows: the vertical one when it moves a left or right edge,
// the horizontal one when it moves a top or bottom edge.
bool movesVerticalEdge(annotation::RectHandle handle)
{
    return handle != annotation::RectHandle::top && handle != annotation::RectHandle::bottom;
}
bool movesHorizontalEdge(annotation::RectHandle handle)
{
    return handle != annotation::RectHandle::left && handle != annotation::RectHandle::right;
}

class DocumentElements final : public OverlayElementsDrawing {
public:
    DocumentElements(const annotation::AnnotationDocument& document,
                     std::function<annotation::MosaicEngine&()> mosaic,
                     annotation::AnnotationImageDecodeCache& images)
        : m_document(document), m_mosaic(std::move(mosaic)), m_images(images)
    {
    }

    void drawElements(QPainter& painter) const override
    {
        annotation::DocumentRenderer::drawElements(m_document, painter, m_mosaic(), m_images, false,
                                                   std::nullopt);
    }

private:
    const annotation::AnnotationDocument& m_document;
    std::function<annotation::MosaicEngine&()> m_mosaic;
    annotation::AnnotationImageDecodeCache& m_images;
};

} // namespace overlay_painter_detail

using namespace overlay_painter_detail;

std::shared_ptr<const OverlayElementsDrawing>
documentElements(const annotation::AnnotationDocument& document,
                 std::function<annotation::MosaicEngine&()> mosaic,
                 annotation::AnnotationImageDecodeCache& images)
{
    return std::make_shared<DocumentElements>(document, std::move(mosaic), images);
}

OverlayPainter::OverlayPainter(RegionChromeDrawing chrome) : m_chrome(std::move(chrome)) {}

void OverlayPainter::setFrozen(QImage frozen)
{
    m_frozen = std::move(frozen);
}

// Geometry

QRectF OverlayPainter::labelFrame(const QRectF& rect, const OverlayPaintModel& model)
{
    const QString text = RegionInfoBadgePainter::sizeText(rect, model.scale);
    const QSizeF size = RegionSizeLabel::boxSize(textSize(RegionInfoBadgePainter::sizeFont(), text));
    const std::span<const QRectF> obstacles =
        model.shownToolbar ? std::span<const QRectF>(&*model.shownToolbar, 1) : std::span<const QRectF>();
    return RegionBadgeLayout::frame(size, rect, model.bounds, model.badgeCorner, obstacles);
}

QRectF OverlayPainter::LoupeLayout::area() const
{
    const double shadow = kLoupeShadowBlur + kLoupeShadowDrop + kLoupeRingWidth;
    QRectF all = circle.adjusted(-shadow, -shadow, shadow, shadow).united(labelFrame);
    if (color) all = all.united(tagFrame);
    return all;
}

std::optional<OverlayPainter::LoupeLayout> OverlayPainter::loupeLayout(QPointF point,
                                                                       const OverlayPaintModel& model,
                                                                       const std::optional<QRectF>& avoiding,
                                                                       bool showColor) const
{
    if (!model.frozen || m_frozen.isNull()) return std::nullopt;
    const auto sampled = LoupeGeometry::sampledPixels(point, model.scale, m_frozen.size(), model.loupeZoom);
    if (!sampled) return std::nullopt;
    LoupeLayout layout;
    layout.sampled = *sampled;
    layout.circle = LoupeGeometry::placement(point, kLoupeDiameter, model.bounds, avoiding);
    layout.drawnSquare = LoupeGeometry::drawnSquare(layout.circle, model.loupeZoom, model.scale);
    layout.label = LoupeGeometry::labelText(point, model.scale, model.loupeZoom);
    const QSizeF text = textSize(loupeLabelFont(), layout.label);
    layout.labelFrame = QRectF(layout.circle.center().x() - text.width() / 2 - kLoupeLabelInsetX,
                               layout.circle.bottom() + kLoupePointerGap,
                               text.width() + 2 * kLoupeLabelInsetX, text.height() + 2 * kLoupeLabelInsetY);
    if (showColor) {
        layout.color = pixelColor(point, model.scale);
        if (layout.color) layout.tagFrame = colorTagFrame(*layout.color, layout.circle, model.bounds);
    }
    return layout;
}

QRectF OverlayPainter::colorTagFrame(PixelColor color, const QRectF& loupe, const QRectF& bounds)
{
    const QSizeF text = textSize(tagFont(), ColorTexts::hex(color));
    const double width = text.width() + kTagSwatch + 3 * kTagInset;
    const double height = std::max(text.height(), kTagSwatch) + kTagInset;
    double y = loupe.top() - kTagGap - height;
    // No room above the loupe: below it, past the loupe's label.
    if (y < bounds.top() + kTagMargin) y = loupe.bottom() + kTagBelowGap;
    double x = loupe.center().x() - width / 2;
    x = std::max(x, bounds.left() + kTagMargin);
    x = std::min(x, bounds.right() - width - kTagMargin);
    return QRectF(x, y, width, height);
}

QPointF OverlayPainter::radiusGripCenter(const QRectF& region, double cornerRadius)
{
    const double r =
        std::min(std::min(region.width(), region.height()) / 2, std::max(cornerRadius, kGripMinimumCorner));
    return QPointF(region.left() + r, region.top() + r);
}

QPointF OverlayPainter::removeBadgeCenter(const QRectF& frame, const QRectF& bounds)
{
    return QPointF(std::min(bounds.width() - kRemoveBadgeInset,
                            std::max(kRemoveBadgeInset, frame.left() + kRemoveBadgeInset)),
                   std::min(bounds.height() - kRemoveBadgeInset,
                            std::max(kRemoveBadgeInset, frame.top() + kRemoveBadgeInset)));
}

std::vector<QRectF> OverlayPainter::compositionFrames(const CaptureComposition& composition)
{
    std::vector<QRectF> frames;
    if (!composition.hasRemovableWindows()) return frames;
    for (const CaptureComposition::Layer& layer : composition.windowLayers())
        frames.push_back(layer.frame);
    return frames;
}

std::optional<PixelColor> OverlayPainter::pixelColor(QPointF point, double scale) const
{
    if (m_frozen.isNull()) return std::nullopt;
    const auto pixel = LoupeGeometry::pixelUnder(point, scale, m_frozen.size());
    if (!pixel) return std::nullopt;
    QColor color = m_frozen.pixelColor(*pixel);
    const QColorSpace space = m_frozen.colorSpace();
    if (space.isValid() && space != QColorSpace(QColorSpace::SRgb))
        color = space.transformationToColorSpace(QColorSpace(QColorSpace::SRgb)).map(color);
    const QColor rgb = color.toRgb();
    return PixelColor{static_cast<std::uint8_t>(rgb.red()), static_cast<std::uint8_t>(rgb.green()),
                      static_cast<std::uint8_t>(rgb.blue())};
}

// The scene

void OverlayPainter::addCandidate(std::vector<ScenePiece>& pieces, const QRectF& rect,
                                  const OverlayPaintModel& model) const
{
    pieces.push_back({Punch{rect, 0}, padded(rect)});
    pieces.push_back({CandidateVeil{rect}, padded(rect)});
    pieces.push_back({Border{rect, 0}, padded(rect, m_chrome.reach)});
    const QRectF label = labelFrame(rect, model);
    pieces.push_back({SizeLabel{label, RegionInfoBadgePainter::sizeText(rect, model.scale)}, padded(label)});
}

std::vector<OverlayPainter::ScenePiece> OverlayPainter::scene(const OverlayPaintModel& model) const
{
    std::vector<ScenePiece> pieces;
    const auto guides = [&](QPointF point, bool vertical, bool horizontal) {
        QRegion area;
        if (vertical) area += padded(QRectF(point.x(), model.bounds.top(), 0, model.bounds.height()), 2);
        if (horizontal) area += padded(QRectF(model.bounds.left(), point.y(), model.bounds.width(), 0), 2);
        pieces.push_back({Guides{point, vertical, horizontal}, area});
    };
    const auto loupe = [&](QPointF point, const std::optional<QRectF>& avoiding, bool showColor) {
        const auto layout = loupeLayout(point, model, avoiding, showColor);
        if (!layout) return;
        pieces.push_back({Loupe{point, model.loupeZoom, avoiding, showColor}, padded(layout->area())});
    };

    if (model.phase == OverlayPaintModel::Phase::drawing) {
        if (const auto& selection = model.selection) {
            pieces.push_back({Punch{*selection, 0}, padded(*selection)});
            pieces.push_back({Border{*selection, 0}, padded(*selection, m_chrome.reach)});
            const QRectF label = labelFrame(*selection, model);
            pieces.push_back(
                {SizeLabel{label, RegionInfoBadgePainter::sizeText(*selection, model.scale)}, padded(label)});
            if (model.dragPoint) guides(*model.dragPoint, true, true);
        } else if (model.pendingCaptureRect) {
            addCandidate(pieces, *model.pendingCaptureRect, model);
        } else if (model.elementMode && model.elementRect) {
            addCandidate(pieces, *model.elementRect, model);
        } else if (model.keyboardCandidate) {
            addCandidate(pieces, *model.keyboardCandidate, model);
        } else if (model.hoveredWindowRect) {
            addCandidate(pieces, *model.hoveredWindowRect, model);
        }
        if (model.loupePoint && !model.elementMode && model.frozen)
            loupe(*model.loupePoint, model.selection,
                  model.mode == ScreenshotOverlay::Mode::annotate && !model.dragging);
        if (model.elementMode && model.elementNeedsPermission && !model.elementRect) {
            const QRectF frame = noticeFrame(model.permissionNotice, model.bounds);
            pieces.push_back({Notice{model.permissionNotice}, padded(frame)});
        }
        return pieces;
    }

    const auto& region = model.pendingRegion;
    if (!region) {
        // The canvas covers the committed region and the chrome layer outlines it. An armed recording
        // has no canvas: its region is cut out of the veil, so what will be recorded shows as it is.
        if (model.mode == ScreenshotOverlay::Mode::record && model.committedSelection)
            pieces.push_back({Punch{*model.committedSelection, 0}, padded(*model.committedSelection)});
        if (model.reselectHoverRect) addCandidate(pieces, *model.reselectHoverRect, model);
        return pieces;
    }
    const double radius = model.regionCornerRadius;
    pieces.push_back({Punch{*region, radius}, padded(*region)});
    if (model.elements && model.committedSelection)
        pieces.push_back(
            {Elements{*region, radius, *model.committedSelection, model.elements}, padded(*region)});
    pieces.push_back({Border{*region, radius}, padded(*region, m_chrome.reach)});
    const QRectF label = labelFrame(*region, model);
    pieces.push_back(
        {SizeLabel{label, RegionInfoBadgePainter::sizeText(*region, model.scale)}, padded(label)});
    const auto highlight = model.hoveredRegionHandle ? model.hoveredRegionHandle : model.activeHandle;
    pieces.push_back({Handles{*region, highlight}, padded(*region, m_chrome.reach)});
    const QPointF grip = radiusGripCenter(*region, radius);
    const double gripReach = kGripHighlightedRadius + 1;
    pieces.push_back(
        {Grip{*region, radius, model.adjustingRadius},
         padded(QRectF(grip - QPointF(gripReach, gripReach), QSizeF(2 * gripReach, 2 * gripReach)))});
    if (model.activeHandle && model.loupePoint && model.frozen) {
        const QPointF point = model.resizeGuidePoint.value_or(*model.loupePoint);
        guides(point, movesVerticalEdge(*model.activeHandle), movesHorizontalEdge(*model.activeHandle));
        loupe(point, region, false);
    }
    return pieces;
}

QRegion OverlayPainter::dirtyRegion(const OverlayPaintModel& before, const OverlayPaintModel& after) const
{
    const QRect whole = after.bounds.toAlignedRect().united(before.bounds.toAlignedRect());
    if (before.bounds != after.bounds || before.scale != after.scale || before.frozen != after.frozen)
        return QRegion(whole);
    const std::vector<ScenePiece> old = scene(before);
    const std::vector<ScenePiece> now = scene(after);
    const auto contains = [](const std::vector<ScenePiece>& pieces, const ScenePiece& piece) {
        return std::find(pieces.begin(), pieces.end(), piece) != pieces.end();
    };
    QRegion dirty;
    for (const ScenePiece& piece : old)
        if (!contains(now, piece)) dirty += piece.area;
    for (const ScenePiece& piece : now)
        if (!contains(old, piece)) dirty += piece.area;
    return dirty & QRegion(whole);
}

// Painting

void OverlayPainter::drawFrozen(QPainter& painter, const QRectF& target, const QRectF& bounds) const
{
    if (m_frozen.isNull() || bounds.isEmpty()) return;
    // Only the part asked for: a pointer move must not copy the whole display.
    const double sx = m_frozen.width() / bounds.width();
    const double sy = m_frozen.height() / bounds.height();
    const QRectF source((target.left() - bounds.left()) * sx, (target.top() - bounds.top()) * sy,
                        target.width() * sx, target.height() * sy);
    painter.drawImage(target, m_frozen, source);
}

void OverlayPainter::paint(QPainter& painter, const OverlayPaintModel& model, const QRegion& dirty) const
{
    const QRegion area = dirty & QRegion(model.bounds.toAlignedRect());
    if (area.isEmpty()) return;
    painter.save();
    painter.setClipRegion(area);
    const bool frozen = model.frozen && !m_frozen.isNull();
    for (const QRect& rect : area) {
        if (frozen) {
            drawFrozen(painter, QRectF(rect), model.bounds);
        } else {
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(rect, Qt::transparent);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        painter.fillRect(rect, QColor::fromRgbF(0, 0, 0, static_cast<float>(kVeilAlpha)));
    }
    for (const ScenePiece& piece : scene(model))
        if (piece.area.intersects(area)) drawPiece(painter, piece.piece, model);
    painter.restore();
}

void OverlayPainter::drawPunch(QPainter& painter, const Punch& punch, const OverlayPaintModel& model) const
{
    painter.save();
    if (punch.radius > 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipPath(roundedPath(punch.rect, punch.radius), Qt::IntersectClip);
    } else {
        painter.setClipRect(punch.rect, Qt::IntersectClip);
    }
    if (model.frozen && !m_frozen.isNull()) {
        // The clip keeps it to the punched part of what is being repainted.
        const QRectF target = painter.clipBoundingRect().intersected(punch.rect);
        const QRectF whole = target.toAlignedRect().intersected(model.bounds.toAlignedRect());
        drawFrozen(painter, whole, model.bounds);
    } else {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillPath(roundedPath(punch.rect, punch.radius), Qt::transparent);
    }
    painter.restore();
}

void OverlayPainter::drawPiece(QPainter& painter, const Piece& piece, const OverlayPaintModel& model) const
{
    if (const auto* punch = std::get_if<Punch>(&piece)) {
        drawPunch(painter, *punch, model);
    } else if (const auto* veil = std::get_if<CandidateVeil>(&piece)) {
        painter.fillRect(veil->rect, QColor::fromRgbF(0, 0, 0, static_cast<float>(kCandidateVeilAlpha)));
    } else if (const auto* border = std::get_if<Border>(&piece)) {
        // RegionSelectionChrome's border.
        if (m_chrome.strokeBorder) {
            painter.save();
            m_chrome.strokeBorder(painter, border->rect, border->radius);
            painter.restore();
        }
    } else if (const auto* handles = std::get_if<Handles>(&piece)) {
        // RegionSelectionChrome's handles.
        if (m_chrome.drawHandles) {
            painter.save();
            m_chrome.drawHandles(painter, handles->rect, handles->highlight);
            painter.restore();
        }
    } else if (const auto* label = std::get_if<SizeLabel>(&piece)) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(0, 0, 0, static_cast<float>(kLabelAlpha)));
        painter.drawRoundedRect(label->frame, RegionSizeLabel::cornerRadius, RegionSizeLabel::cornerRadius);
        painter.setFont(RegionInfoBadgePainter::sizeFont());
        painter.setPen(Qt::white);
        painter.drawText(
            label->frame.adjusted(RegionSizeLabel::horizontalPadding, RegionSizeLabel::verticalPadding, 0, 0),
            Qt::AlignLeft | Qt::AlignTop, label->text);
        painter.restore();
    } else if (const auto* elements = std::get_if<Elements>(&piece)) {
        painter.save();
        painter.setClipPath(roundedPath(elements->region, elements->radius), Qt::IntersectClip);
        // The document's pixels over the committed region: the elements stay on the picture while
        // the clip follows the region being dragged.
        painter.translate(elements->committed.topLeft());
        painter.scale(1 / model.scale, 1 / model.scale);
        elements->drawing->drawElements(painter);
        painter.restore();
    } else if (const auto* grip = std::get_if<Grip>(&piece)) {
        drawRadiusGrip(painter, grip->region, grip->radius, grip->highlighted);
    } else if (const auto* guides = std::get_if<Guides>(&piece)) {
        painter.save();
        QPen pen(guideColor(1), 1);
        pen.setDashPattern({kGuideDash, kGuideGap});
        painter.setPen(pen);
        if (guides->vertical)
            painter.drawLine(QPointF(guides->point.x(), model.bounds.top()),
                             QPointF(guides->point.x(), model.bounds.bottom()));
        if (guides->horizontal)
            painter.drawLine(QPointF(model.bounds.left(), guides->point.y()),
                             QPointF(model.bounds.right(), guides->point.y()));
        painter.restore();
    } else if (const auto* loupe = std::get_if<Loupe>(&piece)) {
        drawLoupe(painter, *loupe, model);
    } else if (const auto* notice = std::get_if<Notice>(&piece)) {
        const QRectF frame = noticeFrame(notice->text, model.bounds);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(0, 0, 0, static_cast<float>(kNoticeAlpha)));
        painter.drawRoundedRect(frame, kNoticeRadius, kNoticeRadius);
        painter.setFont(noticeFont());
        painter.setPen(Qt::white);
        painter.drawText(frame.adjusted(kNoticeInsetX, kNoticeInsetY, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                         notice->text);
        painter.restore();
    }
}

void OverlayPainter::drawLoupe(QPainter& painter, const Loupe& loupe, const OverlayPaintModel& model) const
{
    const auto layout = loupeLayout(loupe.point, model, loupe.avoiding, loupe.showColor);
    if (!layout) return;
    const QRectF& circle = layout->circle;
    const QPointF center = circle.center();
    const double radius = circle.width() / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    // A soft shadow a little below, then a black backing under the pixels.
    const QPointF shadowCenter = center + QPointF(0, kLoupeShadowDrop);
    const double shadowRadius = radius + kLoupeShadowBlur;
    QRadialGradient shadow(shadowCenter, shadowRadius);
    const QColor dark = QColor::fromRgbF(0, 0, 0, static_cast<float>(kLoupeShadowAlpha));
    shadow.setColorAt((radius - kLoupeShadowBlur) / shadowRadius, dark);
    shadow.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0));
    painter.setBrush(shadow);
    painter.drawEllipse(shadowCenter, shadowRadius, shadowRadius);
    painter.setBrush(Qt::black);
    painter.drawEllipse(circle);

    // The magnified pixels, hard-edged, with the middle pixel under the circle's centre.
    painter.save();
    QPainterPath clip;
    clip.addEllipse(circle);
    painter.setClipPath(clip, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(layout->drawnSquare, m_frozen, QRectF(layout->sampled));

    // The crosshair leaves the middle pixel uncovered.
    const double pixel = LoupeGeometry::magnification(model.loupeZoom) / (model.scale > 0 ? model.scale : 1);
    QColor accent = systemBlue;
    accent.setAlphaF(static_cast<float>(kCrosshairAlpha));
    painter.setPen(QPen(accent, pixel, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(center.x(), circle.top()), QPointF(center.x(), center.y() - pixel / 2));
    painter.drawLine(QPointF(center.x(), center.y() + pixel / 2), QPointF(center.x(), circle.bottom()));
    painter.drawLine(QPointF(circle.left(), center.y()), QPointF(center.x() - pixel / 2, center.y()));
    painter.drawLine(QPointF(center.x() + pixel / 2, center.y()), QPointF(circle.right(), center.y()));
    painter.restore();

    painter.setPen(QPen(Qt::white, kLoupeRingWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, static_cast<float>(kLabelAlpha)));
    painter.drawRoundedRect(layout->labelFrame, kLoupeLabelRadius, kLoupeLabelRadius);
    painter.setFont(loupeLabelFont());
    painter.setPen(Qt::white);
    painter.drawText(layout->labelFrame.adjusted(kLoupeLabelInsetX, kLoupeLabelInsetY, 0, 0),
                     Qt::AlignLeft | Qt::AlignTop, layout->label);
    painter.restore();

    if (layout->color) drawColorTag(painter, *layout->color, circle, model.bounds);
}

void OverlayPainter::drawColorTag(QPainter& painter, PixelColor color, const QRectF& loupe,
                                  const QRectF& bounds)
{
    const QString text = ColorTexts::hex(color);
    const QFont font = tagFont();
    const QSizeF size = textSize(font, text);
    const QRectF tag = colorTagFrame(color, loupe, bounds);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, static_cast<float>(kTagAlpha)));
    painter.drawRoundedRect(tag, 4, 4);
    const QRectF swatch(tag.left() + kTagInset, tag.center().y() - kTagSwatch / 2, kTagSwatch, kTagSwatch);
    painter.setBrush(QColor(color.red, color.green, color.blue));
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.6f), 0.5));
    painter.drawRoundedRect(swatch, 2, 2);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(swatch.right() + kTagInset, tag.center().y() - size.height() / 2,
                            size.width() + 1, size.height()),
                     Qt::AlignLeft | Qt::AlignTop, text);
    painter.restore();
}

void OverlayPainter::drawRemoveBadge(QPainter& painter, QPointF center)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.85f));
    const double r = kRemoveBadgeDiameter / 2;
    painter.drawEllipse(center, r, r);
    painter.setPen(QPen(Qt::white, kRemoveCrossWidth, Qt::SolidLine, Qt::RoundCap));
    const double arm = kRemoveCrossArm;
    painter.drawLine(center - QPointF(arm, arm), center + QPointF(arm, arm));
    painter.drawLine(center + QPointF(-arm, arm), center + QPointF(arm, -arm));
    painter.restore();
}

void OverlayPainter::drawRadiusGrip(QPainter& painter, const QRectF& region, double cornerRadius,
                                    bool highlighted)
{
    const QPointF center = radiusGripCenter(region, cornerRadius);
    const double r = highlighted ? kGripHighlightedRadius : kGripRadius;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(highlighted ? systemBlue : QColor(Qt::white));
    painter.setPen(QPen(highlighted ? QColor(Qt::white) : systemBlue, 1));
    painter.drawEllipse(center, r, r);
    painter.restore();
}

void OverlayPainter::paintChrome(QPainter& painter, const OverlayPaintModel& model, QPointF origin) const
{
    if (model.phase != OverlayPaintModel::Phase::annotating || !model.committedSelection) return;
    const QRectF region = *model.committedSelection;
    painter.save();
    painter.translate(-origin);
    if (m_chrome.strokeBorder) {
        painter.save();
        m_chrome.strokeBorder(painter, region, model.regionCornerRadius);
        painter.restore();
    }
    if (m_chrome.drawHandles) {
        painter.save();
        m_chrome.drawHandles(painter, region, model.hoveredRegionHandle);
        painter.restore();
    }
    if (model.commandHeldWhileAnnotating && model.mode == ScreenshotOverlay::Mode::annotate) {
        QPen outline(guideColor(kOutlineAlpha), 1);
        outline.setDashPattern({kOutlineDash, kOutlineGap});
        for (const QRectF& frame : model.compositionWindowFrames) {
            painter.save();
            painter.setPen(outline);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(frame.adjusted(0.5, 0.5, -0.5, -0.5));
            painter.restore();
            drawRemoveBadge(painter, removeBadgeCenter(frame, model.bounds));
        }
    }
    // A recording is rectangular: no corner-radius grip while armed.
    if (model.mode != ScreenshotOverlay::Mode::record)
        drawRadiusGrip(painter, region, model.regionCornerRadius, model.radiusGripHovered);
    painter.restore();
}

// The canvas and the log

void applyCanvasCornerRadius(QWidget& canvas, double radius)
{
    if (!(radius > 0)) {
        canvas.clearMask();
        return;
    }
    const QPainterPath path = roundedPath(QRectF(canvas.rect()), radius);
    canvas.setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void SlowDrawLog::drawFinished(double milliseconds, bool frozen, const QRect& dirty)
{
    if (m_remaining < 1 || !(milliseconds > kSlowMilliseconds)) return;
    --m_remaining;
    if (!m_log) return;
    m_log(QStringLiteral("slow overlay draw: %1ms (frozen=%2, dirty={{%3, %4}, {%5, %6}})")
              .arg(std::llround(milliseconds))
              .arg(frozen ? QStringLiteral("yes") : QStringLiteral("no"))
              .arg(dirty.x())
              .arg(dirty.y())
              .arg(dirty.width())
              .arg(dirty.height()));
}

} // namespace tulvo

// The canvas's draw pass: background, checkerboard, the annotated image, and the editing chrome on
// top (crop dimming, hover outline, selection frames and handles, the border of an effect being
// drawn, the marquee, the opacity readout).

#include "editorview/AnnotationCanvasView.h"

#include "annotation/AnnotationDocument.h"
#include "annotation/ElementBounds.h"
#include "annotation/ElementRotation.h"
#include "annotation/WatermarkLayout.h"
#include "core/MainQueue.h"
#include "editor/AnnotationEditorController.h"
#include "editorview/CanvasDocumentLayers.h"
#include "editorview/CanvasHandles.h"
#include "editorview/CanvasSlowDrawReport.h"
#include "ocr/TranslationDiagnostics.h"
#include "ui/SymbolRegistry.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

namespace tulvo::editorview {

namespace {

using annotation::AnnotationElement;
using annotation::AnnotationKind;
using annotation::Handle;
using annotation::HandlePoint;
using annotation::Point;

constexpr double kChromeHoverAlpha = 0.55;
constexpr double kDraftBorderAlpha = 0.35;
constexpr double kChromeFrameWidth = 1.5;
constexpr int kCheckerCell = 11;
constexpr double kReadoutClearDelay = 0.2;
constexpr double kReadoutFontPixels = 11;

// Outlines are dashed 4 points on, 3 off; Qt counts dashes in line widths.
QPen chromeDashedPen(const QColor& color, double width)
{
    QPen pen(color, width, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setDashPattern({4 / width, 3 / width});
    return pen;
}

QImage canvasCheckerTile()
{
    QImage tile(2 * kCheckerCell, 2 * kCheckerCell, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    const QColor cell = QColor::fromRgbF(0.5F, 0.5F, 0.5F, 0.12F);
    painter.fillRect(0, 0, kCheckerCell, kCheckerCell, cell);
    painter.fillRect(kCheckerCell, kCheckerCell, kCheckerCell, kCheckerCell, cell);
    return tile;
}

QFont canvasReadoutFont()
{
    QFont font;
    font.setPixelSize(int(kReadoutFontPixels));
    font.setWeight(QFont::DemiBold);
    return font;
}

QString readoutPercentText(double value)
{
    return QString::number(std::lround(value * 100)) + QLatin1Char('%');
}

void strokeChromePolygon(QPainter& painter, const std::vector<QPointF>& corners, const QColor& color,
                         bool dashed)
{
    if (corners.size() != 4) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(dashed ? chromeDashedPen(color, kChromeFrameWidth) : QPen(color, kChromeFrameWidth));
    painter.drawPolygon(corners.data(), int(corners.size()));
    painter.restore();
}

CanvasSlowDrawReport::Limiter& slowDrawLimiter()
{
    // The log's limit holds for the whole process, like the log itself.
    static CanvasSlowDrawReport::Limiter limiter;
    return limiter;
}

} // namespace

QColor AnnotationCanvasView::accentColor(double alpha) const
{
    QColor color = palette().color(QPalette::Highlight);
    color.setAlphaF(float(alpha));
    return color;
}

void AnnotationCanvasView::paintEvent(QPaintEvent* event)
{
    QElapsedTimer timer;
    timer.start();
    const QRect dirty = event->rect();
    QPainter painter(this);
    painter.fillRect(dirty, palette().color(QPalette::Window));
    const QRectF content = contentRect();
    const QRectF checkered = content.intersected(QRectF(dirty));
    if (checkered.width() > 0 && checkered.height() > 0) {
        QBrush tiles(canvasCheckerTile());
        tiles.setTransform(QTransform::fromTranslate(content.x(), content.y()));
        painter.fillRect(checkered, tiles);
    }
    const std::optional<InlineFieldSnapshot> field = inlineFieldSnapshot();
    drawDocument(painter, dirty, field);
    if (!isCropRegionMode) drawCropAffordance(painter);
    drawHover(painter, field);
    drawSelection(painter, field);
    drawDraftEffectBorder(painter);
    drawMarquee(painter);
    drawOpacityReadout(painter);
    painter.end();
    slowDrawLimiter().report(double(timer.nsecsElapsed()) / 1e9, m_controller.document->elements,
                             [](const QString& line) { TranslationDiagnostics::write(line); });
}

void AnnotationCanvasView::drawDocument(QPainter& painter, const QRect& dirty,
                                        const std::optional<InlineFieldSnapshot>& field)
{
    CanvasDocumentLayers::Frame frame;
    frame.content = contentRect();
    frame.scale = imageScale();
    frame.viewSize = size();
    frame.devicePixelRatio = painter.device() ? painter.device()->devicePixelRatioF() : devicePixelRatioF();
    frame.hideWatermarkCenterTile = field && field->kind == InlineKind::watermark;
    if (field) {
        frame.hideContentFor = m_controller.inlineText().editingBadgeID();
        if (!frame.hideContentFor) frame.hideContentFor = m_controller.inlineText().editingTextID();
    }
    const std::vector<QUuid> selected = m_controller.allSelectedIDs();
    std::set<QUuid> live(selected.begin(), selected.end());
    if (const std::optional<QUuid> draft = m_controller.drafts().draftID()) live.insert(*draft);
    m_layers->draw(painter, dirty, m_controller.document, live, frame, m_controller.mosaic(), *m_images);
}

void AnnotationCanvasView::drawCropAffordance(QPainter& painter)
{
    const std::optional<annotation::Rect>& crop = m_controller.document->cropRect;
    if (!crop) return;
    const QRectF cropView = viewRect(*crop);
    painter.save();
    QPainterPath outside;
    outside.setFillRule(Qt::OddEvenFill);
    outside.addRect(contentRect());
    outside.addRect(cropView);
    painter.fillPath(outside, QColor(0, 0, 0, 128));
    painter.setPen(QPen(accentColor(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(cropView);
    painter.restore();
}

void AnnotationCanvasView::drawHover(QPainter& painter, const std::optional<InlineFieldSnapshot>& field)
{
    if (!m_hoveredID) return;
    const std::vector<QUuid> selected = m_controller.allSelectedIDs();
    if (std::find(selected.begin(), selected.end(), *m_hoveredID) != selected.end()) return;
    const std::optional<AnnotationElement> element = m_controller.element(*m_hoveredID);
    if (!element) return;
    if (element->kind.kind() == AnnotationKind::Case::watermark)
        strokeWatermarkTile(painter, *element, accentColor(kChromeHoverAlpha), false, field);
    else if (!element->geometry.asSegment())
        strokeElementFrame(painter, *element, accentColor(kChromeHoverAlpha), false);
    else
        drawElementHandles(painter, *element, kChromeHoverAlpha);
}

void AnnotationCanvasView::drawSelection(QPainter& painter, const std::optional<InlineFieldSnapshot>& field)
{
    const std::vector<QUuid> ids = m_controller.allSelectedIDs();
    if (ids.empty()) return;
    painter.save();
    for (const QUuid& id : ids) {
        const std::optional<AnnotationElement> element = m_controller.element(id);
        if (!element) continue;
        if (element->kind.kind() == AnnotationKind::Case::watermark) {
            strokeWatermarkTile(painter, *element, accentColor(), true, field);
        } else if (!element->geometry.asSegment()) {
            if (field && field->kind == InlineKind::text && m_controller.inlineText().editingTextID() == id &&
                field->anchor)
                drawLiveTextOutline(painter, *field);
            else
                strokeElementFrame(painter, *element, accentColor(), true);
        } else if (ids.size() >= 2) {
            drawElementHandles(painter, *element, kChromeHoverAlpha);
        }
    }
    if (ids.size() == 1 && !field)
        if (const std::optional<AnnotationElement> element = m_controller.element(ids.front()))
            drawElementHandles(painter, *element, 1);
    painter.restore();
}

void AnnotationCanvasView::drawLiveTextOutline(QPainter& painter, const InlineFieldSnapshot& field)
{
    const QString text = field.text.isEmpty() ? field.placeholder : field.text;
    const double fontSize = field.liveStyle
                                ? field.liveStyle->fontSize
                                : field.fontPointSize.value_or(24) / std::max(imageScale(), 0.0001);
    const annotation::Size size = annotation::ElementBounds::textSize(text, fontSize);
    const Point anchor = *field.anchor;
    const annotation::Rect box =
        annotation::HandleLayout::textFrameBox(annotation::Rect(anchor, size), fontSize);
    const double degrees = field.liveStyle ? field.liveStyle->rotation.value_or(0) : 0;
    const annotation::ElementRotation::Turn turn(anchor, degrees);
    std::vector<QPointF> corners;
    for (const Point corner : {Point{box.minX(), box.minY()}, Point{box.maxX(), box.minY()},
                               Point{box.maxX(), box.maxY()}, Point{box.minX(), box.maxY()}})
        corners.push_back(viewPoint(turn.apply(corner)));
    strokeChromePolygon(painter, corners, accentColor(), true);
}

void AnnotationCanvasView::strokeElementFrame(QPainter& painter, const AnnotationElement& element,
                                              const QColor& color, bool dashed)
{
    std::vector<QPointF> corners;
    for (const Point corner :
         annotation::ElementRotation::worldCorners(CanvasHandles::frameBox(element), element))
        corners.push_back(viewPoint(corner));
    strokeChromePolygon(painter, corners, color, dashed);
}

void AnnotationCanvasView::strokeWatermarkTile(QPainter& painter, const AnnotationElement& element,
                                               const QColor& color, bool dashed,
                                               const std::optional<InlineFieldSnapshot>& field)
{
    const QString* own = element.kind.string();
    if (element.kind.kind() != AnnotationKind::Case::watermark || !own) return;
    QString text = *own;
    if (field && field->kind == InlineKind::watermark && m_controller.inlineText().isEditingWatermark()) {
        text = field->text.isEmpty() ? field->placeholder : field->text;
        if (text.isEmpty()) text = *own;
    }
    std::vector<QPointF> corners;
    for (const Point corner : annotation::WatermarkLayout::centerTileCorners(
             text, element.style.fontSize, element.style.watermarkAngle, element.style.watermarkOffset,
             m_controller.document->pixelSize()))
        corners.push_back(viewPoint(corner));
    strokeChromePolygon(painter, corners, color, dashed);
}

void AnnotationCanvasView::drawDraftEffectBorder(QPainter& painter)
{
    const std::optional<QUuid> draft = m_controller.drafts().activeDraftID();
    if (!draft) return;
    const std::optional<AnnotationElement> element = m_controller.element(*draft);
    if (!element) return;
    if (!element->kind.isRegionEffect()) return;
    painter.save();
    painter.setPen(QPen(accentColor(kDraftBorderAlpha), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(viewRect(element->geometry.boundingBox()));
    painter.restore();
}

void AnnotationCanvasView::drawMarquee(QPainter& painter)
{
    const std::optional<annotation::Rect> marquee = m_controller.marqueeRect();
    if (!marquee) return;
    const QRectF area = viewRect(*marquee);
    painter.save();
    painter.fillRect(area, accentColor(0.1));
    painter.setPen(QPen(accentColor(0.9), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.restore();
}

void AnnotationCanvasView::showOpacityReadout(double opacity, QPointF at)
{
    m_opacityReadout = OpacityReadout{readoutPercentText(opacity), at};
    update();
    m_opacityReadoutClear.cancel();
    m_opacityReadoutClear = m_controller.services().mainQueue->after(kReadoutClearDelay, m_lifetime, [this] {
        m_opacityReadout.reset();
        update();
    });
}

std::optional<QString> AnnotationCanvasView::opacityReadoutText() const
{
    if (!m_opacityReadout) return std::nullopt;
    return m_opacityReadout->text;
}

void AnnotationCanvasView::drawOpacityReadout(QPainter& painter)
{
    if (!m_opacityReadout) return;
    const QFont font = canvasReadoutFont();
    const QFontMetricsF metrics(font);
    const double w = metrics.horizontalAdvance(m_opacityReadout->text) + 12;
    const double h = metrics.height() + 6;
    const QPointF at = m_opacityReadout->at;
    double x = std::max(at.x() - w / 2, 2.0);
    x = std::min(x, width() - w - 2);
    // Below the pointer, or above it when that would leave the view.
    double y = at.y() + 16;
    if (y + h > height() - 2) y = at.y() - 16 - h;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath pill;
    pill.addRoundedRect(QRectF(x, y, w, h), 4, 4);
    painter.fillPath(pill, QColor::fromRgbF(0, 0, 0, 0.72F));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QPointF(x + 6, y + 3 + metrics.ascent()), m_opacityReadout->text);
    painter.restore();
}

void AnnotationCanvasView::drawElementHandles(QPainter& painter, const AnnotationElement& element,
                                              double alpha)
{
    const std::vector<HandlePoint> handles = worldHandles(element);
    const QColor accent = accentColor(alpha);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const auto first = [&](Handle::Case kind) -> std::optional<Point> {
        for (const HandlePoint& placed : handles)
            if (placed.handle.kind() == kind) return placed.point;
        return std::nullopt;
    };
    const annotation::Size pixels = m_controller.document->pixelSize();

    if (element.kind.kind() == AnnotationKind::Case::watermark)
        if (const std::optional<Point> dial = first(Handle::Case::watermarkDial)) {
            const annotation::Size offset = element.style.watermarkOffset;
            painter.setPen(chromeDashedPen(accent, 1.5));
            painter.drawLine(viewPoint({pixels.width / 2 + offset.width, pixels.height / 2 + offset.height}),
                             viewPoint(*dial));
        }

    const annotation::Rect* lensBox = element.geometry.asRect();
    const bool magnifier = element.kind.kind() == AnnotationKind::Case::magnifier;
    if (magnifier && lensBox && (m_selectedRectHovered || m_draggingLensPan || m_draggingLensDial)) {
        const std::optional<Point> pan = first(Handle::Case::lensPan);
        const std::optional<Point> zoomDot = first(Handle::Case::lensZoom);
        if (pan && zoomDot) {
            const QPointF centre = viewPoint(*pan);
            const double zoom = element.style.magnifierZoom.value_or(4);
            const double swell =
                m_draggingLensDial ? annotation::LensDial::ringSwell(m_dialStartZoom, zoom) : 0;
            const double radius =
                annotation::LensDial::ringRadius(lensBox->standardized()) * imageScale() + swell;
            if (!m_draggingLensPan) {
                painter.setBrush(Qt::NoBrush);
                painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, float(0.9 * alpha)), 1.5));
                painter.drawEllipse(centre, radius, radius);
                const QPointF toDot = viewPoint(*zoomDot) - centre;
                const double length = std::max(std::hypot(toDot.x(), toDot.y()), 1.0);
                const QPointF knob = centre + toDot * (radius / length);
                const bool hot = alpha == 1 && (m_hoveredHandle == Handle::lensZoom() || m_draggingLensDial);
                const double knobRadius = hot ? 7 : 5.5;
                painter.setBrush(accent);
                painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, float(alpha)), hot ? 1.5 : 1));
                painter.drawEllipse(knob, knobRadius, knobRadius);
            }
            if (m_draggingLensDial) {
                const QString text = readoutPercentText(zoom);
                const QFont font = canvasReadoutFont();
                const QFontMetricsF metrics(font);
                const double tw = metrics.horizontalAdvance(text);
                const double th = metrics.height();
                // Above the ring.
                const QRectF pill(centre.x() - tw / 2 - 6, centre.y() - radius - 8 - (th + 6), tw + 12,
                                  th + 6);
                QPainterPath path;
                path.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);
                painter.fillPath(path, QColor::fromRgbF(0, 0, 0, 0.6F));
                painter.setFont(font);
                painter.setPen(Qt::white);
                painter.drawText(QPointF(pill.x() + 6, pill.y() + 3 + metrics.ascent()), text);
            }
        }
    }

    for (const HandlePoint& placed : handles) {
        const Handle::Case kind = placed.handle.kind();
        if (kind == Handle::Case::lensZoom || m_draggingLensDial) continue;
        if (kind == Handle::Case::lensPan && !(magnifier && (m_selectedRectHovered || m_draggingLensPan)))
            continue;
        if (m_draggingLensPan && kind != Handle::Case::lensPan) continue;
        if (kind == Handle::Case::cornerRadius &&
            !(m_selectedRectHovered || m_hoveredHandle == Handle::cornerRadius()))
            continue;
        const bool hovered = alpha == 1 && m_hoveredHandle == placed.handle;
        const QPointF at = viewPoint(placed.point);
        const double radius = kind == Handle::Case::lensPan ? (hovered ? 11 : 9.5) : (hovered ? 5.5 : 4);
        if (hovered) {
            painter.setBrush(accentColor());
            painter.setPen(QPen(Qt::white, 1.5));
        } else {
            const double fill = kind == Handle::Case::lensPan ? 0.95 * alpha : alpha;
            painter.setBrush(QColor::fromRgbF(1, 1, 1, float(fill)));
            painter.setPen(QPen(accent, 1));
        }
        painter.drawEllipse(at, radius, radius);
        if (kind == Handle::Case::lensPan) {
            const QImage glyph = Symbols::image(QStringLiteral("hand.raised.fill"), hovered ? 11 : 10,
                                                painter.device()->devicePixelRatioF(),
                                                hovered ? QColor(Qt::white) : accentColor());
            if (!glyph.isNull()) {
                const QSizeF glyphSize = glyph.deviceIndependentSize();
                painter.setOpacity(alpha);
                painter.drawImage(
                    QRectF(at - QPointF(glyphSize.width() / 2, glyphSize.height() / 2), glyphSize), glyph);
                painter.setOpacity(1);
            }
        }
    }
    painter.restore();
}

std::optional<AnnotationCanvasView::CropChromeGeometry> AnnotationCanvasView::cropChromeGeometry() const
{
    const std::optional<annotation::Rect>& crop = m_controller.document->cropRect;
    if (!isCropRegionMode || !crop) return std::nullopt;
    return CropChromeGeometry{contentRect(), viewRect(*crop)};
}

void AnnotationCanvasView::setCropRect(const QRectF& viewRect)
{
    if (!isCropRegionMode) return;
    const annotation::Rect crop = imageRect(viewRect);
    m_controller.document.modify([&](annotation::AnnotationDocument& document) { document.cropRect = crop; });
}

double AnnotationCanvasView::imagePixelLength(double viewLength) const
{
    return viewLength / imageScale();
}

} // namespace tulvo::editorview

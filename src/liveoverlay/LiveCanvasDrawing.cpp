// The draw pass of the live canvas (elements, erase preview, selection chrome, marquee, the inline
// field's frame, laser trail, size hint) and the ink-only image of presentation mode's snapshots.

#include "liveoverlay/LiveAnnotationCanvas.h"

#include "annotation/DocumentRenderer.h"
#include "annotation/ElementBounds.h"

#include <QColorSpace>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace tulvo {

using annotation::AnnotationElement;
using annotation::Point;
using annotation::Rect;

namespace {

QRectF toQt(const Rect& rect)
{
    return QRectF(rect.minX(), rect.minY(), rect.width(), rect.height());
}

bool intersects(const Rect& a, const Rect& b)
{
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

// `outer` holds all of `inner`.
bool covers(const Rect& outer, const Rect& inner)
{
    return outer.minX() <= inner.minX() && outer.minY() <= inner.minY() && outer.maxX() >= inner.maxX() &&
           outer.maxY() >= inner.maxY();
}

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

Rect LiveAnnotationCanvas::unitedRect(const Rect& a, const Rect& b)
{
    const double minX = std::min(a.minX(), b.minX());
    const double minY = std::min(a.minY(), b.minY());
    return Rect(minX, minY, std::max(a.maxX(), b.maxX()) - minX, std::max(a.maxY(), b.maxY()) - minY);
}

Rect LiveAnnotationCanvas::outsetRect(const Rect& rect, double by)
{
    return Rect(rect.minX() - by, rect.minY() - by, rect.width() + 2 * by, rect.height() + 2 * by);
}

Rect LiveAnnotationCanvas::drawnBounds(const AnnotationElement& element) const
{
    using Case = annotation::AnnotationKind::Case;
    // A spotlight darkens everything around it; region effects read the base under them.
    if (element.kind.kind() == Case::spotlight || element.kind.kind() == Case::watermark)
        return m_document.imageBounds();
    Rect box = annotation::ElementBounds::visualBox(element).standardized();
    // Strokes, arrow heads, outlines, shadows and the selection chrome reach beyond the visual box.
    const double reach = 3 * element.style.lineWidth + element.style.outlineWidth.value_or(0) +
                         element.style.shadowRadius.value_or(0) + kChromeMargin;
    box = outsetRect(box, reach);
    if (element.style.rotation.value_or(0) != 0) {
        const double half = std::hypot(box.width(), box.height()) / 2;
        box = Rect(box.midX() - half, box.midY() - half, 2 * half, 2 * half);
    }
    return box;
}

void LiveAnnotationCanvas::draw(QPainter& painter, std::optional<Rect> dirty) const
{
    painter.save();
    if (dirty) painter.setClipRect(toQt(*dirty), Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing);

    // 1. Elements; those an erase gesture will remove at half their opacity. A partial repaint draws
    // only the elements that reach into it, in their order.
    const bool culled = dirty && !covers(*dirty, m_document.imageBounds());
    if (m_state.erasePending.empty() && !culled) {
        annotation::DocumentRenderer::drawElements(m_document, painter, *m_mosaic, m_images, false,
                                                   editedElementID());
    } else {
        annotation::AnnotationDocument shown(m_document.base, m_document.scale(), m_document.cropRect, {});
        for (const AnnotationElement& element : m_document.elements) {
            if (culled && !intersects(drawnBounds(element), *dirty)) continue;
            shown.elements.push_back(element);
            if (m_state.erasePending.contains(element.id)) shown.elements.back().style.opacity *= 0.5;
        }
        annotation::DocumentRenderer::drawElements(shown, painter, *m_mosaic, m_images, false,
                                                   editedElementID());
    }

    // 2. The erase rectangle.
    drawEraseMarquee(painter);

    // 3. Selection chrome: handles only for a single selection.
    const bool withHandles = m_state.coSelectedIDs.empty();
    for (const QUuid& id : allSelectedIDs())
        if (const AnnotationElement* element = this->element(id))
            drawSelectionChrome(painter, *element, withHandles);

    // 4. The selection marquee.
    drawSelectionMarquee(painter);

    // 5. The frame of a text being typed hugs the typed text, not the wider field.
    if (m_state.textField && !m_state.editingBadgeRadius) {
        const Rect frame = m_state.textField->frame;
        const Rect hug(frame.minX(), frame.minY(), std::min(frame.width(), m_state.textFieldHugWidth),
                       frame.height());
        drawDashedFrame(painter, outsetRect(hug, 3));
    }

    // 6. and 7.
    drawLaserTrail(painter);
    drawSizeHint(painter);
    painter.restore();
}

void LiveAnnotationCanvas::drawDashedFrame(QPainter& painter, const Rect& rect) const
{
    QPen pen(withAlpha(chromeAccent, 0.9), 1);
    pen.setDashPattern({4, 3});
    pen.setDashOffset(0);
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(toQt(rect));
    painter.restore();
}

void LiveAnnotationCanvas::drawHandleDot(QPainter& painter, Point at) const
{
    painter.save();
    painter.setPen(QPen(withAlpha(chromeAccent, 1), 1.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(at.x - kHandleDotDiameter / 2, at.y - kHandleDotDiameter / 2,
                               kHandleDotDiameter, kHandleDotDiameter));
    painter.restore();
}

void LiveAnnotationCanvas::drawSelectionChrome(QPainter& painter, const AnnotationElement& element,
                                               bool withHandles) const
{
    const annotation::Geometry& geometry = element.geometry;
    if (const Rect* rect = geometry.asRect()) drawDashedFrame(painter, outsetRect(rect->standardized(), 3));
    if (const auto* path = geometry.asPath()) {
        // A stroke shows its two ends, and nothing else.
        if (!path->empty()) {
            drawHandleDot(painter, path->front());
            drawHandleDot(painter, path->back());
        }
        return;
    }
    if (element.kind.kind() == annotation::AnnotationKind::Case::text)
        drawDashedFrame(painter, outsetRect(annotation::ElementBounds::visualBox(element).standardized(),
                                            kTextHandleOutset));
    if (withHandles) {
        for (const annotation::HandlePoint& handle : liveHandles(element))
            if (handle.handle.kind() != annotation::Handle::Case::cornerRadius)
                drawHandleDot(painter, handle.point);
    } else if (const auto* segment = geometry.asSegment()) {
        drawHandleDot(painter, segment->from);
        drawHandleDot(painter, segment->to);
    }
}

void LiveAnnotationCanvas::drawSelectionMarquee(QPainter& painter) const
{
    const std::optional<Rect> marquee = marqueeRect();
    if (!marquee || (marquee->width() <= 1 && marquee->height() <= 1)) return;
    drawDashedFrame(painter, *marquee);
    painter.fillRect(toQt(marquee->standardized()), withAlpha(chromeAccent, 0.08));
}

void LiveAnnotationCanvas::drawEraseMarquee(QPainter& painter) const
{
    const auto& marquee = m_state.eraseMarquee;
    if (!marquee || (marquee->width() <= 1 && marquee->height() <= 1)) return;
    QPen pen(withAlpha(chromeSecondary, 1), 1);
    pen.setDashPattern({4, 3});
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(toQt(marquee->standardized()));
    painter.restore();
    painter.fillRect(toQt(marquee->standardized()), withAlpha(chromeSecondary, 0.08));
}

std::optional<QImage> LiveAnnotationCanvas::renderInk(double scale) const
{
    if (!std::isfinite(scale) || scale <= 0) return std::nullopt;
    const annotation::Size size = m_document.pixelSize();
    const int width = std::max(1, int(std::lround(size.width * scale)));
    const int height = std::max(1, int(std::lround(size.height * scale)));
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return std::nullopt;
    image.setColorSpace(QColorSpace::SRgb);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    annotation::DocumentRenderer::drawElements(m_document, painter, *m_mosaic, m_images, false, std::nullopt);
    painter.end();
    return image;
}

} // namespace tulvo

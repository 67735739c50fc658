#include "editorview/CanvasDocumentLayers.h"

#include "annotation/AnnotationDocument.h"
#include "annotation/DocumentRenderer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tulvo::editorview {

namespace {

using annotation::AnnotationElement;
using annotation::AnnotationKind;

bool isSpotlightElement(const AnnotationElement& element)
{
    return element.kind.kind() == AnnotationKind::Case::spotlight;
}

void applyLayerFrame(QPainter& painter, const CanvasDocumentLayers::Frame& frame)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(frame.content.topLeft());
    painter.scale(frame.scale, frame.scale);
}

// Whether the base image's pixels fall one to one on whole device pixels: then a picture of the base
// alone would hold the very pixels the base holds.
bool baseOnDevicePixels(const CanvasDocumentLayers::Frame& frame, QSize base)
{
    const auto whole = [](double value) { return std::abs(value - std::round(value)) < 1e-6; };
    const double dpr = frame.devicePixelRatio;
    return std::abs(frame.scale * dpr - 1) < 1e-9 && whole(frame.content.x() * dpr) &&
           whole(frame.content.y() * dpr) && std::abs(frame.content.width() * dpr - base.width()) < 1e-6 &&
           std::abs(frame.content.height() * dpr - base.height()) < 1e-6;
}

} // namespace

void CanvasDocumentLayers::clear()
{
    m_key.reset();
    m_below = {};
    m_above = {};
}

void CanvasDocumentLayers::draw(QPainter& painter, const QRect& dirty,
                                const annotation::AnnotationDocument& document, const std::set<QUuid>& live,
                                const Frame& frame, annotation::MosaicEngine& mosaic,
                                annotation::AnnotationImageDecodeCache& images)
{
    const std::vector<AnnotationElement>& elements = document.elements;
    // The run of edited elements: [first, last].
    std::size_t first = elements.size();
    std::size_t last = 0;
    std::size_t liveCount = 0;
    for (std::size_t index = 0; index < elements.size(); ++index)
        if (live.contains(elements[index].id)) {
            first = std::min(first, index);
            last = index;
            ++liveCount;
        }
    const bool anyLive = liveCount > 0;
    const std::size_t belowEnd = anyLive ? first : elements.size();
    const std::size_t aboveBegin = anyLive ? last + 1 : elements.size();
    const auto begin = elements.begin();
    const bool contiguous = !anyLive || last - first + 1 == liveCount;
    const bool liveSpotlight =
        anyLive && std::any_of(begin + long(first), begin + long(last) + 1, isSpotlightElement);
    const bool spotlightsBelow = std::any_of(begin, begin + long(belowEnd), isSpotlightElement);
    const bool spotlightsAbove = std::any_of(begin + long(aboveBegin), elements.end(), isSpotlightElement);
    const QSize pixels(int(std::ceil(frame.viewSize.width() * frame.devicePixelRatio)),
                       int(std::ceil(frame.viewSize.height() * frame.devicePixelRatio)));
    if (!contiguous || liveSpotlight || (spotlightsBelow && spotlightsAbove) || pixels.isEmpty()) {
        // Drawn whole; the pictures would not stack up to the same image.
        clear();
        painter.save();
        painter.setClipRect(dirty);
        applyLayerFrame(painter, frame);
        annotation::DocumentRenderer::draw(document, painter, mosaic, images, frame.hideWatermarkCenterTile,
                                           frame.hideContentFor);
        painter.restore();
        return;
    }

    const Key key{frame.content,
                  frame.scale,
                  frame.viewSize,
                  frame.devicePixelRatio,
                  frame.hideWatermarkCenterTile,
                  frame.hideContentFor,
                  document.base.cacheKey()};
    if (m_key != key) {
        m_below.valid = false;
        m_above.valid = false;
        m_key = key;
    }
    // Nothing below the edited elements but the base, lying on whole device pixels: the base is
    // drawn where it lies rather than kept in a picture of its own as large (an in-place region of
    // an 8K display is up to 133 MB).
    const bool baseAlone = belowEnd == 0 && baseOnDevicePixels(frame, document.base.size());
    if (baseAlone)
        m_below = {};
    else
        refresh(m_below, {begin, begin + long(belowEnd)}, true, document, frame, mosaic, images);
    refresh(m_above, {begin + long(aboveBegin), elements.end()}, false, document, frame, mosaic, images);

    if (baseAlone) {
        painter.save();
        painter.setClipRect(dirty);
        applyLayerFrame(painter, frame);
        const QRectF pixels(QPointF(0, 0), document.base.size());
        painter.drawImage(pixels, document.base, pixels);
        painter.restore();
    } else {
        blit(painter, dirty, m_below.picture, frame.devicePixelRatio);
    }
    if (anyLive) {
        const annotation::AnnotationDocument edited(document.base, document.scale(), std::nullopt,
                                                    {begin + long(first), begin + long(last) + 1});
        painter.save();
        painter.setClipRect(dirty);
        applyLayerFrame(painter, frame);
        annotation::DocumentRenderer::drawElements(edited, painter, mosaic, images,
                                                   frame.hideWatermarkCenterTile, frame.hideContentFor);
        painter.restore();
    }
    if (!m_above.elements.empty()) blit(painter, dirty, m_above.picture, frame.devicePixelRatio);
}

void CanvasDocumentLayers::refresh(Layer& layer, std::vector<AnnotationElement> elements, bool withBase,
                                   const annotation::AnnotationDocument& document, const Frame& frame,
                                   annotation::MosaicEngine& mosaic,
                                   annotation::AnnotationImageDecodeCache& images)
{
    if (layer.valid && layer.withBase == withBase && layer.elements == elements) return;
    layer.elements = std::move(elements);
    layer.withBase = withBase;
    layer.valid = true;
    if (!withBase && layer.elements.empty()) {
        layer.picture = {};
        return;
    }
    const QSize pixels(int(std::ceil(frame.viewSize.width() * frame.devicePixelRatio)),
                       int(std::ceil(frame.viewSize.height() * frame.devicePixelRatio)));
    if (layer.picture.size() != pixels) layer.picture = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    layer.picture.setDevicePixelRatio(frame.devicePixelRatio);
    layer.picture.fill(Qt::transparent);
    ++m_redraws;
    if (layer.picture.isNull()) return;
    const annotation::AnnotationDocument part(document.base, document.scale(), std::nullopt, layer.elements);
    QPainter painter(&layer.picture);
    applyLayerFrame(painter, frame);
    if (withBase)
        annotation::DocumentRenderer::draw(part, painter, mosaic, images, frame.hideWatermarkCenterTile,
                                           frame.hideContentFor);
    else
        annotation::DocumentRenderer::drawElements(part, painter, mosaic, images,
                                                   frame.hideWatermarkCenterTile, frame.hideContentFor);
}

void CanvasDocumentLayers::blit(QPainter& painter, const QRect& dirty, const QImage& picture,
                                double devicePixelRatio)
{
    if (picture.isNull()) return;
    const QRect area = dirty.intersected(QRect(QPoint(0, 0), picture.deviceIndependentSize().toSize()));
    if (area.isEmpty()) return;
    const QRectF source(area.x() * devicePixelRatio, area.y() * devicePixelRatio,
                        area.width() * devicePixelRatio, area.height() * devicePixelRatio);
    painter.drawImage(QRectF(area), picture, source);
}

} // namespace tulvo::editorview

#include "panelview/DragPreviewMorpher.h"

#include "core/MainQueue.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tulvo {

DragPreviewMorpher::DragPreviewMorpher(std::shared_ptr<MainQueue> mainQueue)
    : m_mainQueue(std::move(mainQueue))
{
}

void DragPreviewMorpher::begin(std::weak_ptr<DragPreviewSurface> surface, std::optional<QImage> original)
{
    cancelPending();
    m_surface = std::move(surface);
    m_original = std::move(original);
    m_shrunken = false;
}

void DragPreviewMorpher::setHoveringCategory(bool hovering)
{
    cancelPending();
    if (hovering == m_shrunken) return;
    m_pending = true;
    const int generation = m_generation;
    m_mainQueue->after(kSettleSeconds, m_lifetime, [this, generation, hovering] {
        if (generation != m_generation || !m_pending) return;
        m_pending = false;
        if (hovering)
            applyShrink();
        else
            applyRestore();
    });
}

void DragPreviewMorpher::end()
{
    cancelPending();
    m_surface.reset();
    m_original.reset();
    m_shrunken = false;
}

QSizeF DragPreviewMorpher::shrunkenSize(const QSizeF& size)
{
    const double longest = std::max(size.width(), size.height());
    if (longest <= 0) return size;
    const double scale = std::min(kShrunkenLongSide / longest, 1.0);
    return size * scale;
}

QImage DragPreviewMorpher::shrunkenImage(const QImage& original)
{
    const double ratio = original.devicePixelRatio() > 0 ? original.devicePixelRatio() : 1.0;
    const QSizeF small = shrunkenSize(original.deviceIndependentSize());
    const QSize pixels(std::max(1, static_cast<int>(std::lround(small.width() * ratio))),
                       std::max(1, static_cast<int>(std::lround(small.height() * ratio))));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(kShrunkenOpacity);
    painter.drawImage(QRectF(QPointF(0, 0), small), original);
    painter.end();
    return image;
}

void DragPreviewMorpher::applyShrink()
{
    if (m_shrunken || !m_original) return;
    if (const auto surface = m_surface.lock())
        surface->setPreview(shrunkenImage(*m_original), shrunkenSize(m_original->deviceIndependentSize()));
    m_shrunken = true;
}

void DragPreviewMorpher::applyRestore()
{
    if (!m_shrunken || !m_original) return;
    if (const auto surface = m_surface.lock())
        surface->setPreview(*m_original, m_original->deviceIndependentSize());
    m_shrunken = false;
}

void DragPreviewMorpher::cancelPending()
{
    ++m_generation;
    m_pending = false;
}

} // namespace tulvo

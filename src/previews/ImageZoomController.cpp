#include "previews/ImageZoomController.h"

#include <QRect>

#include <algorithm>
#include <cmath>

namespace tulvo {

void ImageZoomController::setImagePixelSize(QSizeF pixelSize)
{
    m_pixelSize = pixelSize.width() > 0 && pixelSize.height() > 0 ? pixelSize : QSizeF(1, 1);
    m_naturalSize = m_pixelSize / m_scale;
    m_didUserZoom = false;
    m_didUserPan = false;
    recomputeFit();
}

void ImageZoomController::setViewport(QSizeF size, double devicePixelRatio)
{
    const double scale = devicePixelRatio > 0 ? devicePixelRatio : 1;
    if (size == m_viewport && scale == m_scale) return;
    if (scale != m_scale) {
        // The document point in the middle stays there when the screen changes.
        m_scale = scale;
        m_naturalSize = m_pixelSize / m_scale;
    }
    m_viewport = size;
    recomputeFit();
}

double ImageZoomController::maximumMagnification() const
{
    return std::max(1.0, m_fit) * maximumZoomFactor;
}

int ImageZoomController::percent() const
{
    return int(std::lround(m_magnification * 100));
}

QRectF ImageZoomController::imageRect() const
{
    return QRectF(-m_origin * m_magnification, m_naturalSize * m_magnification);
}

QRectF ImageZoomController::visibleDocumentRect() const
{
    const QRectF shown(m_origin, m_viewport / m_magnification);
    return shown.intersected(QRectF(QPointF(0, 0), m_naturalSize));
}

QPointF ImageZoomController::documentPoint(QPointF viewportPoint) const
{
    return m_origin + viewportPoint / m_magnification;
}

void ImageZoomController::recomputeFit()
{
    const double availableWidth = std::max(1.0, m_viewport.width() - 2 * fitPadding);
    const double availableHeight = std::max(1.0, m_viewport.height() - 2 * fitPadding);
    double fit =
        std::min({1.0, availableWidth / m_naturalSize.width(), availableHeight / m_naturalSize.height()});
    if (!(fit > 0)) fit = 1;
    m_fit = fit;
    if (m_didUserZoom) {
        m_magnification = std::clamp(m_magnification, m_fit, maximumMagnification());
        constrainOrigin();
    } else {
        m_magnification = m_fit;
        if (!m_didUserPan)
            centerDocument();
        else
            constrainOrigin();
    }
}

void ImageZoomController::centerDocument()
{
    const QSizeF shown = m_viewport / m_magnification;
    m_origin = QPointF((m_naturalSize.width() - shown.width()) * 0.5,
                       (m_naturalSize.height() - shown.height()) * 0.5);
}

QRectF ImageZoomController::constrain(const QRectF& proposed, QSizeF document, double magnification)
{
    const double margin = panMargin / std::max(0.0001, magnification);
    const double w = proposed.width();
    const double h = proposed.height();
    const double mx = std::min({margin, w, document.width()});
    const double x = std::min(document.width() - mx, std::max(proposed.x(), mx - w));
    const double my = std::min({margin, h, document.height()});
    const double y = std::min(document.height() - my, std::max(proposed.y(), my - h));
    return QRectF(x, y, w, h);
}

void ImageZoomController::constrainOrigin()
{
    m_origin =
        constrain(QRectF(m_origin, m_viewport / m_magnification), m_naturalSize, m_magnification).topLeft();
}

void ImageZoomController::setMagnificationAround(double magnification, QPointF anchor)
{
    const QPointF fixed = documentPoint(anchor);
    m_magnification = magnification;
    m_origin = fixed - anchor / m_magnification;
    constrainOrigin();
}

bool ImageZoomController::zoomTo(double magnification, std::optional<QPointF> anchor)
{
    const double target = std::clamp(magnification, m_fit, maximumMagnification());
    const bool changed = target != m_magnification;
    setMagnificationAround(target, anchor.value_or(QPointF(m_viewport.width() / 2, m_viewport.height() / 2)));
    m_didUserZoom = true;
    return changed;
}

bool ImageZoomController::zoomBy(double factor, QPointF anchor)
{
    const double target = std::clamp(m_magnification * factor, m_fit, maximumMagnification());
    if (target == m_magnification) return false;
    setMagnificationAround(target, anchor);
    m_didUserZoom = true;
    return true;
}

bool ImageZoomController::applyMagnify(double delta, QPointF anchor)
{
    if (delta == 0) return false;
    return zoomBy(1 + delta * pinchGain, anchor);
}

bool ImageZoomController::wheelZoom(double delta, bool precise, QPointF anchor)
{
    if (delta == 0) return false;
    return zoomBy(std::exp(delta * (precise ? preciseWheelZoomRate : lineWheelZoomRate)), anchor);
}

void ImageZoomController::toggle(std::optional<QPointF> anchor)
{
    const bool atHundred = std::abs(m_magnification - 1) < hundredPercentTolerance;
    const double target = atHundred ? m_fit : 1.0;
    zoomTo(target, anchor);
    if (target == m_fit) {
        m_didUserPan = false;
        centerDocument();
    }
}

bool ImageZoomController::pan(QPointF screenDelta)
{
    if (screenDelta.isNull()) return false;
    const double m = std::max(0.0001, m_magnification);
    const QRectF proposed(m_origin - screenDelta / m, m_viewport / m);
    const QPointF next = constrain(proposed, m_naturalSize, m_magnification).topLeft();
    if (next == m_origin) return false;
    m_didUserPan = true;
    m_origin = next;
    return true;
}

namespace SharpCrop {

bool needsFullResolution(double fullLongSide, int downsampleMaxPixel, double magnification)
{
    const double shown = std::min(fullLongSide, double(downsampleMaxPixel));
    return fullLongSide > 0 && fullLongSide > shown && magnification * fullLongSide > shown;
}

double threshold(double fullLongSide, int downsampleMaxPixel)
{
    if (!(fullLongSide > 0)) return 0;
    return std::min(fullLongSide, double(downsampleMaxPixel)) / fullLongSide;
}

bool showsAt(double magnification, double threshold)
{
    return magnification >= 0.98 * threshold;
}

std::optional<Crop> cropFor(const QRectF& visible, QSizeF document, QSize bitmap)
{
    if (!(document.width() > 0 && document.height() > 0) || bitmap.isEmpty() || visible.isEmpty())
        return std::nullopt;
    const double sx = bitmap.width() / document.width();
    const double sy = bitmap.height() / document.height();
    const double left = std::floor(visible.left() * sx);
    const double top = std::floor(visible.top() * sy);
    const double right = std::ceil(visible.right() * sx);
    const double bottom = std::ceil(visible.bottom() * sy);
    const int x0 = int(std::max(0.0, left));
    const int y0 = int(std::max(0.0, top));
    const int x1 = int(std::min(double(bitmap.width()), right));
    const int y1 = int(std::min(double(bitmap.height()), bottom));
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    const QRect source(x0, y0, x1 - x0, y1 - y0);
    const QRectF destination(x0 / sx, y0 / sy, source.width() / sx, source.height() / sy);
    return Crop{source, destination};
}

} // namespace SharpCrop

} // namespace tulvo

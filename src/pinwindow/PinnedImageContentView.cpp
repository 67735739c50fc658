#include "pinwindow/PinnedImageContentView.h"

#include "pin/PinnedStickerAppearance.h"
#include "pinsession/PinnedImageSessionController.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace tulvo {

PinnedImageContentView::PinnedImageContentView(QImage image, PinnedImageSessionController& session,
                                               bool translucent, QWidget* parent)
    : QWidget(parent), m_image(std::move(image)), m_session(session), m_translucent(translucent)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, !translucent);
    const auto redraw = [this] { update(); };
    connect(&session, &PinnedImageSessionController::opacityChanged, this, redraw);
    connect(&session, &PinnedImageSessionController::isCommandRevealingTransparentStickerChanged, this,
            redraw);
    connect(&session, &PinnedImageSessionController::rotationQuarterTurnsChanged, this, redraw);
    connect(&session, &PinnedImageSessionController::flipHorizontalChanged, this, redraw);
    connect(&session, &PinnedImageSessionController::flipVerticalChanged, this, redraw);
    connect(&session, &PinnedImageSessionController::viewportUnitRectChanged, this, redraw);
}

void PinnedImageContentView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const double opacity = m_session.opacity();
    const bool revealing = m_session.isCommandRevealingTransparentSticker();
    if (m_translucent) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    const QRectF bounds = rect();
    if (PinnedStickerTransparentRevealPolicy::shouldShowRevealBorder(opacity, revealing)) {
        if (!m_translucent) painter.fillRect(bounds, palette().color(QPalette::Window));
        QColor border = palette().color(QPalette::WindowText);
        border.setAlphaF(PinnedStickerTransparentRevealAppearance::kBorderOpacity);
        const double width = PinnedStickerTransparentRevealAppearance::kBorderWidth;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(border, width));
        painter.drawRoundedRect(bounds.adjusted(width / 2, width / 2, -width / 2, -width / 2),
                                PinnedStickerTransparentRevealAppearance::kCornerRadius,
                                PinnedStickerTransparentRevealAppearance::kCornerRadius);
        return;
    }
    if (m_translucent)
        painter.setOpacity(PinnedStickerTransparentRevealPolicy::hostViewOpacity(opacity, revealing));

    // Zoomed inside the pin, the view shows a part of the displayed (turned and mirrored) image:
    // the whole displayed image is laid out larger, around the view, and clipped to it.
    QRectF displayed = bounds;
    if (const auto& unit = m_session.viewportUnitRect(); unit && !unit->isEmpty()) {
        const QSizeF size(bounds.width() / unit->width(), bounds.height() / unit->height());
        displayed = QRectF(QPointF(-unit->x() * size.width(), -unit->y() * size.height()), size);
    }
    painter.setClipRect(bounds);

    // Turned and mirrored about the displayed rectangle's centre; a quarter turn swaps the sides.
    const int turns = ((m_session.rotationQuarterTurns() % 4) + 4) % 4;
    QSizeF target = displayed.size();
    if (turns % 2 == 1) target.transpose();
    painter.translate(displayed.center());
    painter.rotate(90.0 * turns);
    painter.scale(m_session.flipHorizontal() ? -1 : 1, m_session.flipVertical() ? -1 : 1);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, target != QSizeF(m_image.size()));
    painter.drawImage(QRectF(QPointF(-target.width() / 2, -target.height() / 2), target), m_image);
}

void PinnedImageContentView::mousePressEvent(QMouseEvent* event)
{
    if (onUserPress) onUserPress();
    if (event->button() == Qt::RightButton) {
        if (onRightClick) onRightClick(event->globalPosition().toPoint());
        return;
    }
    if (event->button() == Qt::LeftButton) m_dragOffset = event->globalPosition() - QPointF(window()->pos());
}

void PinnedImageContentView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragOffset && event->buttons().testFlag(Qt::LeftButton))
        window()->move((event->globalPosition() - *m_dragOffset).toPoint());
    if (onPointerMoved) onPointerMoved();
}

void PinnedImageContentView::mouseReleaseEvent(QMouseEvent*)
{
    m_dragOffset.reset();
}

void PinnedImageContentView::leaveEvent(QEvent*)
{
    if (onHoverEnded) onHoverEnded();
}

} // namespace tulvo

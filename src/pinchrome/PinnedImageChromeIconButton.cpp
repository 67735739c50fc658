#include "pinchrome/PinnedImageChromeIconButton.h"

#include "pinchrome/PinnedKeyWindow.h"
#include "ui/PanelTheme.h"
#include "ui/SymbolRegistry.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tulvo {

namespace PinnedImageChromeButtonAppearance {

QColor accentColor()
{
    // The chrome is white on black in both appearances, so the dark accent reads best on it.
    return PanelTheme(true).vividAccent();
}

} // namespace PinnedImageChromeButtonAppearance

namespace A = PinnedImageChromeButtonAppearance;

void activateForUserInteraction(QWidget* window)
{
    if (!window) return;
    if (auto* pin = dynamic_cast<PinnedKeyWindow*>(window)) pin->keyFocusGate().allowUserInitiatedKey();
    // Chrome panels never take the keyboard: only windows that may are asked.
    if (!window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus)) window->activateWindow();
}

PinnedImageChromeIconButton::PinnedImageChromeIconButton(QString systemName, QString help, bool isActive,
                                                         std::function<void()> action, QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    update(std::move(systemName), std::move(help), isActive, std::move(action));
}

void PinnedImageChromeIconButton::update(QString systemName, QString help, bool isActive,
                                         std::function<void()> action)
{
    m_systemSymbolName = std::move(systemName);
    m_isActive = isActive;
    m_onClick = std::move(action);
    setToolTip(help);
    QWidget::update();
}

QSize PinnedImageChromeIconButton::sizeHint() const
{
    const int side = static_cast<int>(A::hitTargetSide);
    return {side, side};
}

QRectF PinnedImageChromeIconButton::circle(const QRectF& bounds)
{
    const double side = std::min(bounds.width(), bounds.height());
    return {bounds.center().x() - side / 2, bounds.center().y() - side / 2, side, side};
}

bool PinnedImageChromeIconButton::takesClick(const QPointF& point) const
{
    if (!isVisible() || !QRectF(rect()).contains(point)) return false;
    const QWidget* top = window();
    return top && top->windowOpacity() > 0;
}

void PinnedImageChromeIconButton::enterEvent(QEnterEvent* event)
{
    m_isHovered = true;
    QWidget::update();
    QWidget::enterEvent(event);
}

void PinnedImageChromeIconButton::leaveEvent(QEvent* event)
{
    m_isHovered = false;
    QWidget::update();
    QWidget::leaveEvent(event);
}

void PinnedImageChromeIconButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !takesClick(event->position())) {
        // Not ours: whatever lies below (the panel's drag handling) gets it.
        event->ignore();
        return;
    }
    m_pressed = true;
    activateForUserInteraction(window());
    event->accept();
}

void PinnedImageChromeIconButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        event->ignore();
        return;
    }
    m_pressed = false;
    event->accept();
    if (QRectF(rect()).contains(event->position()) && m_onClick) {
        // The action may drop the panel holding this button: call a copy.
        const std::function<void()> action = m_onClick;
        action();
    }
}

void PinnedImageChromeIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF disc = circle(QRectF(rect()));
    const double opacity = A::backgroundOpacity(m_isActive, m_isHovered);
    if (A::usesAccentBackground(m_isActive)) {
        // A soft glow of the accent colour all round, without offset.
        QColor glow = A::accentColor();
        const int rings = static_cast<int>(A::activeGlowBlur);
        for (int ring = rings; ring >= 1; --ring) {
            glow.setAlphaF(A::activeGlowOpacity * (1.0 - double(ring) / (rings + 1)) / 2);
            painter.setPen(Qt::NoPen);
            painter.setBrush(glow);
            const double grow = ring * 0.5;
            painter.drawEllipse(disc.adjusted(-grow, -grow, grow, grow));
        }
        painter.setBrush(withOpacity(A::accentColor(), opacity));
    } else {
        painter.setBrush(QColor::fromRgbF(1, 1, 1, opacity));
    }
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(disc);

    // The glyph at the symbol's point size (one smaller while active), centred; an unknown symbol
    // leaves the disc alone.
    const double points = m_isActive ? A::activeSymbolPointSize : A::symbolPointSize;
    const QColor ink = QColor::fromRgbF(1, 1, 1, A::foregroundOpacity(m_isActive, m_isHovered));
    const QImage glyph = Symbols::image(m_systemSymbolName, points, devicePixelRatioF(), ink);
    if (glyph.isNull()) return;
    const QSizeF size = glyph.deviceIndependentSize();
    painter.drawImage(QPointF(disc.center().x() - size.width() / 2, disc.center().y() - size.height() / 2),
                      glyph);
}

} // namespace tulvo

#include "captureview/CaptureGlyphButton.h"

#include "ui/ButtonTransitions.h"
#include "ui/SymbolRegistry.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tulvo {

CaptureGlyphButton::CaptureGlyphButton(QString symbol, QString help, double side, double rotation,
                                       std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), m_symbol(std::move(symbol)), m_help(std::move(help)), m_side(side),
      m_rotation(rotation), m_action(std::move(action)), m_feedback(*this, kHoverMs, kPressMs)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    setAccessibleName(m_help);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The action may close the card and this button with it: it runs from a copy.
        if (const auto action = m_action) action();
    });
}

CaptureGlyphButton::~CaptureGlyphButton() = default;

void CaptureGlyphButton::setTooltipPlacement(PanelTooltipPlacement placement, PanelTooltipAnchor anchor)
{
    m_placement = placement;
    m_anchor = anchor;
    if (m_tooltip) panelTooltip(this, m_help, std::nullopt, m_hovered, m_placement, m_anchor, m_theme);
}

void CaptureGlyphButton::cancelPress()
{
    setDown(false);
    m_feedback.releasePress();
}

void CaptureGlyphButton::setTheme(const PanelTheme& theme)
{
    m_theme = theme;
    if (m_tooltip) m_tooltip->setTheme(theme);
}

QColor CaptureGlyphButton::symbolColor(bool hovered)
{
    return hovered ? QColor(255, 255, 255) : QColor::fromRgbF(1, 1, 1, 0.92f);
}

QColor CaptureGlyphButton::discColor(bool hovered)
{
    // Unhovered, a light frosted disc that reads on a picture of any colour.
    return hovered ? QColor::fromRgbF(0, 0, 0, 0.62f) : QColor::fromRgbF(0.85f, 0.85f, 0.88f, 0.32f);
}

QColor CaptureGlyphButton::outlineColor(bool hovered)
{
    return QColor::fromRgbF(1, 1, 1, hovered ? 0.45f : 0.2f);
}

QSize CaptureGlyphButton::sizeHint() const
{
    const int side = int(std::ceil(m_side));
    return {side, side};
}

bool CaptureGlyphButton::hitButton(const QPoint& pos) const
{
    const QPointF centre = QRectF(rect()).center();
    const QPointF from = QPointF(pos) + QPointF(0.5, 0.5) - centre;
    return std::hypot(from.x(), from.y()) <= m_side / 2;
}

bool CaptureGlyphButton::event(QEvent* event)
{
    // The bubble is the button's tooltip: the desktop's tooltip of the widget below (the card's
    // caption) does not show over it as well.
    if (event->type() == QEvent::ToolTip) {
        event->accept();
        return true;
    }
    return QAbstractButton::event(event);
}

void CaptureGlyphButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(QPointF(0, 0), QSizeF(m_side, m_side));
    const QPointF centre = frame.center();
    // Pressed: smaller and fainter, about the centre.
    const double scale = 1 - (1 - kPressedScale) * m_feedback.press();
    painter.setOpacity(1 - (1 - kPressedOpacity) * m_feedback.press());
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);

    const QRectF disc = frame.adjusted(kOutlineWidth / 2, kOutlineWidth / 2, -kOutlineWidth / 2, -kOutlineWidth / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(button_transitions::mix(discColor(false), discColor(true), m_feedback.hover()));
    painter.drawEllipse(disc);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(button_transitions::mix(outlineColor(false), outlineColor(true), m_feedback.hover()), kOutlineWidth));
    painter.drawEllipse(disc);

    const double glyph = m_side * kSymbolScale;
    const QRectF glyphRect(centre - QPointF(glyph / 2, glyph / 2), QSizeF(glyph, glyph));
    Symbols::paint(painter, glyphRect, m_symbol, button_transitions::mix(symbolColor(false), symbolColor(true), m_feedback.hover()),
                   m_rotation);
}

void CaptureGlyphButton::setHovered(bool hovered)
{
    if (m_hovered == hovered) return;
    m_hovered = hovered;
    m_feedback.setHovered(hovered);
    m_tooltip = panelTooltip(this, m_help, std::nullopt, hovered, m_placement, m_anchor, m_theme);
}

void CaptureGlyphButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    setHovered(true);
}

void CaptureGlyphButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    setHovered(false);
}

void CaptureGlyphButton::hideEvent(QHideEvent* event)
{
    QAbstractButton::hideEvent(event);
    setHovered(false);
}

} // namespace tulvo

#include "ui/PanelButtons.h"

#include "ui/ButtonTransitions.h"
#include "ui/SymbolRegistry.h"

#include <QEnterEvent>
#include <QPainter>

#include <cmath>

namespace tulvo {

namespace {

// Hover and press feedback of the panel's small controls.
constexpr int kButtonTransitionMs = 120;
constexpr double kDisabledGlyphOpacity = 0.5;
constexpr QStringView kFilledSuffix = u".fill";

} // namespace

PanelIconButton::PanelIconButton(QString systemName, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), m_systemName(std::move(systemName)), m_action(std::move(action)),
      m_feedback(*this, kButtonTransitionMs, kButtonTransitionMs)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setFixedSize(sizeHint());
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_enabled && m_action) m_action();
    });
    updateAccessibleName();
}

PanelIconButton::~PanelIconButton() = default;

void PanelIconButton::setSystemName(const QString& name)
{
    m_systemName = name;
    updateAccessibleName();
    update();
}

void PanelIconButton::setFontSize(double points)
{
    m_fontSize = points;
    update();
}

void PanelIconButton::setFrameSize(double points)
{
    m_frameSize = points;
    setFixedSize(sizeHint());
    update();
}

void PanelIconButton::setCornerRadius(double points)
{
    m_cornerRadius = points;
    update();
}

void PanelIconButton::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

void PanelIconButton::setActionEnabled(bool enabled)
{
    m_enabled = enabled;
    update();
}

void PanelIconButton::setTooltip(const std::optional<QString>& text)
{
    m_tooltipText = text;
    updateAccessibleName();
    syncTooltip();
}

void PanelIconButton::setTooltipPlacement(PanelTooltipPlacement placement)
{
    m_tooltipPlacement = placement;
    syncTooltip();
}

void PanelIconButton::setTooltipAnchor(PanelTooltipAnchor anchor)
{
    m_tooltipAnchor = anchor;
    syncTooltip();
}

void PanelIconButton::setTooltipShortcut(const std::optional<QString>& shortcut)
{
    m_tooltipShortcut = shortcut;
    syncTooltip();
}

void PanelIconButton::setIconRotationDegrees(double degrees)
{
    m_rotation = degrees;
    update();
}

void PanelIconButton::setAction(std::function<void()> action)
{
    m_action = std::move(action);
}

void PanelIconButton::setTheme(const PanelTheme& theme)
{
    if (theme == m_theme) return;
    m_theme = theme;
    if (m_tooltip) m_tooltip->setTheme(theme);
    update();
}

QColor PanelIconButton::glyphColor(const PanelTheme& theme, bool enabled, bool selected, bool hovered)
{
    if (!enabled) return withOpacity(theme.fgTertiary(), theme.fgTertiary().alphaF() * kDisabledGlyphOpacity);
    if (selected) return theme.accent();
    if (hovered) return theme.fgPrimary();
    return theme.fgSecondary();
}

QColor PanelIconButton::hoverFill(const PanelTheme& theme, bool enabled, bool hovered)
{
    return enabled && hovered ? theme.iconHover() : QColor(Qt::transparent);
}

QString PanelIconButton::glyphName(const QString& systemName, bool selected)
{
    if (!selected || systemName.endsWith(kFilledSuffix)) return systemName;
    return systemName + kFilledSuffix.toString();
}

QSize PanelIconButton::sizeHint() const
{
    const int side = int(std::ceil(m_frameSize));
    return {side, side};
}

void PanelIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(0, 0, m_frameSize, m_frameSize);
    // The pressed look: the whole label fades a little and shrinks about its centre.
    painter.setOpacity(1.0 - (1.0 - kPressedOpacity) * m_feedback.press());
    const double scale = 1.0 - (1.0 - kPressedScale) * m_feedback.press();
    painter.translate(frame.center());
    painter.scale(scale, scale);
    painter.translate(-frame.center());

    const QColor fill = hoverFill(m_theme, m_enabled, true);
    if (m_enabled && m_feedback.hover() > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(fill, fill.alphaF() * m_feedback.hover()));
        painter.drawRoundedRect(frame, m_cornerRadius, m_cornerRadius);
    }
    const QColor glyph = button_transitions::mix(glyphColor(m_theme, m_enabled, m_selected, false),
                             glyphColor(m_theme, m_enabled, m_selected, true), m_feedback.hover());
    const QRectF glyphRect(frame.center().x() - m_fontSize / 2, frame.center().y() - m_fontSize / 2, m_fontSize,
                           m_fontSize);
    Symbols::paint(painter, glyphRect, glyphName(m_systemName, m_selected), glyph, m_rotation);
}

void PanelIconButton::enterEvent(QEnterEvent* event)
{
    setHovered(true);
    QAbstractButton::enterEvent(event);
}

void PanelIconButton::leaveEvent(QEvent* event)
{
    setHovered(false);
    QAbstractButton::leaveEvent(event);
}

bool PanelIconButton::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}

void PanelIconButton::setHovered(bool hovered)
{
    if (hovered == m_hovered) return;
    m_hovered = hovered;
    m_feedback.setHovered(hovered);
    syncTooltip();
}

void PanelIconButton::updateAccessibleName()
{
    setAccessibleName(m_tooltipText ? *m_tooltipText : m_systemName);
}

void PanelIconButton::syncTooltip()
{
    if (!m_tooltip && !m_tooltipText) return;
    if (!m_tooltip) {
        m_tooltip = new PanelTooltip(this);
        m_tooltip->setTheme(m_theme);
    }
    m_tooltip->setPlacement(m_tooltipPlacement);
    m_tooltip->setAnchor(m_tooltipAnchor);
    m_tooltip->setText(m_tooltipText);
    m_tooltip->setShortcut(m_tooltipShortcut);
    m_tooltip->setTrigger(m_hovered);
}

QColor PanelTabPillLabel::fill(const PanelTheme& theme) const
{
    if (isSelected) return tint ? withOpacity(*tint, kTintFillOpacity) : theme.accentSoft();
    return isHovered ? theme.iconHover() : QColor(Qt::transparent);
}

QColor PanelTabPillLabel::glyphColor(const PanelTheme& theme) const
{
    if (!isSelected) return isHovered ? theme.fgPrimary() : theme.fgSecondary();
    if (tint) return *tint;
    return theme.isDark() ? theme.accent() : theme.fgPrimary();
}

void PanelTabPillLabel::paint(QPainter& painter, const QRectF& rect, const PanelTheme& theme) const
{
    const QRectF pill(rect.center().x() - kSide / 2, rect.center().y() - kSide / 2, kSide, kSide);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (const QColor background = fill(theme); background.alpha() > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(background);
        painter.drawRoundedRect(pill, kSide / 2, kSide / 2);
    }
    const QRectF glyph(pill.center().x() - kSymbolPoints / 2, pill.center().y() - kSymbolPoints / 2,
                       kSymbolPoints, kSymbolPoints);
    Symbols::paint(painter, glyph, PanelIconButton::glyphName(systemName, isSelected), glyphColor(theme));
    painter.restore();
}

} // namespace tulvo

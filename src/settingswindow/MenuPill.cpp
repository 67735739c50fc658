#include "settingswindow/MenuPill.h"

#include "settingswindow/SettingsKit.h"
#include "ui/PanelTheme.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>

namespace tulvo {

namespace menu_pill_detail {

constexpr int kTitlePixelSize = 12;
constexpr int kHoverAnimationMs = 120;
constexpr double kRestFill = 0.06;
constexpr double kHoverFill = 0.11;
constexpr double kRestBorder = 0.10;
constexpr double kHoverBorder = 0.18;

QFont pillFont()
{
    QFont font;
    font.setPixelSize(kTitlePixelSize);
    return font;
}

// Two small chevrons, one over the other, centred in `box`.
void paintUpDownChevron(QPainter& painter, const QRectF& box, const QColor& color)
{
    const double half = box.width() / 2;
    const double rise = 2.2;
    const double gap = 1.6;
    const QPointF centre = box.center();
    QPainterPath path;
    path.moveTo(centre.x() - half + 0.8, centre.y() - gap);
    path.lineTo(centre.x(), centre.y() - gap - rise);
    path.lineTo(centre.x() + half - 0.8, centre.y() - gap);
    path.moveTo(centre.x() - half + 0.8, centre.y() + gap);
    path.lineTo(centre.x(), centre.y() + gap + rise);
    path.lineTo(centre.x() + half - 0.8, centre.y() + gap);
    QPen pen(color, 1.3);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

} // namespace menu_pill_detail

using namespace menu_pill_detail;

MenuPill::MenuPill(QString title, std::optional<int> width, std::optional<int> maxTextWidth, QWidget* parent)
    : QAbstractButton(parent), m_width(width), m_maxTextWidth(maxTextWidth),
      m_hoverAnimation(new QVariantAnimation(this))
{
    setText(title);
    setAccessibleName(title);
    setFont(pillFont());
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_hoverAnimation->setDuration(kHoverAnimationMs);
    m_hoverAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_hoverAmount = value.toDouble();
        update();
    });
    connect(this, &QAbstractButton::clicked, this, &MenuPill::openMenu);
}

MenuPill::~MenuPill() = default;

void MenuPill::setTitle(const QString& title)
{
    if (title == text()) return;
    setText(title);
    setAccessibleName(title);
    updateGeometry();
    update();
}

std::optional<int> MenuPill::titleWidthLimit() const
{
    std::optional<int> limit = m_maxTextWidth;
    if (m_width) {
        const int room = *m_width - 2 * kHorizontalPadding - kItemSpacing - kChevronWidth;
        limit = std::min(limit.value_or(room), room);
    }
    if (limit) limit = std::max(0, *limit);
    return limit;
}

QString MenuPill::shownTitle() const
{
    const auto limit = titleWidthLimit();
    return limit ? QFontMetrics(font()).elidedText(text(), Qt::ElideRight, *limit) : text();
}

QSize MenuPill::sizeHint() const
{
    if (m_width) return {*m_width, kHeight};
    const int textWidth = QFontMetrics(font()).horizontalAdvance(text());
    const int titleWidth = std::min(textWidth, titleWidthLimit().value_or(textWidth));
    return {2 * kHorizontalPadding + titleWidth + kItemSpacing + kChevronWidth, kHeight};
}

void MenuPill::paintEvent(QPaintEvent*)
{
    using namespace settingskit;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor ink = primary(*this);
    painter.setPen(QPen(withOpacity(ink, kRestBorder + (kHoverBorder - kRestBorder) * m_hoverAmount), 1));
    painter.setBrush(withOpacity(ink, kRestFill + (kHoverFill - kRestFill) * m_hoverAmount));
    painter.drawRoundedRect(shape, kCornerRadius, kCornerRadius);

    QColor textColor = ink;
    QColor chevronColor = secondary(*this);
    if (!isEnabled()) {
        textColor.setAlphaF(0.35);
        chevronColor.setAlphaF(0.35);
    }
    const QString shown = shownTitle();
    const int titleWidth = QFontMetrics(font()).horizontalAdvance(shown);
    painter.setFont(font());
    painter.setPen(textColor);
    painter.drawText(QRectF(kHorizontalPadding, 0, titleWidth + 1, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, shown);
    // Fixed width: the chevron keeps to the trailing edge; otherwise it follows the title.
    const double chevronX = m_width ? width() - kHorizontalPadding - kChevronWidth
                                    : kHorizontalPadding + titleWidth + kItemSpacing;
    paintUpDownChevron(painter, QRectF(chevronX, (height() - 10) / 2.0, kChevronWidth, 10), chevronColor);
    if (hasFocus())
        paintFocusRing(painter, QRectF(rect()).adjusted(1, 1, -1, -1), kCornerRadius, accent(*this));
}

void MenuPill::setHovered(bool hovered)
{
    if (hovered == m_hovered) return;
    m_hovered = hovered;
    m_hoverAnimation->stop();
    m_hoverAnimation->setStartValue(m_hoverAmount);
    m_hoverAnimation->setEndValue(hovered ? 1.0 : 0.0);
    m_hoverAnimation->start();
}

void MenuPill::enterEvent(QEnterEvent* event)
{
    setHovered(true);
    QAbstractButton::enterEvent(event);
}

void MenuPill::leaveEvent(QEvent* event)
{
    setHovered(false);
    QAbstractButton::leaveEvent(event);
}

void MenuPill::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        openMenu();
        event->accept();
        return;
    default: QAbstractButton::keyPressEvent(event);
    }
}

void MenuPill::openMenu()
{
    if (!m_menu || m_menu->isEmpty()) return;
    m_menu->popup(mapToGlobal(QPoint(0, height() + 2)));
}

} // namespace tulvo

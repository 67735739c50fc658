#include "settingswindow/SettingsCloseButton.h"

#include <QEnterEvent>
#include <QPainter>

namespace tulvo {

namespace {

const QColor kDisc{255, 95, 87};
const QColor kCross{115, 14, 0};
constexpr double kOutlineAlpha = 0.15;
constexpr double kOutlineWidth = 0.5;
constexpr double kCrossAlpha = 0.9;
// The cross of a heavy "x" at 6.5: its arms' reach from the centre and its stroke.
constexpr double kCrossReach = 2.3;
constexpr double kCrossWidth = 1.3;

} // namespace

SettingsCloseButton::SettingsCloseButton(QWidget* parent) : QAbstractButton(parent)
{
    setFixedSize(kSide, kSide);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

bool SettingsCloseButton::hitButton(const QPoint& position) const
{
    const QPointF offset = QPointF(position) + QPointF(0.5, 0.5) - QRectF(rect()).center();
    return QPointF::dotProduct(offset, offset) <= (kSide / 2.0) * (kSide / 2.0);
}

void SettingsCloseButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const double radius = kDiscDiameter / 2.0;
    QColor outline(Qt::black);
    outline.setAlphaF(float(kOutlineAlpha));
    painter.setPen(QPen(outline, kOutlineWidth));
    painter.setBrush(kDisc);
    painter.drawEllipse(centre, radius - kOutlineWidth / 2, radius - kOutlineWidth / 2);
    if (!m_hovered) return;
    QColor cross = kCross;
    cross.setAlphaF(float(kCrossAlpha));
    painter.setPen(QPen(cross, kCrossWidth, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(centre + QPointF(-kCrossReach, -kCrossReach),
                     centre + QPointF(kCrossReach, kCrossReach));
    painter.drawLine(centre + QPointF(kCrossReach, -kCrossReach),
                     centre + QPointF(-kCrossReach, kCrossReach));
}

void SettingsCloseButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SettingsCloseButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace tulvo

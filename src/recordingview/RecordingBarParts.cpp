#include "recordingview/RecordingBarParts.h"

#include <QPainter>

namespace tulvo {

RecordingBarDot::RecordingBarDot(int diameter, QWidget* parent) : QWidget(parent)
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RecordingBarDot::setColor(const QColor& color)
{
    if (color == m_color) return;
    m_color = color;
    update();
}

void RecordingBarDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(QRectF(rect()));
}

RecordingBarDivider::RecordingBarDivider(QColor color, int height, QWidget* parent)
    : QWidget(parent), m_color(std::move(color))
{
    setFixedSize(1, height);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RecordingBarDivider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_color);
}

} // namespace tulvo

#include "recordingchrome/RecordingBarParts.h"

#include "ui/PanelTheme.h"

#include <QPainter>

namespace tulvo {

QColor RecordingBarDot::recordingColor(bool dark)
{
    return dark ? colorFromHex(0xFF453A) : colorFromHex(0xFF3B30);
}

QColor RecordingBarDot::pausedColor(bool dark)
{
    return dark ? colorFromHex(0xFF9F0A) : colorFromHex(0xFF9500);
}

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

QString widestDigits(const QString& text, const QFontMetricsF& metrics)
{
    QChar widest = QLatin1Char('0');
    for (char digit = '0'; digit <= '9'; ++digit) {
        if (metrics.horizontalAdvance(QLatin1Char(digit)) > metrics.horizontalAdvance(widest))
            widest = QLatin1Char(digit);
    }
    QString wide = text;
    for (QChar& c : wide)
        if (c.isDigit()) c = widest;
    return wide;
}

} // namespace tulvo

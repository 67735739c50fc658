#include "previews/CheckerboardBackground.h"

#include <QPainter>

#include <cmath>

namespace tulvo {

void Checkerboard::paint(QPainter& painter, const QRectF& rect, double cellSize, double opacity)
{
    if (cellSize <= 0 || rect.isEmpty()) return;
    const int columns = int(std::floor(rect.width() / cellSize)) + 2;
    const int rows = int(std::floor(rect.height() / cellSize)) + 2;
    QColor grey = QColor::fromRgbF(0.5f, 0.5f, 0.5f);
    grey.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setPen(Qt::NoPen);
    painter.setBrush(grey);
    for (int row = 0; row < rows; ++row)
        for (int column = row % 2; column < columns; column += 2)
            painter.drawRect(
                QRectF(rect.left() + column * cellSize, rect.top() + row * cellSize, cellSize, cellSize));
    painter.restore();
}

CheckerboardBackground::CheckerboardBackground(double cellSize, double opacity, QWidget* parent)
    : QWidget(parent), m_cellSize(cellSize), m_opacity(opacity)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void CheckerboardBackground::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Checkerboard::paint(painter, QRectF(rect()), m_cellSize, m_opacity);
}

} // namespace tulvo

#include "settingswindow/PaintedCellPicker.h"

#include "settingswindow/SettingsKit.h"
#include "ui/PanelTheme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace tulvo {

using namespace settingskit;

namespace painted_cell_picker {

// The hover tint of the settings' plain buttons.
constexpr double kHoverOpacity = 0.07;
constexpr double kPressedOpacity = 0.14;

} // namespace painted_cell_picker

using namespace painted_cell_picker;

PaintedCellPicker::PaintedCellPicker(int cellCount, int columns, double cornerRadius, QWidget* parent)
    : QWidget(parent), m_cellCount(cellCount), m_columns(columns), m_cornerRadius(cornerRadius)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

int PaintedCellPicker::cellAt(const QPoint& point) const
{
    for (int cell = 0; cell < m_cellCount; ++cell)
        if (cellRect(cell).contains(point)) return cell;
    return -1;
}

std::optional<int> PaintedCellPicker::steppedCell(int current, int key) const
{
    int next = current;
    switch (key) {
    case Qt::Key_Left: next = current - 1; break;
    case Qt::Key_Right: next = current + 1; break;
    case Qt::Key_Up: next = current - m_columns; break;
    case Qt::Key_Down: next = current + m_columns; break;
    case Qt::Key_Home: next = 0; break;
    case Qt::Key_End: next = m_cellCount - 1; break;
    default: return std::nullopt;
    }
    // From nothing marked, any step starts at the first cell.
    if (current < 0) return 0;
    return std::clamp(next, 0, m_cellCount - 1);
}

void PaintedCellPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const std::optional<int> marked = markedCell();
    // The ring goes on the marked cell, or on the first while none is marked.
    const int ringed = hasFocus() ? marked.value_or(0) : -1;
    for (int cell = 0; cell < m_cellCount; ++cell) {
        paintCell(painter, cell, marked == cell);
        const QRectF frame = cellRect(cell);
        if (cell == m_hovered) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(
                withOpacity(primary(*this), cell == m_pressed ? kPressedOpacity : kHoverOpacity));
            painter.drawRoundedRect(frame, m_cornerRadius, m_cornerRadius);
        }
        if (cell == ringed) paintFocusRing(painter, frame, m_cornerRadius, accent(*this));
    }
}

void PaintedCellPicker::mouseMoveEvent(QMouseEvent* event)
{
    const int cell = cellAt(event->position().toPoint());
    if (cell != m_hovered) {
        m_hovered = cell;
        update();
    }
}

void PaintedCellPicker::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    m_pressed = cellAt(event->position().toPoint());
    update();
}

void PaintedCellPicker::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    const int cell = cellAt(event->position().toPoint());
    const int pressed = std::exchange(m_pressed, -1);
    if (cell >= 0 && cell == pressed) choose(cell);
    update();
}

void PaintedCellPicker::leaveEvent(QEvent* event)
{
    m_hovered = -1;
    m_pressed = -1;
    update();
    QWidget::leaveEvent(event);
}

void PaintedCellPicker::keyPressEvent(QKeyEvent* event)
{
    // A single row leaves Up and Down to its parent.
    const bool oneRow = m_columns >= m_cellCount;
    if (oneRow && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down))
        return QWidget::keyPressEvent(event);
    const int current = markedCell().value_or(-1);
    const std::optional<int> next = steppedCell(current, event->key());
    if (!next) return QWidget::keyPressEvent(event);
    if (*next != current) {
        choose(*next);
        update();
    }
}

} // namespace tulvo

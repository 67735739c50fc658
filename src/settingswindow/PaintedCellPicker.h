#pragma once

// A picker drawn as a row or grid of cells, for choices shown as pictures rather than words. It
// handles the pointer and the keyboard the same way for every such picker: the cell under the pointer
// is tinted (more while pressed), a press and release on the same cell picks it, the arrow keys, Home
// and End move the choice (Up and Down only where there is more than one row, so a single row passes
// them on), and while the picker has the focus a ring marks the chosen cell, or the first one while
// none is chosen. The subclass says where its cells lie, which one its choice marks, how a cell looks,
// and what a picked cell means.

#include <QWidget>

#include <optional>

class QPainter;

namespace tulvo {

class PaintedCellPicker : public QWidget {
    Q_OBJECT
public:
    // The cell's frame in the widget: its hit area, and the shape of its hover tint and focus ring.
    virtual QRect cellRect(int cell) const = 0;
    int cellCount() const { return m_cellCount; }

protected:
    // Cells are read row by row, `columns` to a row; `cornerRadius` rounds the hover tint and ring.
    PaintedCellPicker(int cellCount, int columns, double cornerRadius, QWidget* parent);

    // The cell the current choice marks; none when the choice is not among the cells.
    virtual std::optional<int> markedCell() const = 0;
    // Draws the cell in its own look (the hover tint and focus ring are added over it).
    virtual void paintCell(QPainter& painter, int cell, bool marked) const = 0;
    // Makes the cell the choice and reports it; called for a valid cell that was clicked or stepped to.
    virtual void choose(int cell) = 0;

    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int cellAt(const QPoint& point) const;
    // The cell an arrow, Home or End key moves to from `current` (-1: none marked); none for other keys.
    std::optional<int> steppedCell(int current, int key) const;

    int m_cellCount;
    int m_columns;
    double m_cornerRadius;
    int m_hovered = -1;
    int m_pressed = -1;
};

} // namespace tulvo

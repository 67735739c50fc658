#pragma once

// The checkerboard shown through transparent parts of images and colours: grey squares at half
// white on the even cells, clear odd cells, starting at the top-left corner.

#include <QColor>
#include <QWidget>

class QPainter;

namespace tulvo {

namespace Checkerboard {

// Fills the even squares (column + row even) of a board of `cellSize` squares that covers `rect`
// (one extra row and column so that a partly covered edge is filled too).
void paint(QPainter& painter, const QRectF& rect, double cellSize, double opacity);

} // namespace Checkerboard

class CheckerboardBackground final : public QWidget {
    Q_OBJECT

public:
    CheckerboardBackground(double cellSize, double opacity, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_cellSize;
    double m_opacity;
};

} // namespace tulvo

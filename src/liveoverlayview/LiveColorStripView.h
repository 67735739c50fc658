#pragma once

// The colour row of the live context menu: a line of round swatches, one per colour, the current one
// ringed and the one under the pointer (or chosen with the arrow keys) drawn larger. Releasing the
// mouse over a swatch, or Return/Enter/Space on the keyed one, picks its colour.
//
// Geometry in points with n colours: 14 × n + 28 + 10 × (n − 1) wide (28 with none), 26 high; swatch
// i is a 14-point square at x = 14 + 24 × i, centred vertically; its hit area grows it by 5 left and
// right and 6 up and down, so neighbouring hit areas touch. Main thread.

#include "annotation/RGBAColor.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace tulvo::liveoverlayview {

class LiveColorStripView : public QWidget {
public:
    static constexpr double kSwatchSide = 14;
    static constexpr double kMargin = 14;
    static constexpr double kSpacing = 10;
    static constexpr int kHeight = 26;

    LiveColorStripView(std::vector<annotation::RGBAColor> colors, annotation::RGBAColor current,
                       QWidget* parent = nullptr);

    // Called with the picked colour; empty at first.
    std::function<void(const annotation::RGBAColor&)> onPick;

    const std::vector<annotation::RGBAColor>& colors() const { return m_colors; }
    const annotation::RGBAColor& current() const { return m_current; }
    // The swatch under the pointer or keyed with the arrows.
    std::optional<int> hovered() const { return m_hovered; }

    // The swatch whose hit area holds `point` (the first one), or none.
    std::optional<int> swatchAt(QPointF point) const;
    // The square swatch `index` is drawn in, before hovering enlarges it.
    QRectF swatchRect(int index) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void setHovered(std::optional<int> index);
    void pick(int index);

    std::vector<annotation::RGBAColor> m_colors;
    annotation::RGBAColor m_current;
    std::optional<int> m_hovered;
};

} // namespace tulvo::liveoverlayview

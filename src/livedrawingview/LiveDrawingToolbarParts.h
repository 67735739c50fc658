#pragma once

// The parts that every live drawing toolbar (presentation mode's, the recording's) builds its bar
// from: the round colour button of the palette and the double click on the eraser that clears the
// ink. Main thread only.

#include "annotation/RGBAColor.h"

#include <QAbstractButton>

#include <functional>

namespace tulvo::livedrawingview {

// A round colour button: a circle in the colour with a faint ring; the chosen colour wears a second,
// accent ring outside it. It reacts to clicks on its whole square, around the circle too.
class LiveDrawingSwatch final : public QAbstractButton {
    Q_OBJECT

public:
    // The sizes of a toolbar's swatches.
    struct Look {
        int diameter = 0;
        // The square's side, circle and the room around it.
        int side = 0;
        // From the circle's edge to the middle of the accent ring.
        double ringOffset = 0;
    };
    static constexpr double kOutlineOpacity = 0.35;
    static constexpr double kRingWidth = 2;

    LiveDrawingSwatch(annotation::RGBAColor color, Look look, QWidget* parent = nullptr);
    const annotation::RGBAColor& color() const { return m_color; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    annotation::RGBAColor m_color;
    Look m_look;
    bool m_selected = false;
};

// Runs `action` on every double click of `widget` (the clicks themselves go on as usual), for as
// long as the widget lives.
void onDoubleClick(QWidget* widget, std::function<void()> action);

} // namespace tulvo::livedrawingview

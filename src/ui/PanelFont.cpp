#include "ui/PanelFont.h"

#include <QGuiApplication>

#include <cmath>

namespace tulvo {

QFont panelFont(double points, QFont::Weight weight)
{
    QFont font = QGuiApplication::font();
    if (std::floor(points) == points) {
        font.setPixelSize(std::max(1, int(points)));
    } else {
        // Qt takes fractional sizes only in typographic points: 72 per logical inch of 96 pixels,
        // the reference every Qt platform uses for logical pixels.
        font.setPointSizeF(points * 72.0 / 96.0);
    }
    font.setWeight(weight);
    return font;
}

} // namespace tulvo

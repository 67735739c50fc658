#pragma once

// The few glyphs the panel's chrome draws (search, keep open, settings, add, close, empty tray),
// painted as outlines so that they are crisp at any scale and in any theme colour, whatever icon
// theme the desktop has. A name without a glyph draws nothing.

#include <QColor>
#include <QRectF>
#include <QStringView>

class QPainter;

namespace tulvo::chrome_symbols {

// Whether `name` has a glyph here.
bool has(QStringView name);
// Draws the glyph `name` centred in `box`, `size` points tall, stroked in `color`; `weight` scales
// the stroke (1 regular, 1.2 medium, 1.4 semibold).
void paint(QPainter& painter, QStringView name, const QRectF& box, double size, const QColor& color,
           double weight = 1.0);

} // namespace tulvo::chrome_symbols

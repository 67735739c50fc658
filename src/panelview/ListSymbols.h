#pragma once

// The symbols the clip list draws, by the names the rest of the panel uses ("photo", "link", ...),
// drawn from the desktop's symbolic icon theme and tinted. An unknown name, or one the icon theme
// lacks, draws nothing and is logged once.
//
// Main thread (the tinted pixmaps are cached).

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace tulvo::listsymbols {

// Draws the symbol centred in `rect`, as large as the rectangle's shorter side.
void paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color);
// Whether the name maps to a symbol that can be drawn.
bool isKnown(const QString& name);

} // namespace tulvo::listsymbols

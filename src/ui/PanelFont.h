#pragma once

// Fonts sized in points of the panel's geometry, where one point is one device-independent pixel
// (not a typographic point, which Qt scales by the screen's dots per inch).

#include <QFont>

namespace tulvo {

// The application's font at `points` (fractions kept) and `weight`. Where a look asks for the rounded
// design of the system font, this font stands in: Linux desktops have no rounded system design.
QFont panelFont(double points, QFont::Weight weight = QFont::Normal);

} // namespace tulvo

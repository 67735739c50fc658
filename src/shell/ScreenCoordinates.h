#pragma once

// The one conversion between Qt's screen coordinates (origin at the top left of the virtual desktop,
// y growing downwards, in device-independent pixels) and the panel's placement coordinates (origin
// at the bottom left of the primary screen, y growing upwards, PanelPlacement.h).

#include "shell/PanelPlacement.h"

#include <QPointF>
#include <QRectF>

class QScreen;

namespace tulvo::screen_coordinates {

// `primary` is the primary screen's geometry in Qt coordinates.
PanelRect fromQt(const QRectF& rect, const QRectF& primary);
QRectF toQt(const PanelRect& rect, const QRectF& primary);
PanelPoint fromQt(const QPointF& point, const QRectF& primary);
QPointF toQt(const PanelPoint& point, const QRectF& primary);

// The connected screens (Qt's order), the pointer and the primary screen as the main one; no
// screens when the application has none.
ScreenLayout currentLayout();
// The primary screen's geometry in Qt coordinates (empty without screens).
QRectF primaryGeometry();
// The index in currentLayout() of `screen`; none when it is not connected.
std::optional<std::size_t> indexOf(const QScreen* screen);

} // namespace tulvo::screen_coordinates

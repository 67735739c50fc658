#pragma once

// The loupe of one overlay: where it stands (the pointer while it is over the display), its zoom
// (which the user's keys and wheel step and which is remembered for the next overlay), and the
// colour of the frozen picture's pixel it reads out.
//
// Coordinates are the overlay's own: logical pixels from its display's top-left corner, y down.
// Main thread only.

#include "screenshotoverlay/ColorTexts.h"
#include "screenshotoverlay/LoupeGeometry.h"

#include <QImage>
#include <QPointF>

#include <optional>

namespace tulvo {

class SettingsService;

class OverlayLoupe {
public:
    // Scroll deltas per zoom step: precise (touchpad pixels) and wheel lines.
    static constexpr double kPreciseScrollStep = 0.01;
    static constexpr double kLinesPerZoomStep = 6;
    // Zoom steps per unit of pinch magnification.
    static constexpr double kPinchStepsPerUnit = 1.5;

    // Starts at the stored zoom; `settings` (may be null: nothing is remembered) outlives the loupe.
    explicit OverlayLoupe(SettingsService* settings);

    // Where the loupe magnifies; none hides it.
    std::optional<QPointF> point() const { return m_point; }
    void show(QPointF local) { m_point = local; }
    void hide() { m_point.reset(); }

    double zoom() const { return m_zoom.zoom(); }
    // Steps the zoom while the loupe is shown and remembers a new zoom.
    void adjustZoom(double steps);
    // The zoom steps a wheel turn of `dy` gives: touchpad pixels when `precise`, else lines.
    static double scrollSteps(double dy, bool precise);

    // The colour of `picture`'s pixel under `local` in sRGB, whatever space the picture is in; none
    // outside the picture or without one.
    static std::optional<PixelColor> pixelColor(const QImage& picture, double scale, QPointF local);

private:
    SettingsService* m_settings;
    std::optional<QPointF> m_point;
    LoupeGeometry::ZoomStepper m_zoom;
};

} // namespace tulvo

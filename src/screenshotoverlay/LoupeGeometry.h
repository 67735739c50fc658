#pragma once

// The rules of the selection overlay's loupe: its magnification levels and the stored zoom they come
// from, stepping the zoom by keys and scrolling, the square of frozen pixels it magnifies, where it
// stands beside the pointer, its drawn square and its coordinate label, and the pixel whose colour
// it reads out.
//
// Coordinates are the overlay's logical pixels, origin at the display's top-left corner, y growing
// downward; the frozen picture's pixels count from its top-left corner, so a point p lies on pixel
// p × scale. "Up" is toward smaller y. Pure functions; any thread.

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

#include <array>
#include <optional>

namespace tulvo::LoupeGeometry {

// The loupe's circle, its distance from the pointer and from the display's edges.
inline constexpr double diameter = 110;
inline constexpr double pointerGap = 22;
inline constexpr double edgeMargin = 8;

// The magnifications the loupe offers, smallest first, and the one it starts with when none was
// stored.
inline constexpr std::array<double, 5> zoomLevels{2, 4, 8, 16, 32};
inline constexpr double defaultZoom = 8;

// The zoom to start with from the stored one (none when nothing usable is stored): the power of two
// nearest to it on a logarithmic scale, within the levels; the default below 2. 6 gives 8, 3 gives
// 4, 100 gives 32, 1.5 gives 8.
double initialZoom(std::optional<double> stored);

// The loupe's zoom and the fraction of a step gathered from scrolling that has not moved it yet.
class ZoomStepper {
public:
    explicit ZoomStepper(double zoom) : m_zoom(zoom) {}

    double zoom() const { return m_zoom; }
    double pendingSteps() const { return m_accumulator; }

    // Adds `steps` (a key press is one step, a scroll a fraction of one); once whole steps have
    // gathered, the zoom moves that many levels, within the levels. The new zoom (to store) when
    // it changed, else nothing.
    std::optional<double> adjust(double steps);

private:
    double m_zoom;
    double m_accumulator = 0;
};

// The magnification drawn for a zoom: rounded (halves away from zero), within 2 ... 32.
int magnification(double zoom);

// How many frozen pixels across the loupe shows at `zoom` on a display of `scale` device pixels per
// logical pixel: enough to fill the circle, made odd so that one pixel sits in the middle. Zoom 8
// at scale 2 shows 29; zoom 32 at scale 1 shows 5.
int sampleCount(double zoom, double scale);

// The square of frozen pixels the loupe magnifies around `pointer`: `sampleCount` pixels across,
// centred on the pixel under the pointer but kept inside the picture (so near its edge the pointer's
// pixel leaves the middle). Nothing when the picture is smaller than the square.
std::optional<QRect> sampledPixels(QPointF pointer, double scale, QSize imageSize, double zoom);

// Where the loupe's square of side `side` stands: the first of up-right, up-left, down-right and
// down-left of the pointer (each `pointerGap` away) that lies inside `bounds` less `edgeMargin` and
// clear of `avoiding`; else the first that lies inside; else the up-right square moved inside.
QRectF placement(QPointF pointer, double side, const QRectF& bounds, const std::optional<QRectF>& avoiding);

// The square the sampled pixels are drawn in for a loupe standing in `loupe`: each pixel
// magnification / scale logical pixels wide, centred on the loupe with its origin on the device
// pixel grid, so that the middle pixel lies under the loupe's centre.
QRectF drawnSquare(const QRectF& loupe, double zoom, double scale);

// The label under the loupe: the pointer's pixel column and row (fractions dropped) and the
// magnification, as "201, 35  ×8".
QString labelText(QPointF pointer, double scale, double zoom);

// The frozen picture's pixel under `point`, or nothing when the point lies outside the picture.
std::optional<QPoint> pixelUnder(QPointF point, double scale, QSize imageSize);

} // namespace tulvo::LoupeGeometry

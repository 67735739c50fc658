#pragma once

// The arithmetic of recorded areas: pixel sizes a video encoder accepts, an area relative to its
// display, and a region moved by a drag without leaving its display.
//
// Coordinates are the desktop's logical pixels with the origin at the top-left corner of the root
// window and y growing downwards; a display-relative rectangle has its origin at the display's
// top-left corner. Pure functions, any thread.

#include <QRectF>
#include <QSize>
#include <QSizeF>

namespace tulvo::RecordingGeometry {

// The smallest pixel size a recording has in either direction.
inline constexpr int kMinimumPixels = 2;

// `points` × `scale` rounded to the nearest pixel (halves away from zero), made even by dropping
// its lowest bit, and never below 2: video encoders need even, non-zero sizes.
int evenPixels(double points, double scale);

// The most pixels a movie's picture has: a larger display (8K) is recorded at a smaller size, so
// that an ordinary machine converts and encodes it in real time and its frames fit in memory.
inline constexpr long long kLargestMoviePixels = 3840LL * 2160;

// The movie's picture size for frames of `pixels` (even): the same, or scaled down to at most
// kLargestMoviePixels with its proportions kept, each side even.
QSize moviePixels(const QSize& pixels);

// `globalRect` relative to the display whose frame is `screenFrame`.
QRectF sourceRect(const QRectF& globalRect, const QRectF& screenFrame);

// `rect` moved by `delta` (each coordinate rounded to the nearest whole pixel, halves away from
// zero) and then pushed back inside `bounds`; its size stays. When the rectangle is larger than the
// bounds its top-left corner sits on the bounds' top-left corner.
QRectF movedRegion(const QRectF& rect, const QSizeF& delta, const QRectF& bounds);

} // namespace tulvo::RecordingGeometry

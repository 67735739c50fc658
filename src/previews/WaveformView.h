#pragma once

// A row of peak bars: the waveform of a sound, reduced to as many bars as fit the width. Each bar is
// a capsule standing on the horizontal mid-line, as tall as the square root of its value times the
// height (at least 2 points), the row centred in the rectangle.

#include <QColor>
#include <QRectF>

#include <vector>

class QPainter;

namespace tulvo::WaveformView {

inline constexpr double defaultBarWidth = 2;
inline constexpr double defaultSpacing = 1;
inline constexpr double minimumBarHeight = 2;

// The values of the bars for `width` points: none when there are no samples or the width or the
// bar width is not above 0; otherwise (width + spacing) / (barWidth + spacing) bars, rounded down.
// Fewer than one bar: the sample itself when there is one, else one bar of the largest sample. At
// least as many bars as samples: the samples as they are. Otherwise bar i of count takes the
// largest sample from n*i/count up to, not including, max(n*i/count + 1, n*(i+1)/count), capped at
// n.
std::vector<float> resample(const std::vector<float>& samples, double width,
                            double barWidth = defaultBarWidth, double spacing = defaultSpacing);

// The rectangles of those bars inside `rect`.
std::vector<QRectF> barRects(const std::vector<float>& samples, const QRectF& rect,
                             double barWidth = defaultBarWidth, double spacing = defaultSpacing);

// Draws the bars as capsules filled with `color`.
void paint(QPainter& painter, const QRectF& rect, const std::vector<float>& samples, const QColor& color,
           double barWidth = defaultBarWidth, double spacing = defaultSpacing);

} // namespace tulvo::WaveformView

#include "scrollcapture/ScrollCaptureCadence.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tulvo {

namespace {

double clampedInterval(double seconds)
{
    return std::clamp(seconds, ScrollCaptureCadence::fastestInterval, ScrollCaptureCadence::slowestInterval);
}

void updateAverage(std::optional<double>& average, double sample)
{
    if (!average) {
        average = sample;
        return;
    }
    *average += ScrollCaptureCadence::sampleWeight * (sample - *average);
}

} // namespace

ScrollCaptureCadence::ScrollCaptureCadence(double initialInterval)
    : interval(clampedInterval(initialInterval)), stitchAverage(interval / costMargin)
{
}

double ScrollCaptureCadence::conversionInterval() const
{
    if (!convertAverage) return fastestInterval;
    return clampedInterval(costMargin * *convertAverage);
}

void ScrollCaptureCadence::recordConversion(double seconds)
{
    updateAverage(convertAverage, seconds);
    adapt();
}

void ScrollCaptureCadence::recordStitch(double seconds)
{
    updateAverage(stitchAverage, seconds);
    adapt();
}

void ScrollCaptureCadence::adapt()
{
    std::optional<double> cost = convertAverage;
    if (stitchAverage && (!cost || *stitchAverage > *cost)) cost = stitchAverage;
    // A cost that is no positive number (NaN included) leaves the interval alone.
    if (!cost || !(*cost > 0)) return;
    const double target = clampedInterval(costMargin * *cost);
    if (target > interval) {
        interval = target;
        fasterStreak = 0;
    } else if (target < fasterShare * interval) {
        fasterStreak += 1;
        if (fasterStreak >= fasterReadings) {
            interval = target;
            fasterStreak = 0;
        }
    } else {
        fasterStreak = 0;
    }
}

namespace ScrollFramePacing {

double gate(double conversionInterval)
{
    const double period = 1.0 / streamFramesPerSecond;
    const double periods = std::max(1.0, std::ceil(conversionInterval / period - periodSlack));
    return (periods - 0.5) * period;
}

} // namespace ScrollFramePacing

std::optional<ScrollSettleGrid> ScrollSettleGrid::sample(const std::uint8_t* pixels, int width, int height,
                                                         std::size_t bytesPerRow)
{
    if (!pixels || width < side || height < side) return std::nullopt;
    if (bytesPerRow < static_cast<std::size_t>(width) * 4) return std::nullopt;
    ScrollSettleGrid grid;
    for (int i = 0; i < side; ++i) {
        const std::size_t row = static_cast<std::size_t>((height - 1) * i / (side - 1));
        for (int j = 0; j < side; ++j) {
            const std::size_t column = static_cast<std::size_t>((width - 1) * j / (side - 1));
            // The green byte of a BGRA pixel.
            grid.cells[static_cast<std::size_t>(i * side + j)] = pixels[row * bytesPerRow + column * 4 + 1];
        }
    }
    return grid;
}

int ScrollSettleGrid::changedCells(const ScrollSettleGrid& previous) const
{
    int changed = 0;
    for (std::size_t k = 0; k < cells.size(); ++k) {
        if (std::abs(int(cells[k]) - int(previous.cells[k])) > cellTolerance) ++changed;
    }
    return changed;
}

bool ScrollSettleGrid::changedFrom(const ScrollSettleGrid& previous) const
{
    return changedCells(previous) > unchangedCells;
}

} // namespace tulvo

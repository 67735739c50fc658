#include "scrollcapture/ScrollCaptureCadence.h"

#include <algorithm>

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

} // namespace tulvo

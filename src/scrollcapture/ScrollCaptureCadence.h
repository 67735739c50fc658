#pragma once

// How often a scrolling capture takes a frame by hand, and how often its frame source converts what
// it grabs. The cadence keeps running averages of the two costs of one tick (converting a frame and
// stitching it) and derives the interval from the larger one with a 25 % margin. It slows down at
// once when the work gets slower and speeds up only after the work has stayed clearly faster for
// four readings, so the session's tick timer is not recreated at every small fluctuation.
//
// A plain value; any thread.

#include <optional>

namespace tulvo {

struct ScrollCaptureCadence {
    // Never faster than the stream's 30 frames a second, never slower than eight ticks a second.
    static constexpr double fastestInterval = 1.0 / 30.0;
    static constexpr double slowestInterval = 0.125;
    // Where a session starts.
    static constexpr double startInterval = 1.0 / 24.0;
    // The interval is the cost of a tick with this margin.
    static constexpr double costMargin = 1.25;
    // Weight of a new sample in the running averages.
    static constexpr double sampleWeight = 0.25;
    // A target below this share of the interval counts as clearly faster...
    static constexpr double fasterShare = 0.9;
    // ...and only this many such readings in a row lower the interval.
    static constexpr int fasterReadings = 4;

    // The interval clamped to [fastestInterval, slowestInterval]; no conversion yet; the stitching
    // cost assumed to fill the interval without its margin.
    explicit ScrollCaptureCadence(double initialInterval = startInterval);

    // The tick interval, seconds; always within [fastestInterval, slowestInterval].
    double interval;
    // Running averages of the conversion and stitching times, seconds.
    std::optional<double> convertAverage;
    std::optional<double> stitchAverage;
    // Readings in a row whose target lay below fasterShare x interval.
    int fasterStreak = 0;

    // How often the frame source should convert frames: the fastest interval until a conversion was
    // measured, then the conversion cost with its margin, clamped like the interval.
    double conversionInterval() const;

    // Feed one measured conversion or stitching time, seconds. A sample always enters its average;
    // the interval moves only while the larger average is a positive number.
    void recordConversion(double seconds);
    void recordStitch(double seconds);

    bool operator==(const ScrollCaptureCadence&) const = default;

private:
    // Moves the interval towards the larger average's target.
    void adapt();
};

} // namespace tulvo

#pragma once

// How often a scrolling capture takes a frame by hand, and how often its frame source converts what
// it grabs. The cadence keeps running averages of the two costs of one tick (converting a frame and
// stitching it) and derives the interval from the larger one with a 25 % margin. It slows down at
// once when the work gets slower and speeds up only after the work has stayed clearly faster for
// four readings, so the session's tick timer is not recreated at every small fluctuation.
//
// Beside it, the two measures the frame source applies to its stream: the pacing gate that skips
// conversions a slower consumer could not use, and the coarse grid that tells a frame that changed
// from one that did not.
//
// Plain values and functions; any thread.

#include <array>
#include <cstddef>
#include <cstdint>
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

namespace ScrollFramePacing {

// The stream delivers at most this many frames a second.
inline constexpr double streamFramesPerSecond = 30;
// A conversion interval within this share of a whole frame period above it counts as that period.
inline constexpr double periodSlack = 0.15;

// The shortest time between two eager conversions for a conversion interval, seconds: half a frame
// period less than the whole periods the interval spans, so frames that arrive a little early still
// pass. 1/30 s gives 1/60 s (every frame), 0.05 s gives 0.05 s (every second frame), 0.125 s
// gives 0.1167 s.
double gate(double conversionInterval);

} // namespace ScrollFramePacing

// The coarse picture of a frame by which the frame source tells whether the content still moves:
// the green byte of 24 x 24 pixels spread evenly over the frame (first and last rows and columns
// included).
struct ScrollSettleGrid {
    static constexpr int side = 24;
    // A cell changed when its value moved by more than this...
    static constexpr int cellTolerance = 8;
    // ...and a frame changed when more than this many cells did.
    static constexpr int unchangedCells = 6;

    std::array<std::uint8_t, side * side> cells{};

    // The grid of a BGRA frame (4 bytes a pixel, `bytesPerRow` apart); none for a frame narrower or
    // lower than the grid or a row stride that cannot hold its width.
    static std::optional<ScrollSettleGrid> sample(const std::uint8_t* pixels, int width, int height,
                                                  std::size_t bytesPerRow);
    // The number of cells that differ from `previous` by more than the tolerance.
    int changedCells(const ScrollSettleGrid& previous) const;
    // More than `unchangedCells` cells changed.
    bool changedFrom(const ScrollSettleGrid& previous) const;

    bool operator==(const ScrollSettleGrid&) const = default;
};

} // namespace tulvo

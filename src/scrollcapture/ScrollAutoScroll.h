#pragma once

// How automatic scrolling sizes its steps and judges what each step did, as a plain value whose
// operations say what the loop does next. The loop itself (posting, waiting for the picture to
// settle, ingesting) lives in the session; everything it decides is decided here.
//
// One value per run of the loop, created afresh each time the loop starts. Any thread.

#include <cstdint>
#include <optional>
#include <vector>

namespace tulvo {

struct ScrollAutoScroll {
    // A measured displacement below this many pixels (negative ones included) means the step moved
    // nothing.
    static constexpr std::int64_t kMinMovement = 3;
    // Step sizes, in lines, outside the calibration steps.
    static constexpr int kMinStepLines = 1;
    static constexpr int kMaxStepLines = 300;
    // The scroll bar at or past this fraction means the end of the content.
    static constexpr double kBottomProgress = 0.995;

    // What the loop does after judging a step.
    enum class Next {
        step,
        // The end of the content: the session finishes with delivery.
        finishAtBottom,
        // The content does not scroll, or cannot be placed: back to manual mode.
        switchToManual,
    };

    // Part of the viewport height one step scrolls.
    double fraction;
    // Measured pixels per wheel line; 0 until measured.
    double pixelsPerLine = 0;
    int cleanStreak = 0;
    int failedSteps = 0;
    // 1 after one calibrated step that moved nothing.
    int zeroSteps = 0;
    // The next uncalibrated step uses the longer calibration.
    bool retryCalibration = false;
    bool calibrationRetried = false;

    ScrollAutoScroll();

    // Lines of the next step for a viewport of `viewport` pixels.
    int stepLines(std::int64_t viewport) const;
    // A step of `lines` lines that moved `delta` pixels (at least kMinMovement).
    Next moved(std::int64_t delta, int lines, std::int64_t viewport);
    // A step that moved nothing, the scroll bar at `progress` when it was read during the step.
    Next stood(std::optional<double> progress);
    // A step whose frame could not be placed; `recovered` when scrolling back found a placeable one.
    Next failed(bool recovered);

    // The chunks of lines a recovery after a step of `lastStepLines` lines scrolls back, in order,
    // checking after each: at most the recovery budget, at most a posted event's lines each.
    static std::vector<int> recoveryChunks(int lastStepLines);
    // `lines` split into the chunks a step is posted in.
    static std::vector<int> postedChunks(int lines);

    bool operator==(const ScrollAutoScroll&) const = default;
};

} // namespace tulvo

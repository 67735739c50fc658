#include "scrollcapture/ScrollAutoScroll.h"

#include "scrollcapture/ScrollDriver.h"

#include <algorithm>
#include <cmath>

namespace tulvo {

namespace tuning = ScrollAutoTuning;

ScrollAutoScroll::ScrollAutoScroll() : fraction(tuning::stepFraction) {}

int ScrollAutoScroll::stepLines(std::int64_t viewport) const
{
    if (pixelsPerLine <= 0)
        return retryCalibration ? tuning::calibrationRetryLines : tuning::calibrationLines;
    // Rounded half away from zero.
    const double lines = std::round(static_cast<double>(viewport) * fraction / pixelsPerLine);
    return static_cast<int>(std::clamp(lines, double(kMinStepLines), double(kMaxStepLines)));
}

ScrollAutoScroll::Next ScrollAutoScroll::moved(std::int64_t delta, int lines, std::int64_t viewport)
{
    const double perLine = lines > 0 ? static_cast<double>(delta) / lines : 0;
    if (tuning::isPlausiblePxPerLine(perLine))
        pixelsPerLine = pixelsPerLine <= 0 ? perLine : 0.3 * perLine + 0.7 * pixelsPerLine;
    if (static_cast<double>(delta) > tuning::thinOverlapFraction * static_cast<double>(viewport)) {
        fraction = std::max(fraction * tuning::overshootShrink, tuning::minFraction);
        cleanStreak = 0;
    } else if (++cleanStreak >= tuning::cleanStreakToGrow) {
        fraction = std::min(fraction + tuning::fractionGrowStep, tuning::maxFraction);
        cleanStreak = 0;
    }
    failedSteps = 0;
    zeroSteps = 0;
    retryCalibration = false;
    calibrationRetried = false;
    return Next::step;
}

ScrollAutoScroll::Next ScrollAutoScroll::stood(std::optional<double> progress)
{
    if (pixelsPerLine > 0) {
        if (zeroSteps + 1 >= tuning::bottomZeroSteps || (progress && *progress >= kBottomProgress))
            return Next::finishAtBottom;
        zeroSteps = 1;
        return Next::step;
    }
    if (calibrationRetried) return Next::switchToManual;
    retryCalibration = true;
    calibrationRetried = true;
    return Next::step;
}

ScrollAutoScroll::Next ScrollAutoScroll::failed(bool recovered)
{
    if (recovered) {
        failedSteps = 0;
    } else if (++failedSteps >= tuning::maxFailedSteps) {
        return Next::switchToManual;
    }
    fraction = std::max(fraction * tuning::overshootShrink, tuning::minFraction);
    cleanStreak = 0;
    return Next::step;
}

std::vector<int> ScrollAutoScroll::recoveryChunks(int lastStepLines)
{
    const int budget = static_cast<int>(std::max(lastStepLines, 1) * tuning::recoveryUndoFactor);
    return postedChunks(budget);
}

std::vector<int> ScrollAutoScroll::postedChunks(int lines)
{
    std::vector<int> chunks;
    for (int remaining = std::abs(lines); remaining >= 1; remaining -= tuning::chunkLines)
        chunks.push_back(std::min(remaining, tuning::chunkLines));
    return chunks;
}

} // namespace tulvo

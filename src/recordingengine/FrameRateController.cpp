#include "recordingengine/FrameRateController.h"

#include <algorithm>
#include <cmath>

namespace tulvo {

FrameRateController::FrameRateController(int setting, int lowest)
    : m_setting(std::max(1, setting)), m_lowest(std::clamp(lowest, 1, m_setting)), m_rate(m_setting)
{
}

std::optional<int> FrameRateController::frameTaken(std::int64_t atNanoseconds, int waiting)
{
    const std::optional<int> decision = judge(atNanoseconds);
    ++m_taken;
    m_longest = std::max(m_longest, waiting);
    return decision;
}

std::optional<int> FrameRateController::turnsLost(std::int64_t atNanoseconds, std::int64_t count)
{
    if (count <= 0) return std::nullopt;
    // The turns were lost before `atNanoseconds`: they count in the window it may end.
    if (m_windowStart) m_lost += count;
    return judge(atNanoseconds);
}

void FrameRateController::beginWindow(std::int64_t at)
{
    m_windowStart = at;
    m_taken = 0;
    m_lost = 0;
    m_longest = 0;
}

std::optional<int> FrameRateController::change(int to, std::int64_t at)
{
    beginWindow(at);
    if (to == m_rate) return std::nullopt;
    m_rate = to;
    return m_rate;
}

// Judges the window that `at` ends, once it is a window long; a frame taken at `at` counts in the
// next.
std::optional<int> FrameRateController::judge(std::int64_t at)
{
    if (!m_windowStart) {
        beginWindow(at);
        return std::nullopt;
    }
    const std::int64_t elapsed = at - *m_windowStart;
    if (elapsed < kWindowNanoseconds) return std::nullopt;
    // A window much longer than one held no turns for most of it (a pause, a stalled source): what
    // it counted says nothing of the machine.
    if (elapsed > 2 * kWindowNanoseconds) {
        m_calmSince.reset();
        beginWindow(at);
        return std::nullopt;
    }
    m_lastWindow = Window{.taken = m_taken, .lost = m_lost, .longest = m_longest};
    if (++m_judged <= kWarmUpWindows) {
        beginWindow(at);
        return std::nullopt;
    }
    const bool grew = m_lost * kSpareTurnsIn > m_taken + m_lost || m_longest >= kLongQueue;
    const bool calm = m_lost == 0 && m_longest <= kShortQueue;
    if (grew) {
        m_calmSince.reset();
        const double kept = double(m_taken) * 1e9 / double(elapsed);
        const int fallen = std::min(m_rate - 1, int(std::floor(kept + 0.5)));
        return change(std::clamp(fallen, m_lowest, m_rate), at);
    }
    if (!calm) {
        m_calmSince.reset();
        beginWindow(at);
        return std::nullopt;
    }
    if (!m_calmSince) m_calmSince = *m_windowStart;
    if (at - *m_calmSince >= kCalmBeforeRise && m_rate < m_setting) {
        m_calmSince = at;
        return change(std::min(m_setting, m_rate + std::max(1, m_rate / kRiseDivisor)), at);
    }
    beginWindow(at);
    return std::nullopt;
}

} // namespace tulvo

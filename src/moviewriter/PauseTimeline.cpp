#include "moviewriter/PauseTimeline.h"

#include <algorithm>

namespace tulvo {

namespace {
constexpr std::int64_t nanosecondsPerSecond = 1'000'000'000;
}

PauseTimeline::PauseTimeline(int fps) : m_nominalGap(nanosecondsPerSecond / std::max(1, fps)) {}

std::int64_t PauseTimeline::currentOffset() const
{
    std::int64_t total = 0;
    for (const Pause& pause : m_pauses)
        total += pause.to - pause.from;
    return total;
}

void PauseTimeline::markPause(std::int64_t atNanoseconds)
{
    if (!m_pausedAt) m_pausedAt = atNanoseconds;
}

void PauseTimeline::markResume(std::int64_t atNanoseconds)
{
    if (!m_pausedAt) return;
    const std::int64_t from = *m_pausedAt;
    m_pausedAt.reset();
    m_resumePending = true;
    if (atNanoseconds > from) m_pauses.push_back({from, atNanoseconds});
}

std::optional<std::int64_t> PauseTimeline::offsetAt(std::int64_t pts) const
{
    if (m_pausedAt && pts >= *m_pausedAt) return std::nullopt;
    std::int64_t removed = 0;
    for (const Pause& pause : m_pauses) {
        if (pts < pause.from) break;
        if (pts < pause.to) return std::nullopt;
        removed += pause.to - pause.from;
    }
    return removed;
}

std::optional<std::int64_t> PauseTimeline::adjusted(std::int64_t pts)
{
    const auto removed = offsetAt(pts);
    if (!removed) return std::nullopt;
    std::int64_t out = pts - *removed;
    if (m_resumePending && m_lastVideo && m_lastVideoInput) {
        // The picture goes on one frame spacing after the last frame before the pause (or as it came,
        // when it came sooner), moving by at most one spacing from its clock time so that it never
        // parts from its sound by more than a frame.
        const std::int64_t target = *m_lastVideo + std::min(pts - *m_lastVideoInput, m_nominalGap);
        out = std::clamp(target, out - m_nominalGap, out + m_nominalGap);
    }
    if (m_lastVideo && out <= *m_lastVideo) return std::nullopt;
    m_resumePending = false;
    m_lastVideo = out;
    m_lastVideoInput = pts;
    return out;
}

std::optional<std::int64_t> PauseTimeline::adjustedAudio(std::int64_t pts) const
{
    const auto removed = offsetAt(pts);
    if (!removed) return std::nullopt;
    return pts - *removed;
}

} // namespace tulvo

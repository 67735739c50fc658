#include "scrollstitch/ScrollAxisRouter.h"

#include "scrollstitch/ScrollMatcher.h"
#include "scrollstitch/ScrollPatch.h"

#include <utility>

namespace tulvo {

namespace scroll_axis_router_detail {

bool moved(ScrollStitcher::Result::Kind kind)
{
    return kind == ScrollStitcher::Result::Kind::appended || kind == ScrollStitcher::Result::Kind::prepended;
}

// A frame that shows nothing new: the first one, or one accepted without any motion.
bool isStill(const ScrollStitcher::Result& result)
{
    using Kind = ScrollStitcher::Result::Kind;
    return result.kind == Kind::first || (result.kind == Kind::noChange && result.delta.value_or(0) == 0);
}

} // namespace scroll_axis_router_detail

using namespace scroll_axis_router_detail;

std::optional<ScrollAxis> ScrollAxisDetector::observe(Kind vertical, Kind horizontal)
{
    if (m_decided) return m_decided;
    if (moved(vertical)) {
        m_decided = ScrollAxis::vertical;
        return m_decided;
    }
    if (!moved(horizontal)) {
        m_horizontalStreak = 0;
        return std::nullopt;
    }
    if (++m_horizontalStreak >= kHorizontalStreak) m_decided = ScrollAxis::horizontal;
    return m_decided;
}

ScrollAxisRouter::ScrollAxisRouter(bool detectsAxis) : ScrollAxisRouter(detectsAxis, showsSidewaysShift) {}

ScrollAxisRouter::ScrollAxisRouter(bool detectsAxis, SidewaysProbe sidewaysProbe)
    : m_stitcher(makeStitcher(ScrollAxis::vertical)), m_detects(detectsAxis),
      m_looksSideways(std::move(sidewaysProbe))
{
}

ScrollStitcher ScrollAxisRouter::makeStitcher(ScrollAxis axis)
{
    return ScrollStitcher(ScrollStitcher::kSessionSampleColumns, ScrollStitcher::kSessionMatchThreshold,
                          ScrollStitcher::kSessionStaticThreshold, ScrollStitcher::kSessionMinOverlap, axis);
}

bool ScrollAxisRouter::showsSidewaysShift(const Image& older, const Image& newer)
{
    if (!older || !newer) return false;
    const std::optional<ScrollPatch> prev = ScrollPatch::make(*older, kProbeColumns, 0);
    const std::optional<ScrollPatch> next = ScrollPatch::make(*newer, kProbeColumns, 0);
    if (!prev || !next) return false;
    return ScrollMatcher::showsHorizontalShift(*prev, *next, kProbeBands, kProbeBandRows);
}

std::optional<ScrollAxis> ScrollAxisRouter::decidedAxis() const
{
    if (!m_detects) return ScrollAxis::vertical;
    return m_detector.decided();
}

void ScrollAxisRouter::lockVertical()
{
    if (!m_detects || m_detector.decided()) return;
    m_detects = false;
    stopDetecting();
}

void ScrollAxisRouter::stopDetecting()
{
    m_horizontal.reset();
    m_buffered.clear();
}

ScrollAxisRouter::Result ScrollAxisRouter::ingest(const Image& frame)
{
    const Result vertical = m_stitcher.ingest(frame);
    if (!m_detects || m_detector.decided()) return vertical;
    if (moved(vertical.kind)) {
        m_detector.observe(vertical.kind, Result::Kind::noChange);
        stopDetecting();
        return vertical;
    }

    m_stall = vertical.kind == Result::Kind::lowConfidence ? m_stall + 1 : 0;
    if (m_horizontal) {
        Result horizontal = m_horizontal->ingest(frame);
        if (m_detector.observe(vertical.kind, horizontal.kind) == ScrollAxis::horizontal) {
            m_stitcher = std::move(*m_horizontal);
            stopDetecting();
            return horizontal;
        }
        return vertical;
    }

    const bool still = isStill(vertical);
    if (!still || !m_previousStill || vertical.kind == Result::Kind::first) {
        m_buffered.push_back({frame, vertical.kind});
        if (m_buffered.size() > kMaxBuffered) m_buffered.erase(m_buffered.begin());
    }
    m_previousStill = still;

    if (m_stall < kStalledFrames || m_buffered.size() < 2) return vertical;
    if (!m_looksSideways(m_buffered[m_buffered.size() - 2].frame, frame)) return vertical;

    ScrollStitcher trial = makeStitcher(ScrollAxis::horizontal);
    m_horizontalStarted = true;
    std::optional<Result> last;
    for (const Buffered& buffered : m_buffered) {
        last = trial.ingest(buffered.frame);
        if (!m_detector.decided()) m_detector.observe(buffered.vertical, last->kind);
    }
    m_buffered.clear();
    if (m_detector.decided() == ScrollAxis::horizontal) {
        m_stitcher = std::move(trial);
        return *last;
    }
    m_horizontal = std::move(trial);
    return vertical;
}

} // namespace tulvo

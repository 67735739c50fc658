#pragma once

// Decides whether a scrolling capture runs up and down or sideways, and routes every frame to the
// stitcher of that axis. The stitcher only understands vertical movement; a sideways capture is
// stitched by a horizontal stitcher, which turns every frame on its side on the way in and the
// document back on the way out.
//
// Vertical movement wins at once: the first frame the vertical stitcher appends or prepends decides
// the vertical axis. A sideways trial starts only after the vertical stitcher lost confidence on two
// frames in a row and the sideways probe sees the last two buffered frames shifted left or right;
// the trial replays the recent frames that did not move vertically, and the axis turns horizontal
// once the trial stitcher moved on two frames in a row while the vertical one did not. Until a
// decision every result returned is the vertical stitcher's; once the axis is horizontal the
// vertical stitcher and its document are dropped.
//
// A plain value: one caller at a time feeds it the frames of one capture, in capture order (the
// session may ingest on a worker thread, on a copy it stores back). Copies share the frames.

#include "scrollstitch/ScrollImage.h"
#include "scrollstitch/ScrollStitcher.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tulvo {

// Fixes the axis from the first clear evidence; never changes it afterwards.
class ScrollAxisDetector {
public:
    using Kind = ScrollStitcher::Result::Kind;

    // Horizontal needs this many consecutive frames on which only the horizontal stitcher moved.
    static constexpr std::int64_t kHorizontalStreak = 2;

    // Takes what the vertical and the horizontal stitcher made of the same frame; the axis once
    // decided, nothing before.
    std::optional<ScrollAxis> observe(Kind vertical, Kind horizontal);

    std::optional<ScrollAxis> decided() const { return m_decided; }

private:
    std::optional<ScrollAxis> m_decided;
    std::int64_t m_horizontalStreak = 0;
};

class ScrollAxisRouter {
public:
    using Image = ScrollStitcher::Image;
    using Result = ScrollStitcher::Result;
    // Whether the newer frame shows the older one's content shifted left or right.
    using SidewaysProbe = std::function<bool(const Image& older, const Image& newer)>;

    // Frames kept while undecided, with what the vertical stitcher made of them.
    static constexpr std::size_t kMaxBuffered = 6;
    // Consecutive low-confidence frames of the vertical stitcher after which sideways scrolling is
    // considered.
    static constexpr std::int64_t kStalledFrames = 2;
    // The default probe's samples: patch columns, bands and rows per band.
    static constexpr std::int64_t kProbeColumns = 384;
    static constexpr std::int64_t kProbeBands = 8;
    static constexpr std::int64_t kProbeBandRows = 12;

    // A router with the session stitcher's settings, detecting the axis when asked to, with the
    // default sideways probe.
    explicit ScrollAxisRouter(bool detectsAxis);
    // The same with a caller's probe (older frame, newer frame).
    ScrollAxisRouter(bool detectsAxis, SidewaysProbe sidewaysProbe);

    // Feeds one frame (as captured, not transposed); the result that counts for it.
    Result ingest(const Image& frame);

    // The decided axis; vertical when detection is off; nothing while undecided.
    std::optional<ScrollAxis> decidedAxis() const;
    // A horizontal stitcher was started during this capture (a trial counts).
    bool horizontalStarted() const { return m_horizontalStarted; }
    // The stitcher whose results count.
    const ScrollStitcher& stitcher() const { return m_stitcher; }

    // Keeps the capture vertical: while undecided, detection stops and any trial is dropped. Does
    // nothing once an axis is decided or when detection is off.
    void lockVertical();

    // The default probe: 384-column patches of both frames, 8 bands of 12 rows; false when either
    // patch cannot be made.
    static bool showsSidewaysShift(const Image& older, const Image& newer);

private:
    struct Buffered {
        Image frame;
        Result::Kind vertical = Result::Kind::first;
    };

    static ScrollStitcher makeStitcher(ScrollAxis axis);
    void stopDetecting();

    ScrollStitcher m_stitcher;
    bool m_horizontalStarted = false;
    bool m_detects;
    std::optional<ScrollStitcher> m_horizontal; // the trial, while undecided
    ScrollAxisDetector m_detector;
    std::vector<Buffered> m_buffered; // oldest first
    std::int64_t m_stall = 0;
    bool m_previousStill = false;
    SidewaysProbe m_looksSideways;
};

} // namespace tulvo

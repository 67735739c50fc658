#pragma once

// The small, stateless pieces automatic scrolling is made of: where a scroll event goes, posting
// line-based wheel events, finding the process that owns the window under the capture region, and
// the tuning constants of the automatic loop.
//
// Coordinates: every point here is in logical pixels of the desktop with the origin at the top-left
// corner of the root window, y down: Qt's global positions, the window list's bounds and the posted
// events all use that one space, so a capture rectangle's centre is passed on as it is.

#include <QPoint>

#include <cstdint>
#include <optional>
#include <variant>

namespace tulvo {

class ScrollWheelPosting;
class WindowListing;

// Where a scroll event goes.
struct ScrollDelivery {
    // Into the input stream at the pointer, as if it came from the mouse; automatic scrolling uses it
    // only while the pointer is inside the capture region.
    struct Hid {
        bool operator==(const Hid&) const = default;
    };
    // To that process's window only.
    struct Pid {
        std::int32_t pid = 0;
        bool operator==(const Pid&) const = default;
    };

    static ScrollDelivery hid() { return {Hid{}}; }
    static ScrollDelivery process(std::int32_t pid) { return {Pid{pid}}; }

    std::variant<Hid, Pid> target;

    bool operator==(const ScrollDelivery&) const = default;
};

// The tuning of automatic scrolling.
namespace ScrollAutoTuning {
// Starting fraction of the viewport height to scroll per step, and its bounds.
inline constexpr double stepFraction = 0.45;
inline constexpr double minFraction = 0.22;
inline constexpr double maxFraction = 0.62;
// A step that moved more than this fraction of the viewport height left too thin an overlap.
inline constexpr double thinOverlapFraction = 0.85;
// Factor on the step fraction after a thin overlap or a failed step.
inline constexpr double overshootShrink = 0.6;
// Clean steps in a row after which the fraction grows, and by how much.
inline constexpr int cleanStreakToGrow = 3;
inline constexpr double fractionGrowStep = 0.05;
// Lines of the first step, before the pixels per line are known, and of the second calibration step
// when the first one moved nothing.
inline constexpr int calibrationLines = 3;
inline constexpr int calibrationRetryLines = 12;
// Plausible pixels per line (closed range); measurements outside it are ignored.
inline constexpr double pxPerLineMin = 2;
inline constexpr double pxPerLineMax = 400;
inline constexpr bool isPlausiblePxPerLine(double pixels)
{
    return pixels >= pxPerLineMin && pixels <= pxPerLineMax;
}
// Most lines carried by one posted event, and the pause between two events of one step (seconds).
inline constexpr int chunkLines = 5;
inline constexpr double interChunkDelay = 0.008;
// Longest wait for the first sign of motion after a step (seconds).
inline constexpr double motionWait = 0.35;
// Quiet frames in a row that count as settled; time without any new frame that counts as settled;
// longest wait for motion and settling after a step (seconds).
inline constexpr int settleQuietFrames = 3;
inline constexpr double settleNoFrameInterval = 0.18;
inline constexpr double settleTimeout = 0.8;
// Ingest attempts per step.
inline constexpr int ingestRetries = 3;
// Most lines scrolled back when recovering a step, relative to that step.
inline constexpr double recoveryUndoFactor = 1.5;
// Calibrated steps in a row without movement that mean the end of the content.
inline constexpr int bottomZeroSteps = 2;
// Steps in a row that even a recovery could not place, after which automatic scrolling gives up.
inline constexpr int maxFailedSteps = 4;
// Steps posted to the target process without movement after which that process counts as deaf.
inline constexpr int maxUnresponsive = 2;
} // namespace ScrollAutoTuning

// Posts scroll-wheel events in line units through the platform's poster.
class ScrollWheelInjector {
public:
    // `poster` must outlive the injector.
    explicit ScrollWheelInjector(ScrollWheelPosting& poster);

    // Whether this process may post events; never asks the user anything.
    bool canPost() const;
    // Moves the pointer to `point`.
    void warpPointer(QPoint point) const;
    // Posts one wheel event of `lines` lines at `point`: positive lines scroll towards the end of the
    // content, negative ones back towards its start; 0 posts nothing.
    void postLines(int lines, QPoint point, const ScrollDelivery& delivery) const;

    // The wheel delta of an event of `lines` lines: the negated count (a wheel moved down reports a
    // negative delta), saturated to the 32-bit range.
    static int wheelDelta(std::int64_t lines);

private:
    ScrollWheelPosting& m_poster;
};

// Finds the process behind the window a capture region lies over.
class ScrollTargetResolver {
public:
    // `windows` must outlive the resolver; `ownPID` is this process, whose windows are never a target.
    ScrollTargetResolver(WindowListing& windows, std::int32_t ownPID);

    // The owner of the window with this number; nothing when it is not on the list or tells no owner
    // (or one outside the 32-bit range).
    std::optional<std::int32_t> ownerPID(std::uint32_t windowID) const;
    // The owner of the frontmost normal-level window of another process whose bounds contain `point`;
    // windows that do not tell their level, owner or bounds are skipped. Nothing when none qualifies.
    std::optional<std::int32_t> ownerPIDAtPoint(QPoint point) const;

private:
    WindowListing& m_windows;
    std::int32_t m_ownPID;
};

} // namespace tulvo

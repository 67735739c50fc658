#pragma once

// The video source of one scrolling-capture session: streams the region the user picked, keeps a
// cheap measure of whether the screen is still moving, turns frames into images either eagerly
// (paced to what the consumer can take) or only when asked, and hands the newest image to the
// session when it polls.
//
// Threads: frames arrive on the stream's thread and are handled there one at a time; a frame held
// back by the pacing gate is flushed from the clock's thread, in turn with the frames. Everything
// else (grab, latestFrame, settleState, conversionSample, the two settings, prepare, stop) is called
// from the main thread. One lock guards what both sides touch; it is held only for copying, never
// while a frame is converted. In on-demand mode the caller of grab()/latestFrame() pays the
// conversion.
//
// Coordinates: the region is in logical pixels of the desktop (origin at the top-left corner of the
// root window, y down), as Qt's screens and the capture overlay give it.

#include "core/Lifetime.h"
#include "platform/DisplayCapturing.h"
#include "platform/RegionFrameStreaming.h"
#include "scrollstitch/ScrollImage.h"

#include <QRect>
#include <QString>

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tulvo {

class Clock;

class ScrollFrameGrabber {
public:
    // The stream's frame rate.
    static constexpr int kStreamFPS = 30;
    // A region whose part on its screen is narrower or lower than this (logical pixels) is not
    // captured.
    static constexpr double kMinimumSide = 8;
    // The settle measure samples the green channel on a grid of this many rows and columns.
    static constexpr int kSettleGridSide = 24;
    // A grid cell changes when its green value moves by more than this.
    static constexpr int kSettleCellTolerance = 8;
    // A frame is a change when more than this many cells changed.
    static constexpr int kSettleQuietCells = 6;
    // A conversion interval within this fraction of a whole stream period is rounded down to it.
    static constexpr double kGateSlack = 0.15;
    // How long a frame held back by the pacing gate waits before it is converted after all, unless a
    // newer frame came meanwhile: the last frame of a burst is never lost.
    static constexpr double kTrailingFlushDelay = 0.05;

    // What the automatic loop reads to know whether the content has stopped moving. Times are
    // seconds; infinite before the first frame.
    struct SettleState {
        int quietFrames = 0;
        double sinceLastFrame = 0;
        double sinceLastChange = 0;
        std::uint64_t frameCount = 0;
        std::uint64_t changeCount = 0;
        // The newest frame's samples all lie within kSettleCellTolerance of one another: a window
        // that has not drawn itself yet shows only its background.
        bool uniform = false;

        bool operator==(const SettleState&) const = default;
    };

    // The duration of the newest eager conversion and how many there were.
    struct ConversionSample {
        double seconds = 0;
        std::uint64_t counter = 0;

        bool operator==(const ConversionSample&) const = default;
    };

    // A grabber of `region` on the first of `screens` (in their order) that it touches, clipped to
    // that screen; nothing when it touches none or its clipped part is narrower or lower than
    // kMinimumSide. `streaming` must outlive the grabber; `clock` gives "now" and measures
    // conversions.
    static std::unique_ptr<ScrollFrameGrabber> create(const QRectF& region,
                                                      const std::vector<CaptureScreen>& screens,
                                                      RegionFrameStreaming& streaming,
                                                      std::shared_ptr<const Clock> clock);
    ~ScrollFrameGrabber();
    ScrollFrameGrabber(const ScrollFrameGrabber&) = delete;
    ScrollFrameGrabber& operator=(const ScrollFrameGrabber&) = delete;

    std::uint32_t displayID() const { return m_displayID; }
    // Device pixels per logical pixel of the screen that holds the region.
    double scale() const { return m_scale; }
    // The captured rectangle in logical pixels relative to its screen's top-left corner.
    QRectF sourceRectPoints() const { return m_sourceRectPoints; }
    // The captured rectangle in device pixels of the desktop, as the stream reads it.
    QRect sourcePixels() const;
    int outputWidth() const { return m_outputWidth; }
    int outputHeight() const { return m_outputHeight; }

    // False: frames are converted as they come, paced by conversionInterval. True: frames are only
    // kept and the newest is converted when grab() or latestFrame() asks.
    bool convertsOnDemand() const;
    void setConvertsOnDemand(bool onDemand);
    // The shortest time in seconds the consumer wants between two eager conversions.
    double conversionInterval() const;
    void setConversionInterval(double seconds);

    // Starts the stream. A readable reason when it cannot start: the session then ends at once
    // rather than wait for frames that never come.
    std::expected<void, QString> prepare();
    // Stops the stream; no frame is handled after it returns. Idempotent.
    void stop();
    // Whether a stream runs.
    bool isStreaming() const;

    // The newest image if it has not been handed out yet (and marks it handed out); else null.
    ScrollImageRef grab();
    // The newest image whether or not it was handed out before (and marks it handed out); null when
    // no frame was ever converted.
    ScrollImageRef latestFrame();
    // The newest eager conversion's duration and counter when the counter differs from `after`.
    std::optional<ConversionSample> conversionSample(std::uint64_t after) const;
    SettleState settleState() const;

    // Handles one frame of the stream (the stream's thread; tests call it directly).
    void receive(RegionFrame frame);

    // The number of stream periods one eager conversion takes at `conversionInterval` (at least 1),
    // and the shortest time between two converted frames that follows from it.
    static int periodsPerConversion(double conversionInterval);
    static double pacingGate(double conversionInterval);
    // The number of cells in which two settle grids differ by more than kSettleCellTolerance.
    using SettleGrid = std::array<std::uint8_t, kSettleGridSide * kSettleGridSide>;
    static int changedCells(const SettleGrid& previous, const SettleGrid& current);

private:
    ScrollFrameGrabber(std::uint32_t displayID, double scale, QRectF sourceRectPoints,
                       QPoint screenPixelOrigin, RegionFrameStreaming& streaming,
                       std::shared_ptr<const Clock> clock);

    void measureSettle(const RegionFrame& frame);
    void convertEagerly(RegionFrame frame);
    void flushTrailing(std::uint64_t generation);
    ScrollImageRef takeLatest(bool onlyIfNew);
    static ScrollImageRef convert(RegionFrame frame);

    const std::uint32_t m_displayID;
    const double m_scale;
    const QRectF m_sourceRectPoints;
    const QPoint m_screenPixelOrigin;
    const int m_outputWidth;
    const int m_outputHeight;
    RegionFrameStreaming& m_streaming;
    const std::shared_ptr<const Clock> m_clock;

    std::unique_ptr<RegionFrameStream> m_stream;

    // Guards everything below it that both the main thread and the frames touch.
    mutable std::mutex m_lock;
    ScrollImageRef m_latest;
    bool m_hasNew = false;
    bool m_convertsOnDemand = false;
    double m_conversionInterval = 1.0 / kStreamFPS;
    double m_lastConversionSeconds = 0;
    std::uint64_t m_conversionSamples = 0;
    std::optional<RegionFrame> m_pendingBuffer;
    bool m_pendingIsNew = false;
    SettleGrid m_settleGrid{};
    bool m_hasSettleGrid = false;
    int m_quietFrames = 0;
    std::optional<double> m_lastFrameAt;
    std::optional<double> m_lastChangeAt;
    std::uint64_t m_frameCount = 0;
    std::uint64_t m_changeCount = 0;
    bool m_uniform = false;

    // Taken by each frame and each flush for their whole run, so that they follow one another as on
    // one queue; guards the frame side's own fields below.
    std::mutex m_frameSide;
    std::optional<double> m_lastConvertedTime;
    std::optional<RegionFrame> m_trailingBuffer;
    std::uint64_t m_trailingGeneration = 0;

    // Declared last: ends first, so no flush runs into a half-destroyed grabber.
    Lifetime m_lifetime;
};

} // namespace tulvo

#include "scrollcapture/ScrollFrameGrabber.h"

#include "core/Clock.h"

#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace tulvo {

namespace {

constexpr double kStreamPeriod = 1.0 / ScrollFrameGrabber::kStreamFPS;
// Longer conversion intervals than this many stream periods mean nothing more (a minute at 30 fps).
constexpr double kMostPeriodsPerConversion = 1800;

// Half-way cases away from zero, as pixel sizes are rounded everywhere in capture.
int roundedPixels(double value)
{
    return static_cast<int>(std::lround(value));
}

bool holdsWholeFrame(const RegionFrame& frame)
{
    if (frame.width <= 0 || frame.height <= 0 || frame.bytesPerRow < 4 * frame.width) return false;
    return frame.pixels.size() / static_cast<std::size_t>(frame.bytesPerRow) >=
           static_cast<std::size_t>(frame.height);
}

} // namespace

std::unique_ptr<ScrollFrameGrabber> ScrollFrameGrabber::create(const QRectF& region,
                                                               const std::vector<CaptureScreen>& screens,
                                                               RegionFrameStreaming& streaming,
                                                               std::shared_ptr<const Clock> clock)
{
    for (const CaptureScreen& screen : screens) {
        const QRectF frame(screen.frame);
        const QRectF clipped = frame.intersected(region);
        if (clipped.isEmpty()) continue;
        if (clipped.width() < kMinimumSide || clipped.height() < kMinimumSide) return nullptr;
        const QRectF source(clipped.topLeft() - frame.topLeft(), clipped.size());
        return std::unique_ptr<ScrollFrameGrabber>(new ScrollFrameGrabber(screen.displayID, screen.scale,
                                                                          source, screen.pixelFrame.topLeft(),
                                                                          streaming, std::move(clock)));
    }
    return nullptr;
}

ScrollFrameGrabber::ScrollFrameGrabber(std::uint32_t displayID, double scale, QRectF sourceRectPoints,
                                       QPoint screenPixelOrigin, RegionFrameStreaming& streaming,
                                       std::shared_ptr<const Clock> clock)
    : m_displayID(displayID), m_scale(scale), m_sourceRectPoints(sourceRectPoints),
      m_screenPixelOrigin(screenPixelOrigin), m_outputWidth(roundedPixels(sourceRectPoints.width() * scale)),
      m_outputHeight(roundedPixels(sourceRectPoints.height() * scale)), m_streaming(streaming),
      m_clock(std::move(clock))
{
}

ScrollFrameGrabber::~ScrollFrameGrabber()
{
    stop();
}

QRect ScrollFrameGrabber::sourcePixels() const
{
    const QPoint offset(roundedPixels(m_sourceRectPoints.x() * m_scale),
                        roundedPixels(m_sourceRectPoints.y() * m_scale));
    return {m_screenPixelOrigin + offset, QSize(m_outputWidth, m_outputHeight)};
}

bool ScrollFrameGrabber::convertsOnDemand() const
{
    const std::scoped_lock lock(m_lock);
    return m_convertsOnDemand;
}

void ScrollFrameGrabber::setConvertsOnDemand(bool onDemand)
{
    const std::scoped_lock lock(m_lock);
    m_convertsOnDemand = onDemand;
}

double ScrollFrameGrabber::conversionInterval() const
{
    const std::scoped_lock lock(m_lock);
    return m_conversionInterval;
}

void ScrollFrameGrabber::setConversionInterval(double seconds)
{
    const std::scoped_lock lock(m_lock);
    m_conversionInterval = seconds;
}

std::expected<void, QString> ScrollFrameGrabber::prepare()
{
    if (m_stream) return {};
    if (m_lifetime.hasEnded()) return std::unexpected(QStringLiteral("the capture has already stopped"));
    // The stream ends (and its thread with it) before any member goes, so a raw `this` is safe here.
    auto stream = m_streaming.start(
        sourcePixels(), kStreamFPS, [this](RegionFrame frame) { receive(std::move(frame)); },
        [](const QString& reason) {
            qWarning().noquote() << "[Tulvo] scroll capture stream stopped:" << reason;
        });
    if (!stream) {
        qWarning().noquote() << "[Tulvo] scroll capture stream failed to start:" << stream.error();
        return std::unexpected(stream.error());
    }
    m_stream = std::move(*stream);
    return {};
}

void ScrollFrameGrabber::stop()
{
    // First the stream, so that no frame comes any more, then the flushes it may have scheduled.
    m_stream.reset();
    m_lifetime.end();
}

bool ScrollFrameGrabber::isStreaming() const
{
    return m_stream != nullptr;
}

int ScrollFrameGrabber::periodsPerConversion(double conversionInterval)
{
    const double periods = std::ceil(conversionInterval / kStreamPeriod - kGateSlack);
    if (!(periods >= 1)) return 1;
    return static_cast<int>(std::min(periods, kMostPeriodsPerConversion));
}

double ScrollFrameGrabber::pacingGate(double conversionInterval)
{
    return (periodsPerConversion(conversionInterval) - 0.5) * kStreamPeriod;
}

int ScrollFrameGrabber::changedCells(const SettleGrid& previous, const SettleGrid& current)
{
    int changed = 0;
    for (std::size_t i = 0; i < previous.size(); ++i) {
        if (std::abs(int{previous[i]} - int{current[i]}) > kSettleCellTolerance) ++changed;
    }
    return changed;
}

void ScrollFrameGrabber::receive(RegionFrame frame)
{
    const std::scoped_lock frameSide(m_frameSide);
    measureSettle(frame);
    m_trailingBuffer.reset();
    ++m_trailingGeneration;

    bool onDemand = false;
    double interval = 0;
    {
        const std::scoped_lock lock(m_lock);
        onDemand = m_convertsOnDemand;
        interval = m_conversionInterval;
        if (onDemand) {
            m_pendingBuffer = std::move(frame);
            m_pendingIsNew = true;
            return;
        }
    }
    if (m_lastConvertedTime && frame.timestamp - *m_lastConvertedTime < pacingGate(interval)) {
        m_trailingBuffer = std::move(frame);
        m_clock->schedule(kTrailingFlushDelay, m_lifetime,
                          [this, generation = m_trailingGeneration] { flushTrailing(generation); });
        return;
    }
    convertEagerly(std::move(frame));
}

void ScrollFrameGrabber::flushTrailing(std::uint64_t generation)
{
    const std::scoped_lock frameSide(m_frameSide);
    if (generation != m_trailingGeneration || !m_trailingBuffer) return;
    RegionFrame frame = std::move(*m_trailingBuffer);
    m_trailingBuffer.reset();
    {
        const std::scoped_lock lock(m_lock);
        if (m_convertsOnDemand) {
            m_pendingBuffer = std::move(frame);
            m_pendingIsNew = true;
            return;
        }
    }
    convertEagerly(std::move(frame));
}

void ScrollFrameGrabber::convertEagerly(RegionFrame frame)
{
    // Counts as converted even when the conversion fails, so a bad frame does not open the gate.
    m_lastConvertedTime = frame.timestamp;
    const double started = m_clock->uptime();
    ScrollImageRef image = convert(std::move(frame));
    const double elapsed = m_clock->uptime() - started;
    if (!image) return;
    const std::scoped_lock lock(m_lock);
    m_latest = std::move(image);
    m_hasNew = true;
    m_lastConversionSeconds = elapsed;
    ++m_conversionSamples;
}

ScrollImageRef ScrollFrameGrabber::convert(RegionFrame frame)
{
    if (!holdsWholeFrame(frame)) return nullptr;
    auto image = std::make_shared<ScrollImage>();
    image->width = frame.width;
    image->height = frame.height;
    image->bytesPerRow = frame.bytesPerRow;
    image->order = ScrollPixelOrder::bgra;
    // The frame's own pixels become the image's: the stream made the one copy there is.
    image->bytes = std::move(frame.pixels);
    return image;
}

ScrollImageRef ScrollFrameGrabber::takeLatest(bool onlyIfNew)
{
    std::optional<RegionFrame> pending;
    {
        const std::scoped_lock lock(m_lock);
        if (m_pendingIsNew) {
            pending = std::move(m_pendingBuffer);
            m_pendingBuffer.reset();
            m_pendingIsNew = false;
        }
    }
    ScrollImageRef converted = pending ? convert(std::move(*pending)) : nullptr;
    const std::scoped_lock lock(m_lock);
    if (converted) {
        m_latest = std::move(converted);
        m_hasNew = true;
    }
    if (onlyIfNew && !m_hasNew) return nullptr;
    m_hasNew = false;
    return m_latest;
}

ScrollImageRef ScrollFrameGrabber::grab()
{
    return takeLatest(true);
}

ScrollImageRef ScrollFrameGrabber::latestFrame()
{
    return takeLatest(false);
}

std::optional<ScrollFrameGrabber::ConversionSample>
ScrollFrameGrabber::conversionSample(std::uint64_t after) const
{
    const std::scoped_lock lock(m_lock);
    if (m_conversionSamples == after) return std::nullopt;
    return ConversionSample{m_lastConversionSeconds, m_conversionSamples};
}

ScrollFrameGrabber::SettleState ScrollFrameGrabber::settleState() const
{
    const double now = m_clock->uptime();
    constexpr double never = std::numeric_limits<double>::infinity();
    const std::scoped_lock lock(m_lock);
    return {m_quietFrames, m_lastFrameAt ? now - *m_lastFrameAt : never,
            m_lastChangeAt ? now - *m_lastChangeAt : never, m_frameCount, m_changeCount, m_uniform};
}

void ScrollFrameGrabber::measureSettle(const RegionFrame& frame)
{
    if (frame.width < kSettleGridSide || frame.height < kSettleGridSide || !holdsWholeFrame(frame)) return;
    SettleGrid grid{};
    constexpr int last = kSettleGridSide - 1;
    for (int i = 0; i < kSettleGridSide; ++i) {
        const std::size_t row = static_cast<std::size_t>((frame.height - 1) * i / last) * frame.bytesPerRow;
        for (int j = 0; j < kSettleGridSide; ++j) {
            const std::size_t column = static_cast<std::size_t>((frame.width - 1) * j / last) * 4;
            // Green, the second byte of a BGRA pixel.
            grid[static_cast<std::size_t>(i * kSettleGridSide + j)] = frame.pixels[row + column + 1];
        }
    }
    const auto [darkest, lightest] = std::minmax_element(grid.begin(), grid.end());
    const bool uniform = int{*lightest} - int{*darkest} <= kSettleCellTolerance;
    const double now = m_clock->uptime();
    const std::scoped_lock lock(m_lock);
    m_uniform = uniform;
    m_lastFrameAt = now;
    ++m_frameCount;
    if (m_hasSettleGrid) {
        if (changedCells(m_settleGrid, grid) > kSettleQuietCells) {
            m_quietFrames = 0;
            m_lastChangeAt = now;
            ++m_changeCount;
        } else {
            ++m_quietFrames;
        }
    } else {
        m_lastChangeAt = now;
    }
    m_settleGrid = grid;
    m_hasSettleGrid = true;
}

} // namespace tulvo

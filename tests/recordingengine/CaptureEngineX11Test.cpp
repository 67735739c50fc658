// The engine over the real X11 grabber: a recording of two windows of known colours, and a window of
// two known colours recorded for three seconds through the movie writer over FFmpeg, then decoded.

#include "platform/x11/X11FrameGrabber.h"
#include "recordingengine/CaptureEngine.h"
#include "recordingengine/MovieWriterFactory.h"

#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/PlainXvfb.h"
#include "fakes/SolidWindows.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace tulvo::capture_engine_x11_test {

constexpr QRgb kRed = 0xffff0000;
constexpr QRgb kBlue = 0xff0000ff;

using Painter = SolidWindows;

// The frames a writer was given; the test keeps it after the engine has let the writer go.
struct KeptFrames {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<VideoSample> frames;

    bool waitFor(std::size_t count)
    {
        std::unique_lock lock(mutex);
        return arrived.wait_for(lock, std::chrono::seconds(20), [&] { return frames.size() >= count; });
    }
    std::vector<VideoSample> taken()
    {
        const std::scoped_lock lock(mutex);
        return frames;
    }
};

// A writer of frames alone: sound, pauses and the end do nothing, and nothing is dropped.
class FrameOnlyWriter : public MovieWriting {
public:
    void appendSystemAudio(AudioSample) override {}
    void appendMicrophone(AudioSample) override {}
    void markPause(std::int64_t) override {}
    void markResume(std::int64_t) override {}
    std::expected<void, RecordingError> finish() override { return {}; }
    void cancel() override {}
    std::int64_t droppedFrames() const override { return 0; }
    double capturedDuration() const override { return 0; }
};

class FrameKeeper final : public FrameOnlyWriter {
public:
    explicit FrameKeeper(std::shared_ptr<KeptFrames> kept) : m_kept(std::move(kept)) {}

    void appendVideo(VideoSample sample) override
    {
        const std::scoped_lock lock(m_kept->mutex);
        m_kept->frames.push_back(std::move(sample));
        m_kept->arrived.notify_all();
    }
    std::int64_t appendedFrames() const override
    {
        const std::scoped_lock lock(m_kept->mutex);
        return std::int64_t(m_kept->frames.size());
    }

private:
    std::shared_ptr<KeptFrames> m_kept;
};

constexpr std::int64_t kRecordedNanoseconds = 3'000'000'000;

// The span of the frames the writer has been given, watched by the test.
struct Progress {
    std::mutex mutex;
    std::condition_variable advanced;
    std::optional<std::int64_t> first;
    std::int64_t last = 0;

    // Bounded generously: a busy machine still delivers a few frames a second.
    bool waitForSpan(std::int64_t nanoseconds)
    {
        std::unique_lock lock(mutex);
        return advanced.wait_for(lock, std::chrono::seconds(60),
                                 [&] { return first && last - *first >= nanoseconds; });
    }
};

// The real writer, with the frames' times reported on the way in.
class WatchedWriter final : public MovieWriting {
public:
    WatchedWriter(std::unique_ptr<MovieWriting> writer, std::shared_ptr<Progress> progress)
        : m_writer(std::move(writer)), m_progress(std::move(progress))
    {
    }

    void appendVideo(VideoSample sample) override
    {
        const std::int64_t pts = sample.ptsNanoseconds;
        m_writer->appendVideo(std::move(sample));
        const std::scoped_lock lock(m_progress->mutex);
        if (!m_progress->first) m_progress->first = pts;
        m_progress->last = pts;
        m_progress->advanced.notify_all();
    }
    void appendSystemAudio(AudioSample sample) override { m_writer->appendSystemAudio(std::move(sample)); }
    void appendMicrophone(AudioSample sample) override { m_writer->appendMicrophone(std::move(sample)); }
    void markPause(std::int64_t at) override { m_writer->markPause(at); }
    void markResume(std::int64_t at) override { m_writer->markResume(at); }
    std::expected<void, RecordingError> finish() override { return m_writer->finish(); }
    void cancel() override { m_writer->cancel(); }
    std::int64_t appendedFrames() const override { return m_writer->appendedFrames(); }
    std::int64_t droppedFrames() const override { return m_writer->droppedFrames(); }
    double capturedDuration() const override { return m_writer->capturedDuration(); }

private:
    std::unique_ptr<MovieWriting> m_writer;
    std::shared_ptr<Progress> m_progress;
};

class NoAudio final : public RecordingAudioSource {
public:
    bool isAvailable() override { return false; }
    std::expected<std::unique_ptr<RecordingAudioStream>, RecordingError> start(BufferHandler,
                                                                               LossHandler) override
    {
        return std::unexpected(RecordingError{RecordingError::Kind::noAudioCaptured, std::nullopt});
    }
};

// An engine over the real grabber of `display` (no sound), its temporary movies under `root`.
std::unique_ptr<CaptureEngine> engineOver(const QString& display, MovieWriterFactory makeWriter,
                                          const QString& root, const std::shared_ptr<MainQueue>& mainQueue,
                                          bool capturesMic)
{
    return std::make_unique<CaptureEngine>(
        CaptureEngine::Deps{.frames = std::make_shared<X11FrameGrabber>(display),
                            .makeWriter = std::move(makeWriter),
                            .systemAudio = std::make_shared<NoAudio>(),
                            .microphone = std::make_shared<NoAudio>(),
                            .mainQueue = mainQueue,
                            .temporaryRoot = root,
                            .monotonicNanoseconds = {},
                            .availableBytes = {}},
        CaptureEngine::Settings{
            .fps = 30, .showsCursor = false, .capturesSystemAudio = false, .capturesMic = capturesMic});
}

TEST(CaptureEngineOverX11Test, ARecordedRegionShowsItsWindowsColoursInPlace)
{
    // Without RandR the whole root window is the one display, id 0.
    auto server = PlainXvfb::start(QStringLiteral("320x200x24"),
                                   {QStringLiteral("-extension"), QStringLiteral("RANDR")});
    ASSERT_TRUE(server) << server.error().toStdString();
    Painter painter((*server)->display());
    ASSERT_FALSE(painter.failed());
    // Red on the left, blue on the right, side by side.
    painter.addWindow(QRect(40, 50, 30, 40), kRed);
    painter.addWindow(QRect(70, 50, 30, 40), kBlue);

    QTemporaryDir root;
    const auto frames = std::make_shared<KeptFrames>();
    auto clock = std::make_shared<ManualClock>();
    const auto engine = engineOver(
        (*server)->display(),
        [frames](const MovieWriterSetup&) -> std::expected<std::unique_ptr<MovieWriting>, RecordingError> {
            return std::make_unique<FrameKeeper>(frames);
        },
        root.path(), std::make_shared<ManualMainQueue>(clock), true);
    const ScreenCaptureTarget target{.kind = ScreenCaptureTarget::Kind::display,
                                     .id = 0,
                                     .displayID = 0,
                                     .scale = 1.0,
                                     .sourceRect = QRectF(40.4, 50, 60.6, 41)};
    const auto started = engine->start(target);
    ASSERT_TRUE(started) << started.error().description().toStdString();
    ASSERT_TRUE(frames->waitFor(3));
    const auto movie = engine->stop();
    ASSERT_TRUE(movie);
    EXPECT_GE(movie->appendedFrames, 3);

    for (const VideoSample& sample : frames->taken()) {
        // 60.6 × 41 points at scale 1: 60 × 40 pixels, from (40, 50) on.
        ASSERT_EQ(sample.frame.size(), QSize(60, 40));
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
                ASSERT_EQ(sample.frame.pixel(x, y), x < 30 ? kRed : kBlue) << x << "," << y;
    }
}

struct DecodedMovie {
    std::vector<QImage> frames;
    double durationSeconds = 0;
};

// Every picture of the movie's video track as RGB, and the track's duration; none when it cannot
// be read.
std::optional<DecodedMovie> decode(const QString& path)
{
    AVFormatContext* format = nullptr;
    const QByteArray url = "file:" + QFile::encodeName(path);
    if (avformat_open_input(&format, url.constData(), nullptr, nullptr) < 0) return std::nullopt;
    std::optional<DecodedMovie> movie;
    const AVCodec* codec = nullptr;
    const int index = avformat_find_stream_info(format, nullptr) < 0
                          ? -1
                          : av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    AVCodecContext* context = index >= 0 ? avcodec_alloc_context3(codec) : nullptr;
    if (context && avcodec_parameters_to_context(context, format->streams[index]->codecpar) >= 0 &&
        avcodec_open2(context, codec, nullptr) >= 0) {
        movie.emplace();
        const AVStream* stream = format->streams[index];
        movie->durationSeconds = stream->duration > 0 ? double(stream->duration) * av_q2d(stream->time_base)
                                                      : double(format->duration) / AV_TIME_BASE;
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        const auto drain = [&] {
            while (avcodec_receive_frame(context, frame) >= 0) {
                QImage image(frame->width, frame->height, QImage::Format_RGB32);
                SwsContext* scale =
                    sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                   frame->height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
                std::uint8_t* planes[] = {image.bits()};
                const int strides[] = {int(image.bytesPerLine())};
                sws_scale(scale, frame->data, frame->linesize, 0, frame->height, planes, strides);
                sws_freeContext(scale);
                movie->frames.push_back(image);
            }
        };
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == index && avcodec_send_packet(context, packet) >= 0) drain();
            av_packet_unref(packet);
        }
        avcodec_send_packet(context, nullptr);
        drain();
        av_frame_free(&frame);
        av_packet_free(&packet);
    }
    avcodec_free_context(&context);
    avformat_close_input(&format);
    return movie;
}

// Whether two colours are the same within what H.264 at this bit rate changes.
bool near(QRgb seen, QRgb expected)
{
    constexpr int kTolerance = 48;
    return std::abs(qRed(seen) - qRed(expected)) <= kTolerance &&
           std::abs(qGreen(seen) - qGreen(expected)) <= kTolerance &&
           std::abs(qBlue(seen) - qBlue(expected)) <= kTolerance;
}

TEST(CaptureEngineOverX11Test, AWindowOfTwoColoursIsRecordedForThreeSecondsAndDecodesSo)
{
    // Without RandR the whole root window is the one display, id 0.
    auto server = PlainXvfb::start(QStringLiteral("320x200x24"),
                                   {QStringLiteral("-extension"), QStringLiteral("RANDR")});
    ASSERT_TRUE(server) << server.error().toStdString();
    SolidWindows painter((*server)->display());
    ASSERT_FALSE(painter.failed());
    const QRect window(40, 40, 64, 48);
    const std::uint32_t id = painter.addSplitWindow(window, kRed, kBlue);

    QTemporaryDir root;
    const auto progress = std::make_shared<Progress>();
    auto clock = std::make_shared<ManualClock>();
    const MovieWriterFactory realWriter = movieWriterFactory();
    const auto engine = engineOver((*server)->display(),
                                   [realWriter, progress](const MovieWriterSetup& setup)
                                       -> std::expected<std::unique_ptr<MovieWriting>, RecordingError> {
                                       auto writer = realWriter(setup);
                                       if (!writer) return std::unexpected(writer.error());
                                       return std::make_unique<WatchedWriter>(std::move(*writer), progress);
                                   },
                                   root.path(), std::make_shared<ManualMainQueue>(clock), false);
    const auto started = engine->start(ScreenCaptureTarget{.kind = ScreenCaptureTarget::Kind::window,
                                                           .id = id,
                                                           .displayID = 0,
                                                           .scale = 1.0,
                                                           .sourceRect = QRectF(window)});
    ASSERT_TRUE(started) << started.error().description().toStdString();
    // Three seconds of frames on their own clock, however long the machine takes to hand them over.
    ASSERT_TRUE(progress->waitForSpan(kRecordedNanoseconds));
    const auto movie = engine->stop();
    ASSERT_TRUE(movie) << movie.error().description().toStdString();
    EXPECT_GE(movie->durationSeconds, 3.0);
    EXPECT_LT(movie->durationSeconds, 4.0);

    const auto decoded = decode(movie->path);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(std::int64_t(decoded->frames.size()), movie->appendedFrames);
    EXPECT_NEAR(decoded->durationSeconds, movie->durationSeconds, 0.1);
    for (std::size_t i = 0; i < decoded->frames.size(); ++i) {
        const QImage& frame = decoded->frames[i];
        ASSERT_EQ(frame.size(), window.size());
        // Away from the edge between the halves, where the chroma of the two colours mixes.
        for (const QPoint at : {QPoint(4, 4), QPoint(16, 24), QPoint(27, 43)})
            ASSERT_TRUE(near(frame.pixel(at), kRed))
                << "frame " << i << " at " << at.x() << "," << at.y() << ": " << std::hex << frame.pixel(at);
        for (const QPoint at : {QPoint(37, 4), QPoint(48, 24), QPoint(59, 43)})
            ASSERT_TRUE(near(frame.pixel(at), kBlue))
                << "frame " << i << " at " << at.x() << "," << at.y() << ": " << std::hex << frame.pixel(at);
    }
    QFile::remove(movie->path);
}

// A writer that takes a tenth of a second for each frame while `slow` is set (a machine too busy for
// the setting's rate), and keeps each frame's time.
// The times of the frames a writer was given, kept after the engine has let the writer go.
struct GrabTimes {
    std::mutex mutex;
    std::condition_variable advanced;
    std::vector<std::int64_t> pts;
};

class SlowWriter final : public FrameOnlyWriter {
public:
    explicit SlowWriter(std::shared_ptr<GrabTimes> times) : m_times(std::move(times)) {}

    void appendVideo(VideoSample sample) override
    {
        if (slow) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::scoped_lock lock(m_times->mutex);
        m_times->pts.push_back(sample.ptsNanoseconds);
        m_times->advanced.notify_all();
    }
    std::int64_t appendedFrames() const override
    {
        const std::scoped_lock lock(m_times->mutex);
        return std::int64_t(m_times->pts.size());
    }

    std::atomic<bool> slow = true;

private:
    std::shared_ptr<GrabTimes> m_times;
};

std::int64_t steadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A writer that cannot keep up makes the grabber read fewer frames a second, told to the owner, and
// each frame still carries the time it was grabbed at.
TEST(CaptureEngineOverX11Test, AWriterThatFallsBehindSlowsTheGrabbingDown)
{
    auto server = PlainXvfb::start(QStringLiteral("320x200x24"),
                                   {QStringLiteral("-extension"), QStringLiteral("RANDR")});
    ASSERT_TRUE(server) << server.error().toStdString();
    QTemporaryDir root;
    const auto times = std::make_shared<GrabTimes>();
    SlowWriter* writer = nullptr;
    auto clock = std::make_shared<ManualClock>();
    auto mainQueue = std::make_shared<ManualMainQueue>(clock);
    const auto engine = engineOver((*server)->display(),
                                   [times, &writer](const MovieWriterSetup&)
                                       -> std::expected<std::unique_ptr<MovieWriting>, RecordingError> {
                                       auto made = std::make_unique<SlowWriter>(times);
                                       writer = made.get();
                                       return made;
                                   },
                                   root.path(), mainQueue, false);
    std::vector<int> told;
    engine->onFrameRateChanged = [&told](int rate) { told.push_back(rate); };
    const std::int64_t before = steadyNanoseconds();
    const auto started = engine->start(ScreenCaptureTarget{.kind = ScreenCaptureTarget::Kind::display,
                                                           .id = 0,
                                                           .displayID = 0,
                                                           .scale = 1.0,
                                                           .sourceRect = QRectF(0, 0, 64, 48)});
    ASSERT_TRUE(started) << started.error().description().toStdString();
    ASSERT_NE(writer, nullptr);

    // At ten frames a second of thirty the rate falls within a few seconds of frames.
    std::optional<int> reduced;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(reduced = engine->reducedFrameRate()) && std::chrono::steady_clock::now() < deadline) {
        std::unique_lock lock(times->mutex);
        times->advanced.wait_for(lock, std::chrono::milliseconds(200));
    }
    ASSERT_TRUE(reduced) << "the rate never fell";
    EXPECT_LT(*reduced, 30);
    // From now on the writer keeps up: the frames grabbed from here come at the lower rate (until
    // the rate rises again, seconds later).
    writer->slow = false;
    const std::int64_t fell = steadyNanoseconds();
    constexpr std::size_t kLater = 6;
    {
        std::unique_lock lock(times->mutex);
        ASSERT_TRUE(times->advanced.wait_for(lock, std::chrono::seconds(20), [&] {
            return std::count_if(times->pts.begin(), times->pts.end(),
                                 [&](std::int64_t at) { return at > fell; }) >= std::ptrdiff_t(kLater);
        }));
    }
    // The writer goes with the stop.
    writer = nullptr;
    const auto movie = engine->stop();
    ASSERT_TRUE(movie);
    const std::int64_t after = steadyNanoseconds();
    mainQueue->runPending();
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.front(), *reduced);

    const std::vector<std::int64_t> pts = times->pts;
    std::vector<std::int64_t> later;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        // The grab's own time, in order.
        EXPECT_GE(pts[i], before);
        EXPECT_LE(pts[i], after);
        if (i > 0) {
            EXPECT_GT(pts[i], pts[i - 1]);
        }
        if (pts[i] > fell && later.size() < kLater) later.push_back(pts[i]);
    }
    ASSERT_EQ(later.size(), kLater);
    // Grabbed a turn of the lower rate apart (on average: a late turn may be followed by an early one).
    const double gap = double(later.back() - later.front()) / double(kLater - 1);
    EXPECT_GE(gap, 0.7 * 1e9 / *reduced) << "frames " << gap / 1e6 << " ms apart at " << *reduced << " fps";
}

} // namespace tulvo::capture_engine_x11_test

// The engine over the real X11 grabber: a recording of two windows of known colours.

#include "platform/x11/X11FrameGrabber.h"
#include "screenrecording/CaptureEngine.h"

#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/PlainXvfb.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <condition_variable>
#include <mutex>

namespace tulvo::capture_engine_x11_test {

constexpr QRgb kRed = 0xffff0000;
constexpr QRgb kBlue = 0xff0000ff;

// Another client that shows override-redirect windows of solid colours.
class Painter {
public:
    explicit Painter(const QString& display)
    {
        // Xvfb now and then drops a connection in its setup right after another client left.
        for (int attempt = 0; attempt < 3 && (!m_conn || xcb_connection_has_error(m_conn)); ++attempt) {
            if (m_conn) xcb_disconnect(m_conn);
            m_conn = xcb_connect(display.toLatin1().constData(), nullptr);
        }
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
    }
    ~Painter() { xcb_disconnect(m_conn); }
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    bool failed() const { return xcb_connection_has_error(m_conn) != 0; }

    void addWindow(const QRect& rect, QRgb colour)
    {
        const xcb_window_t window = xcb_generate_id(m_conn);
        const std::uint32_t values[] = {colour & 0xffffffu, 1};
        xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, window, m_screen->root, std::int16_t(rect.x()),
                          std::int16_t(rect.y()), std::uint16_t(rect.width()), std::uint16_t(rect.height()),
                          0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(m_conn, window);
        std::free(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr));
    }

private:
    xcb_connection_t* m_conn = nullptr;
    xcb_screen_t* m_screen = nullptr;
};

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

class FrameKeeper final : public MovieWriting {
public:
    explicit FrameKeeper(std::shared_ptr<KeptFrames> kept) : m_kept(std::move(kept)) {}

    void appendVideo(VideoSample sample) override
    {
        const std::scoped_lock lock(m_kept->mutex);
        m_kept->frames.push_back(std::move(sample));
        m_kept->arrived.notify_all();
    }
    void appendSystemAudio(AudioSample) override {}
    void appendMicrophone(AudioSample) override {}
    void markPause(std::int64_t) override {}
    void markResume(std::int64_t) override {}
    std::expected<void, RecordingError> finish() override { return {}; }
    void cancel() override {}
    std::int64_t appendedFrames() const override
    {
        const std::scoped_lock lock(m_kept->mutex);
        return std::int64_t(m_kept->frames.size());
    }
    std::int64_t droppedFrames() const override { return 0; }
    double capturedDuration() const override { return 0; }

private:
    std::shared_ptr<KeptFrames> m_kept;
};

class NoAudio final : public RecordingAudioSource {
public:
    bool isAvailable() override { return false; }
    std::expected<std::unique_ptr<RecordingAudioStream>, RecordingError> start(BufferHandler) override
    {
        return std::unexpected(RecordingError{RecordingError::Kind::noAudioCaptured, std::nullopt});
    }
};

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
    CaptureEngine engine(
        CaptureEngine::Deps{.frames = std::make_shared<X11FrameGrabber>((*server)->display()),
                            .makeWriter = [frames](const MovieWriterSetup&)
                                -> std::expected<std::unique_ptr<MovieWriting>, RecordingError> {
                                return std::make_unique<FrameKeeper>(frames);
                            },
                            .systemAudio = std::make_shared<NoAudio>(),
                            .microphone = std::make_shared<NoAudio>(),
                            .mainQueue = std::make_shared<ManualMainQueue>(clock),
                            .temporaryRoot = root.path(),
                            .monotonicNanoseconds = {}},
        CaptureEngine::Settings{
            .fps = 30, .showsCursor = false, .capturesSystemAudio = false, .capturesMic = true});
    const ScreenCaptureTarget target{.kind = ScreenCaptureTarget::Kind::display,
                                     .id = 0,
                                     .displayID = 0,
                                     .scale = 1.0,
                                     .sourceRect = QRectF(40.4, 50, 60.6, 41)};
    const auto started = engine.start(target);
    ASSERT_TRUE(started) << started.error().description().toStdString();
    ASSERT_TRUE(frames->waitFor(3));
    const auto movie = engine.stop();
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

} // namespace tulvo::capture_engine_x11_test

#include "platform/x11/X11FrameGrabber.h"

#include "fakes/PlainXvfb.h"
#include "fakes/XvfbSession.h"

#include <QFile>

#include <gtest/gtest.h>
#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include <unistd.h>

namespace tulvo::x11_frame_grabber_test {

// Another client that shows windows of solid colours on a black root window and moves the pointer.
class Painter {
public:
    explicit Painter(const QString& display) : m_conn(xcb_connect(display.toLatin1().constData(), nullptr))
    {
        // Xvfb now and then drops a connection in its setup right after another client left.
        for (int attempt = 1; attempt < 3 && xcb_connection_has_error(m_conn); ++attempt) {
            xcb_disconnect(m_conn);
            m_conn = xcb_connect(display.toLatin1().constData(), nullptr);
        }
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
    }
    ~Painter() { xcb_disconnect(m_conn); }
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    xcb_window_t addWindow(const QRect& rect, QRgb colour)
    {
        const xcb_window_t window = xcb_generate_id(m_conn);
        const std::uint32_t values[] = {colour & 0xffffffu, 1};
        xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, window, m_screen->root, std::int16_t(rect.x()),
                          std::int16_t(rect.y()), std::uint16_t(rect.width()), std::uint16_t(rect.height()),
                          0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(m_conn, window);
        sync();
        return window;
    }

    void destroy(xcb_window_t window)
    {
        xcb_destroy_window(m_conn, window);
        sync();
    }

    void movePointer(QPoint to)
    {
        xcb_warp_pointer(m_conn, XCB_WINDOW_NONE, m_screen->root, 0, 0, 0, 0, std::int16_t(to.x()),
                         std::int16_t(to.y()));
        sync();
    }

    // The id the display grabs give the first RandR monitor; 0 (the whole root window) without one.
    std::uint32_t firstDisplayID()
    {
        // Monitors came with RandR 1.5, which a client says it speaks first.
        std::free(xcb_randr_query_version_reply(m_conn, xcb_randr_query_version(m_conn, 1, 5), nullptr));
        const auto* reply =
            xcb_randr_get_monitors_reply(m_conn, xcb_randr_get_monitors(m_conn, m_screen->root, 1), nullptr);
        std::uint32_t id = 0;
        if (reply) {
            const auto it = xcb_randr_get_monitors_monitors_iterator(reply);
            if (it.rem > 0) id = it.data->name;
        }
        std::free(const_cast<xcb_randr_get_monitors_reply_t*>(reply));
        return id;
    }

    bool failed() const { return xcb_connection_has_error(m_conn) != 0; }

private:
    void sync() { std::free(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr)); }

    xcb_connection_t* m_conn;
    xcb_screen_t* m_screen = nullptr;
};

// Collects the frames a stream hands over, from its thread.
class Frames {
public:
    ScreenFrameSource::FrameHandler handler()
    {
        return [this](VideoSample sample) {
            const std::scoped_lock lock(m_mutex);
            m_frames.push_back(std::move(sample));
            m_arrived.notify_all();
        };
    }

    // Waits (bounded, generously) until a frame satisfying `test` comes.
    bool waitFor(const std::function<bool(const VideoSample&)>& test)
    {
        std::unique_lock lock(m_mutex);
        return m_arrived.wait_for(lock, std::chrono::seconds(20),
                                  [&] { return !m_frames.empty() && test(m_frames.back()); });
    }

    // Waits (bounded, generously) until `count` frames have come.
    bool waitForCount(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        return m_arrived.wait_for(lock, std::chrono::seconds(20), [&] { return m_frames.size() >= count; });
    }

    std::vector<VideoSample> taken()
    {
        const std::scoped_lock lock(m_mutex);
        return m_frames;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<VideoSample> m_frames;
};

constexpr QRgb kRed = 0xffff0000;
constexpr QRgb kBlue = 0xff0000ff;
constexpr QRgb kGreen = 0xff00ff00;
constexpr QRgb kBlack = 0xff000000;

const QRect kRedWindow(20, 30, 40, 26);
const QRect kBlueWindow(60, 30, 20, 26);

QRgb onScreen(QPoint root)
{
    if (kRedWindow.contains(root)) return kRed;
    if (kBlueWindow.contains(root)) return kBlue;
    return kBlack;
}

// Every pixel of the frame is what the screen shows at `origin` plus its position (off the screen:
// black).
void expectShows(const QImage& frame, QPoint origin)
{
    ASSERT_EQ(frame.format(), QImage::Format_RGB32);
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            ASSERT_EQ(frame.pixel(x, y), onScreen(origin + QPoint(x, y))) << "at " << x << "," << y;
}

// The shared-memory segments this process made that still exist.
int ownSegments()
{
    QFile table(QStringLiteral("/proc/sysvipc/shm"));
    if (!table.open(QIODevice::ReadOnly)) return -1;
    int count = 0;
    table.readLine();
    while (!table.atEnd()) {
        const QList<QByteArray> fields = table.readLine().simplified().split(' ');
        if (fields.size() > 4 && fields[4].toLongLong() == ::getpid()) ++count;
    }
    return count;
}

class X11FrameGrabberTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        auto started = PlainXvfb::start(QStringLiteral("320x200x24"));
        if (started) server = std::move(*started);
    }
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(server) << "no Xvfb";
        painter = std::make_unique<Painter>(server->display());
        ASSERT_FALSE(painter->failed()) << "cannot connect to the X server";
        displayID = painter->firstDisplayID();
    }

    ScreenCaptureTarget region(QRectF rect) const
    {
        return ScreenCaptureTarget{.kind = ScreenCaptureTarget::Kind::display,
                                   .id = displayID,
                                   .displayID = displayID,
                                   .scale = 1.0,
                                   .sourceRect = rect};
    }

    static inline std::unique_ptr<PlainXvfb> server;
    std::unique_ptr<Painter> painter;
    std::uint32_t displayID = 0;
};

TEST_F(X11FrameGrabberTest, RecordsTheAreaWithItsColoursInPlaceUntilTheStreamGoes)
{
    painter->addWindow(kRedWindow, kRed);
    painter->addWindow(kBlueWindow, kBlue);
    painter->movePointer(QPoint(300, 190));
    X11FrameGrabber grabber(server->display());
    const QRectF area(40, 30, 50, 36);
    EXPECT_EQ(grabber.contentSize(region(area)), QSizeF(50, 36));

    const int segmentsBefore = ownSegments();
    Frames frames;
    bool stoppedByItself = false;
    const auto before = std::chrono::steady_clock::now().time_since_epoch();
    auto stream = grabber.start(region(area),
                                {.outputPixels = QSize(50, 36), .framesPerSecond = 30, .showsCursor = false},
                                frames.handler(), [&](const QString&) { stoppedByItself = true; });
    ASSERT_TRUE(stream) << stream.error().description().toStdString() << " "
                        << stream.error().cause.value_or(QString()).toStdString();
    ASSERT_TRUE(frames.waitForCount(3));
    const auto taken = frames.taken();
    for (const VideoSample& sample : taken) {
        ASSERT_EQ(sample.frame.size(), QSize(50, 36));
        expectShows(sample.frame, QPoint(40, 30));
        EXPECT_EQ(sample.durationNanoseconds, 1'000'000'000 / 30);
    }
    EXPECT_GE(taken.front().ptsNanoseconds,
              std::chrono::duration_cast<std::chrono::nanoseconds>(before).count());
    for (std::size_t i = 1; i < taken.size(); ++i)
        EXPECT_GT(taken[i].ptsNanoseconds, taken[i - 1].ptsNanoseconds);

    EXPECT_EQ(ownSegments(), segmentsBefore + 1);
    stream->reset();
    const std::size_t afterStop = frames.taken().size();
    // A frame of a later stream arriving proves time passed; none of the first came meanwhile.
    Frames later;
    auto sentinel = grabber.start(
        region(area), {.outputPixels = QSize(50, 36), .framesPerSecond = 30, .showsCursor = false},
        later.handler(), [](const QString&) {});
    ASSERT_TRUE(sentinel);
    ASSERT_TRUE(later.waitForCount(2));
    sentinel->reset();
    EXPECT_EQ(frames.taken().size(), afterStop);
    EXPECT_FALSE(stoppedByItself);
    // Freed once the server has let go of it too, which it does when the stream's connection closes.
    EXPECT_TRUE(waitUntil([&] { return ownSegments() == segmentsBefore; })) << ownSegments();
}

TEST_F(X11FrameGrabberTest, FollowsAMovedAreaAndLeavesWhatIsOffTheScreenBlack)
{
    painter->addWindow(kRedWindow, kRed);
    painter->addWindow(kBlueWindow, kBlue);
    painter->movePointer(QPoint(300, 10));
    X11FrameGrabber grabber(server->display());
    Frames frames;
    auto stream = grabber.start(region(QRectF(0, 0, 30, 40)),
                                {.outputPixels = QSize(30, 40), .framesPerSecond = 60, .showsCursor = false},
                                frames.handler(), [](const QString&) {});
    ASSERT_TRUE(stream) << stream.error().description().toStdString() << " "
                        << stream.error().cause.value_or(QString()).toStdString();
    ASSERT_TRUE(frames.waitForCount(1));
    expectShows(frames.taken().front().frame, QPoint(0, 0));

    struct Move {
        QRectF rect;
        QPoint origin;
    };
    for (const Move& move : {Move{QRectF(55, 25, 30, 40), QPoint(55, 25)},
                             // Half off the right and bottom edges of the 320 × 200 screen.
                             Move{QRectF(305, 180, 30, 40), QPoint(305, 180)}}) {
        (*stream)->setSourceRect(move.rect);
        const QRgb corner = onScreen(move.origin);
        // The first frame read from the new area: its top-left pixel and its bottom-right one match.
        ASSERT_TRUE(frames.waitFor([&](const VideoSample& sample) {
            return sample.frame.pixel(0, 0) == corner &&
                   sample.frame.pixel(29, 39) == onScreen(move.origin + QPoint(29, 39)) &&
                   sample.frame.pixel(5, 5) == onScreen(move.origin + QPoint(5, 5));
        }));
        expectShows(frames.taken().back().frame, move.origin);
    }
}

TEST_F(X11FrameGrabberTest, DrawsThePointerOnlyWhenAsked)
{
    const QRect green(100, 100, 60, 60);
    painter->addWindow(green, kGreen);
    painter->movePointer(QPoint(130, 130));
    X11FrameGrabber grabber(server->display());
    const auto greenPixels = [](const QImage& frame) {
        int count = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                count += frame.pixel(x, y) == kGreen;
        return count;
    };
    for (const bool showsCursor : {false, true}) {
        SCOPED_TRACE(showsCursor);
        Frames frames;
        auto stream =
            grabber.start(region(QRectF(green)),
                          {.outputPixels = green.size(), .framesPerSecond = 30, .showsCursor = showsCursor},
                          frames.handler(), [](const QString&) {});
        ASSERT_TRUE(stream) << stream.error().description().toStdString() << " "
                            << stream.error().cause.value_or(QString()).toStdString();
        ASSERT_TRUE(frames.waitForCount(1));
        const QImage frame = frames.taken().front().frame;
        const int all = green.width() * green.height();
        if (!showsCursor) {
            EXPECT_EQ(greenPixels(frame), all);
            continue;
        }
        // The pointer covers some pixels around its hot spot and none far from it.
        EXPECT_LT(greenPixels(frame), all);
        EXPECT_EQ(frame.pixel(0, 0), kGreen);
        EXPECT_EQ(frame.pixel(59, 59), kGreen);
        bool nearHotSpot = false;
        for (int y = 14; y < 46 && !nearHotSpot; ++y)
            for (int x = 14; x < 46 && !nearHotSpot; ++x)
                nearHotSpot = frame.pixel(x, y) != kGreen;
        EXPECT_TRUE(nearHotSpot);
    }
}

TEST_F(X11FrameGrabberTest, SaysWhichTargetIsMissing)
{
    X11FrameGrabber grabber(server->display());
    const xcb_window_t window = painter->addWindow(QRect(10, 10, 64, 48), kRed);
    ScreenCaptureTarget windowTarget{.kind = ScreenCaptureTarget::Kind::window,
                                     .id = window,
                                     .displayID = displayID,
                                     .scale = 1.0,
                                     .sourceRect = std::nullopt};
    EXPECT_EQ(grabber.contentSize(windowTarget), QSizeF(64, 48));
    EXPECT_EQ(grabber.contentSize(region(QRectF(0, 0, 10, 10))), QSizeF(10, 10));
    EXPECT_EQ(grabber.contentSize(ScreenCaptureTarget{.kind = ScreenCaptureTarget::Kind::display,
                                                      .id = displayID,
                                                      .displayID = displayID,
                                                      .scale = 2.0,
                                                      .sourceRect = std::nullopt}),
              QSizeF(160, 100));

    painter->destroy(window);
    const auto gone = grabber.contentSize(windowTarget);
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error().kind, RecordingError::Kind::windowNotFound);
    Frames frames;
    const auto started = grabber.start(
        windowTarget, {.outputPixels = QSize(64, 48), .framesPerSecond = 30, .showsCursor = false},
        frames.handler(), [](const QString&) {});
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error().kind, RecordingError::Kind::windowNotFound);

    const auto unplugged =
        grabber.contentSize(region(QRectF(0, 0, 10, 10)).displayID == 0
                                ? ScreenCaptureTarget{.kind = ScreenCaptureTarget::Kind::display,
                                                      .id = 4242,
                                                      .displayID = 4242,
                                                      .scale = 1.0,
                                                      .sourceRect = std::nullopt}
                                : ScreenCaptureTarget{.kind = ScreenCaptureTarget::Kind::display,
                                                      .id = displayID + 4242,
                                                      .displayID = displayID + 4242,
                                                      .scale = 1.0,
                                                      .sourceRect = std::nullopt});
    ASSERT_FALSE(unplugged);
    EXPECT_EQ(unplugged.error().kind, RecordingError::Kind::displayNotFound);
    EXPECT_TRUE(frames.taken().empty());
}

TEST(X11FrameGrabberWithoutServer, CannotStart)
{
    X11FrameGrabber grabber(QStringLiteral(":999"));
    const ScreenCaptureTarget target{.kind = ScreenCaptureTarget::Kind::display,
                                     .id = 0,
                                     .displayID = 0,
                                     .scale = 1.0,
                                     .sourceRect = std::nullopt};
    const auto size = grabber.contentSize(target);
    ASSERT_FALSE(size);
    EXPECT_EQ(size.error().kind, RecordingError::Kind::displayNotFound);
}

TEST(X11FrameGrabberGeometry, GrabAreaIsTheScaledCornerOnItsDisplayAtTheFrameSize)
{
    EXPECT_EQ(X11FrameGrabber::grabArea(QRect(1920, 0, 2560, 1440), QRectF(10.4, 20.6, 101, 51), 1.0,
                                        QSize(100, 50)),
              QRect(1930, 21, 100, 50));
    EXPECT_EQ(X11FrameGrabber::grabArea(QRect(0, 0, 2880, 1800), QRectF(10.25, 20.5, 100, 50), 2.0,
                                        QSize(200, 100)),
              QRect(21, 41, 200, 100));
}

} // namespace tulvo::x11_frame_grabber_test

#include "platform/x11/X11FrameGrabber.h"

#include "fakes/PlainXvfb.h"
#include "fakes/SolidWindows.h"
#include "fakes/XvfbSession.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace tulvo::x11_frame_grabber_test {

using Painter = SolidWindows;
using Frames = ReceivedFrames<VideoSample>;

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

    // The red and the blue window on the screen, and the pointer at `pointer`.
    void showWindows(QPoint pointer)
    {
        painter->addWindow(kRedWindow, kRed);
        painter->addWindow(kBlueWindow, kBlue);
        painter->movePointer(pointer);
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
    showWindows(QPoint(300, 190));
    X11FrameGrabber grabber(server->display());
    const QRectF area(40, 30, 50, 36);
    EXPECT_EQ(grabber.contentSize(region(area)), QSizeF(50, 36));

    const int segmentsBefore = ownSharedMemorySegments();
    // Owned here so that the frames it keeps (and the memory they are made over) can be let go of;
    // it keeps the latest eight, as a writer holds a few.
    auto received = std::make_unique<Frames>(8);
    Frames& frames = *received;
    bool stoppedByItself = false;
    const auto before = std::chrono::steady_clock::now().time_since_epoch();
    auto stream = grabber.start(region(area),
                                {.outputPixels = QSize(50, 36), .framesPerSecond = 30, .showsCursor = false},
                                frames.handler(), [&](const QString&) { stoppedByItself = true; });
    ASSERT_TRUE(stream) << stream.error().description().toStdString() << " "
                        << stream.error().cause.value_or(QString()).toStdString();
    ASSERT_TRUE(frames.waitForCount(3));
    {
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

        // Frames still held never share their memory: none is read into while another frame shows it.
        for (std::size_t i = 0; i < taken.size(); ++i)
            for (std::size_t j = i + 1; j < taken.size(); ++j)
                EXPECT_NE(taken[i].frame.constBits(), taken[j].frame.constBits()) << i << " and " << j;
    }
    EXPECT_GT(ownSharedMemorySegments(), segmentsBefore);
    stream->reset();
    const std::size_t afterStop = frames.count();
    // A frame of a later stream arriving proves time passed; none of the first came meanwhile.
    {
        Frames later;
        auto sentinel = grabber.start(
            region(area), {.outputPixels = QSize(50, 36), .framesPerSecond = 30, .showsCursor = false},
            later.handler(), [](const QString&) {});
        ASSERT_TRUE(sentinel);
        ASSERT_TRUE(later.waitForCount(2));
        sentinel->reset();
        EXPECT_EQ(frames.count(), afterStop);
        EXPECT_FALSE(stoppedByItself);
    }
    // The stream's memory goes with the last frame made over it.
    EXPECT_GT(ownSharedMemorySegments(), segmentsBefore);
    received.reset();
    // Freed once the server has let go of it too, which it does when the stream's connection closes.
    EXPECT_TRUE(waitUntil([&] { return ownSharedMemorySegments() == segmentsBefore; }))
        << ownSharedMemorySegments();
}

// Frames for a reader of their colour alone keep the unused top byte the server wrote (it writes
// none: nothing went over every pixel to set it); other frames have it 255. The colours are the
// same either way.
TEST_F(X11FrameGrabberTest, FramesForTheEncoderAloneKeepTheUnusedByteTheServerWrote)
{
    showWindows(QPoint(300, 190));
    X11FrameGrabber grabber(server->display());
    const QRectF area(40, 30, 50, 36);
    for (const bool colourOnly : {false, true}) {
        SCOPED_TRACE(colourOnly ? "colour only" : "opaque");
        Frames frames(2);
        auto stream = grabber.start(region(area),
                                    {.outputPixels = QSize(50, 36),
                                     .framesPerSecond = 30,
                                     .showsCursor = false,
                                     .colourOnly = colourOnly},
                                    frames.handler(), [](const QString&) {});
        ASSERT_TRUE(stream);
        ASSERT_TRUE(frames.waitForCount(2));
        const QImage frame = frames.taken().back().frame;
        stream->reset();
        expectShows(frame, QPoint(40, 30));
        int opaqueWords = 0;
        for (int y = 0; y < frame.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
            for (int x = 0; x < frame.width(); ++x)
                opaqueWords += qAlpha(line[x]) == 255;
        }
        EXPECT_EQ(opaqueWords, colourOnly ? 0 : frame.width() * frame.height());
    }
}

TEST_F(X11FrameGrabberTest, FollowsAMovedAreaAndLeavesWhatIsOffTheScreenBlack)
{
    showWindows(QPoint(300, 10));
    X11FrameGrabber grabber(server->display());
    // Only the latest frames are held, as a writer would: frames kept without end would leave the
    // stream no memory to read into.
    Frames frames(2);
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

TEST_F(X11FrameGrabberTest, ATurnWithNoMemoryToReadIntoStandsForOneFrameMissed)
{
    painter->addWindow(kRedWindow, kRed);
    X11FrameGrabber grabber(server->display());
    // Every frame is kept, so the stream soon has none of its memory left to read into.
    Frames frames;
    auto stream = grabber.start(region(QRectF(20, 30, 40, 26)),
                                {.outputPixels = QSize(40, 26), .framesPerSecond = 60, .showsCursor = false},
                                frames.handler(), [](const QString&) {});
    ASSERT_TRUE(stream) << stream.error().description().toStdString();
    ASSERT_TRUE(frames.waitFor([](const VideoSample& sample) { return sample.frame.isNull(); }));
    ASSERT_TRUE(frames.waitForCount(frames.count() + 5));
    stream->reset();

    const auto taken = frames.taken();
    // Each turn of the frame clock is in one sample: read, unread for want of memory (a sample
    // without a frame), or passed over because reading fell behind (counted in the next sample).
    std::int64_t turns = 0;
    std::int64_t unread = 0;
    for (const VideoSample& sample : taken) {
        turns += 1 + sample.framesMissedBefore;
        unread += sample.frame.isNull();
        if (!sample.frame.isNull()) expectShows(sample.frame, QPoint(20, 30));
    }
    EXPECT_GE(unread, 6);
    const std::int64_t period = 1'000'000'000 / 60;
    const std::int64_t elapsed =
        (taken.back().ptsNanoseconds - taken.front().ptsNanoseconds + period / 2) / period + 1;
    EXPECT_NEAR(double(turns), double(elapsed), 1.0) << unread << " unread of " << taken.size();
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

// A compositing manager of its own on a private server, for as long as it lives.
class Compositor {
public:
    // Starts xcompmgr on `display` and waits (bounded) until it owns the screen's compositing
    // selection; failed() when it did not.
    explicit Compositor(const QString& display)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        m_process.setProcessEnvironment(environment);
        m_process.start(QStandardPaths::findExecutable(QStringLiteral("xcompmgr")), {});
        xcb_connection_t* c = xcb_connect(display.toLatin1().constData(), nullptr);
        const auto cookie =
            xcb_intern_atom(c, 0, std::uint16_t(std::strlen("_NET_WM_CM_S0")), "_NET_WM_CM_S0");
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, cookie, nullptr);
        const QDeadlineTimer deadline(std::chrono::seconds(20));
        while (atom && m_process.state() != QProcess::NotRunning && !deadline.hasExpired() && !m_running) {
            xcb_get_selection_owner_reply_t* owner =
                xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
            m_running = owner && owner->owner != XCB_WINDOW_NONE;
            std::free(owner);
            if (!m_running) m_process.waitForFinished(20);
        }
        std::free(atom);
        xcb_disconnect(c);
    }
    ~Compositor()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) m_process.kill();
        m_process.waitForFinished();
    }
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    bool running() const { return m_running; }

private:
    QProcess m_process;
    bool m_running = false;
};

TEST(X11FrameGrabberWindowPictures, ACoveredWindowRecordsItsOwnPixelsOnlyUnderACompositor)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xcompmgr")).isEmpty())
        GTEST_SKIP() << "xcompmgr (a compositing manager) is not installed";
    auto server = PlainXvfb::start(QStringLiteral("320x200x24"));
    ASSERT_TRUE(server) << server.error().toStdString();
    Painter painter((*server)->display());
    ASSERT_FALSE(painter.failed());
    // The blue window covers the red one's right half.
    const QRect red(20, 20, 60, 40);
    const std::uint32_t recorded = painter.addWindow(red, kRed);
    painter.addWindow(QRect(50, 20, 60, 40), kBlue);
    const ScreenCaptureTarget target{.kind = ScreenCaptureTarget::Kind::window,
                                     .id = recorded,
                                     .displayID = painter.firstDisplayID(),
                                     .scale = 1.0,
                                     .sourceRect = QRectF(red)};
    const ScreenStreamConfiguration configuration{
        .outputPixels = red.size(), .framesPerSecond = 30, .showsCursor = false};
    X11FrameGrabber grabber((*server)->display());
    const QPoint uncovered(10, 20);
    const QPoint covered(45, 20);

    {
        // Without a compositing manager the window is what the screen shows where it lies.
        Frames frames;
        auto stream = grabber.start(target, configuration, frames.handler(), [](const QString&) {});
        ASSERT_TRUE(stream) << stream.error().description().toStdString();
        ASSERT_TRUE(frames.waitForCount(1));
        const QImage frame = frames.taken().front().frame;
        EXPECT_EQ(frame.pixel(uncovered), kRed);
        EXPECT_EQ(frame.pixel(covered), kBlue);
    }

    Compositor compositor((*server)->display());
    ASSERT_TRUE(compositor.running()) << "xcompmgr did not take the screen";
    Frames frames;
    auto stream = grabber.start(target, configuration, frames.handler(), [](const QString&) {});
    ASSERT_TRUE(stream) << stream.error().description().toStdString();
    // The compositing manager redirects the windows as it starts: the window's own pixels follow.
    ASSERT_TRUE(
        frames.waitFor([&](const VideoSample& sample) { return sample.frame.pixel(covered) == kRed; }));
    const QImage frame = frames.taken().back().frame;
    ASSERT_EQ(frame.size(), red.size());
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            ASSERT_EQ(frame.pixel(x, y), kRed) << "at " << x << "," << y;
}

} // namespace tulvo::x11_frame_grabber_test

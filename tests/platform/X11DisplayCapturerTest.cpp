#include "platform/x11/X11DisplayCapturer.h"
#include "platform/x11/X11Connection.h"

#include "fakes/ManualClock.h"
#include "fakes/PlainXvfb.h"

#include <QColorSpace>
#include <QFile>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>

namespace tulvo::x11_display_capturer_test {

// Another client that paints a known pattern: the root window in one colour and override-redirect
// windows of solid colours on it, in the pixel values of the screen's own visual.
class Painter {
public:
    explicit Painter(const QString& display) : m_conn(xcb_connect(display.toLatin1().constData(), nullptr))
    {
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
        for (auto depths = xcb_screen_allowed_depths_iterator(m_screen); depths.rem > 0;
             xcb_depth_next(&depths)) {
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0;
                 xcb_visualtype_next(&visuals)) {
                if (visuals.data->visual_id == m_screen->root_visual) m_visual = *visuals.data;
            }
        }
    }
    ~Painter() { xcb_disconnect(m_conn); }
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Full or no intensity per channel, so every depth shows the colour exactly.
    std::uint32_t pixelOf(QRgb colour) const
    {
        return (qRed(colour) ? m_visual.red_mask : 0) | (qGreen(colour) ? m_visual.green_mask : 0) |
               (qBlue(colour) ? m_visual.blue_mask : 0);
    }

    void paintRoot(QRgb colour)
    {
        const std::uint32_t pixel = pixelOf(colour);
        xcb_change_window_attributes(m_conn, m_screen->root, XCB_CW_BACK_PIXEL, &pixel);
        xcb_clear_area(m_conn, 0, m_screen->root, 0, 0, 0, 0);
        sync();
    }

    void addWindow(const QRect& rect, QRgb colour)
    {
        const xcb_window_t window = xcb_generate_id(m_conn);
        const std::uint32_t values[] = {pixelOf(colour), 1};
        xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, window, m_screen->root, std::int16_t(rect.x()),
                          std::int16_t(rect.y()), std::uint16_t(rect.width()), std::uint16_t(rect.height()),
                          0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(m_conn, window);
        sync();
    }

    void movePointer(QPoint to)
    {
        xcb_warp_pointer(m_conn, XCB_WINDOW_NONE, m_screen->root, 0, 0, 0, 0, std::int16_t(to.x()),
                         std::int16_t(to.y()));
        sync();
    }

private:
    // A round trip: the server has handled (and painted) everything asked before it.
    void sync() { std::free(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr)); }

    xcb_connection_t* m_conn;
    xcb_screen_t* m_screen = nullptr;
    xcb_visualtype_t m_visual{};
};

constexpr QRgb kRoot = 0xffffffff;
constexpr QRgb kRed = 0xffff0000;
constexpr QRgb kGreen = 0xff00ff00;
constexpr QRgb kBlue = 0xff0000ff;

// Odd sizes, so rows of 16-bit pixels need padding.
constexpr QSize kScreenSize(321, 203);
const QRect kRedWindow(10, 20, 50, 40);
const QRect kGreenWindow(200, 60, 31, 29);
const QRect kBlueStrip(0, 193, 321, 10);

struct ServerCase {
    const char* name;
    QString screen;
    QStringList arguments;
    bool sharedMemory;
    // Whether the pixels come as the picture wants them, so the picture is the grab's shared memory.
    bool pictureInSharedMemory;
};

// Whether `address` lies in a System V shared-memory segment attached to this process.
bool inSharedMemorySegment(const void* address)
{
    // Read whole: the file's size shows as 0, so QFile would find its end at once.
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return false;
    const auto at = reinterpret_cast<quintptr>(address);
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        const QList<QByteArray> range = fields.value(0).split('-');
        if (range.size() != 2) continue;
        const quintptr start = range[0].toULongLong(nullptr, 16);
        const quintptr end = range[1].toULongLong(nullptr, 16);
        if (at >= start && at < end) return fields.value(5).startsWith("/SYSV");
    }
    return false;
}

class X11DisplayCapturerTest : public ::testing::TestWithParam<ServerCase> {
protected:
    // One server per kind for all the cases, painted once; the cases only read it (and move the
    // pointer).
    static void TearDownTestSuite() { servers.clear(); }

    void SetUp() override
    {
        auto& shared = servers[GetParam().name];
        if (!shared.server) {
            auto started = PlainXvfb::start(GetParam().screen, GetParam().arguments);
            ASSERT_TRUE(started) << started.error().toStdString();
            shared.server = std::move(*started);
            shared.painter = std::make_unique<Painter>(shared.server->display());
            shared.painter->paintRoot(kRoot);
            shared.painter->addWindow(kRedWindow, kRed);
            shared.painter->addWindow(kGreenWindow, kGreen);
            shared.painter->addWindow(kBlueStrip, kBlue);
        }
        server = shared.server.get();
        painter = shared.painter.get();
        capturer = open();
        ASSERT_NE(capturer, nullptr);
    }

    std::unique_ptr<X11DisplayCapturer> open(double scale = 1.0)
    {
        auto connection = X11Connection::open(server->display());
        EXPECT_TRUE(connection);
        if (!connection) return nullptr;
        auto opened = X11DisplayCapturer::open(
            *connection, clock, [scale](const QString&) { return scale; },
            [this](const QString& line) {
                std::lock_guard lock(linesMutex);
                lines.push_back(line);
            });
        EXPECT_TRUE(opened) << opened.error().description().toStdString();
        return opened ? std::move(*opened) : nullptr;
    }

    // The pattern's colour at a point of the root window.
    static QRgb expectedAt(QPoint point)
    {
        if (kRedWindow.contains(point)) return kRed;
        if (kGreenWindow.contains(point)) return kGreen;
        if (kBlueStrip.contains(point)) return kBlue;
        return kRoot;
    }

    // Checks every pixel of `image` against the pattern over `area` of the root window; stops at the
    // first wrong one.
    static void expectPattern(const QImage& image, const QRect& area)
    {
        ASSERT_EQ(image.size(), area.size());
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QPoint root = area.topLeft() + QPoint(x, y);
                ASSERT_EQ(image.pixel(x, y), expectedAt(root))
                    << "at " << root.x() << "," << root.y() << " of the root window";
            }
        }
    }

    struct Server {
        std::unique_ptr<PlainXvfb> server;
        std::unique_ptr<Painter> painter;
    };
    static inline std::map<std::string, Server> servers;

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    PlainXvfb* server = nullptr;
    Painter* painter = nullptr;
    std::unique_ptr<X11DisplayCapturer> capturer;
    std::mutex linesMutex;
    std::vector<QString> lines;
};

TEST_P(X11DisplayCapturerTest, GrabsTheWholeDisplayPixelForPixel)
{
    EXPECT_EQ(capturer->usesSharedMemory(), GetParam().sharedMemory);
    const auto screens = capturer->screens();
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0].pixelFrame, QRect(QPoint(0, 0), kScreenSize));
    EXPECT_EQ(screens[0].frame, QRect(QPoint(0, 0), kScreenSize));
    EXPECT_EQ(screens[0].scale, 1.0);

    const auto captures = capturer->captureAllScreens();
    ASSERT_EQ(captures.size(), 1u);
    const CapturedDisplay& captured = captures[0];
    EXPECT_EQ(captured.screen, screens[0]);
    EXPECT_EQ(captured.scale, 1.0);
    EXPECT_EQ(captured.image.format(), QImage::Format_RGB32);
    EXPECT_EQ(captured.image.colorSpace(), QColorSpace(QColorSpace::SRgb));
    expectPattern(captured.image, QRect(QPoint(0, 0), kScreenSize));
    // Shared memory stays in use after a good grab.
    EXPECT_EQ(capturer->usesSharedMemory(), GetParam().sharedMemory);
    // Grabs go on alike after an idle spell.
    clock->advance(60);
    const auto later = capturer->captureAllScreens();
    ASSERT_EQ(later.size(), 1u);
    expectPattern(later[0].image, QRect(QPoint(0, 0), kScreenSize));
    EXPECT_EQ(capturer->usesSharedMemory(), GetParam().sharedMemory);

    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], QStringLiteral("display grab: %1=0ms").arg(screens[0].displayID));
}

TEST_P(X11DisplayCapturerTest, GrabsSeveralDisplaysAtOnceEachOverItsOwnRectangle)
{
    // Two displays side by side over the one screen, as RandR would report two monitors.
    const CaptureScreen left{.displayID = 11,
                             .name = QStringLiteral("left"),
                             .frame = QRect(0, 0, 150, 203),
                             .pixelFrame = QRect(0, 0, 150, 203),
                             .scale = 1.0,
                             .primary = true};
    const CaptureScreen right{.displayID = 12,
                              .name = QStringLiteral("right"),
                              .frame = QRect(150, 0, 171, 203),
                              .pixelFrame = QRect(150, 0, 171, 203),
                              .scale = 1.0,
                              .primary = false};
    const CaptureScreen outside{.displayID = 13,
                                .name = QStringLiteral("gone"),
                                .frame = QRect(400, 0, 100, 100),
                                .pixelFrame = QRect(400, 0, 100, 100),
                                .scale = 1.0,
                                .primary = false};
    const auto grabs = capturer->grab({left, outside, right});
    ASSERT_EQ(grabs.size(), 3u);
    ASSERT_TRUE(grabs[0].capture);
    EXPECT_EQ(grabs[0].capture->screen, left);
    expectPattern(grabs[0].capture->image, left.pixelFrame);
    EXPECT_FALSE(grabs[1].capture);
    ASSERT_TRUE(grabs[2].capture);
    EXPECT_EQ(grabs[2].capture->screen, right);
    expectPattern(grabs[2].capture->image, right.pixelFrame);

    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], QStringLiteral("display grab: 11=0ms 13=0ms(failed) 12=0ms"));
}

TEST_P(X11DisplayCapturerTest, ALaterGrabReusesTheMemoryOfAPictureLetGoOfButNeverOfOneStillHeld)
{
    std::optional<CapturedDisplay> first = capturer->captureScreenUnderCursor();
    ASSERT_TRUE(first);
    const uchar* firstMemory = first->image.constBits();

    const auto held = capturer->captureScreenUnderCursor();
    ASSERT_TRUE(held);
    EXPECT_NE(held->image.constBits(), firstMemory);
    expectPattern(first->image, QRect(QPoint(0, 0), kScreenSize));

    // The next session's grab, once the first session's picture is gone.
    first.reset();
    const auto again = capturer->captureScreenUnderCursor();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->image.constBits(), firstMemory);
    expectPattern(again->image, QRect(QPoint(0, 0), kScreenSize));
    expectPattern(held->image, QRect(QPoint(0, 0), kScreenSize));
}

TEST_P(X11DisplayCapturerTest, APictureDrawnOnKeepsItsDrawingThroughLaterGrabs)
{
    std::optional<CapturedDisplay> first = capturer->captureScreenUnderCursor();
    ASSERT_TRUE(first);
    EXPECT_EQ(inSharedMemorySegment(first->image.constBits()), GetParam().pictureInSharedMemory);
    constexpr QRgb kDrawn = 0xff123456;
    first->image.fill(kDrawn);

    const auto held = capturer->captureScreenUnderCursor();
    ASSERT_TRUE(held);
    expectPattern(held->image, QRect(QPoint(0, 0), kScreenSize));
    QImage drawn(kScreenSize, first->image.format());
    drawn.fill(kDrawn);
    drawn.setColorSpace(first->image.colorSpace());
    EXPECT_TRUE(first->image == drawn) << "the later grab wrote into a picture still held";

    first.reset();
    const auto again = capturer->captureScreenUnderCursor();
    ASSERT_TRUE(again);
    expectPattern(again->image, QRect(QPoint(0, 0), kScreenSize));
}

TEST_P(X11DisplayCapturerTest, APictureOutlivesItsCapturer)
{
    auto captured = capturer->captureScreenUnderCursor();
    ASSERT_TRUE(captured);
    capturer.reset();
    expectPattern(captured->image, QRect(QPoint(0, 0), kScreenSize));
    captured.reset();
    // A new capturer on a new connection grabs as before.
    capturer = open();
    ASSERT_NE(capturer, nullptr);
    const auto later = capturer->captureScreenUnderCursor();
    ASSERT_TRUE(later);
    expectPattern(later->image, QRect(QPoint(0, 0), kScreenSize));
}

TEST_P(X11DisplayCapturerTest, GrabsTheDisplayUnderThePointer)
{
    painter->movePointer(QPoint(70, 30));
    EXPECT_EQ(capturer->pointerLocation(), QPoint(70, 30));
    const auto captured = capturer->captureScreenUnderCursor();
    ASSERT_TRUE(captured);
    expectPattern(captured->image, QRect(QPoint(0, 0), kScreenSize));
}

TEST_P(X11DisplayCapturerTest, ScaledDisplaysKeepTheirPixelsAndHalveTheirFrame)
{
    const auto scaled = open(2.0);
    ASSERT_NE(scaled, nullptr);
    const auto screens = scaled->screens();
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0].frame, QRect(0, 0, 161, 102));
    EXPECT_EQ(screens[0].pixelFrame, QRect(QPoint(0, 0), kScreenSize));
    const auto captured = scaled->capture(screens[0]);
    ASSERT_TRUE(captured);
    EXPECT_EQ(captured->image.size(), kScreenSize);
    EXPECT_DOUBLE_EQ(captured->scale, 321.0 / 161.0);
}

INSTANTIATE_TEST_SUITE_P(
    Servers, X11DisplayCapturerTest,
    ::testing::Values(
        ServerCase{"TrueColourThroughSharedMemory", QStringLiteral("321x203x24"), {}, true, true},
        ServerCase{"TrueColourWithoutSharedMemory",
                   QStringLiteral("321x203x24"),
                   {QStringLiteral("-extension"), QStringLiteral("MIT-SHM")},
                   false,
                   false},
        ServerCase{"SixteenBitPixels", QStringLiteral("321x203x16"), {}, true, false},
        ServerCase{"TenBitChannels", QStringLiteral("321x203x30"), {}, true, false}),
    [](const ::testing::TestParamInfo<ServerCase>& info) { return std::string(info.param.name); });

// Once a session lets go of its picture, a display's shared memory stays attached for the next grab
// up to 4K, while an 8K display's (133 MB) is freed, so it does not sit beside the screenshot's
// ingest as a further frame.
TEST(X11DisplayCapturerLargeDisplays, FreesAnEightKSegmentOnceItsPictureIsLetGoOfAndKeepsASmallerOne)
{
    struct Case {
        QString screen;
        QSize size;
        bool kept;
    };
    for (const Case& c : {Case{QStringLiteral("1920x1080x24"), QSize(1920, 1080), true},
                          Case{QStringLiteral("3840x2160x24"), QSize(3840, 2160), true},
                          Case{QStringLiteral("7680x4320x24"), QSize(7680, 4320), false}}) {
        SCOPED_TRACE(c.screen.toStdString());
        auto server = PlainXvfb::start(c.screen);
        ASSERT_TRUE(server) << server.error().toStdString();
        auto connection = X11Connection::open((*server)->display());
        ASSERT_TRUE(connection);
        auto opened = X11DisplayCapturer::open(
            *connection, std::make_shared<ManualClock>(), [](const QString&) { return 1.0; },
            [](const QString&) {});
        ASSERT_TRUE(opened) << opened.error().description().toStdString();
        auto& capturer = **opened;

        std::optional<CapturedDisplay> first = capturer.captureScreenUnderCursor();
        ASSERT_TRUE(first);
        ASSERT_EQ(first->image.size(), c.size);
        const uchar* memory = first->image.constBits();
        ASSERT_TRUE(inSharedMemorySegment(memory));

        first.reset();
        EXPECT_EQ(inSharedMemorySegment(memory), c.kept);

        // The next session grabs as before, into the kept segment or a fresh one.
        const auto again = capturer.captureScreenUnderCursor();
        ASSERT_TRUE(again);
        EXPECT_EQ(again->image.size(), c.size);
        EXPECT_TRUE(inSharedMemorySegment(again->image.constBits()));
        if (c.kept) {
            EXPECT_EQ(again->image.constBits(), memory);
        }
    }
}

TEST(X11DisplayCapturerScreens, MapsMonitorsToDisplaysAtTheirScale)
{
    const QSize root(3000, 1200);
    const auto scaleOf = [](const QString& name) {
        if (name == QStringLiteral("DP-1")) return 2.0;
        if (name == QStringLiteral("broken")) return std::nan("");
        return name == QStringLiteral("zero") ? 0.0 : 1.0;
    };
    struct Case {
        const char* what;
        std::vector<X11DisplayCapturer::Monitor> monitors;
        std::vector<CaptureScreen> expected;
    };
    const std::vector<Case> cases{
        {"two monitors, the second at twice the pixels",
         {{.id = 5, .name = QStringLiteral("HDMI-1"), .pixels = QRect(0, 0, 1000, 800), .primary = false},
          {.id = 6, .name = QStringLiteral("DP-1"), .pixels = QRect(1000, 0, 2000, 1200), .primary = true}},
         {{5, QStringLiteral("HDMI-1"), QRect(0, 0, 1000, 800), QRect(0, 0, 1000, 800), 1.0, false},
          {6, QStringLiteral("DP-1"), QRect(1000, 0, 1000, 600), QRect(1000, 0, 2000, 1200), 2.0, true}}},
        {"a monitor reaching past the root window keeps its part, one wholly outside is left out",
         {{.id = 7, .name = QStringLiteral("A"), .pixels = QRect(2500, 1000, 1000, 1000), .primary = false},
          {.id = 8, .name = QStringLiteral("B"), .pixels = QRect(4000, 0, 100, 100), .primary = false}},
         {{7, QStringLiteral("A"), QRect(2500, 1000, 500, 200), QRect(2500, 1000, 500, 200), 1.0, false}}},
        {"a scale that is no positive number counts as 1",
         {{.id = 9, .name = QStringLiteral("broken"), .pixels = QRect(0, 0, 100, 100), .primary = false},
          {.id = 10, .name = QStringLiteral("zero"), .pixels = QRect(100, 0, 100, 100), .primary = false}},
         {{9, QStringLiteral("broken"), QRect(0, 0, 100, 100), QRect(0, 0, 100, 100), 1.0, false},
          {10, QStringLiteral("zero"), QRect(100, 0, 100, 100), QRect(100, 0, 100, 100), 1.0, false}}},
        {"without monitors one primary display covers the root window",
         {},
         {{0, QString(), QRect(0, 0, 3000, 1200), QRect(0, 0, 3000, 1200), 1.0, true}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(X11DisplayCapturer::screensOf(c.monitors, root, scaleOf), c.expected) << c.what;
}

} // namespace tulvo::x11_display_capturer_test

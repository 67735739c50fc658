#include "platform/x11/X11RegionFrameStream.h"

#include "fakes/PlainXvfb.h"
#include "fakes/SolidWindows.h"
#include "fakes/XvfbSession.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>

namespace tulvo::x11_region_stream_test {

using Painter = SolidWindows;
using Frames = ReceivedFrames<RegionFrame>;

QRgb pixelAt(const RegionFrame& frame, int x, int y)
{
    const std::uint8_t* p =
        frame.pixels.data() + std::size_t(y) * std::size_t(frame.bytesPerRow) + std::size_t(x) * 4;
    return qRgba(p[2], p[1], p[0], p[3]);
}

constexpr QRgb kRed = 0xffff0000;
constexpr QRgb kGreen = 0xff00ff00;
constexpr QRgb kBlue = 0xff0000ff;
constexpr QRgb kBlack = 0xff000000;

const QRect kRedWindow(20, 30, 40, 25);
const QRect kBlueWindow(60, 30, 20, 25);
// Covers the red window's right half, the blue one and some root window below them.
const QRect kRegion(40, 30, 50, 35);

QRgb expectedAt(QPoint root, QRgb blueWindowColour)
{
    if (kRedWindow.contains(root)) return kRed;
    if (kBlueWindow.contains(root)) return blueWindowColour;
    return kBlack;
}

void expectRegion(const RegionFrame& frame, QRgb blueWindowColour)
{
    ASSERT_EQ(frame.width, kRegion.width());
    ASSERT_EQ(frame.height, kRegion.height());
    ASSERT_EQ(frame.bytesPerRow, kRegion.width() * 4);
    ASSERT_EQ(frame.pixels.size(), std::size_t(frame.bytesPerRow * frame.height));
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            ASSERT_EQ(pixelAt(frame, x, y), expectedAt(kRegion.topLeft() + QPoint(x, y), blueWindowColour))
                << "at " << x << "," << y;
}

} // namespace tulvo::x11_region_stream_test

using namespace tulvo;
using namespace tulvo::x11_region_stream_test;

class X11RegionFrameStreamTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        auto started = PlainXvfb::start(u"320x200x24"_qs);
        if (started) server = std::move(*started);
    }
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override { ASSERT_TRUE(server) << "no Xvfb"; }

    static inline std::unique_ptr<PlainXvfb> server;
};

TEST_F(X11RegionFrameStreamTest, StreamsTheRegionLiveAsOpaqueBGRA)
{
    Painter painter(server->display());
    painter.addWindow(kRedWindow, kRed);
    const xcb_window_t blue = painter.addWindow(kBlueWindow, kBlue);

    X11RegionFrameStreaming streaming(server->display());
    Frames frames;
    bool stoppedByItself = false;
    const double before = X11RegionFrameStreaming::monotonicSeconds();
    auto stream =
        streaming.start(kRegion, 30, frames.handler(), [&](const QString&) { stoppedByItself = true; });
    ASSERT_TRUE(stream) << stream.error().toStdString();
    ASSERT_TRUE(frames.waitForCount(3));
    expectRegion(frames.taken().front(), kBlue);

    painter.recolour(blue, kGreen);
    ASSERT_TRUE(frames.waitFor(
        [](const RegionFrame& frame) { return pixelAt(frame, kBlueWindow.x() - kRegion.x(), 0) == kGreen; }));
    expectRegion(frames.taken().back(), kGreen);

    stream->reset();
    const std::size_t afterStop = frames.count();
    const auto taken = frames.taken();
    EXPECT_GE(taken.front().timestamp, before);
    // At most 30 a second over the run. Two frames may come closer than a period when the one before
    // was read late (a loaded machine), because a late frame does not shift the schedule; the rate
    // over the run still holds, give or take the first and last frame.
    const double span = taken.back().timestamp - taken.front().timestamp;
    EXPECT_LE(double(taken.size() - 1), span * 30 + 2) << taken.size() << " frames in " << span << " s";
    EXPECT_FALSE(stoppedByItself);
    // The thread is gone: nothing more arrives, whatever the screen does.
    painter.recolour(blue, kBlue);
    EXPECT_EQ(frames.count(), afterStop);
}

TEST_F(X11RegionFrameStreamTest, TheSharedMemoryGoesWithTheStream)
{
    const int before = ownSharedMemorySegments();
    ASSERT_GE(before, 0) << "the segment table cannot be read";
    X11RegionFrameStreaming streaming(server->display());
    Frames frames;
    auto stream = streaming.start(kRegion, 30, frames.handler(), [](const QString&) {});
    ASSERT_TRUE(stream) << stream.error().toStdString();
    EXPECT_EQ(ownSharedMemorySegments(), before + 1);
    ASSERT_TRUE(frames.waitForCount(2));
    stream->reset();
    // Freed once the server has let go of it too, which it does when the stream's connection closes.
    EXPECT_TRUE(waitUntil([&] { return ownSharedMemorySegments() == before; })) << ownSharedMemorySegments();
}

TEST_F(X11RegionFrameStreamTest, ARegionOffTheScreenCannotStart)
{
    X11RegionFrameStreaming streaming(server->display());
    Frames frames;
    for (const QRect& region : {QRect(300, 190, 40, 40), QRect(-5, 0, 20, 20), QRect(10, 10, 0, 10)}) {
        auto stream = streaming.start(region, 30, frames.handler(), [](const QString&) {});
        ASSERT_FALSE(stream) << region.x() << "," << region.y();
        EXPECT_EQ(stream.error(), u"the region does not lie on the screen"_qs);
    }
    EXPECT_EQ(frames.count(), 0u);
}

TEST(X11RegionFrameStreamWithoutSharedMemory, SaysWhyItCannotStart)
{
    auto server = PlainXvfb::start(u"320x200x24"_qs, {u"-extension"_qs, u"MIT-SHM"_qs});
    ASSERT_TRUE(server) << server.error().toStdString();
    X11RegionFrameStreaming streaming((*server)->display());
    Frames frames;
    auto stream = streaming.start(kRegion, 30, frames.handler(), [](const QString&) {});
    ASSERT_FALSE(stream);
    EXPECT_EQ(stream.error(), u"the X server offers no shared memory (MIT-SHM)"_qs);
    EXPECT_EQ(frames.count(), 0u);
}

TEST(X11RegionFrameStreamWithoutServer, SaysWhyItCannotStart)
{
    X11RegionFrameStreaming streaming(u":4999"_qs);
    Frames frames;
    auto stream = streaming.start(kRegion, 30, frames.handler(), [](const QString&) {});
    ASSERT_FALSE(stream);
    EXPECT_TRUE(stream.error().startsWith(u"cannot connect to the X display"_qs))
        << stream.error().toStdString();
}

// A frame is handed on once two reads in a row agree, so a program's half-drawn scroll step (read
// between moving the rows and drawing the uncovered ones) never reaches the stitcher.
TEST(X11RegionFrameStreamSettling, AFrameIsHandedOnOnlyOnceItHoldsStill)
{
    const auto frameOf = [](std::uint8_t value) {
        RegionFrame frame;
        frame.width = 2;
        frame.height = 1;
        frame.bytesPerRow = 8;
        frame.pixels.assign(8, value);
        return frame;
    };
    constexpr int kLimit = X11RegionFrameStreaming::kSettleReads;
    struct Case {
        const char* name;
        std::vector<std::optional<std::uint8_t>> reads;
        std::optional<std::uint8_t> handedOn;
        int readsTaken;
    };
    std::vector<std::uint8_t> changing;
    for (int read = 0; read < kLimit + 4; ++read)
        changing.push_back(std::uint8_t(read));
    std::vector<std::optional<std::uint8_t>> constantChange(changing.begin(), changing.end());
    const Case cases[] = {
        {"still at once", {7, 7, 9}, 7, 2},
        {"half-drawn, then finished", {1, 2, 2, 5}, 2, 3},
        {"a failed read ends the stream", {1, std::nullopt, 3}, std::nullopt, 2},
        {"constant change takes the last read", constantChange, std::uint8_t(kLimit - 1), kLimit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int taken = 0;
        const auto frame = X11RegionFrameStreaming::settledFrame(
            [&]() -> std::optional<RegionFrame> {
                const auto value = c.reads.at(std::size_t(taken++));
                if (!value) return std::nullopt;
                return frameOf(*value);
            },
            [] { return true; });
        EXPECT_EQ(taken, c.readsTaken);
        ASSERT_EQ(frame.has_value(), c.handedOn.has_value());
        if (frame) {
            EXPECT_EQ(frame->pixels, frameOf(*c.handedOn).pixels);
        }
    }
    // A stream that stops while it waits hands nothing on.
    int taken = 0;
    const auto stopped = X11RegionFrameStreaming::settledFrame(
        [&] {
            ++taken;
            return std::optional<RegionFrame>(frameOf(std::uint8_t(taken)));
        },
        [] { return false; });
    EXPECT_FALSE(stopped);
    EXPECT_EQ(taken, 1);
}

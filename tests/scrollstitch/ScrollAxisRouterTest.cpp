#include "scrollstitch/ScrollAxisRouter.h"

#include "SyntheticScrollDocument.h"
#include "scrollstitch/ScrollPngWriter.h"
#include "scrollstitch/ScrollTranspose.h"

#include <gtest/gtest.h>
#include <png.h>

#include <utility>
#include <vector>

using namespace tulvo;
using Kind = ScrollStitcher::Result::Kind;

namespace scroll_axis_router_test {

// A probe that records what it was asked and answers as told.
struct ProbeLog {
    std::vector<std::pair<ScrollImageRef, ScrollImageRef>> calls;
    bool answer = false;

    ScrollAxisRouter::SidewaysProbe probe()
    {
        return [this](const ScrollImageRef& older, const ScrollImageRef& newer) {
            calls.emplace_back(older, newer);
            return answer;
        };
    }
};

synthetic::SyntheticScrollDocument document(std::int64_t width, std::int64_t height, std::uint32_t seed)
{
    synthetic::SyntheticScrollOptions options;
    options.width = width;
    options.height = height;
    options.documentRows = 3000;
    options.seed = seed;
    return synthetic::SyntheticScrollDocument(options);
}

// A region of 320 x 240 pixels scrolled up and down.
ScrollImageRef downAt(std::int64_t top, std::uint32_t seed = 1)
{
    return document(320, 240, seed).frame(top, 0);
}

// A region of 320 x 240 pixels scrolled sideways: the vertical document turned on its side, so the
// content moves left as `left` grows.
ScrollImageRef sidewaysAt(std::int64_t left)
{
    return ScrollTranspose::transposed(*document(240, 320, 7).frame(left, 0));
}

// Unrelated content of the same size: the vertical stitcher cannot place it.
ScrollImageRef unrelated(std::uint32_t seed)
{
    return downAt(0, 1000 + seed);
}

} // namespace scroll_axis_router_test

using namespace scroll_axis_router_test;

TEST(ScrollAxisDetector, VerticalWinsAtOnceAndHorizontalNeedsTwoFramesInARow)
{
    struct Case {
        const char* name;
        std::vector<std::pair<Kind, Kind>> frames;
        std::optional<ScrollAxis> decided;
    };
    const Case cases[] = {
        {"appended", {{Kind::appended, Kind::noChange}}, ScrollAxis::vertical},
        {"prepended",
         {{Kind::first, Kind::first}, {Kind::prepended, Kind::lowConfidence}},
         ScrollAxis::vertical},
        {"vertical beats horizontal",
         {{Kind::appended, Kind::appended}, {Kind::noChange, Kind::appended}},
         ScrollAxis::vertical},
        {"one sideways move", {{Kind::lowConfidence, Kind::appended}}, std::nullopt},
        {"two sideways moves",
         {{Kind::lowConfidence, Kind::appended}, {Kind::noChange, Kind::prepended}},
         ScrollAxis::horizontal},
        {"interrupted",
         {{Kind::lowConfidence, Kind::appended},
          {Kind::lowConfidence, Kind::noChange},
          {Kind::lowConfidence, Kind::appended}},
         std::nullopt},
        {"decided for good",
         {{Kind::lowConfidence, Kind::appended},
          {Kind::lowConfidence, Kind::appended},
          {Kind::appended, Kind::noChange}},
         ScrollAxis::horizontal},
        {"nothing moved", {{Kind::first, Kind::first}, {Kind::noChange, Kind::lowConfidence}}, std::nullopt},
    };
    for (const Case& c : cases) {
        ScrollAxisDetector detector;
        std::optional<ScrollAxis> last;
        for (const auto& [vertical, horizontal] : c.frames)
            last = detector.observe(vertical, horizontal);
        EXPECT_EQ(last, c.decided) << c.name;
        EXPECT_EQ(detector.decided(), c.decided) << c.name;
    }
}

TEST(ScrollAxisRouter, AVerticalMoveDecidesTheAxisWithoutAskingTheProbe)
{
    ProbeLog log;
    log.answer = true;
    ScrollAxisRouter router(true, log.probe());
    EXPECT_EQ(router.ingest(downAt(0)).kind, Kind::first);
    EXPECT_EQ(router.decidedAxis(), std::nullopt);
    const ScrollStitcher::Result moved = router.ingest(downAt(90));
    EXPECT_EQ(moved.kind, Kind::appended);
    EXPECT_EQ(router.decidedAxis(), ScrollAxis::vertical);
    // Lost frames after the decision never start a sideways trial.
    for (std::uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(router.ingest(unrelated(i)).kind, Kind::lowConfidence);
    EXPECT_TRUE(log.calls.empty());
    EXPECT_FALSE(router.horizontalStarted());
    EXPECT_EQ(router.stitcher().axis(), ScrollAxis::vertical);
}

TEST(ScrollAxisRouter, WithoutDetectionTheCaptureIsVertical)
{
    ProbeLog log;
    log.answer = true;
    ScrollAxisRouter router(false, log.probe());
    EXPECT_EQ(router.decidedAxis(), ScrollAxis::vertical);
    router.ingest(sidewaysAt(0));
    for (std::int64_t i = 1; i <= 4; ++i)
        router.ingest(sidewaysAt(60 * i));
    EXPECT_TRUE(log.calls.empty());
    EXPECT_FALSE(router.horizontalStarted());
    EXPECT_EQ(router.stitcher().axis(), ScrollAxis::vertical);
}

TEST(ScrollAxisRouter, TheProbeRunsOnTheSecondLostFrameInARow)
{
    ProbeLog log;
    ScrollAxisRouter router(true, log.probe());
    const ScrollImageRef first = downAt(0);
    router.ingest(first);
    // A single lost frame between still ones never asks.
    EXPECT_EQ(router.ingest(unrelated(1)).kind, Kind::lowConfidence);
    EXPECT_EQ(router.ingest(first).kind, Kind::noChange);
    EXPECT_EQ(router.ingest(unrelated(2)).kind, Kind::lowConfidence);
    EXPECT_TRUE(log.calls.empty());
    // The second lost frame in a row asks about the newest two buffered frames, and so does every
    // further one.
    const ScrollImageRef lost = unrelated(3);
    EXPECT_EQ(router.ingest(lost).kind, Kind::lowConfidence);
    ASSERT_EQ(log.calls.size(), 1u);
    const ScrollImageRef later = unrelated(4);
    router.ingest(later);
    ASSERT_EQ(log.calls.size(), 2u);
    EXPECT_EQ(log.calls[1].first, lost);
    EXPECT_EQ(log.calls[1].second, later);
    EXPECT_EQ(router.decidedAxis(), std::nullopt);
    EXPECT_FALSE(router.horizontalStarted());
}

TEST(ScrollAxisRouter, SidewaysScrollingTurnsTheCaptureHorizontal)
{
    ScrollAxisRouter router(true);
    EXPECT_EQ(router.ingest(sidewaysAt(0)).kind, Kind::first);
    std::optional<ScrollStitcher::Result> last;
    std::int64_t frame = 1;
    for (; frame <= 6 && router.decidedAxis() != ScrollAxis::horizontal; ++frame)
        last = router.ingest(sidewaysAt(70 * frame));
    ASSERT_EQ(router.decidedAxis(), ScrollAxis::horizontal);
    EXPECT_TRUE(router.horizontalStarted());
    EXPECT_EQ(router.stitcher().axis(), ScrollAxis::horizontal);
    // The frame that decided gives the horizontal stitcher's result.
    EXPECT_EQ(last->kind, Kind::appended);
    EXPECT_EQ(last->totalHeight, router.stitcher().totalHeight());
    // Further frames go to the horizontal stitcher; the document grows by what they add.
    const std::int64_t before = router.stitcher().totalHeight();
    const ScrollStitcher::Result next = router.ingest(sidewaysAt(70 * frame));
    EXPECT_EQ(next.kind, Kind::appended);
    EXPECT_EQ(next.totalHeight, before + next.rows);

    // The PNG is the wide document turned back: column x shows document row x of the sideways
    // document, whose identity sits in output row rowIdColumn().
    const std::optional<std::vector<std::uint8_t>> png =
        ScrollPngWriter::encode(router.stitcher(), ScrollPngWriter::kSessionRowsPerBand);
    ASSERT_TRUE(png);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, png->data(), png->size()));
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    ASSERT_EQ(image.height, 240u);
    ASSERT_EQ(static_cast<std::int64_t>(image.width), router.stitcher().totalHeight());
    const std::int64_t idRow = document(240, 320, 7).rowIdColumn();
    for (std::int64_t x = 0; x < image.width; ++x) {
        const std::uint8_t* p = pixels.data() + 4 * (idRow * image.width + x);
        const std::uint32_t id = std::uint32_t{p[2]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[0]} << 16;
        ASSERT_EQ(id, static_cast<std::uint32_t>(x + 1)) << "column " << x;
    }
}

TEST(ScrollAxisRouter, AVerticalMoveDuringATrialDecidesVertical)
{
    ProbeLog log;
    log.answer = true;
    ScrollAxisRouter router(true, log.probe());
    router.ingest(downAt(0));
    router.ingest(unrelated(1));
    EXPECT_EQ(router.ingest(unrelated(2)).kind, Kind::lowConfidence);
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_TRUE(router.horizontalStarted());
    EXPECT_EQ(router.decidedAxis(), std::nullopt);
    // While the trial runs the probe is not asked again.
    router.ingest(unrelated(3));
    EXPECT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(router.ingest(downAt(90)).kind, Kind::appended);
    EXPECT_EQ(router.decidedAxis(), ScrollAxis::vertical);
    EXPECT_EQ(router.stitcher().axis(), ScrollAxis::vertical);
    EXPECT_TRUE(router.horizontalStarted());
}

TEST(ScrollAxisRouter, LockingVerticalStopsDetectionOnlyWhileUndecided)
{
    ProbeLog log;
    log.answer = true;
    ScrollAxisRouter locked(true, log.probe());
    locked.ingest(downAt(0));
    locked.lockVertical();
    EXPECT_EQ(locked.decidedAxis(), ScrollAxis::vertical);
    for (std::uint32_t i = 0; i < 3; ++i)
        locked.ingest(unrelated(i));
    EXPECT_TRUE(log.calls.empty());
    EXPECT_FALSE(locked.horizontalStarted());

    ScrollAxisRouter sideways(true);
    sideways.ingest(sidewaysAt(0));
    for (std::int64_t i = 1; i <= 6 && !sideways.decidedAxis(); ++i)
        sideways.ingest(sidewaysAt(70 * i));
    ASSERT_EQ(sideways.decidedAxis(), ScrollAxis::horizontal);
    sideways.lockVertical();
    EXPECT_EQ(sideways.decidedAxis(), ScrollAxis::horizontal);
    EXPECT_EQ(sideways.stitcher().axis(), ScrollAxis::horizontal);
}

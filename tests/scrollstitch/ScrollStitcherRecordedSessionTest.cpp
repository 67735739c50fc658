// Replays a session recorded through the program over a Tk text window of 300 numbered lines
// (region 560 x 440, in gray; a narrower strip changes what the stitcher makes of it), from the last
// frame the view stood still before it scrolled, with the frames that moved it. Its first frame is then made
// white from a row down, as a window read before it had painted its lower part: every such replay must come
// out as the replay of the frames as recorded, with no row placed above the first and no white row kept.

#include "scrollstitch/ScrollSessionRecorder.h"
#include "scrollstitch/ScrollStitcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

namespace stitchrecorded {

using tulvo::ScrollImage;
using tulvo::ScrollImageRef;
using tulvo::ScrollStitcher;
using Kind = ScrollStitcher::Result::Kind;

struct Replay {
    ScrollImageRef picture;
    int prepends = 0;
    std::string log;
};

Replay replay(const std::vector<ScrollImageRef>& frames)
{
    ScrollStitcher stitcher(ScrollStitcher::kSessionSampleColumns, ScrollStitcher::kSessionMatchThreshold,
                            ScrollStitcher::kSessionStaticThreshold, ScrollStitcher::kSessionMinOverlap);
    Replay r;
    std::ostringstream log;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const ScrollStitcher::Result result = stitcher.ingest(frames[i]);
        if (result.kind == Kind::prepended) ++r.prepends;
        if (result.kind == Kind::appended || result.kind == Kind::prepended)
            log << i << (result.kind == Kind::prepended ? " prepended " : " appended ") << result.rows
                << " total " << result.totalHeight << "\n";
    }
    r.picture = stitcher.finalize();
    r.log = log.str();
    return r;
}

const std::vector<ScrollImageRef>& recordedFrames()
{
    static const std::vector<ScrollImageRef> frames = [] {
        const auto session = tulvo::ScrollSessionFixture::load(TULVO_RECORDED_SCROLL_SESSION);
        return session ? session->frames : std::vector<ScrollImageRef>{};
    }();
    return frames;
}

bool whiteRow(const ScrollImage& image, std::int64_t y)
{
    const std::uint8_t* row = image.row(y);
    for (std::int64_t x = 0; x < image.width * 4; ++x)
        if ((x % 4) != 3 && row[x] < 250) return false;
    return true;
}

// The most white rows one after another anywhere in the picture.
std::int64_t longestWhiteRun(const ScrollImage& image)
{
    std::int64_t longest = 0;
    std::int64_t run = 0;
    for (std::int64_t y = 0; y < image.height; ++y) {
        run = whiteRow(image, y) ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

class ScrollStitcherRecordedFirstFrameWhiteFrom : public testing::TestWithParam<std::int64_t> {};

TEST_P(ScrollStitcherRecordedFirstFrameWhiteFrom, NoRowIsPlacedAboveTheFirstAndNoWhiteRowStays)
{
    const std::vector<ScrollImageRef>& recorded = recordedFrames();
    ASSERT_GT(recorded.size(), 1u) << "no recording at " << TULVO_RECORDED_SCROLL_SESSION;
    // The document's own gaps between lines: the most white rows any recorded view shows.
    std::int64_t documentGap = 0;
    for (std::size_t i = 1; i < recorded.size(); ++i)
        documentGap = std::max(documentGap, longestWhiteRun(*recorded[i]));

    std::vector<ScrollImageRef> frames = recorded;
    auto first = std::make_shared<ScrollImage>(*recorded.front());
    for (std::int64_t y = std::min(GetParam(), first->height); y < first->height; ++y)
        std::fill_n(first->row(y), first->width * 4, std::uint8_t{255});
    frames.front() = first;

    // The view only scrolled down from the first frame: nothing belongs above it.
    const Replay r = replay(frames);
    ASSERT_TRUE(r.picture);
    EXPECT_EQ(r.prepends, 0) << r.log;
    EXPECT_LE(longestWhiteRun(*r.picture), documentGap) << r.log;
}

INSTANTIATE_TEST_SUITE_P(EveryTenthRow, ScrollStitcherRecordedFirstFrameWhiteFrom,
                         testing::Range<std::int64_t>(0, 441, 10),
                         [](const testing::TestParamInfo<std::int64_t>& info) {
                             return "row" + std::to_string(info.param);
                         });

// Each recorded frame shows the text 50 rows further down, every overlapping row byte for byte the
// same at that shift. The text's counts repeat every 13 lines (221 rows), so a match of the counts
// alone, with the line numbers differing, must not win over the exact one.
constexpr std::int64_t kRecordedStep = 50;

struct RecordedRun {
    const char* name;
    std::size_t first;
    std::size_t last;
};

class ScrollStitcherRecordedSteps : public testing::TestWithParam<RecordedRun> {};

TEST_P(ScrollStitcherRecordedSteps, EveryStepIsTheRecordedShiftAndThePictureTheFramesLaidAtIt)
{
    const std::vector<ScrollImageRef>& recorded = recordedFrames();
    ASSERT_GT(recorded.size(), GetParam().last) << "no recording at " << TULVO_RECORDED_SCROLL_SESSION;
    const std::vector<ScrollImageRef> frames(recorded.begin() + static_cast<std::ptrdiff_t>(GetParam().first),
                                             recorded.begin() + static_cast<std::ptrdiff_t>(GetParam().last) +
                                                 1);

    ScrollStitcher stitcher(ScrollStitcher::kSessionSampleColumns, ScrollStitcher::kSessionMatchThreshold,
                            ScrollStitcher::kSessionStaticThreshold, ScrollStitcher::kSessionMinOverlap);
    stitcher.ingest(frames.front());
    for (std::size_t i = 1; i < frames.size(); ++i) {
        const ScrollStitcher::Result result = stitcher.ingest(frames[i]);
        EXPECT_EQ(result.kind, Kind::appended) << "frame " << i;
        EXPECT_EQ(result.delta, std::optional<std::int64_t>(kRecordedStep)) << "frame " << i;
        EXPECT_EQ(result.rows, kRecordedStep) << "frame " << i;
    }
    const ScrollImageRef picture = stitcher.finalize();
    ASSERT_TRUE(picture);
    const ScrollImage& view = *frames.front();
    const auto steps = static_cast<std::int64_t>(frames.size()) - 1;
    ASSERT_EQ(picture->width, view.width);
    ASSERT_EQ(picture->height, view.height + steps * kRecordedStep);
    // Row y of the picture is row y - 50 i of the last frame i that shows it.
    std::int64_t differing = 0;
    for (std::int64_t y = 0; y < picture->height; ++y) {
        const std::int64_t i = std::min(y / kRecordedStep, steps);
        const ScrollImage& source = *frames[static_cast<std::size_t>(i)];
        if (std::memcmp(picture->row(y), source.row(y - i * kRecordedStep),
                        static_cast<std::size_t>(view.width * 4)) != 0)
            ++differing;
    }
    EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(Runs, ScrollStitcherRecordedSteps,
                         testing::Values(RecordedRun{"all", 0, 3}, RecordedRun{"from0to1", 0, 1},
                                         RecordedRun{"from1to2", 1, 2}, RecordedRun{"from2to3", 2, 3}),
                         [](const testing::TestParamInfo<RecordedRun>& info) { return info.param.name; });

} // namespace stitchrecorded

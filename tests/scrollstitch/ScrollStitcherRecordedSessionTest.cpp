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

} // namespace stitchrecorded

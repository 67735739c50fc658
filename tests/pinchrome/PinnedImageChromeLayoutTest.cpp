#include "pinchrome/PinnedImageChromeLayout.h"

#include <gtest/gtest.h>

namespace tulvo {

namespace chrome_layout_test {

struct LayoutCase {
    const char* name;
    QRectF pin;
    QSizeF leading, center, trailing;
    bool prefersOutside;
    QRectF leadingFrame, centerFrame, trailingFrame;
};

// Panels 32 high: 60, 150 and 100 wide. A pin's top edge at y 300 puts the row's top at
// 300 - 6 - 32 = 262 when it stands above.
const LayoutCase kCases[] = {
    {"spreadAcrossWidePin",
     {100, 300, 600, 400},
     {60, 32},
     {150, 32},
     {100, 32},
     true,
     {108, 262, 60, 32},
     {325, 262, 150, 32},
     {592, 262, 100, 32}},
    {"packedAndCentredOverNarrowPin",
     {100, 300, 120, 400},
     {60, 32},
     {150, 32},
     {100, 32},
     true,
     // Row 60 + 8 + 150 + 8 + 100 = 326 wide, centred on x 160: starts at -3.
     {-3, 262, 60, 32},
     {65, 262, 150, 32},
     {223, 262, 100, 32}},
    {"packedFromLeftWhenItEndsWithinReach",
     {0, 300, 300, 400},
     {60, 32},
     {150, 32},
     {60, 32},
     true,
     // Spread would need the centre at 75 >= 8 + 60 + 8: it is not; packed row ends at 294 <= 308.
     {8, 262, 60, 32},
     {76, 262, 150, 32},
     {234, 262, 60, 32}},
    {"absentLeadingPanelNeedsSixteenPointsLeft",
     {0, 300, 180, 400},
     {0, 0},
     {150, 32},
     {100, 32},
     true,
     // Centre at 15 < 16: packed, 0 + 8 + 150 + 8 + 100 = 266 wide, past 188: centred on 90.
     {-43, 294, 0, 0},
     {-35, 262, 150, 32},
     {123, 262, 100, 32}},
    {"insideWhenTallEnoughAndAsked",
     {100, 300, 600, 400},
     {60, 32},
     {150, 20},
     {100, 32},
     false,
     // Shared bottom line at 300 + 8 + 32 = 340.
     {108, 308, 60, 32},
     {325, 320, 150, 20},
     {592, 308, 100, 32}},
    {"aboveWhenTooShortForInside",
     {100, 300, 600, 30},
     {60, 32},
     {150, 32},
     {100, 32},
     false,
     {108, 262, 60, 32},
     {176, 262, 150, 32},
     {334, 262, 100, 32}},
    {"halfPointsRoundAwayFromZero",
     {0.5, 300, 601, 400},
     {60, 32},
     {151, 32},
     {100, 32},
     true,
     // Centre x = 301 - 75.5 = 225.5 -> 226; leading 8.5 -> 9.
     {9, 262, 60, 32},
     {226, 262, 151, 32},
     {494, 262, 100, 32}},
};

} // namespace chrome_layout_test

using namespace chrome_layout_test;

class PinnedImageChromeLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PinnedImageChromeLayoutTest, placesTheRow)
{
    const LayoutCase& c = GetParam();
    const PinnedImageChromeLayout::Frames frames =
        PinnedImageChromeLayout::frames(c.pin, c.leading, c.center, c.trailing, c.prefersOutside);
    EXPECT_EQ(frames.leading, c.leadingFrame);
    EXPECT_EQ(frames.center, c.centerFrame);
    EXPECT_EQ(frames.trailing, c.trailingFrame);
}

INSTANTIATE_TEST_SUITE_P(Cases, PinnedImageChromeLayoutTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace tulvo

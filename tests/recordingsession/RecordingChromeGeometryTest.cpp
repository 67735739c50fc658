#include "recordingsession/RecordingChromeGeometry.h"

#include <QPainterPath>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace tulvo {
namespace recording_chrome_geometry_test {

using namespace RecordingChromeGeometry;

// The examples below are told with y growing upwards on a 1440 × 900 primary screen whose free area
// (0, 0, 1440, 875) leaves out a 25-pixel bar at the top; they turn into the desktop's y-down form here.
constexpr double kPrimaryHeight = 900;

QRectF yDown(const QRectF& yUp)
{
    return {yUp.x(), kPrimaryHeight - yUp.y() - yUp.height(), yUp.width(), yUp.height()};
}

QPointF yUpOrigin(const HUDPlacement& placement, const QSizeF& size)
{
    return {placement.origin.x(), kPrimaryHeight - placement.origin.y() - size.height()};
}

TEST(RecordingCountdownBadgeTest, IsCentredOnTheRegionWhateverItsSize)
{
    for (const QRectF region :
         {QRectF(100, 100, 400, 300), QRectF(0, 0, 10, 10), QRectF(-300, 50, 1920, 1080)}) {
        const QRectF badge = badgeFrame(region);
        EXPECT_EQ(badge.size(), QSizeF(152, 152));
        EXPECT_EQ(badge.center(), region.center());
    }
}

TEST(RecordingBorderGeometryTest, WindowIsTwelveLargerAndBracketsSixInside)
{
    const QRectF window = borderWindowFrame(QRectF(100, 100, 400, 300));
    EXPECT_EQ(window, QRectF(88, 88, 424, 324));
    const QRectF brackets = bracketRect(window.size());
    EXPECT_EQ(brackets, QRectF(6, 6, 412, 312));
    EXPECT_EQ(bracketArm(brackets), 36);
}

TEST(RecordingBorderGeometryTest, ArmIsAQuarterOfTheShorterSideAtMost36)
{
    struct Case {
        QSizeF bracketSize;
        double arm;
    };
    for (const Case c : {Case{{300, 80}, 20}, Case{{80, 300}, 20}, Case{{144, 1000}, 36},
                         Case{{2000, 1000}, 36}, Case{{8, 4}, 1}, Case{{0, 50}, 0}})
        EXPECT_DOUBLE_EQ(bracketArm(QRectF(QPointF(6, 6), c.bracketSize)), c.arm) << c.bracketSize.width();
}

TEST(RecordingBorderGeometryTest, PathIsFourOpenCornersWithNothingAlongTheSides)
{
    const QRectF r(6, 6, 412, 312);
    const QPainterPath path = bracketPath(r);
    ASSERT_EQ(path.elementCount(), 12);
    const std::array<QPointF, 12> expected{QPointF(6, 42),    QPointF(6, 6),     QPointF(42, 6),
                                           QPointF(382, 6),   QPointF(418, 6),   QPointF(418, 42),
                                           QPointF(418, 282), QPointF(418, 318), QPointF(382, 318),
                                           QPointF(42, 318),  QPointF(6, 318),   QPointF(6, 282)};
    for (int index = 0; index < path.elementCount(); ++index) {
        const QPainterPath::Element element = path.elementAt(index);
        EXPECT_EQ(QPointF(element), expected[static_cast<std::size_t>(index)]) << index;
        EXPECT_EQ(element.isMoveTo(), index % 3 == 0) << index;
    }
    // The middle of each side is bare.
    for (const QPointF middle : {QPointF(212, 6), QPointF(418, 162), QPointF(212, 318), QPointF(6, 162)})
        EXPECT_FALSE(QPainterPathStroker().createStroke(path).contains(middle)) << middle.x() << middle.y();
}

struct PlacementCase {
    const char* name;
    QRectF regionYUp;
    std::optional<HUDSide> keeping;
    QPointF originYUp;
    HUDSide side;
};

class RecordingHUDPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(RecordingHUDPlacementTest, PlacesTheBarBesideTheRegion)
{
    const QSizeF bar(420, 46);
    const QRectF available = yDown(QRectF(0, 0, 1440, 875));
    const PlacementCase& c = GetParam();
    const HUDPlacement placement = hudPlacement(bar, yDown(c.regionYUp), available, c.keeping);
    EXPECT_EQ(yUpOrigin(placement, bar), c.originYUp);
    EXPECT_EQ(placement.side, c.side);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RecordingHUDPlacementTest,
    ::testing::Values(
        PlacementCase{"Below", {400, 300, 600, 400}, std::nullopt, {490, 242}, HUDSide::below},
        PlacementCase{"FullScreenInside", {0, 0, 1440, 900}, std::nullopt, {510, 821}, HUDSide::above},
        // 40 above the bottom: 40 − 46 − 12 < 8, so above, 12 over the top.
        PlacementCase{"NoRoomBelow", {400, 40, 600, 300}, std::nullopt, {490, 352}, HUDSide::above},
        PlacementCase{"KeptAbove", {400, 300, 600, 300}, HUDSide::above, {490, 612}, HUDSide::above},
        PlacementCase{"KeptBelowGoesBelow", {400, 300, 600, 300}, HUDSide::below, {490, 242}, HUDSide::below},
        // Keeping above with no room above: below wins when it fits.
        PlacementCase{
            "KeptAboveWithoutRoom", {400, 300, 600, 560}, HUDSide::above, {490, 242}, HUDSide::below},
        PlacementCase{"LeftEdge", {0, 300, 100, 200}, std::nullopt, {8, 242}, HUDSide::below},
        PlacementCase{"RightEdge", {1400, 300, 40, 200}, std::nullopt, {1012, 242}, HUDSide::below}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecordingHUDAreaTest, BarWiderThanTheFreeAreaKeepsToTheRightMargin)
{
    const HUDPlacement placement =
        hudPlacement({500, 46}, {100, 100, 200, 100}, {0, 0, 400, 800}, std::nullopt);
    EXPECT_EQ(placement.origin.x(), 400 - 500 - 8);
}

// The pointer that pressed Record is where the bar would land: the bar moves along its row until no
// part of it (its Cancel least of all) is under the pointer.
TEST(RecordingHUDAreaTest, TheBarComesUpClearOfThePointer)
{
    const QSizeF bar(400, 46);
    const QPointF origin(520, 612);
    const struct {
        const char* name;
        QPointF pointer;
        QRectF available;
        QPointF expected;
    } cases[] = {
        {"pointer clear of the bar: it stays", {300, 630}, {0, 25, 1440, 875}, origin},
        {"pointer on the bar: it ends short of the pointer", {860, 630}, {0, 25, 1440, 875}, {448, 612}},
        {"no room before the pointer: it starts past it", {600, 630}, {300, 25, 1140, 875}, {612, 612}},
        {"no room on either side: it stays", {720, 630}, {400, 25, 700, 875}, origin},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QPointF placed = hudOriginClearOf(c.pointer, origin, bar, c.available);
        EXPECT_EQ(placed, c.expected);
        if (placed != origin) {
            EXPECT_FALSE(QRectF(placed, bar).contains(c.pointer));
        }
    }
}

TEST(RecordingHUDAreaTest, UsableAreaIsTheFirstScreenMetOrTheRegionItself)
{
    const std::vector<ScreenArea> screens{{{0, 0, 1440, 900}, {0, 25, 1440, 875}},
                                          {{1440, 0, 1920, 1080}, {1440, 0, 1920, 1040}}};
    EXPECT_EQ(usableArea({1300, 100, 400, 300}, screens), QRectF(0, 25, 1440, 875));
    EXPECT_EQ(usableArea({2000, 100, 400, 300}, screens), QRectF(1440, 0, 1920, 1040));
    EXPECT_EQ(usableArea({5000, 100, 400, 300}, screens), QRectF(5000, 100, 400, 300));
}

TEST(RecordingProgressGeometryTest, SizedAroundTheLineAndPlacedOnTheScreenUnderThePointer)
{
    const QSizeF size = progressSize({164, 16});
    EXPECT_EQ(size, QSizeF(200, 40));
    const std::vector<ScreenArea> screens{{{0, 0, 1440, 900}, {0, 25, 1440, 875}},
                                          {{1440, 0, 1920, 1080}, {1440, 0, 1920, 1040}}};
    EXPECT_EQ(progressFrame(size, {2000, 500}, screens, 0), QRectF(2300, 1040 - 120 - 40, 200, 40));
    // Off every screen: the main one.
    EXPECT_EQ(progressFrame(size, {-50, -50}, screens, 0), QRectF(620, 900 - 120 - 40, 200, 40));
    EXPECT_EQ(progressFrame(size, {-50, -50}, screens, 1), QRectF(2300, 880, 200, 40));
}

TEST(RecordingProgressGeometryTest, PercentRoundsHalvesAwayAndClamps)
{
    struct Case {
        double fraction;
        int percent;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    for (const Case c :
         {Case{0, 0}, Case{0.5, 50}, Case{0.125, 13}, Case{0.994, 99}, Case{1, 100}, Case{1.7, 100},
          Case{-0.2, 0}, Case{nan, 0}, Case{infinity, 100}, Case{-infinity, 0}})
        EXPECT_EQ(progressPercent(c.fraction), c.percent) << c.fraction;
}

} // namespace recording_chrome_geometry_test
} // namespace tulvo

#include "pinimage/AnnotationEditToolbarPanel.h"

#include <gtest/gtest.h>

#include <string>

namespace tulvo::annotation_edit_toolbar_panel_testing {

using Placement = AnnotationEditToolbarPanel::Placement;

struct PlacementCase {
    const char* name;
    QRectF pin;
    QSizeF size;
    Placement expected;
};

class AnnotationEditToolbarPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

const QRectF kScreen(0, 30, 1440, 870);

TEST_P(AnnotationEditToolbarPlacementTest, CentredUnderThePinElseAboveItAndOnTheScreen)
{
    EXPECT_EQ(AnnotationEditToolbarPanel::placement(GetParam().pin, GetParam().size, kScreen),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Placements, AnnotationEditToolbarPlacementTest,
    ::testing::Values(
        PlacementCase{"underThePin", {400, 200, 400, 300}, {420, 52}, {{390, 508}, false}},
        PlacementCase{"justFitsUnder", {400, 200, 400, 632}, {420, 52}, {{390, 840}, false}},
        PlacementCase{"aboveWhenNoRoomUnder", {400, 300, 400, 533}, {420, 52}, {{390, 240}, true}},
        PlacementCase{"aboveKeptUnderTheTop", {400, 40, 400, 840}, {420, 52}, {{390, 38}, true}},
        PlacementCase{"keptOffTheLeftEdge", {0, 200, 100, 100}, {420, 52}, {{8, 308}, false}},
        PlacementCase{"keptOffTheRightEdge", {1400, 200, 40, 100}, {420, 52}, {{1012, 308}, false}},
        PlacementCase{
            "widerThanTheScreenStartsAtTheLeft", {400, 200, 400, 100}, {1500, 52}, {{8, 308}, false}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AnnotationEditToolbarClampTest, AUserPlacedPanelIsOnlyKeptOnTheScreen)
{
    const QSizeF size(420, 52);
    EXPECT_EQ(AnnotationEditToolbarPanel::clamped(QPointF(300, 400), size, kScreen), QPoint(300, 400));
    EXPECT_EQ(AnnotationEditToolbarPanel::clamped(QPointF(-50, 0), size, kScreen), QPoint(8, 38));
    EXPECT_EQ(AnnotationEditToolbarPanel::clamped(QPointF(2000, 2000), size, kScreen), QPoint(1012, 840));
}

} // namespace tulvo::annotation_edit_toolbar_panel_testing

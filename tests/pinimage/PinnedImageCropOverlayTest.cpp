#include "pinimage/PinnedImageCropOverlay.h"

#include "fakes/WidgetTestApplication.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tulvo::pinned_image_crop_overlay_testing {

using Handle = annotation::RectHandle;
constexpr double kMargin = PinnedImageCropChromeView::kMargin;

// The chrome over an image of 200 x 100 with a crop of (40, 10, 100, 80), recording its callbacks.
class PinnedImageCropChromeTest : public ::testing::Test {
protected:
    PinnedImageCropChromeTest()
    {
        view.resize(232, 132);
        view.setRects(QRectF(0, 0, 200, 100), QRectF(40, 10, 100, 80));
        view.onCropRectChanged = [this](const QRectF& rect) { crops.push_back(rect); };
        view.onCornerRadiusChanged = [this](double radius) { radii.push_back(radius); };
        view.onDragStateChanged = [this](bool dragging) { dragStates.push_back(dragging); };
    }

    // A point given in the pin window's coordinates.
    void send(QEvent::Type type, QPointF pin, Qt::MouseButtons buttons)
    {
        const QPointF local = pin + QPointF(kMargin, kMargin);
        QMouseEvent event(type, local, local, local, Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&view, &event);
    }

    void drag(QPointF from, QPointF to)
    {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }

    QApplication* application = testing::widgetApplication();
    PinnedImageCropChromeView view;
    std::vector<QRectF> crops;
    std::vector<double> radii;
    std::vector<bool> dragStates;
};

struct HandleDragCase {
    const char* name;
    QPointF from;
    QPointF to;
    QRectF expected;
};

class PinnedImageCropHandleDragTest : public PinnedImageCropChromeTest,
                                      public ::testing::WithParamInterface<HandleDragCase> {};

TEST_P(PinnedImageCropHandleDragTest, TheCropFollowsTheHandleWithinTheImageAndTheMinimum)
{
    drag(GetParam().from, GetParam().to);
    ASSERT_EQ(crops.size(), 1u);
    EXPECT_EQ(crops[0], GetParam().expected);
    EXPECT_EQ(view.cropRect(), GetParam().expected);
    EXPECT_EQ(dragStates, (std::vector<bool>{true, false}));
}

INSTANTIATE_TEST_SUITE_P(
    Handles, PinnedImageCropHandleDragTest,
    ::testing::Values(
        HandleDragCase{"rightEdgeMovesOneSide", {140, 50}, {160, 30}, QRectF(40, 10, 120, 80)},
        HandleDragCase{"cornerMovesTwoSides", {40, 10}, {30, 5}, QRectF(30, 5, 110, 85)},
        HandleDragCase{"pastTheOppositeEdgeStopsAtTheMinimum", {140, 50}, {0, 50}, QRectF(40, 10, 24, 80)},
        HandleDragCase{"theTopStopsAtTheMinimumToo", {90, 10}, {90, 99}, QRectF(40, 66, 100, 24)},
        HandleDragCase{"beyondTheImageStaysOnItsBorder", {140, 90}, {400, 300}, QRectF(40, 10, 160, 90)},
        HandleDragCase{"beyondTheImageTopLeft", {40, 10}, {-50, -50}, QRectF(0, 0, 140, 90)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PinnedImageCropChromeTest, APressOnNothingStartsNothing)
{
    drag({90, 50}, {10, 10});
    EXPECT_TRUE(crops.empty());
    EXPECT_TRUE(radii.empty());
    EXPECT_TRUE(dragStates.empty());
    EXPECT_EQ(view.cropRect(), QRectF(40, 10, 100, 80));
}

TEST_F(PinnedImageCropChromeTest, TheGripWinsOverTheCornerAndKeepsTheRadiusInRange)
{
    // The grip sits 14 inside the upper-left corner, within the corner handle's reach.
    EXPECT_EQ(view.gripCentre(), QPointF(40 + 14, 10 + 14) + QPointF(kMargin, kMargin));
    ASSERT_TRUE(view.handleAt(QPointF(48, 18) + QPointF(kMargin, kMargin)).has_value());

    drag({48, 18}, {38, 8});
    ASSERT_EQ(radii.size(), 1u);
    EXPECT_EQ(radii[0], 0); // outward lowers the radius, never below 0
    EXPECT_TRUE(crops.empty());

    drag({54, 24}, {200, 200});
    ASSERT_EQ(radii.size(), 2u);
    EXPECT_EQ(radii[1], 40); // inward: at most half the shorter side
    EXPECT_EQ(dragStates, (std::vector<bool>{true, false, true, false}));
    // The grip follows the radius once it passes 14.
    EXPECT_EQ(view.gripCentre(), QPointF(40 + 40, 10 + 40) + QPointF(kMargin, kMargin));
}

TEST_F(PinnedImageCropChromeTest, TheGripOfASmallCropSitsAtHalfItsShorterSide)
{
    view.setRects(QRectF(0, 0, 200, 100), QRectF(40, 20, 100, 20));
    EXPECT_EQ(view.gripCentre(), QPointF(50, 30) + QPointF(kMargin, kMargin));
}

TEST(PinnedImageCropOverlayPanelTest, ThePanelReachesTheMarginBeyondThePinWindow)
{
    testing::widgetApplication();
    QWidget pin(nullptr, Qt::FramelessWindowHint);
    pin.setGeometry(100, 80, 300, 200);
    PinnedImageCropOverlay overlay;
    overlay.reposition(pin);
    EXPECT_EQ(overlay.panel().geometry(), QRect(84, 64, 332, 232));
    overlay.update(QRectF(0, 0, 300, 200), QRectF(10, 10, 100, 100));
    // Screen points are read through the panel: the crop's top-left corner on screen.
    EXPECT_EQ(overlay.handle(QPointF(110, 90)), annotation::RectHandle::topLeft);
    EXPECT_FALSE(overlay.isRadiusGrip(QPointF(110, 90)));
    EXPECT_TRUE(overlay.isRadiusGrip(QPointF(124, 104)));
}

// X11 has no child windows: the shown panel moves and grows with the pin window by itself, until it
// is hidden.
TEST(PinnedImageCropOverlayPanelTest, TheShownPanelFollowsThePinWindowUntilHidden)
{
    testing::widgetApplication();
    QWidget pin(nullptr, Qt::FramelessWindowHint);
    pin.setGeometry(100, 80, 300, 200);
    pin.show();
    PinnedImageCropOverlay overlay;
    overlay.show(pin);
    ASSERT_EQ(overlay.panel().geometry(), QRect(84, 64, 332, 232));

    pin.move(150, 90);
    EXPECT_EQ(overlay.panel().geometry(), QRect(134, 74, 332, 232));
    pin.resize(320, 210);
    EXPECT_EQ(overlay.panel().geometry(), QRect(134, 74, 352, 242));

    overlay.hide();
    pin.move(0, 0);
    EXPECT_EQ(overlay.panel().geometry(), QRect(134, 74, 352, 242));
    // Shown again, it follows again.
    overlay.show(pin);
    pin.move(10, 10);
    EXPECT_EQ(overlay.panel().geometry(), QRect(-6, -6, 352, 242));
}

} // namespace tulvo::pinned_image_crop_overlay_testing

#include "pinwindow/PinWindowRig.h"
#include "pinwindow/PinnedImageWindowController.h"

#include "core/UTI.h"
#include "pinchrome/PinnedCardInteraction.h"
#include "pinchrome/PinnedImageControlsOverlay.h"
#include "pin/PinnedColorModel.h"
#include "pincolor/PinnedColorView.h"
#include "pinsession/PinWindowHandle.h"
#include "pinsession/PinnedImageSessionController.h"
#include "pinwindow/PinnedImagePanel.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <string>

namespace tulvo {

namespace color_pin_window_test {

using testing::PinWindowRig;

PinnedColorPayload colours(int count)
{
    PinnedColorPayload payload;
    for (int i = 0; i < count; ++i)
        payload.colors.push_back(PinnedColorModel::make(0.2, 0.4, 1));
    return payload;
}

struct ColourLayoutCase {
    const char* name;
    int count;
    std::vector<PinnedScreen> screens;
    QRectF frame;
};

// The rig's screen: 1440 x 900, visible from y 25 down, so its middle is at (720, 462.5).
const PinnedScreen kRigScreen{{QRectF(0, 0, 1440, 900), QRectF(0, 25, 1440, 875)}, 1.0};
const PinnedScreen kSmallScreen{{QRectF(0, 0, 600, 500), QRectF(0, 0, 600, 500)}, 1.0};

const ColourLayoutCase kColourLayouts[] = {
    // Halves round away from zero: 462.5 - 90 = 372.5 gives 373.
    {"oneColourIsACard", 1, {kRigScreen}, QRectF(610, 373, 220, 180)},
    {"noColourIsACardToo", 0, {kRigScreen}, QRectF(610, 373, 220, 180)},
    {"twoColoursInOneRow", 2, {kRigScreen}, QRectF(616, 389, 208, 148)},
    {"sevenColoursInTwoRows", 7, {kRigScreen}, QRectF(408, 315, 624, 296)},
    // 624 x 592 is more than 90 % of 600 x 500 either way: each side is clamped on its own.
    {"twentyFourOnASmallScreen", 24, {kSmallScreen}, QRectF(30, 25, 540, 450)},
    {"noScreen", 1, {}, QRectF(370, 230, 220, 180)},
};

class ColourPinLayoutTest : public ::testing::TestWithParam<ColourLayoutCase> {};

TEST_P(ColourPinLayoutTest, opensAtItsGridSizeCentredOnTheScreen)
{
    const ColourLayoutCase& c = GetParam();
    PinWindowRig rig;
    rig.screens = c.screens;
    const auto controller = rig.make(colours(c.count));
    EXPECT_EQ(QRectF(controller->panel().geometry()), c.frame);
    EXPECT_EQ(controller->sessionController().initialSize(), c.frame.size());
    EXPECT_EQ(controller->sessionController().scale(), 1);
    EXPECT_EQ(controller->sessionController().minimumResizeSize(), QSizeF(72, 72));
}

INSTANTIATE_TEST_SUITE_P(Cases, ColourPinLayoutTest, ::testing::ValuesIn(kColourLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ColourPinWindowTest, aPreferredFrameMovesTheCardButNeverResizesIt)
{
    PinWindowRig rig;
    const auto controller = rig.make(colours(1), std::nullopt, QRectF(40, 50, 999, 999));
    EXPECT_EQ(QRectF(controller->panel().geometry()), QRectF(40, 50, 220, 180));
}

// A shown pin of one colour, #3366FF, named "sky".
class ColourPinWindowClickTest : public ::testing::Test {
protected:
    ColourPinWindowClickTest()
    {
        PinnedColorPayload payload = colours(1);
        payload.colors[0].name = QStringLiteral("sky");
        controller = rig.make(payload);
        controller->show(false);
        view = dynamic_cast<PinnedColorView*>(controller->panel().content());
    }

    void send(QEvent::Type type, QPointF local, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        const QPointF global = controller->window()->frame().topLeft() + local;
        QMouseEvent event(type, local, global, button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&view->interaction(), &event);
    }

    PinWindowRig rig;
    std::unique_ptr<PinnedImageWindowController> controller;
    PinnedColorView* view = nullptr;
};

TEST_F(ColourPinWindowClickTest, theColourViewFillsThePinAndAClickCopiesTheHexCode)
{
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(controller->hasContentView());
    EXPECT_EQ(rig.closes, 0) << "a colour pin stays open when shown";
    EXPECT_EQ(controller->panel().windowTitle(), QStringLiteral("#3366FF"));

    send(QEvent::MouseButtonPress, {110, 90}, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {110, 90}, Qt::LeftButton, Qt::NoButton);
    const std::vector<GeneralPasteboard::Item> items = rig.pasteboard.items();
    ASSERT_EQ(items.size(), 1u);
    ASSERT_FALSE(items.front().empty());
    EXPECT_EQ(items.front().front(), (Representation{UTI::plainText, QByteArrayLiteral("#3366FF")}));
    EXPECT_EQ(rig.ledger.kind(rig.pasteboard.changeCount()), OwnPasteboardWrite::derived);
}

TEST_F(ColourPinWindowClickTest, pointerMovesRevealTheChromeAndLeavingHidesIt)
{
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(controller->controlsOverlay().isVisible());
    rig.pointer = controller->window()->frame().center();
    send(QEvent::MouseMove, {110, 90}, Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(controller->controlsOverlay().isVisible());

    rig.pointer = QPointF(5, 890);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&view->interaction(), &leave);
    EXPECT_FALSE(controller->controlsOverlay().isVisible());
}

} // namespace color_pin_window_test

} // namespace tulvo

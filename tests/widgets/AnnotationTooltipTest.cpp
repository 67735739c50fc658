#include "widgets/AnnotationTooltip.h"

#include "ui/CaptureChromeWindow.h"
#include "widgets/ToolbarTestSupport.h"

#include <QApplication>
#include <QWindow>

#include <gtest/gtest.h>

namespace tulvo::tooltip_testing {

using namespace tulvo::toolbar_testing;
using Placement = AnnotationTooltip::Placement;

const QRectF kScreen(0, 0, 1920, 1080);
const QSizeF kBubble(80, 24);

struct FrameCase {
    const char* name;
    std::optional<QRectF> anchor;
    Placement placement;
    QPointF pointer;
    std::optional<QRectF> pointerScreen;
    QRectF expected;
};

TEST(AnnotationTooltipFrame, PlacesTheBubbleByAnchorPlacementAndPointerScreen)
{
    const FrameCase cases[] = {
        {"no anchor: centred 20 above the pointer",
         std::nullopt,
         Placement::above,
         {500, 400},
         kScreen,
         {460, 356, 80, 24}},
        {"above: centred 11 over the anchor",
         QRectF(300, 500, 34, 34),
         Placement::above,
         {0, 0},
         kScreen,
         {277, 465, 80, 24}},
        {"beside, anchor in the right half: to its left",
         QRectF(1500, 500, 34, 34),
         Placement::beside,
         {0, 0},
         kScreen,
         {1409, 505, 80, 24}},
        {"beside, anchor in the left half: to its right",
         QRectF(300, 500, 34, 34),
         Placement::beside,
         {0, 0},
         kScreen,
         {345, 505, 80, 24}},
        {"beside, anchor exactly in the middle: to its right",
         QRectF(943, 500, 34, 34),
         Placement::beside,
         {0, 0},
         kScreen,
         {988, 505, 80, 24}},
        {"above at the top edge: pushed down to 4 inside",
         QRectF(300, 0, 34, 34),
         Placement::above,
         {0, 0},
         kScreen,
         {277, 4, 80, 24}},
        {"at the right edge: pulled in to 4 inside",
         QRectF(1900, 500, 20, 20),
         Placement::above,
         {0, 0},
         kScreen,
         {1836, 465, 80, 24}},
        {"pointer on no screen: nothing clamped",
         QRectF(300, 0, 34, 34),
         Placement::above,
         {-50, -50},
         std::nullopt,
         {277, -35, 80, 24}},
        {"pointer on no screen, beside: always to the right",
         QRectF(1500, 500, 34, 34),
         Placement::beside,
         {-50, -50},
         std::nullopt,
         {1545, 505, 80, 24}},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AnnotationTooltip::bubbleFrame(kBubble, c.anchor, c.placement, c.pointer, c.pointerScreen),
                  c.expected);
    }
}

TEST(AnnotationTooltipFrame, ABubbleLargerThanTheScreenKeepsItsRightAndTopEdgesInside)
{
    const QRectF small(0, 0, 100, 50);
    const QRectF frame =
        AnnotationTooltip::bubbleFrame({300, 80}, QRectF(40, 20, 10, 10), Placement::above, {50, 25}, small);
    EXPECT_EQ(frame.right(), 96);
    EXPECT_EQ(frame.top(), 4);
}

TEST(AnnotationTooltipFrame, TheBubbleIsTheTextWithItsMargins)
{
    (void)testing::widgetApplication();
    const QSizeF shortText = AnnotationTooltip::bubbleSize(QStringLiteral("Pin"));
    const QSizeF longText = AnnotationTooltip::bubbleSize(QStringLiteral("Pin (Ctrl+P) and more words"));
    EXPECT_GT(shortText.width(), 2 * AnnotationTooltip::kPaddingX);
    EXPECT_GT(shortText.height(), 2 * AnnotationTooltip::kPaddingY);
    EXPECT_GT(longText.width(), shortText.width());
    EXPECT_EQ(longText.height(), shortText.height());
}

class AnnotationTooltipPanel : public ::testing::Test {
protected:
    // The bubble windows on screen.
    static int visibleBubbles()
    {
        int count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("annotationTooltip") && widget->isVisible()) ++count;
        return count;
    }

    TooltipRig rig;
};

TEST_F(AnnotationTooltipPanel, ASecondShowReplacesTheFirstAndCancelTakesItAway)
{
    rig.tooltip->cancel();
    EXPECT_FALSE(rig.tooltip->isShowing());
    EXPECT_EQ(visibleBubbles(), 0);

    rig.tooltip->show(QStringLiteral("Save (Ctrl+S)"), QRectF(300, 500, 34, 34));
    QPointer<QWidget> first = rig.tooltip->window();
    rig.tooltip->show(QStringLiteral("Copy (Enter)"), QRectF(400, 500, 34, 34));
    EXPECT_EQ(visibleBubbles(), 1);
    EXPECT_TRUE(!first || !first->isVisible());
    EXPECT_EQ(rig.tooltip->text(), QStringLiteral("Copy (Enter)"));
    const QSizeF size = AnnotationTooltip::bubbleSize(QStringLiteral("Copy (Enter)"));
    // Centred 11 over the anchor (to the whole pixel the window takes).
    EXPECT_NEAR(rig.tooltip->frame().center().x(), 417, 1);
    EXPECT_EQ(rig.tooltip->frame().bottom(), 489);
    EXPECT_NEAR(rig.tooltip->frame().width(), size.width(), 1);
    EXPECT_EQ(rig.tooltip->frame().height(), size.height());

    rig.tooltip->cancel();
    EXPECT_FALSE(rig.tooltip->isShowing());
    EXPECT_EQ(rig.tooltip->text(), QString());
    EXPECT_EQ(visibleBubbles(), 0);
}

TEST_F(AnnotationTooltipPanel, WithoutAnAnchorTheBubbleStaysWhereThePointerWasWhenShown)
{
    rig.screens->pointerAt = {600, 300};
    rig.tooltip->show(QStringLiteral("Caption"), std::nullopt);
    const QRectF shown = rig.tooltip->frame();
    EXPECT_NEAR(shown.center().x(), 600, 1);
    EXPECT_NEAR(shown.bottom(), 280, 1);
    rig.screens->pointerAt = {900, 700};
    QApplication::processEvents();
    EXPECT_EQ(rig.tooltip->frame(), shown);
}

TEST_F(AnnotationTooltipPanel, TheBubbleNeverTakesThePointerOrTheKeyboard)
{
    rig.tooltip->show(QStringLiteral("Caption"), QRectF(300, 500, 34, 34));
    QWidget* bubble = rig.tooltip->window();
    ASSERT_NE(bubble, nullptr);
    EXPECT_TRUE(bubble->windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(bubble->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(bubble->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(bubble->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_NE(QApplication::activeWindow(), bubble);
    ASSERT_NE(bubble->windowHandle(), nullptr);
    EXPECT_TRUE(CaptureChromeWindow::isMarked(*bubble->windowHandle()));
}

TEST_F(AnnotationTooltipPanel, EveryBubbleTakesTheSharingTypeOfTheMomentItIsShown)
{
    rig.tooltip->show(QStringLiteral("First"), QRectF(300, 500, 34, 34));
    ASSERT_NE(rig.tooltip->window(), nullptr);
    EXPECT_EQ(CaptureChromeWindow::sharingType(*rig.tooltip->window()->windowHandle()),
              CaptureSharingType::none);

    rig.sharing = CaptureSharingType::readOnly;
    rig.tooltip->show(QStringLiteral("Second"), QRectF(300, 500, 34, 34));
    EXPECT_EQ(CaptureChromeWindow::sharingType(*rig.tooltip->window()->windowHandle()),
              CaptureSharingType::readOnly);
    EXPECT_EQ(rig.sharingAsked, 2);
}

TEST_F(AnnotationTooltipPanel, TheBubbleIsDarkWithWhiteText)
{
    rig.tooltip->show(QStringLiteral("Rectangle (R)"), QRectF(300, 500, 34, 34));
    QWidget* bubble = rig.tooltip->window();
    ASSERT_NE(bubble, nullptr);
    const QImage image = bubble->grab().toImage();
    if (const QByteArray folder = qgetenv("TULVO_RENDER_DIR"); !folder.isEmpty())
        image.save(QString::fromLocal8Bit(folder) + QStringLiteral("/tooltip.png"));
    const QColor margin = image.pixelColor(3, image.height() / 2);
    EXPECT_NEAR(margin.redF(), AnnotationTooltip::kBackgroundWhite, 0.02);
    EXPECT_NEAR(margin.alphaF(), AnnotationTooltip::kBackgroundAlpha, 0.02);
    int bright = 0;
    for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, image.height() / 2).lightness() > 200) ++bright;
    EXPECT_GT(bright, 3);
}

} // namespace tulvo::tooltip_testing

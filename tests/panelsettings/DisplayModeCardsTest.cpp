#include "panelsettings/DisplayModeCards.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/WidgetTestApplication.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace tulvo {

TEST(DisplayModeRules, ChoosingAKindKeepsABarsEdgeAndStartsANewBarAtTheBottom)
{
    struct Case {
        PanelDisplayMode current;
        DisplayKind chosen;
        PanelDisplayMode expected;
    };
    const Case cases[] = {
        {PanelDisplayMode::window, DisplayKind::window, PanelDisplayMode::window},
        {PanelDisplayMode::window, DisplayKind::bar, PanelDisplayMode::bottomBar},
        {PanelDisplayMode::topBar, DisplayKind::bar, PanelDisplayMode::topBar},
        {PanelDisplayMode::bottomBar, DisplayKind::bar, PanelDisplayMode::bottomBar},
        {PanelDisplayMode::topBar, DisplayKind::window, PanelDisplayMode::window},
        {PanelDisplayMode::bottomBar, DisplayKind::window, PanelDisplayMode::window},
    };
    for (const Case& c : cases)
        EXPECT_EQ(modeChoosingKind(c.current, c.chosen), c.expected)
            << rawName(c.current).toStdString() << " + " << int(c.chosen);

    EXPECT_EQ(displayKind(PanelDisplayMode::window), DisplayKind::window);
    EXPECT_EQ(displayKind(PanelDisplayMode::topBar), DisplayKind::bar);
    EXPECT_EQ(displayKind(PanelDisplayMode::bottomBar), DisplayKind::bar);
    EXPECT_EQ(modeChoosingEdge(BarEdge::top), PanelDisplayMode::topBar);
    EXPECT_EQ(modeChoosingEdge(BarEdge::bottom), PanelDisplayMode::bottomBar);
    // The edge is not stored on its own: top bar, window, bar again lands at the bottom.
    const PanelDisplayMode viaWindow =
        modeChoosingKind(modeChoosingKind(PanelDisplayMode::topBar, DisplayKind::window), DisplayKind::bar);
    EXPECT_EQ(viaWindow, PanelDisplayMode::bottomBar);
}

TEST(MiniPanelWindow, KeepsAGivenSizeAndStretchesWithoutOne)
{
    using namespace mini_panel;
    const QRectF narrow(0, 0, 60, 40);
    const QRectF wide(0, 0, 300, 200);
    // A fixed size whatever the space, centred in it.
    for (const QRectF& offered : {narrow, wide}) {
        const QRectF fixed = frame(offered, 5, 88, 68);
        EXPECT_DOUBLE_EQ(fixed.width(), 88);
        EXPECT_DOUBLE_EQ(fixed.height(), 68);
        EXPECT_EQ(fixed.center(), offered.center());
    }
    // Without a width it takes the width offered; without a height its natural one.
    const QRectF stretched = frame(wide, 0, std::nullopt, std::nullopt);
    EXPECT_DOUBLE_EQ(stretched.width(), 300);
    EXPECT_DOUBLE_EQ(stretched.height(), naturalHeight(0));
    // Natural heights: padding 5, title 3.5, spacing 3.5, rows of 4.5 with 3 between, padding 5.
    EXPECT_DOUBLE_EQ(naturalHeight(0), 5 + 3.5 + 3.5 + 4.5 + 5);
    EXPECT_DOUBLE_EQ(naturalHeight(5), 5 + 3.5 + 3.5 + 6 * 4.5 + 5 * 3 + 5);
    EXPECT_DOUBLE_EQ(naturalHeight(-3), naturalHeight(0));

    const QRectF window(0, 0, 88, 68);
    const BodyLayout alone = bodyLayout(window, false);
    EXPECT_FALSE(alone.preview);
    EXPECT_DOUBLE_EQ(alone.list.width(), 88 - 2 * kPadding);
    const BodyLayout split = bodyLayout(window, true);
    ASSERT_TRUE(split.preview);
    EXPECT_DOUBLE_EQ(split.list.width(), split.preview->width());
    EXPECT_DOUBLE_EQ(split.preview->left() - split.list.right(), kColumnSpacing);
    EXPECT_DOUBLE_EQ(split.preview->right(), window.right() - kPadding);
}

TEST(PanelDisplayModeLegendPicker, MarksExactlyTheChosenCardAndReportsEveryClick)
{
    testing::widgetApplication();
    const auto texts = testing::shippedLocalization();
    PanelDisplayModeLegendPicker picker(*texts);
    picker.resize(420, 140);
    picker.show();
    QSignalSpy picked(&picker, &PanelDisplayModeLegendPicker::picked);
    for (DisplayKind kind : {DisplayKind::bar, DisplayKind::window}) {
        picker.setSelection(kind);
        EXPECT_EQ(picker.card(kind)->isChecked(), true);
        const DisplayKind other = kind == DisplayKind::bar ? DisplayKind::window : DisplayKind::bar;
        EXPECT_FALSE(picker.card(other)->isChecked());
    }
    EXPECT_EQ(picker.card(DisplayKind::window)->toolTip(),
              texts->string(QStringLiteral("panel.displayMode.window")));
    EXPECT_EQ(picker.card(DisplayKind::bar)->toolTip(),
              texts->string(QStringLiteral("panel.displayMode.bar")));

    // The chosen card clicked again is reported again; the mark stays until the owner moves it.
    QTest::mouseClick(picker.card(DisplayKind::window), Qt::LeftButton);
    QTest::mouseClick(picker.card(DisplayKind::bar), Qt::LeftButton);
    ASSERT_EQ(picked.size(), 2);
    EXPECT_EQ(picked[0][0].value<DisplayKind>(), DisplayKind::window);
    EXPECT_EQ(picked[1][0].value<DisplayKind>(), DisplayKind::bar);
    EXPECT_TRUE(picker.card(DisplayKind::window)->isChecked());
    EXPECT_FALSE(picker.card(DisplayKind::bar)->isChecked());
}

} // namespace tulvo

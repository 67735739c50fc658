#include "widgets/BarButton.h"

#include "ui/PanelTheme.h"
#include "widgets/ToolbarTestSupport.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>

#include <gtest/gtest.h>

namespace tulvo::bar_button_testing {

using namespace tulvo::widgets;
using namespace tulvo::toolbar_testing;

class BarControls : public ::testing::Test {
protected:
    BarControls()
    {
        window.setPalette(barPalette(theme));
        window.setGeometry(100, 100, 400, 120);
        new QHBoxLayout(&window);
    }

    template <typename Control> Control* add(Control* control)
    {
        window.layout()->addWidget(control);
        window.show();
        return control;
    }

    BarButton* button(std::function<void()> action = {})
    {
        return add(new BarButton(rig.tooltip.get(), QStringLiteral("pin"), QStringLiteral("Pin (Ctrl+P)"),
                                 std::move(action)));
    }

    TooltipRig rig;
    PanelTheme theme{false};
    QWidget window;
};

TEST_F(BarControls, GlyphSizeFollowsTheSideAndScaleAndATextGlyphIgnoresTheScale)
{
    struct Case {
        double side;
        double scale;
        bool text;
        double points;
    };
    const Case cases[] = {{34, 1, false, 17},
                          {34, 1, true, 20},
                          {34, 0.84, false, 14.28},
                          {28, 1, false, 14},
                          {28, 2, true, 28.0 * 20 / 34}};
    BarButton* b = button();
    for (const Case& c : cases) {
        b->setSide(c.side);
        b->setGlyphScale(c.scale);
        b->setTextGlyph(c.text ? std::optional<QString>(QStringLiteral("T")) : std::nullopt);
        EXPECT_DOUBLE_EQ(b->glyphPointSize(), c.points) << c.side << " " << c.scale << " " << c.text;
        EXPECT_EQ(b->size(), QSize(int(c.side), int(c.side)));
    }
}

TEST_F(BarControls, TintWinsOverProminentAndActiveChangesOnlyTheBackground)
{
    BarButton* b = button();
    EXPECT_EQ(b->glyphColor(), theme.fgPrimary());
    EXPECT_EQ(b->backgroundColor().alpha(), 0);

    b->setProminent(true);
    EXPECT_EQ(b->glyphColor(), theme.vividAccent());
    b->setTint(QColor(Qt::red));
    EXPECT_EQ(b->glyphColor(), QColor(Qt::red));

    b->setActive(true);
    EXPECT_EQ(b->glyphColor(), QColor(Qt::red));
    EXPECT_EQ(b->backgroundColor(), withOpacity(theme.vividAccent(), 0.25));
}

TEST_F(BarControls, HoverHighlightsAndShowsTheCaptionOverTheButtonAtOnce)
{
    BarButton* b = button();
    enter(b);
    EXPECT_TRUE(b->isHovering());
    EXPECT_EQ(b->backgroundColor(), withOpacity(theme.fgPrimary(), 0.12));
    EXPECT_TRUE(rig.tooltip->isShowing());
    EXPECT_EQ(rig.tooltip->text(), QStringLiteral("Pin (Ctrl+P)"));
    const QRectF frame(b->mapToGlobal(QPointF(0, 0)), QSizeF(b->size()));
    EXPECT_NEAR(rig.tooltip->frame().center().x(), frame.center().x(), 1);
    EXPECT_EQ(rig.tooltip->frame().bottom(), frame.top() - AnnotationTooltip::kAnchorGap);

    // Active wins over hover.
    b->setActive(true);
    EXPECT_EQ(b->backgroundColor(), withOpacity(theme.vividAccent(), 0.25));

    leave(b);
    EXPECT_FALSE(b->isHovering());
    EXPECT_FALSE(rig.tooltip->isShowing());
}

TEST_F(BarControls, ADisabledButtonNeverHighlightsOrShowsItsTooltip)
{
    int runs = 0;
    BarButton* b = button([&] { ++runs; });
    b->setEnabled(false);
    enter(b);
    EXPECT_FALSE(b->isHovering());
    EXPECT_FALSE(rig.tooltip->isShowing());
    EXPECT_EQ(b->backgroundColor().alpha(), 0);
    click(b, {17, 17});
    EXPECT_EQ(runs, 0);

    // Disabled while hovered: the highlight and the bubble go.
    b->setEnabled(true);
    enter(b);
    ASSERT_TRUE(rig.tooltip->isShowing());
    b->setEnabled(false);
    EXPECT_FALSE(b->isHovering());
    EXPECT_FALSE(rig.tooltip->isShowing());
}

TEST_F(BarControls, AClickHidesTheTooltipBeforeTheActionRuns)
{
    std::optional<bool> showingDuringAction;
    BarButton* b = button([&] { showingDuringAction = rig.tooltip->isShowing(); });
    enter(b);
    ASSERT_TRUE(rig.tooltip->isShowing());
    click(b, {17, 17});
    ASSERT_TRUE(showingDuringAction.has_value());
    EXPECT_FALSE(*showingDuringAction);
}

TEST_F(BarControls, AContainerPlacesTheTooltipsBesideItsControls)
{
    setBarTooltipPlacement(&window, AnnotationTooltip::Placement::beside);
    BarButton* b = button();
    EXPECT_EQ(barTooltipPlacement(b), AnnotationTooltip::Placement::beside);
    enter(b);
    const QRectF frame(b->mapToGlobal(QPointF(0, 0)), QSizeF(b->size()));
    // The button is in the left half of the screen: the bubble stands to its right.
    EXPECT_NEAR(rig.tooltip->frame().left(), frame.right() + AnnotationTooltip::kAnchorGap, 1);
    EXPECT_NEAR(rig.tooltip->frame().center().y(), frame.center().y(), 1);
    QWidget stranger;
    EXPECT_EQ(barTooltipPlacement(&stranger), AnnotationTooltip::Placement::above);
}

TEST(BarMenuPlacementRule, HangsBelowUnlessThatCrossesTheFreeAreaAndThenStandsAbove)
{
    const QRectF buttonRect(100, 900, 34, 34);
    struct Case {
        double menuHeight;
        double visibleBottom;
        QPointF origin;
    };
    const Case cases[] = {
        {100, 1040, {100, 938}},
        // Exactly reaching the bottom still hangs below.
        {102, 1040, {100, 938}},
        {103, 1040, {100, 793}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BarMenuPlacement::origin(buttonRect, c.menuHeight, c.visibleBottom), c.origin)
            << c.menuHeight;
}

TEST(BarMenuPlacementRule, UsesTheFreeAreaOfTheButtonsScreenThePrimaryBottomOrThePointer)
{
    FakePointerScreens screens;
    screens.pointerAt = {321, 654};
    screens.all = {{QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1040)},
                   {QRectF(1920, 0, 1280, 800), QRectF(1920, 0, 1280, 760)}};
    EXPECT_EQ(BarMenuPlacement::origin(std::nullopt, 200, screens), QPointF(321, 654));
    // On the second screen its own free area counts: 700 + 34 + 4 + 40 > 760.
    EXPECT_EQ(BarMenuPlacement::origin(QRectF(2000, 700, 34, 34), 40, screens), QPointF(2000, 656));
    EXPECT_EQ(BarMenuPlacement::origin(QRectF(100, 700, 34, 34), 40, screens), QPointF(100, 738));
    // On no screen, the primary screen's bottom edge stands in.
    EXPECT_EQ(BarMenuPlacement::origin(QRectF(5000, 1000, 34, 34), 60, screens), QPointF(5000, 936));
}

TEST_F(BarControls, AMenuShowsItsEntriesAsTheyAreAtTheClick)
{
    int calls = 0;
    int chosen = -1;
    bool checked = true;
    auto* menuButton =
        add(new BarMenuButton(rig.tooltip.get(), QStringLiteral("globe"), QStringLiteral("Target"), [&] {
            ++calls;
            return std::vector<BarMenuEntry>{
                {QStringLiteral("English"), checked, true, [&] { chosen = 0; }},
                {QStringLiteral("German"), !checked, false, [&] { chosen = 1; }},
            };
        }));
    enter(menuButton);
    click(menuButton, {17, 17});
    EXPECT_FALSE(rig.tooltip->isShowing());
    EXPECT_EQ(calls, 1);
    QMenu* menu = menuButton->openMenu();
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), QStringLiteral("English"));
    EXPECT_TRUE(items[0]->isChecked());
    EXPECT_TRUE(items[0]->isEnabled());
    EXPECT_FALSE(items[1]->isChecked());
    EXPECT_FALSE(items[1]->isEnabled());
    items[0]->trigger();
    EXPECT_EQ(chosen, 0);
    menu->close();

    checked = false;
    click(menuButton, {17, 17});
    EXPECT_EQ(calls, 2);
    ASSERT_NE(menuButton->openMenu(), nullptr);
    EXPECT_FALSE(menuButton->openMenu()->actions()[0]->isChecked());
    EXPECT_TRUE(menuButton->openMenu()->actions()[1]->isChecked());
    menuButton->openMenu()->close();
}

TEST_F(BarControls, AMenuWithoutEntriesDoesNotOpen)
{
    auto* menuButton =
        add(new BarMenuButton(rig.tooltip.get(), QStringLiteral("globe"), QStringLiteral("Target"),
                              [] { return std::vector<BarMenuEntry>{}; }));
    click(menuButton, {17, 17});
    EXPECT_EQ(menuButton->openMenu(), nullptr);
    EXPECT_EQ(presentBarMenu({}, std::nullopt, *rig.screens, &window), nullptr);
}

class SplitButton : public BarControls {
protected:
    BarSplitButton* split()
    {
        return add(new BarSplitButton(
            rig.tooltip.get(), QStringLiteral("eye"), QStringLiteral("Blur"), [this] { ++primaryRuns; },
            QStringLiteral("More"), [this](std::optional<QRectF> frame) { menuFrames.push_back(frame); }));
    }

    int primaryRuns = 0;
    std::vector<std::optional<QRectF>> menuFrames;
};

TEST_F(SplitButton, EachHalfShowsItsOwnCaptionAndRunsItsOwnAction)
{
    BarSplitButton* s = split();
    EXPECT_EQ(s->size(), QSize(34 + 1 + 20, 34));
    enter(s->primaryHalf());
    EXPECT_EQ(rig.tooltip->text(), QStringLiteral("Blur"));
    leave(s->primaryHalf());
    enter(s->menuHalf());
    EXPECT_TRUE(s->isHoveringMenu());
    EXPECT_EQ(rig.tooltip->text(), QStringLiteral("More"));

    click(s->menuHalf(), {10, 17});
    EXPECT_FALSE(rig.tooltip->isShowing());
    ASSERT_EQ(menuFrames.size(), 1u);
    ASSERT_TRUE(menuFrames[0].has_value());
    EXPECT_EQ(*menuFrames[0], QRectF(s->menuHalf()->mapToGlobal(QPointF(0, 0)), QSizeF(20, 34)));
    EXPECT_EQ(primaryRuns, 0);

    click(s->primaryHalf(), {17, 17});
    EXPECT_EQ(primaryRuns, 1);
    EXPECT_EQ(menuFrames.size(), 1u);
}

TEST_F(SplitButton, TheDividerAndOutlineFollowTheState)
{
    BarSplitButton* s = split();
    struct Case {
        const char* name;
        bool enabled;
        bool active;
        bool hoverPrimary;
        double divider;
        bool outline;
    };
    const Case cases[] = {
        {"idle", true, false, false, 0.35, false},
        {"active", true, true, false, 0.6, true},
        {"hovered", true, false, true, 0.6, true},
        {"disabled", false, false, true, 0.2, false},
        {"disabled and active", false, true, false, 0.2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        leave(s->primaryHalf());
        s->setEnabled(c.enabled);
        s->setActive(c.active);
        if (c.hoverPrimary) enter(s->primaryHalf());
        EXPECT_DOUBLE_EQ(s->dividerOpacity(), c.divider);
        EXPECT_EQ(s->showsOutline(), c.outline);
        // A disabled half never takes the hover.
        EXPECT_EQ(s->isHoveringPrimary(), c.hoverPrimary && c.enabled);
    }
}

TEST_F(BarControls, ABarTooltipShowsItsTextWhileThePointerIsOverTheWidget)
{
    auto* label = add(new QWidget);
    label->setFixedSize(60, 20);
    BarTooltip* tip = barTooltip(label, rig.tooltip.get(), QStringLiteral("Intensity"));
    enter(label);
    EXPECT_EQ(rig.tooltip->text(), QStringLiteral("Intensity"));
    tip->setText(QStringLiteral("Strength"));
    EXPECT_EQ(rig.tooltip->text(), QStringLiteral("Strength"));
    leave(label);
    EXPECT_FALSE(rig.tooltip->isShowing());
}

} // namespace tulvo::bar_button_testing

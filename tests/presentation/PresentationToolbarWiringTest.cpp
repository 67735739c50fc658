#include "PresentationControllerFixture.h"

#include "presentation/PresentationPreferences.h"
#include "presentation/PresentationSettings.h"

namespace tulvo::presentation_testing {

class PresentationToolbarWiringTest : public PresentationControllerFixture {
public:
    FakeToolbar& toolbar()
    {
        EXPECT_NE(windows.toolbar, nullptr);
        return *windows.toolbar;
    }
};

TEST_F(PresentationToolbarWiringTest, TheToolbarShowsOnThePointersDisplayWithTheStoredDock)
{
    PresentationPreferences::setToolbarDock(service(),
                                            PresentationDockPlacement{PresentationToolbarDock::left, 0.25});
    desktop.pointer = QPoint(1500, 20);
    controller().start(true);
    // The current screen is the pointer's display.
    EXPECT_EQ(toolbar().shownOn, kRightDisplay);
    EXPECT_EQ(toolbar().shownDock, (PresentationDockPlacement{PresentationToolbarDock::left, 0.25}));
    EXPECT_EQ(toolbar().callbacks.allowedScreens(), std::vector{kRightDisplay});
}

TEST_F(PresentationToolbarWiringTest, MovingAndDockingTheToolbarAreRemembered)
{
    controller().start(true);
    toolbar().callbacks.onMoved(QPointF(0.5, 1.5));
    EXPECT_EQ(settings().toolbarRelX, 0.5);
    EXPECT_EQ(settings().toolbarRelY, 1.0);
    toolbar().callbacks.onDockChanged(PresentationDockPlacement{PresentationToolbarDock::bottom, 0.75});
    EXPECT_EQ(PresentationPreferences::toolbarDock(settings()),
              (PresentationDockPlacement{PresentationToolbarDock::bottom, 0.75}));
    toolbar().callbacks.onDockChanged(std::nullopt);
    EXPECT_EQ(PresentationPreferences::toolbarDock(settings()), std::nullopt);
}

TEST_F(PresentationToolbarWiringTest, TheToolbarsButtonsDriveTheController)
{
    controller().start(false);
    const PresentationToolbarActions actions = toolbar().actions;
    actions.selectTool(annotation::AnnotationTool::ellipse);
    EXPECT_EQ(controller().mode(), PresentationInputMode::annotate);
    EXPECT_EQ(surface(1).canvas().tool, annotation::AnnotationTool::ellipse);
    actions.selectColor(annotation::colors::white);
    EXPECT_EQ(controller().toolbarModel().color(), annotation::colors::white);
    actions.toggleMode();
    EXPECT_EQ(controller().mode(), PresentationInputMode::passthrough);
    actions.cycleBackdrop();
    EXPECT_EQ(surface(1).backdrop, LiveAnnotationBackdrop::whiteboard);
    actions.toggleMagnifier();
    EXPECT_NE(windows.magnifier, nullptr);

    controller().setMode(PresentationInputMode::annotate);
    surface(1).drawStroke();
    surface(1).drawStroke({400, 400}, {500, 420});
    actions.undo();
    EXPECT_EQ(surface(1).canvas().document().elements.size(), 1u);
    actions.clear();
    EXPECT_FALSE(controller().toolbarModel().hasInk());

    actions.close();
    EXPECT_FALSE(controller().isActive());
    EXPECT_EQ(windows.toolbar, nullptr);
}

TEST_F(PresentationToolbarWiringTest, TheToolbarMenuOffersUndoOnlyWithInkAndNeverRedo)
{
    controller().start(true);
    toolbar().callbacks.onRightClick(QPoint(300, 40));
    ASSERT_EQ(menus.live.size(), 1u);
    const LiveContextMenuContext& context = menus.live.front().context;
    EXPECT_EQ(context.target, LiveContextMenuContext::Target::toolbar());
    EXPECT_FALSE(context.hasInk);
    EXPECT_FALSE(context.canUndo);
    EXPECT_FALSE(context.canRedo);
    EXPECT_EQ(context.environment.scope, PresentationScope::currentScreen);
    EXPECT_EQ(context.environment.magnifier, false);
    EXPECT_EQ(context.environment.effects.size(), 4u);
    EXPECT_EQ(menus.live.front().point, QPoint(300, 40));

    // One menu at a time, until it closes.
    toolbar().callbacks.onRightClick(QPoint(300, 40));
    EXPECT_EQ(menus.live.size(), 1u);
    menus.live.front().closed();
    surface(1).drawStroke();
    toolbar().callbacks.onRightClick(QPoint(300, 40));
    ASSERT_EQ(menus.live.size(), 2u);
    EXPECT_TRUE(menus.live.back().context.canUndo);

    // Its choices: the scope directly, host rows through the canvas.
    menus.live.back().chosen(LiveContextMenuAction::command(LiveContextMenuAction::Kind::toggleScope));
    EXPECT_EQ(PresentationPreferences::scope(settings()), PresentationScope::allScreens);
    EXPECT_EQ(windows.surfaces.size(), 2u);
    menus.live.back().chosen(
        LiveContextMenuAction::command(LiveContextMenuAction::Kind::resetToolbarPosition));
    EXPECT_EQ(toolbar().resets, 1);
    menus.live.back().chosen(LiveContextMenuAction::command(LiveContextMenuAction::Kind::passthrough));
    EXPECT_EQ(controller().mode(), PresentationInputMode::passthrough);

    // Not while inactive.
    const PresentationToolbarCallbacks callbacks = toolbar().callbacks;
    controller().stop();
    callbacks.onRightClick(QPoint(300, 40));
    EXPECT_EQ(menus.live.size(), 2u);
}

TEST_F(PresentationToolbarWiringTest, CanvasMenusGetTheEnvironmentOnlyWhileDrawing)
{
    controller().start(false);
    EXPECT_EQ(controller().contextMenuEnvironment(surface(1).canvas()), std::nullopt);
    controller().setMode(PresentationInputMode::annotate);
    controller().toggleEffect(PresentationEffect::cursor);
    const std::optional<LiveContextMenuEnvironment> environment =
        controller().contextMenuEnvironment(surface(1).canvas());
    ASSERT_TRUE(environment);
    EXPECT_EQ(environment->tools.size(), 10u);
    EXPECT_TRUE(environment->offersBackdrop);
    EXPECT_TRUE(environment->offersPassthrough && environment->offersExit && environment->offersToolbarReset);
    EXPECT_TRUE(environment->offersSnapshot);
    ASSERT_EQ(environment->effects.size(), 4u);
    EXPECT_EQ(environment->effects[0].title, u"present.effects.cursor");
    EXPECT_TRUE(environment->effects[0].isOn);
    EXPECT_EQ(environment->effects[3].keyEquivalent->key, u"4");
    EXPECT_FALSE(environment->effects[3].isOn);
}

TEST_F(PresentationToolbarWiringTest, CanvasMenuActionsOfTheHost)
{
    controller().start(false);
    LiveAnnotationCanvas& canvas = surface(1).canvas();
    controller().perform(LiveContextMenuAction::tool(annotation::AnnotationTool::laser), canvas);
    EXPECT_EQ(controller().mode(), PresentationInputMode::annotate);
    EXPECT_EQ(canvas.tool, annotation::AnnotationTool::laser);
    controller().perform(LiveContextMenuAction::backdrop(LiveAnnotationBackdrop::dim), canvas);
    EXPECT_EQ(surface(1).backdrop, LiveAnnotationBackdrop::dim);
    controller().perform(LiveContextMenuAction::effect(2), canvas);
    EXPECT_TRUE(settings().effectRipple);
    controller().perform(LiveContextMenuAction::effect(9), canvas);
    controller().perform(LiveContextMenuAction::command(LiveContextMenuAction::Kind::toggleMagnifier),
                         canvas);
    EXPECT_NE(windows.magnifier, nullptr);
    controller().perform(LiveContextMenuAction::command(LiveContextMenuAction::Kind::exitPresentation),
                         canvas);
    EXPECT_FALSE(controller().isActive());
}

TEST_F(PresentationToolbarWiringTest, TheEffectsMenuListsTheOfferedEffectsBelowOrAboveItsAnchor)
{
    target = BuildTarget{BuildProduct::tulvo, BuildChannel::appStore};
    controller().start(true);
    controller().toggleEffect(PresentationEffect::spotlight);
    toolbar().actions.presentEffectsMenu(QRect(100, 40, 30, 30));
    ASSERT_EQ(menus.plain.size(), 1u);
    const FakeMenus::Plain& menu = menus.plain.front();
    ASSERT_EQ(menu.items.size(), 3u);
    EXPECT_EQ(menu.items[1], (PresentationMenuItem{u"present.effects.spotlight"_qs, u"2"_qs, 0, 1, true}));
    EXPECT_EQ(menu.topLeft, QPoint(100, 40 + 30 + PresentationController::kMenuAnchorGap));
    menu.chosen(2);
    EXPECT_TRUE(settings().effectRipple);

    // Near the bottom of the display the menu opens above its anchor.
    toolbar().actions.presentEffectsMenu(QRect(100, 850, 30, 30));
    const int height = 3 * FakeMenus::kRowHeight;
    EXPECT_EQ(menus.plain.back().topLeft, QPoint(100, 850 - PresentationController::kMenuAnchorGap - height));
    // Without an anchor, at the pointer.
    toolbar().actions.presentEffectsMenu(std::nullopt);
    EXPECT_EQ(menus.plain.back().topLeft, desktop.pointer);
}

TEST_F(PresentationToolbarWiringTest, MenusFitOnTheAnchorsDisplay)
{
    const std::vector<PresentationScreen> screens{kLeftDisplay, kRightDisplay};
    struct Case {
        QRect anchor;
        int height;
        QPoint expected;
    };
    const Case cases[] = {
        // The left display's free area ends at 900.
        {QRect(10, 800, 20, 20), 76, QPoint(10, 824)},
        {QRect(10, 800, 20, 20), 77, QPoint(10, 719)},
        // The right display is taller.
        {QRect(1500, 800, 20, 20), 200, QPoint(1500, 824)},
        // Off every display: the primary display's bottom is the limit.
        {QRect(-900, 880, 20, 20), 10, QPoint(-900, 866)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PresentationController::menuOrigin(c.anchor, c.height, screens), c.expected);
}

} // namespace tulvo::presentation_testing

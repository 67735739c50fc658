#include "PresentationControllerFixture.h"

#include "presentation/PresentationPreferences.h"

namespace tulvo::presentation_testing {

class PresentationControllerTest : public PresentationControllerFixture {};

TEST_F(PresentationControllerTest, StartTakesTheModeFromItsArgumentElseFromThePreference)
{
    struct Case {
        const char* name;
        std::optional<bool> stored;
        std::optional<bool> annotating;
        PresentationInputMode expected;
    };
    const Case cases[] = {
        {"nothing stored", std::nullopt, std::nullopt, PresentationInputMode::annotate},
        {"stored false", false, std::nullopt, PresentationInputMode::passthrough},
        {"stored false, asked to draw", false, true, PresentationInputMode::annotate},
        {"stored true, asked not to", true, false, PresentationInputMode::passthrough},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored) PresentationPreferences::setStartsAnnotating(service(), *c.stored);
        controller().start(c.annotating);
        EXPECT_TRUE(controller().isActive());
        EXPECT_EQ(controller().mode(), c.expected);
        EXPECT_EQ(controller().toolbarModel().mode(), c.expected);
        const bool draws = c.expected == PresentationInputMode::annotate;
        EXPECT_EQ(surface(1).ignoresMouse, !draws);
        EXPECT_EQ(surface(1).canvas().isDrawingEnabled, draws);
        EXPECT_EQ(windows.frame(1)->visible, draws);
        EXPECT_EQ(controller().menuTitleKey(), u"menu.presentStop");
        controller().stop();
    }
}

TEST_F(PresentationControllerTest, StartLoadsTheRememberedChoicesIntoTheToolbarAndCanvases)
{
    PresentationPreferences::setBackdrop(service(), LiveAnnotationBackdrop::blackboard);
    PresentationPreferences::setLastTool(service(), annotation::AnnotationTool::arrow);
    PresentationPreferences::setLastColor(service(), annotation::colors::green);
    PresentationPreferences::setInkLifetime(service(), 10);
    controller().start();

    const PresentationToolbarModel& model = controller().toolbarModel();
    EXPECT_EQ(model.backdrop(), LiveAnnotationBackdrop::blackboard);
    EXPECT_EQ(model.tool(), annotation::AnnotationTool::arrow);
    EXPECT_EQ(model.color(), annotation::colors::green);
    LiveAnnotationCanvas& canvas = surface(1).canvas();
    EXPECT_EQ(canvas.tool, annotation::AnnotationTool::arrow);
    EXPECT_EQ(canvas.state().currentColor, annotation::colors::green);
    EXPECT_EQ(canvas.elementLifetime(), 10.0);
    EXPECT_EQ(canvas.fontSize, PresentationController::kCanvasFontSize);
    EXPECT_TRUE(canvas.selectionRequiresCommand);
    EXPECT_EQ(canvas.contextMenuHost, &controller());
    EXPECT_EQ(surface(1).backdrop, LiveAnnotationBackdrop::blackboard);
    ASSERT_NE(windows.toolbar, nullptr);
    EXPECT_EQ(windows.toolbar->shownOn, kLeftDisplay);
    EXPECT_EQ(effects->adopted, std::vector<PresentationDisplayID>{1});
    EXPECT_GE(effects->refreshes, 1);
}

TEST_F(PresentationControllerTest, StartWhileRunningOnlyEverSwitchesToDrawing)
{
    controller().start(false);
    const int before = notices;
    controller().start(false);
    controller().start(std::nullopt);
    EXPECT_EQ(notices, before);
    EXPECT_EQ(controller().mode(), PresentationInputMode::passthrough);

    controller().start(true);
    EXPECT_EQ(controller().mode(), PresentationInputMode::annotate);
    EXPECT_EQ(notices, before + 1);
    EXPECT_EQ(windows.surfacesMade, 1);
}

TEST_F(PresentationControllerTest, AStartWithoutDisplaysStaysInactiveAndSaysNothing)
{
    desktop.displays.clear();
    controller().start(true);
    EXPECT_FALSE(controller().isActive());
    EXPECT_EQ(controller().mode(), PresentationInputMode::passthrough);
    EXPECT_EQ(windows.toolbar, nullptr);
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(stateChanges, 0);
    EXPECT_FALSE(keyboard.isWatching());
}

TEST_F(PresentationControllerTest, TheCurrentScreenFollowsThePointerAndAllScreensKeepTheInkThatStays)
{
    desktop.pointer = QPoint(2000, 500);
    controller().start(true);
    ASSERT_EQ(windows.surfaces.size(), 1u);
    EXPECT_EQ(windows.surfaces.front()->displayID(), 2u);
    EXPECT_EQ(windows.toolbar->shownOn, kRightDisplay);
    FakeSurface* right = &surface(2);
    right->drawStroke();
    EXPECT_TRUE(controller().toolbarModel().hasInk());

    controller().toggleScope();
    EXPECT_EQ(PresentationPreferences::scope(settings()), PresentationScope::allScreens);
    ASSERT_EQ(windows.surfaces.size(), 2u);
    EXPECT_EQ(&surface(2), right);
    EXPECT_TRUE(surface(2).canvas().hasStrokes());
    EXPECT_FALSE(surface(1).canvas().hasStrokes());
    EXPECT_TRUE(surface(1).canvas().isDrawingEnabled);
    EXPECT_EQ(controller().orderedSurfaces().front()->displayID(), 1u);

    // Back to one display: the one under the pointer stays with its ink, the other goes.
    controller().toggleScope();
    ASSERT_EQ(windows.surfaces.size(), 1u);
    EXPECT_EQ(&surface(2), right);
    EXPECT_EQ(windows.frame(1), nullptr);
}

TEST_F(PresentationControllerTest, UnpluggingThePresentedDisplayPresentsAnotherOne)
{
    const PresentationScreen third{3, QRect(3360, 0, 800, 600), QRect(3360, 0, 800, 600), 1.0};
    struct Case {
        const char* name;
        QPoint pointerAfter;
        PresentationDisplayID expected;
    };
    const Case cases[] = {
        {"the pointer's display", QPoint(3400, 100), 3},
        {"the first display when the pointer is on none", QPoint(-500, -500), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.displays = {kLeftDisplay, kRightDisplay, third};
        desktop.pointer = QPoint(2000, 500);
        controller().start(true);
        FakeSurface& gone = surface(2);
        gone.drawStroke();
        EXPECT_TRUE(controller().toolbarModel().hasInk());

        desktop.pointer = c.pointerAfter;
        desktop.setDisplays({kLeftDisplay, third});
        EXPECT_EQ(windows.surface(2), nullptr);
        EXPECT_EQ(windows.frame(2), nullptr);
        ASSERT_EQ(windows.surfaces.size(), 1u);
        EXPECT_EQ(windows.surfaces.front()->displayID(), c.expected);
        EXPECT_NE(windows.frame(c.expected), nullptr);
        EXPECT_FALSE(controller().toolbarModel().hasInk());
        // The toolbar leaves the display that went.
        EXPECT_EQ(windows.toolbar->movedTo.back(), c.expected);
        controller().stop();
    }
}

TEST_F(PresentationControllerTest, ADisplayThatChangesSizeKeepsItsSurfaceResized)
{
    controller().start(true);
    FakeSurface* left = &surface(1);
    const PresentationScreen bigger{1, QRect(0, 0, 2560, 1440), QRect(0, 0, 2560, 1400), 1.0};
    desktop.setDisplays({bigger, kRightDisplay});
    EXPECT_EQ(&surface(1), left);
    EXPECT_EQ(left->frame(), bigger.frame);
    EXPECT_EQ(left->canvas().document().pixelSize(), (annotation::Size{2560, 1440}));
    EXPECT_EQ(left->spotlightLayer.layouts, 1);
    EXPECT_EQ(windows.frame(1)->frame, bigger.frame);
    EXPECT_EQ(windows.toolbar->keptWithin, std::vector<PresentationDisplayID>{1});
}

TEST_F(PresentationControllerTest, StopTearsEverythingDownAndBroadcastsTwice)
{
    PresentationPreferences::setScope(service(), PresentationScope::allScreens);
    controller().start(true);
    controller().setMagnifier(true, false);
    surface(1).drawStroke();
    ASSERT_TRUE(controller().toolbarModel().hasInk());
    FakeToolbar* toolbar = windows.toolbar;
    const int noticesBefore = notices;
    const int changesBefore = stateChanges;

    controller().stop();
    EXPECT_EQ(notices - noticesBefore, 2);
    EXPECT_EQ(stateChanges - changesBefore, 2);
    EXPECT_FALSE(controller().isActive());
    EXPECT_FALSE(controller().toolbarModel().hasInk());
    EXPECT_TRUE(windows.surfaces.empty());
    EXPECT_TRUE(windows.frames.empty());
    EXPECT_EQ(windows.toolbar, nullptr);
    EXPECT_NE(toolbar, nullptr);
    EXPECT_EQ(windows.magnifier, nullptr);
    EXPECT_EQ(effects->stops, 1);
    EXPECT_FALSE(keyboard.isWatching());
    EXPECT_FALSE(desktop.isWatchingPresses());
    EXPECT_EQ(controller().menuTitleKey(), u"menu.present");
    // The magnifier was turned off without forgetting that it was wanted... it was never stored.
    EXPECT_FALSE(PresentationPreferences::magnifierEnabled(settings()));

    // The next start makes new, empty surfaces.
    controller().start(true);
    EXPECT_FALSE(surface(1).canvas().hasStrokes());
    EXPECT_EQ(windows.surfacesMade, 4);
}

TEST_F(PresentationControllerTest, OverlayWindowsAreTheSurfacesInDisplayOrderThenTheLens)
{
    const PresentationScreen seven{7, QRect(0, 0, 800, 600), QRect(0, 0, 800, 600), 1.0};
    const PresentationScreen three{3, QRect(800, 0, 800, 600), QRect(800, 0, 800, 600), 1.0};
    desktop.displays = {seven, three};
    PresentationPreferences::setScope(service(), PresentationScope::allScreens);
    EXPECT_TRUE(controller().overlayWindowIDs().empty());

    controller().start(true);
    controller().toggleMagnifier();
    const std::vector<std::uint32_t> expected{*surface(3).windowID(), *surface(7).windowID(),
                                              *windows.magnifier->windowID()};
    EXPECT_EQ(controller().overlayWindowIDs(), expected);
    // Made in the desktop's order, listed in the displays' order.
    EXPECT_GT(expected[0], expected[1]);

    controller().stop();
    EXPECT_TRUE(controller().overlayWindowIDs().empty());
}

TEST_F(PresentationControllerTest, SettingsChangesApplyOnlyWhileRunning)
{
    controller().start(true);
    controller().toggleMagnifier();
    controller().stop();
    const int refreshes = effects->refreshes;
    PresentationPreferences::setInkLifetime(service(), 5);
    controller().settingsDidChange();
    EXPECT_EQ(effects->refreshes, refreshes);

    PresentationPreferences::setInkLifetime(service(), 0);
    controller().start(true);
    surface(1).drawStroke();
    ASSERT_FALSE(surface(1).canvas().state().expiryTimer);
    PresentationPreferences::setInkLifetime(service(), 30);
    PresentationPreferences::setMagnifierZoom(service(), 4);
    PresentationPreferences::setEffect(service(), PresentationEffect::ripple, true);
    controller().settingsDidChange();
    EXPECT_EQ(surface(1).canvas().elementLifetime(), 30.0);
    // The ink already on the screen starts to fade.
    ASSERT_TRUE(surface(1).canvas().state().expiryTimer);
    EXPECT_TRUE(surface(1).canvas().state().expiryTimer->isValid());
    EXPECT_TRUE(controller().toolbarModel().effectsOn());
    ASSERT_NE(windows.magnifier, nullptr);
    EXPECT_EQ(windows.magnifier->zoom, 4.0);
}

TEST_F(PresentationControllerTest, TheExitShortcutsNameReachesTheToolbar)
{
    controller().setExitHotkeyName(QStringLiteral("Ctrl+Alt+P"));
    EXPECT_EQ(controller().toolbarModel().exitHotkey(), QStringLiteral("Ctrl+Alt+P"));
    controller().setExitHotkeyName(std::nullopt);
    EXPECT_EQ(controller().toolbarModel().exitHotkey(), std::nullopt);
}

TEST_F(PresentationControllerTest, CallbacksLeftWithOthersDoNothingOnceTheControllerIsGone)
{
    controller().start(true);
    const PresentationToolbarCallbacks callbacks = windows.toolbar->callbacks;
    const PresentationToolbarActions actions = windows.toolbar->actions;
    ASSERT_EQ(surfaceSupplier().size(), 1u);

    destroyController();
    const int before = toasts.toasts.size();
    actions.toggleMagnifier();
    actions.presentSnapshotMenu(std::nullopt);
    callbacks.onRightClick(QPoint(10, 10));
    EXPECT_EQ(windows.magnifier, nullptr);
    EXPECT_TRUE(menus.plain.empty());
    EXPECT_TRUE(menus.live.empty());
    EXPECT_EQ(static_cast<int>(toasts.toasts.size()), before);
    EXPECT_TRUE(surfaceSupplier().empty());
    // Without the controller the toolbar may go to any display.
    EXPECT_EQ(callbacks.allowedScreens().size(), 2u);
}

} // namespace tulvo::presentation_testing

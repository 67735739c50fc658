#include "PresentationControllerFixture.h"

namespace tulvo::presentation_testing {

// Super is the draw modifier here, as the settings offer by default.
class PresentationInputTest : public PresentationControllerFixture {
protected:
    void startWithDrawModifier(bool annotating)
    {
        controller().setDrawModifier(KeyFlags::control);
        controller().start(annotating);
    }
    // Starts a stroke on the left display without ending it.
    void beginStroke()
    {
        LiveAnnotationCanvas& canvas = surface(1).canvas();
        canvas.mouseDown(LivePointerEvent{{30, 30}, {}, 1});
        canvas.mouseDragged(LivePointerEvent{{200, 160}, {}, 1});
    }
};

TEST_F(PresentationInputTest, HoldingTheDrawModifierDrawsUntilItIsReleased)
{
    startWithDrawModifier(false);
    ASSERT_TRUE(surface(1).ignoresMouse);
    modifiers(KeyFlags::control);
    EXPECT_EQ(controller().mode(), PresentationInputMode::transient);
    EXPECT_FALSE(surface(1).ignoresMouse);
    EXPECT_TRUE(surface(1).canvas().isDrawingEnabled);
    EXPECT_TRUE(windows.frame(1)->visible);

    beginStroke();
    modifiers(0, 1.0);
    EXPECT_EQ(controller().mode(), PresentationInputMode::passthrough);
    EXPECT_TRUE(surface(1).ignoresMouse);
    // The stroke under way was kept, not dropped.
    EXPECT_EQ(surface(1).canvas().state().dragMode, LiveAnnotationCanvas::DragMode::none());
    EXPECT_TRUE(surface(1).canvas().hasStrokes());
    EXPECT_TRUE(controller().toolbarModel().hasInk());
}

TEST_F(PresentationInputTest, DrawingStartsWithTheModifierAloneButExtraModifiersKeepItGoing)
{
    startWithDrawModifier(false);
    modifiers(KeyFlags::shift);
    modifiers(KeyFlags::shift | KeyFlags::control);
    EXPECT_EQ(controller().mode(), PresentationInputMode::passthrough);
    modifiers(0, 1.0);

    modifiers(KeyFlags::control, 1.0);
    ASSERT_EQ(controller().mode(), PresentationInputMode::transient);
    modifiers(KeyFlags::control | KeyFlags::shift, 1.0);
    EXPECT_EQ(controller().mode(), PresentationInputMode::transient);
    // Holding it while drawing is locked on changes nothing.
    controller().setMode(PresentationInputMode::annotate);
    modifiers(0, 1.0);
    modifiers(KeyFlags::control, 1.0);
    EXPECT_EQ(controller().mode(), PresentationInputMode::annotate);
}

TEST_F(PresentationInputTest, AQuickTapTogglesFromTheModeThePressFound)
{
    struct Case {
        const char* name;
        bool startsDrawing;
        PresentationInputMode afterTap;
    };
    const Case cases[] = {
        {"from drawing", true, PresentationInputMode::passthrough},
        // The press has already switched to drawing while held; the tap still locks drawing on.
        {"from passing through", false, PresentationInputMode::annotate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startWithDrawModifier(c.startsDrawing);
        modifiers(KeyFlags::control, 1.0);
        modifiers(0, 0.2);
        EXPECT_EQ(controller().mode(), c.afterTap);
        EXPECT_FALSE(desktop.isWatchingPresses());
        controller().stop();
    }
}

TEST_F(PresentationInputTest, AClickScrollOrKeyDuringTheTapMakesItAPlainRelease)
{
    struct Case {
        const char* name;
        std::function<void(PresentationInputTest&)> spoil;
    };
    const Case cases[] = {
        {"click", [](PresentationInputTest& t) { t.desktop.press(PresentationDesktop::Press::left); }},
        {"scroll", [](PresentationInputTest& t) { t.desktop.press(PresentationDesktop::Press::scroll); }},
        {"key", [](PresentationInputTest& t) { t.globalKey(KeyCodes::v); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startWithDrawModifier(false);
        modifiers(KeyFlags::control, 1.0);
        ASSERT_TRUE(desktop.isWatchingPresses());
        c.spoil(*this);
        modifiers(0, 0.1);
        EXPECT_EQ(controller().mode(), PresentationInputMode::passthrough);
        controller().stop();
    }
    // A slow release is no tap either.
    startWithDrawModifier(true);
    modifiers(KeyFlags::control, 1.0);
    modifiers(0, PresentationController::kTapInterval + 0.01);
    EXPECT_EQ(controller().mode(), PresentationInputMode::annotate);
}

TEST_F(PresentationInputTest, AModifierChangeWithTheTimestampOfTheLastIsHandledOnce)
{
    startWithDrawModifier(false);
    modifiers(KeyFlags::control, 1.0);
    // The same release delivered twice at one time would be a tap the second time round.
    modifiers(0, 0);
    EXPECT_EQ(controller().mode(), PresentationInputMode::transient);
}

TEST_F(PresentationInputTest, WhileAMenuIsOpenModifiersWaitUntilItCloses)
{
    startWithDrawModifier(false);
    menus.tracking = true;
    modifiers(KeyFlags::control, 1.0);
    EXPECT_EQ(controller().mode(), PresentationInputMode::passthrough);

    menus.tracking = false;
    desktop.flags = KeyFlags::control;
    controller().contextMenuDidClose(surface(1).canvas());
    EXPECT_EQ(controller().mode(), PresentationInputMode::transient);
    desktop.flags = 0;
    controller().contextMenuDidClose(surface(1).canvas());
    EXPECT_EQ(controller().mode(), PresentationInputMode::passthrough);
}

TEST_F(PresentationInputTest, WithoutADrawModifierHoldingAndTappingDoNothing)
{
    controller().start(false);
    modifiers(KeyFlags::control, 1.0);
    modifiers(0, 0.1);
    EXPECT_EQ(controller().mode(), PresentationInputMode::passthrough);
}

TEST_F(PresentationInputTest, LeavingDrawingWithATextFieldOpenKeepsTheSurfacesTakingInput)
{
    controller().start(true);
    controller().applyTool(annotation::AnnotationTool::text);
    LiveAnnotationCanvas& canvas = surface(1).canvas();
    canvas.mouseDown(LivePointerEvent{{300, 300}, {}, 1});
    canvas.mouseUp(LivePointerEvent{{300, 300}, {}, 1});
    ASSERT_TRUE(canvas.isEditingText());

    controller().setMode(PresentationInputMode::passthrough);
    EXPECT_FALSE(surface(1).ignoresMouse);
    EXPECT_TRUE(surface(1).allowsKey);
    EXPECT_TRUE(canvas.isDrawingEnabled);
    // The frames follow the mode all the same.
    EXPECT_FALSE(windows.frame(1)->visible);
}

TEST_F(PresentationInputTest, PassingThroughClearsTheSelectionAndHandsTheKeyboardBack)
{
    controller().start(true);
    surface(1).drawStroke();
    surface(1).canvas().selectAllElements();
    surface(1).keyWindow = true;
    ASSERT_TRUE(surface(1).allowsKey);
    ASSERT_TRUE(surface(1).drawingCursor);

    controller().setMode(PresentationInputMode::passthrough);
    EXPECT_FALSE(surface(1).canvas().hasSelection());
    EXPECT_EQ(surface(1).resignations, 1);
    EXPECT_FALSE(surface(1).allowsKey);
    EXPECT_FALSE(surface(1).drawingCursor);
    EXPECT_FALSE(surface(1).canvas().isDrawingEnabled);
    EXPECT_GT(windows.toolbar->raised, 0);
}

TEST_F(PresentationInputTest, ToggleAnnotateStartsOrSwitches)
{
    controller().toggleAnnotate();
    EXPECT_TRUE(controller().isActive());
    EXPECT_EQ(controller().mode(), PresentationInputMode::annotate);
    controller().toggleAnnotate();
    EXPECT_EQ(controller().mode(), PresentationInputMode::passthrough);
    controller().toggleAnnotate();
    EXPECT_EQ(controller().mode(), PresentationInputMode::annotate);
    controller().toggle();
    EXPECT_FALSE(controller().isActive());
}

} // namespace tulvo::presentation_testing

#include "PresentationControllerFixture.h"

#include "presentation/PresentationPreferences.h"
#include "presentation/PresentationSettings.h"

namespace tulvo::presentation_testing {

class PresentationDrawingTest : public PresentationControllerFixture {
public:
    std::optional<QString> storedTool() const { return settings().lastTool; }
    void wait(double seconds) { clock->advance(seconds); }
};

TEST_F(PresentationDrawingTest, OnlyAToolThatStaysChosenIsRememberedAndNeverTheEraser)
{
    controller().start(true);
    controller().applyTool(annotation::AnnotationTool::freehand);
    wait(0.1);
    controller().applyTool(annotation::AnnotationTool::highlighter);
    wait(0.29);
    EXPECT_EQ(storedTool(), std::nullopt);
    wait(0.02);
    EXPECT_EQ(storedTool(), u"highlighter");

    controller().applyTool(annotation::AnnotationTool::eraser);
    wait(PresentationController::kSaveToolDelay + 0.01);
    EXPECT_EQ(storedTool(), u"highlighter");

    // Clearing leaves the eraser for the tool chosen before it.
    surface(1).drawStroke();
    controller().clearAll();
    EXPECT_EQ(controller().toolbarModel().tool(), annotation::AnnotationTool::highlighter);
    EXPECT_EQ(surface(1).canvas().tool, annotation::AnnotationTool::highlighter);
    EXPECT_FALSE(controller().toolbarModel().hasInk());
}

TEST_F(PresentationDrawingTest, StoppingDropsAToolChosenAMomentAgo)
{
    controller().start(true);
    controller().applyTool(annotation::AnnotationTool::arrow);
    controller().stop();
    wait(1);
    EXPECT_EQ(storedTool(), std::nullopt);
}

TEST_F(PresentationDrawingTest, ChoosingAToolWhilePassingThroughStartsDrawing)
{
    controller().start(false);
    controller().selectTool(annotation::AnnotationTool::rectangle);
    EXPECT_EQ(controller().mode(), PresentationInputMode::annotate);
    EXPECT_EQ(surface(1).canvas().tool, annotation::AnnotationTool::rectangle);
}

TEST_F(PresentationDrawingTest, ColoursCycleThroughThePalette)
{
    struct Case {
        annotation::RGBAColor from;
        bool backward;
        annotation::RGBAColor expected;
    };
    const annotation::RGBAColor custom{0.3, 0.3, 0.3, 1};
    const Case cases[] = {
        {annotation::colors::black, false, annotation::colors::red},
        {annotation::colors::red, true, annotation::colors::black},
        {annotation::colors::green, false, annotation::colors::blue},
        {custom, false, annotation::colors::red},
        {custom, true, annotation::colors::red},
    };
    controller().start(true);
    for (const Case& c : cases) {
        controller().selectColor(c.from);
        controller().cycleColor(c.backward);
        EXPECT_EQ(controller().toolbarModel().color(), c.expected);
        EXPECT_EQ(surface(1).canvas().state().currentColor, c.expected);
    }
    EXPECT_EQ(PresentationPreferences::lastColor(settings()), annotation::colors::red);
    // A colour outside the palette is drawn with but not remembered.
    controller().selectColor(custom);
    EXPECT_EQ(surface(1).canvas().state().currentColor, custom);
    EXPECT_EQ(PresentationPreferences::lastColor(settings()), annotation::colors::red);
}

TEST_F(PresentationDrawingTest, BackdropsCycleWithoutTheDimmedOne)
{
    const std::pair<LiveAnnotationBackdrop, LiveAnnotationBackdrop> cases[] = {
        {LiveAnnotationBackdrop::none, LiveAnnotationBackdrop::whiteboard},
        {LiveAnnotationBackdrop::whiteboard, LiveAnnotationBackdrop::blackboard},
        {LiveAnnotationBackdrop::blackboard, LiveAnnotationBackdrop::none},
        {LiveAnnotationBackdrop::dim, LiveAnnotationBackdrop::whiteboard},
    };
    controller().start(true);
    for (const auto& [from, expected] : cases) {
        controller().setBackdrop(from);
        controller().cycleBackdrop();
        EXPECT_EQ(controller().toolbarModel().backdrop(), expected);
        EXPECT_EQ(surface(1).backdrop, expected);
        EXPECT_EQ(PresentationPreferences::backdrop(settings()), expected);
    }
}

TEST_F(PresentationDrawingTest, TurningTheMagnifierOnTwiceMakesOneLensAndOneBroadcast)
{
    controller().start(true);
    const int before = notices;
    controller().setMagnifier(true, true);
    FakeMagnifier* lens = windows.magnifier;
    ASSERT_NE(lens, nullptr);
    EXPECT_EQ(lens->starts, 1);
    EXPECT_EQ(lens->zoom, PresentationPreferences::kDefaultMagnifierZoom);
    EXPECT_EQ(notices, before + 1);

    controller().setMagnifier(true, true);
    EXPECT_EQ(windows.magnifier, lens);
    EXPECT_EQ(notices, before + 1);
    EXPECT_TRUE(PresentationPreferences::magnifierEnabled(settings()));
    EXPECT_TRUE(controller().toolbarModel().magnifier());

    controller().toggleMagnifier();
    EXPECT_EQ(windows.magnifier, nullptr);
    EXPECT_FALSE(PresentationPreferences::magnifierEnabled(settings()));
    EXPECT_EQ(notices, before + 2);

    // A magnifier left on comes back with the next start.
    controller().toggleMagnifier();
    controller().stop();
    EXPECT_EQ(windows.magnifier, nullptr);
    controller().start(true);
    EXPECT_NE(windows.magnifier, nullptr);
}

TEST_F(PresentationDrawingTest, EffectsToggleOnlyWhenOffered)
{
    target = BuildTarget{BuildProduct::tulvo, BuildChannel::appStore};
    controller().start(true);
    controller().toggleEffect(PresentationEffect::keyDisplay);
    controller().toggleEffectItem(PresentationEffects::tag(PresentationEffect::keyDisplay));
    EXPECT_FALSE(settings().effectKeyDisplay);
    EXPECT_FALSE(controller().toolbarModel().effectsOn());

    controller().toggleEffectItem(PresentationEffects::tag(PresentationEffect::ripple));
    EXPECT_TRUE(settings().effectRipple);
    EXPECT_TRUE(controller().toolbarModel().effectsOn());
    controller().toggleEffect(PresentationEffect::ripple);
    EXPECT_FALSE(settings().effectRipple);
    EXPECT_FALSE(controller().toolbarModel().effectsOn());
}

TEST_F(PresentationDrawingTest, UndoWithThePointerOffEveryDisplayActsOnTheFirst)
{
    PresentationPreferences::setScope(service(), PresentationScope::allScreens);
    controller().start(true);
    surface(1).drawStroke();
    surface(2).drawStroke();
    desktop.pointer = QPoint(-100, 5000);
    controller().undo();
    EXPECT_FALSE(surface(1).canvas().hasStrokes());
    EXPECT_TRUE(surface(2).canvas().hasStrokes());
    EXPECT_TRUE(controller().toolbarModel().hasInk());
    controller().redo();
    EXPECT_TRUE(surface(1).canvas().hasStrokes());
}

} // namespace tulvo::presentation_testing

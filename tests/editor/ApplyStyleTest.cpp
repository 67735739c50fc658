// Changing a style value: the control, the tool's memory and the selected elements change together,
// with the undo steps and stored defaults that go with each kind of change.

#include "StyleTestSupport.h"

namespace tulvo::editor_testing::apply_style_tests {

using namespace style_support;

using ApplyStyleTest = StyleFixture;

TEST_F(ApplyStyleTest, AStrokeColourRecoloursTheFillOfFilledShapesKeepingItsAlpha)
{
    auto& editor = controller();
    AnnotationStyle halfFilled;
    halfFilled.fillColor = colors::red.withAlpha(0.5);
    const QUuid filled = add(Case::rectangle, halfFilled);
    const QUuid unfilled = add(Case::rectangle);
    const QUuid untouched = add(Case::arrow);
    choose(AnnotationTool::select, filled);
    editor.coSelectedIDs = std::set<QUuid>{unfilled};

    editor.style().setStrokeColor(colors::blue);

    EXPECT_EQ(editor.style().strokeColor(), colors::blue);
    EXPECT_EQ(styleOf(filled).strokeColor, colors::blue);
    EXPECT_EQ(styleOf(filled).fillColor, std::optional(colors::blue.withAlpha(0.5)));
    EXPECT_EQ(styleOf(unfilled).strokeColor, colors::blue);
    EXPECT_EQ(styleOf(unfilled).fillColor, std::nullopt);
    EXPECT_EQ(styleOf(untouched).strokeColor, colors::red);
    EXPECT_TRUE(editor.canUndo);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(storedDefaults().strokeColor, colors::red)
        << "recolouring a selection keeps the drawing tools' colour";
}

TEST_F(ApplyStyleTest, AChangeThatLeavesTheSelectionAsItWasRecordsNoUndoStep)
{
    auto& editor = controller();
    const QUuid arrow = add(Case::arrow);
    choose(AnnotationTool::select, arrow);

    // Fill concerns only shapes: the arrow stays as it was.
    editor.style().setFilled(true);
    EXPECT_FALSE(editor.canUndo);
    EXPECT_EQ(styleOf(arrow), AnnotationStyle{});
    // The arrow tool's memory took the switch all the same.
    choose(AnnotationTool::rectangle);
    EXPECT_FALSE(editor.style().fillEnabled);
    choose(AnnotationTool::arrow);
    EXPECT_TRUE(editor.style().fillEnabled);

    choose(AnnotationTool::select, arrow);
    editor.style().setStrokeColor(styleOf(arrow).strokeColor);
    EXPECT_FALSE(editor.canUndo);
    editor.style().setStrokeColor(colors::green);
    EXPECT_TRUE(editor.canUndo);
}

TEST_F(ApplyStyleTest, TheFillSwitchFillsShapesWithTheirOwnStrokeColour)
{
    auto& editor = controller();
    AnnotationStyle green;
    green.strokeColor = colors::green;
    const QUuid ellipse = add(Case::ellipse, green);
    choose(AnnotationTool::select, ellipse);

    editor.style().setFilled(true);
    EXPECT_TRUE(editor.style().fillEnabled);
    EXPECT_EQ(styleOf(ellipse).fillColor, std::optional(colors::green));
    EXPECT_TRUE(editor.canUndo);

    editor.style().setFilled(false);
    EXPECT_EQ(styleOf(ellipse).fillColor, std::nullopt);
    EXPECT_FALSE(editor.style().fillEnabled);
}

TEST_F(ApplyStyleTest, FillOpacityStepsStayBetweenAFloorAndOpaque)
{
    auto& editor = controller();
    AnnotationStyle filled;
    filled.fillColor = colors::red;
    const QUuid rectangle = add(Case::rectangle, filled);
    choose(AnnotationTool::select, rectangle);

    editor.style().adjustFillOpacity(1);
    EXPECT_EQ(styleOf(rectangle).fillColor->alpha, 1.0);
    EXPECT_EQ(editor.style().selectedFillOpacity(), std::nullopt) << "an opaque fill reads as none";

    editor.style().adjustFillOpacity(-100);
    EXPECT_EQ(styleOf(rectangle).fillColor->alpha, 0.05);
    EXPECT_EQ(editor.style().selectedFillOpacity(), std::optional(0.05));
    EXPECT_EQ(editor.style().effectiveFillOpacity(), 0.05);

    // The burst is one undo step.
    ASSERT_TRUE(editor.canUndo);
    advance(AnnotationEditorController::kStyleGestureEndDelay + 0.01);
    editor.performUndo();
    EXPECT_EQ(styleOf(rectangle).fillColor, std::optional(colors::red));
    EXPECT_FALSE(editor.canUndo);
}

TEST_F(ApplyStyleTest, FillOpacityStepsWithoutASelectionConcernOnlyTheShapeTools)
{
    auto& editor = controller();
    choose(AnnotationTool::arrow);
    editor.style().adjustFillOpacity(-2);
    EXPECT_FALSE(editor.style().fillEnabled);
    EXPECT_EQ(editor.style().effectiveFillOpacity(), 1.0);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(defaultsWritten());

    choose(AnnotationTool::rectangle);
    editor.style().adjustFillOpacity(-2);
    EXPECT_TRUE(editor.style().fillEnabled);
    EXPECT_DOUBLE_EQ(*editor.style().selectedFillOpacity(), 0.9);
    EXPECT_DOUBLE_EQ(storedDefaults().toolFillOpacity.value().at(QStringLiteral("rectangle")), 0.9);
    // A new rectangle's fill has that opacity.
    EXPECT_DOUBLE_EQ(editor.currentStyle().fillColor.value().alpha, 0.9);
}

TEST_F(ApplyStyleTest, TheOpacityToggleGoesToHalfOnlyFromNearlyOpaque)
{
    auto& editor = controller();
    const std::pair<double, double> rows[] = {{1, 0.5}, {0.995, 0.5}, {0.99, 1}, {0.7, 1}};
    for (const auto& [from, to] : rows) {
        editor.style().elementOpacity = from;
        editor.style().toggleElementOpacity();
        EXPECT_EQ(editor.style().elementOpacity, to) << "from " << from;
    }
}

TEST_F(ApplyStyleTest, OpacityStepsReachFullTransparencyOnlyOnDrawnKinds)
{
    auto& editor = controller();
    const QUuid arrow = add(Case::arrow);
    AnnotationStyle faint;
    faint.opacity = 0.25;
    const QUuid watermark = add(Case::watermark, faint);
    choose(AnnotationTool::select, arrow);
    editor.coSelectedIDs = std::set<QUuid>{watermark};

    editor.style().elementOpacity = 0.98;
    editor.style().adjustElementOpacity(1);
    EXPECT_EQ(editor.style().elementOpacity, 1.0);

    editor.style().elementOpacity = 0.02;
    editor.style().adjustElementOpacity(-1);
    EXPECT_EQ(editor.style().elementOpacity, 0.0);
    EXPECT_EQ(styleOf(arrow).opacity, 0.0);
    EXPECT_EQ(styleOf(watermark).opacity, 0.25) << "a watermark's opacity is the watermark row's";
}

TEST_F(ApplyStyleTest, ResettingTheOpacityForgetsTheToolsOpacity)
{
    auto& editor = controller();
    choose(AnnotationTool::rectangle);
    editor.style().setElementOpacity(0.4);
    editor.style().resetElementOpacity();
    EXPECT_EQ(editor.style().elementOpacity, 1.0);
    choose(AnnotationTool::ellipse);
    editor.style().elementOpacity = 0.6;
    choose(AnnotationTool::rectangle);
    EXPECT_EQ(editor.style().elementOpacity, 1.0);

    editor.style().setElementOpacity(1.7);
    EXPECT_EQ(editor.style().elementOpacity, 1.0) << "limited to 0...1";
}

TEST_F(ApplyStyleTest, OnlyToolsThatRememberAWidthKeepANewOne)
{
    auto& editor = controller();
    const QUuid badge = add(Case::stepBadge);
    choose(AnnotationTool::text);
    editor.selectedID = badge;
    editor.style().setLineWidth(20);
    EXPECT_EQ(editor.style().lineWidth, 20.0);
    EXPECT_EQ(styleOf(badge).lineWidth, 20.0);
    EXPECT_FALSE(storedDefaults().toolWidths.contains(QStringLiteral("text")));

    choose(AnnotationTool::arrow);
    EXPECT_EQ(editor.style().lineWidth, 12.0);
    editor.style().setLineWidth(30);
    choose(AnnotationTool::rectangle);
    EXPECT_EQ(editor.style().lineWidth, 8.0);
    choose(AnnotationTool::arrow);
    EXPECT_EQ(editor.style().lineWidth, 30.0);
    EXPECT_EQ(storedDefaults().toolWidths.at(QStringLiteral("arrow")), 30.0);
}

TEST_F(ApplyStyleTest, EffectIntensityIsRoundedForTheEffectInHand)
{
    struct Row {
        AnnotationTool tool;
        double value;
        double shown;
    };
    const Row rows[] = {
        {AnnotationTool::mosaic, 12.5, 13},     {AnnotationTool::mosaic, 12.4, 12},
        {AnnotationTool::blur, 7.5, 8},         {AnnotationTool::blur, 30.49, 30},
        {AnnotationTool::magnifier, 2.34, 2.3}, {AnnotationTool::magnifier, 2.36, 2.4},
        {AnnotationTool::magnifier, 2.25, 2.3},
    };
    auto& editor = controller();
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "tool " << int(row.tool) << " value " << row.value);
        choose(row.tool);
        editor.style().setEffectIntensity(row.value);
        EXPECT_DOUBLE_EQ(editor.style().effectIntensity(), row.shown);
    }
}

TEST_F(ApplyStyleTest, EffectIntensityReachesOnlyElementsOfTheEffectInHand)
{
    auto& editor = controller();
    const QUuid mosaic = add(Case::mosaic);
    const QUuid blur = add(Case::blur);
    choose(AnnotationTool::select, mosaic);
    editor.coSelectedIDs = std::set<QUuid>{blur};
    editor.style().setEffectIntensity(40.2);
    EXPECT_EQ(styleOf(mosaic).mosaicBlockSize, 40.0);
    EXPECT_EQ(styleOf(blur).blurRadius, 12.0);
    EXPECT_EQ(storedDefaults().mosaicBlockSize, 40.0);
}

TEST_F(ApplyStyleTest, EffectIntensityWithoutAnEffectDoesNothing)
{
    auto& editor = controller();
    choose(AnnotationTool::spotlight);
    const int before = changes;
    editor.style().setEffectIntensity(50);
    EXPECT_EQ(changes, before);
    EXPECT_EQ(editor.style().mosaicBlockSize, 16.0);
    EXPECT_FALSE(defaultsWritten());
}

TEST_F(ApplyStyleTest, TheVeilRecoloursEverySpotlightAndIsUndoneInOneStep)
{
    auto& editor = controller();
    const QUuid selected = add(Case::spotlight);
    const QUuid other = add(Case::spotlight);
    const QUuid arrow = add(Case::arrow);
    choose(AnnotationTool::select, selected);

    // A slider drag with the spotlight selected: the drag is one step.
    editor.beginStyleGesture();
    editor.style().setSpotlightVeilOpacity(0.6);
    editor.style().setSpotlightVeilOpacity(0.7);
    editor.endStyleGesture();
    for (const QUuid& id : {selected, other}) {
        EXPECT_EQ(styleOf(id).fillColor, std::optional(colors::black.withAlpha(0.7)));
    }
    EXPECT_EQ(styleOf(arrow).fillColor, std::nullopt);
    EXPECT_EQ(storedDefaults().spotlightVeilOpacity, std::optional(0.7));
    ASSERT_TRUE(editor.canUndo);
    advance(1);
    editor.performUndo();
    EXPECT_EQ(styleOf(other).fillColor, std::nullopt);
    EXPECT_FALSE(editor.canUndo);
}

TEST_F(ApplyStyleTest, TheVeilChangedWithNothingSelectedIsUndoneInOneStep)
{
    auto& editor = controller();
    const QUuid spotlight = add(Case::spotlight);
    choose(AnnotationTool::spotlight);

    editor.beginStyleGesture();
    for (double opacity : {0.55, 0.6, 0.65}) {
        editor.style().setSpotlightVeilOpacity(opacity);
        advance(0.1);
    }
    editor.endStyleGesture();
    EXPECT_EQ(styleOf(spotlight).fillColor, std::optional(colors::black.withAlpha(0.65)));
    advance(AnnotationEditorController::kColorGestureCommitDelay);
    ASSERT_TRUE(editor.canUndo);
    editor.performUndo();
    EXPECT_EQ(styleOf(spotlight).fillColor, std::nullopt);
    EXPECT_FALSE(editor.canUndo);
}

TEST_F(ApplyStyleTest, AVeilThatChangesNothingIsNeitherDrawnNorRecorded)
{
    auto& editor = controller();
    choose(AnnotationTool::spotlight);
    editor.style().setSpotlightVeilOpacity(0.7);
    EXPECT_EQ(changes, 0) << "no spotlight to recolour";

    AnnotationStyle veiled;
    veiled.fillColor = colors::black.withAlpha(0.7);
    add(Case::spotlight, veiled);
    editor.style().setSpotlightVeilOpacity(0.7);
    advance(1);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(editor.canUndo);
}

TEST_F(ApplyStyleTest, TheCensorSwitchConvertsTheSelectionAndKeepsIt)
{
    auto& editor = controller();
    AnnotationStyle soft;
    soft.blurRadius = 25;
    const QUuid mosaic = add(Case::mosaic, soft);
    const QUuid arrow = add(Case::arrow);
    choose(AnnotationTool::select, mosaic);
    editor.coSelectedIDs = std::set<QUuid>{arrow};

    editor.style().setCensorBlur(true);

    EXPECT_EQ(stored(mosaic).kind.kind(), Case::blur);
    EXPECT_EQ(stored(arrow).kind.kind(), Case::arrow);
    EXPECT_EQ(editor.tool(), AnnotationTool::blur);
    EXPECT_EQ(editor.selectedID(), std::optional(mosaic));
    EXPECT_EQ(editor.coSelectedIDs(), std::set<QUuid>{arrow});
    EXPECT_EQ(editor.style().blurRadius, 25.0) << "the controls show the converted element";
    EXPECT_TRUE(editor.canUndo);

    editor.style().setCensorBlur(false);
    EXPECT_EQ(stored(mosaic).kind.kind(), Case::mosaic);
    EXPECT_EQ(editor.tool(), AnnotationTool::mosaic);
}

TEST_F(ApplyStyleTest, TheCensorSwitchWithoutASelectionOnlyChangesTheTool)
{
    auto& editor = controller();
    const QUuid mosaic = add(Case::mosaic);
    choose(AnnotationTool::mosaic);
    editor.style().setCensorBlur(true);
    EXPECT_EQ(editor.tool(), AnnotationTool::blur);
    EXPECT_EQ(stored(mosaic).kind.kind(), Case::mosaic);
    EXPECT_FALSE(editor.canUndo);
    EXPECT_TRUE(defaultsWritten());
}

TEST_F(ApplyStyleTest, ALiveColourDragIsOneStep)
{
    auto& editor = controller();
    const QUuid arrow = add(Case::arrow);
    choose(AnnotationTool::select, arrow);

    for (const RGBAColor& color : {colors::yellow, colors::green, colors::blue}) {
        editor.style().setStrokeColorLive(color);
        advance(0.2);
    }
    EXPECT_EQ(styleOf(arrow).strokeColor, colors::blue);
    EXPECT_TRUE(editor.canUndo) << "the drag so far is one step";
    advance(AnnotationEditorController::kColorGestureCommitDelay);
    ASSERT_TRUE(editor.canUndo);
    EXPECT_TRUE(defaultsWritten());
    editor.performUndo();
    EXPECT_EQ(styleOf(arrow).strokeColor, colors::red);
    EXPECT_FALSE(editor.canUndo);
}

TEST_F(ApplyStyleTest, ASwatchClickDuringALiveDragCommitsTheDragFirst)
{
    auto& editor = controller();
    const QUuid arrow = add(Case::arrow);
    choose(AnnotationTool::select, arrow);
    editor.style().setStrokeColorLive(colors::green);
    editor.style().setStrokeColor(colors::blue);
    editor.performUndo();
    EXPECT_EQ(styleOf(arrow).strokeColor, colors::green);
    EXPECT_TRUE(editor.canUndo);
    editor.performUndo();
    EXPECT_EQ(styleOf(arrow).strokeColor, colors::red);
}

TEST_F(ApplyStyleTest, WatermarkValuesReachOnlyWatermarks)
{
    auto& editor = controller();
    const QUuid watermark = add(Case::watermark);
    const QUuid text = add(Case::text);
    choose(AnnotationTool::select, watermark);
    editor.coSelectedIDs = std::set<QUuid>{text};

    editor.style().setWatermarkOpacity(0.4);
    editor.style().setWatermarkAngle(15);

    EXPECT_EQ(styleOf(watermark).opacity, 0.4);
    EXPECT_EQ(styleOf(watermark).watermarkAngle, 15.0);
    EXPECT_EQ(styleOf(text).opacity, 1.0);
    EXPECT_EQ(styleOf(text).watermarkAngle, -45.0);
    EXPECT_EQ(storedDefaults().watermarkAngle, std::optional(15.0));
    EXPECT_FALSE(editor.canUndo) << "sliders make their step through a style gesture";
}

TEST_F(ApplyStyleTest, AFontSizeGoesToTheSelectionAndIsRememberedForItsTool)
{
    auto& editor = controller();
    const QUuid badge = add(Case::stepBadge);
    choose(AnnotationTool::select, badge);
    editor.style().setTextFontSize(50);
    EXPECT_EQ(styleOf(badge).fontSize, 50.0);

    choose(AnnotationTool::text);
    EXPECT_EQ(editor.style().textFontSize, 40.0);
    choose(AnnotationTool::stepBadge);
    EXPECT_EQ(editor.style().textFontSize, 50.0);
}

} // namespace tulvo::editor_testing::apply_style_tests

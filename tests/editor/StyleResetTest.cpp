// Back to the built-in style: taps on a tool button (a quick second tap resets the tool), whole-tool
// resets and the resets of single switches.

#include "StyleTestSupport.h"

namespace tulvo::editor_testing::style_reset_tests {

using namespace style_support;

using ToolTapTest = StyleFixture;

TEST_F(ToolTapTest, TappingTheActiveToolGoesToSelectAndASecondQuickTapResetsIt)
{
    auto& editor = controller();
    editor.style().setLineWidth(20);
    editor.style().handleToolTap(AnnotationTool::arrow);
    EXPECT_EQ(editor.tool(), AnnotationTool::select);

    advance(0.3);
    editor.style().handleToolTap(AnnotationTool::arrow);
    EXPECT_EQ(editor.tool(), AnnotationTool::arrow);
    EXPECT_EQ(editor.style().lineWidth, 12.0);
    EXPECT_EQ(storedDefaults().toolWidths.at(QStringLiteral("arrow")), 12.0);

    // That double tap used both taps up: a third quick tap is a single one again.
    advance(0.1);
    editor.style().handleToolTap(AnnotationTool::arrow);
    EXPECT_EQ(editor.tool(), AnnotationTool::select);
}

TEST_F(ToolTapTest, TapsOnDifferentToolsOrFarApartAreSingleTaps)
{
    auto& editor = controller();
    editor.setTool(AnnotationTool::rectangle);
    editor.style().setLineWidth(20);
    editor.setTool(AnnotationTool::arrow);

    editor.style().handleToolTap(AnnotationTool::line);
    advance(0.1);
    editor.style().handleToolTap(AnnotationTool::rectangle);
    EXPECT_EQ(editor.tool(), AnnotationTool::rectangle);
    EXPECT_EQ(editor.style().lineWidth, 20.0) << "no reset";

    advance(editor.services().doubleClickInterval + 0.1);
    editor.style().handleToolTap(AnnotationTool::rectangle);
    EXPECT_EQ(editor.tool(), AnnotationTool::select);
    EXPECT_EQ(editor.style().lineWidth, 20.0);
}

TEST_F(ToolTapTest, ADoubleTapClearsTheSelectionBeforeResetting)
{
    auto& editor = controller();
    AnnotationStyle thick;
    thick.lineWidth = 30;
    const QUuid arrow = add(Case::arrow, thick);
    editor.setTool(AnnotationTool::line);
    editor.selectedID = arrow;
    editor.style().handleToolTap(AnnotationTool::arrow);
    editor.style().handleToolTap(AnnotationTool::arrow);
    EXPECT_EQ(editor.tool(), AnnotationTool::arrow);
    EXPECT_EQ(editor.selectedID(), std::nullopt);
    EXPECT_EQ(editor.style().lineWidth, 12.0);
    EXPECT_EQ(styleOf(arrow).lineWidth, 30.0) << "the reset found nothing selected";
    EXPECT_FALSE(editor.canUndo);
}

using ToolResetTest = StyleFixture;

TEST_F(ToolResetTest, ResettingTheArrowToolForgetsEverythingButItsColour)
{
    auto& editor = controller();
    editor.style().setStrokeColor(colors::blue);
    editor.style().setLineWidth(20);
    editor.style().setOutline(false);
    editor.style().setDashed(true);
    editor.style().setShadow(true);
    editor.style().setFilled(true);
    editor.style().setElementOpacity(0.5);
    editor.style().adjustOutlineWidth(5);
    editor.style().adjustDashLength(2);
    editor.style().adjustShadowVector({0, 40});

    editor.style().resetToolToDefault(AnnotationTool::arrow);

    EXPECT_EQ(editor.style().lineWidth, 12.0);
    EXPECT_TRUE(editor.style().outlineEnabled);
    EXPECT_FALSE(editor.style().dashed);
    EXPECT_FALSE(editor.style().shadowEnabled);
    EXPECT_FALSE(editor.style().fillEnabled);
    EXPECT_EQ(editor.style().elementOpacity, 1.0);
    EXPECT_EQ(editor.style().effectiveOutlineWidth(), 3.0);
    EXPECT_EQ(editor.style().effectiveDashLength(), 40.0);
    EXPECT_EQ(editor.style().effectiveShadowRadius(), 4.0);
    EXPECT_EQ(editor.currentStyle().shadowOffset, std::nullopt);
    EXPECT_EQ(editor.style().strokeColor(), colors::blue);
    const auto stored = storedDefaults();
    EXPECT_EQ(stored.toolWidths.at(QStringLiteral("arrow")), 12.0);
    EXPECT_FALSE(stored.toolOutlineWidth.value_or(editor::AnnotationStyleStore::ToolMap<double>{})
                     .contains(QStringLiteral("arrow")));
}

TEST_F(ToolResetTest, AStrokeToolResetReachesSelectedElementsOfThatTool)
{
    auto& editor = controller();
    AnnotationStyle worked;
    worked.strokeColor = colors::green;
    worked.lineWidth = 30;
    worked.opacity = 0.4;
    worked.dashed = true;
    worked.dashLength = 50;
    worked.shadow = true;
    worked.shadowRadius = 9;
    worked.shadowOffset = Size{3, 4};
    worked.rotation = 20;
    worked.midPoints = std::vector<Point>{{200, 150}};
    worked.curvature = 12;
    worked.outline = false;
    worked.outlineWidth = 7;
    worked.fillColor = colors::green;
    const QUuid arrow = add(Case::arrow, worked);
    const QUuid line = add(Case::line, worked);
    const QUuid rectangle = add(Case::rectangle, worked);
    choose(AnnotationTool::select, arrow);
    editor.coSelectedIDs = std::set<QUuid>{line, rectangle};

    editor.style().resetToolToDefault(AnnotationTool::arrow);

    AnnotationStyle expected = worked;
    expected.lineWidth = 12;
    expected.opacity = 1;
    expected.dashed = false;
    expected.dashLength = std::nullopt;
    expected.shadow = false;
    expected.shadowRadius = std::nullopt;
    expected.shadowOffset = std::nullopt;
    expected.rotation = std::nullopt;
    expected.midPoints = std::nullopt;
    expected.outline = true;
    expected.outlineWidth = std::nullopt;
    EXPECT_EQ(styleOf(arrow), expected) << "colour, curvature and an arrow's fill stay";
    EXPECT_EQ(styleOf(line), worked) << "a line is not the arrow tool's";
    EXPECT_EQ(styleOf(rectangle), worked);
    EXPECT_TRUE(editor.canUndo);

    editor.style().resetToolToDefault(AnnotationTool::rectangle);
    EXPECT_EQ(styleOf(rectangle).fillColor, std::nullopt);
    EXPECT_EQ(styleOf(rectangle).lineWidth, 8.0);
}

TEST_F(ToolResetTest, HighlighterStrokesBelongToTheFreehandTool)
{
    auto& editor = controller();
    AnnotationStyle thick;
    thick.lineWidth = 30;
    const QUuid highlighter = add(Case::highlighter, thick);
    choose(AnnotationTool::select, highlighter);

    editor.style().resetToolToDefault(AnnotationTool::highlighter);
    EXPECT_EQ(editor.style().lineWidth, 8.0);
    EXPECT_EQ(styleOf(highlighter), thick);
    EXPECT_FALSE(editor.canUndo) << "nothing changed, so no step";

    editor.style().resetToolToDefault(AnnotationTool::freehand);
    EXPECT_EQ(styleOf(highlighter).lineWidth, 8.0);
    EXPECT_TRUE(editor.canUndo);
}

TEST_F(ToolResetTest, TextLikeResetsSetAndRememberTheirFontSize)
{
    struct Row {
        AnnotationTool tool;
        double size;
    };
    auto& editor = controller();
    for (const Row& row : {Row{AnnotationTool::stepBadge, 32}, Row{AnnotationTool::text, 40}}) {
        SCOPED_TRACE(::testing::Message() << "tool " << int(row.tool));
        choose(row.tool);
        editor.style().setTextFontSize(70);
        editor.style().resetToolToDefault(row.tool);
        EXPECT_EQ(editor.style().textFontSize, row.size);
        choose(AnnotationTool::arrow);
        editor.style().textFontSize = 90;
        choose(row.tool);
        EXPECT_EQ(editor.style().textFontSize, row.size);
    }
}

TEST_F(ToolResetTest, ATextResetReachesTextsAndBadgesAlike)
{
    auto& editor = controller();
    AnnotationStyle worked;
    worked.fontSize = 70;
    worked.opacity = 0.3;
    worked.textOutline = false;
    worked.shadow = true;
    worked.outlineWidth = 5;
    worked.leaderTip = Point{500, 500};
    worked.leaderWidth = 20;
    worked.rotation = 45;
    const QUuid text = add(Case::text, worked);
    const QUuid badge = add(Case::stepBadge, worked);
    choose(AnnotationTool::select, text);
    editor.coSelectedIDs = std::set<QUuid>{badge};

    editor.style().resetToolToDefault(AnnotationTool::stepBadge);

    for (const auto& [id, size] : {std::pair{text, 40.0}, std::pair{badge, 32.0}}) {
        const AnnotationStyle& style = styleOf(id);
        EXPECT_EQ(style.fontSize, size);
        EXPECT_EQ(style.opacity, 1.0);
        EXPECT_TRUE(style.textOutline);
        EXPECT_FALSE(style.shadow);
        EXPECT_EQ(style.outlineWidth, std::nullopt);
        EXPECT_EQ(style.leaderWidth, std::nullopt);
        EXPECT_EQ(style.rotation, std::nullopt);
        EXPECT_EQ(style.leaderTip, worked.leaderTip) << "the leader stays";
    }
}

TEST_F(ToolResetTest, AWatermarkResetKeepsWhereTheWatermarkIs)
{
    auto& editor = controller();
    AnnotationStyle worked;
    worked.fontSize = 80;
    worked.opacity = 0.9;
    worked.watermarkAngle = 10;
    worked.watermarkSpacing = 3;
    worked.watermarkOffset = Size{40, 20};
    worked.textOutline = true;
    worked.shadow = true;
    const QUuid watermark = add(Case::watermark, worked);
    choose(AnnotationTool::select, watermark);
    editor.style().watermarkOpacity = 0.9;
    editor.style().watermarkAngle = 10;

    editor.style().resetToolToDefault(AnnotationTool::watermark);

    EXPECT_EQ(editor.style().watermarkOpacity, 0.25);
    EXPECT_EQ(editor.style().watermarkAngle, -45.0);
    EXPECT_EQ(editor.style().watermarkSpacing, 1.0);
    EXPECT_EQ(editor.style().textFontSize, 40.0);
    const AnnotationStyle& style = styleOf(watermark);
    EXPECT_EQ(style.fontSize, 40.0);
    EXPECT_EQ(style.opacity, 0.25);
    EXPECT_EQ(style.watermarkAngle, -45.0);
    EXPECT_EQ(style.watermarkSpacing, 1.0);
    EXPECT_FALSE(style.textOutline);
    EXPECT_FALSE(style.shadow);
    EXPECT_EQ(style.watermarkOffset, (Size{40, 20}));
}

TEST_F(ToolResetTest, ACensorResetRestoresBothEffects)
{
    auto& editor = controller();
    AnnotationStyle worked;
    worked.mosaicBlockSize = 50;
    worked.blurRadius = 40;
    worked.textOutline = true;
    worked.rotation = 30;
    const QUuid mosaic = add(Case::mosaic, worked);
    const QUuid blur = add(Case::blur, worked);
    choose(AnnotationTool::select, mosaic);
    editor.coSelectedIDs = std::set<QUuid>{blur};
    editor.style().mosaicBlockSize = 50;
    editor.style().blurRadius = 40;

    editor.style().resetToolToDefault(AnnotationTool::blur);

    EXPECT_EQ(editor.style().mosaicBlockSize, 16.0);
    EXPECT_EQ(editor.style().blurRadius, 12.0);
    EXPECT_EQ(styleOf(mosaic).mosaicBlockSize, 16.0);
    EXPECT_EQ(styleOf(mosaic).blurRadius, 40.0) << "a mosaic's blur radius is not its own";
    EXPECT_EQ(styleOf(blur).blurRadius, 12.0);
    EXPECT_EQ(styleOf(blur).mosaicBlockSize, 50.0);
    for (const QUuid& id : {mosaic, blur}) {
        EXPECT_FALSE(styleOf(id).textOutline);
        EXPECT_EQ(styleOf(id).rotation, std::nullopt);
    }
}

TEST_F(ToolResetTest, AMagnifierResetMakesTheLensRoundAgain)
{
    auto& editor = controller();
    AnnotationStyle worked;
    worked.magnifierZoom = 7;
    worked.magnifierOffset = Size{30, 30};
    worked.cornerRadius = 10;
    worked.textOutline = false;
    worked.shadow = false;
    worked.shadowRadius = 10;
    const QUuid magnifier = add(Case::magnifier, worked);
    choose(AnnotationTool::magnifier);
    editor.style().setShadow(false);
    editor.style().setEffectOutline(false);
    editor.selectedID = magnifier;

    editor.style().resetToolToDefault(AnnotationTool::magnifier);

    EXPECT_EQ(editor.style().magnifierZoom, 4.0);
    EXPECT_TRUE(editor.style().shadowEnabled);
    EXPECT_TRUE(editor.style().outlineEnabled);
    const AnnotationStyle& style = styleOf(magnifier);
    EXPECT_EQ(style.magnifierZoom, std::optional(4.0));
    EXPECT_EQ(style.magnifierOffset, std::nullopt);
    EXPECT_EQ(style.cornerRadius, 100000.0);
    EXPECT_TRUE(style.textOutline);
    EXPECT_TRUE(style.shadow);
    EXPECT_EQ(style.shadowRadius, std::nullopt);
}

TEST_F(ToolResetTest, ASpotlightResetVeilsEverySpotlightAndResetsTheSelectedOnes)
{
    auto& editor = controller();
    AnnotationStyle worked;
    worked.fillColor = colors::black.withAlpha(0.9);
    worked.textOutline = true;
    worked.shadow = true;
    worked.rotation = 15;
    const QUuid selected = add(Case::spotlight, worked);
    const QUuid other = add(Case::spotlight, worked);
    choose(AnnotationTool::select, selected);
    editor.style().spotlightVeilOpacity = 0.9;
    const int before = changes;

    editor.style().resetToolToDefault(AnnotationTool::spotlight);

    EXPECT_EQ(editor.style().spotlightVeilOpacity, 0.5);
    for (const QUuid& id : {selected, other}) {
        EXPECT_EQ(styleOf(id).fillColor, std::optional(colors::black.withAlpha(0.5)));
    }
    EXPECT_FALSE(styleOf(selected).textOutline);
    EXPECT_FALSE(styleOf(selected).shadow);
    EXPECT_EQ(styleOf(selected).rotation, std::nullopt);
    EXPECT_TRUE(styleOf(other).textOutline) << "only the veil reaches spotlights that are not selected";
    EXPECT_EQ(styleOf(other).rotation, std::optional(15.0));
    EXPECT_TRUE(editor.canUndo);
    EXPECT_EQ(changes, before + 1);
    EXPECT_EQ(storedDefaults().spotlightVeilOpacity, std::optional(0.5));

    editor.performUndo();
    EXPECT_EQ(styleOf(other), worked);
    EXPECT_FALSE(editor.canUndo);
}

TEST_F(ToolResetTest, ASpotlightResetThatChangesNothingRecordsNoStep)
{
    auto& editor = controller();
    AnnotationStyle veiled;
    veiled.fillColor = colors::black.withAlpha(0.5);
    add(Case::spotlight, veiled);
    choose(AnnotationTool::spotlight);
    editor.style().resetToolToDefault(AnnotationTool::spotlight);
    EXPECT_FALSE(editor.canUndo);
    EXPECT_EQ(changes, 1);
}

TEST_F(ToolResetTest, ResettingTheSelectOrCropToolOnlyStoresTheDefaults)
{
    for (AnnotationTool tool : {AnnotationTool::select, AnnotationTool::crop}) {
        auto& editor = controller();
        const QUuid arrow = add(Case::arrow);
        choose(tool, arrow);
        editor.style().lineWidth = 33;
        editor.style().dashed = true;
        storeStyleData(std::nullopt);
        editor.style().resetToolToDefault(tool);
        EXPECT_EQ(editor.style().lineWidth, 33.0);
        EXPECT_TRUE(editor.style().dashed);
        EXPECT_EQ(styleOf(arrow), AnnotationStyle{});
        EXPECT_TRUE(defaultsWritten()) << "tool " << int(tool);
    }
}

using SwitchResetTest = StyleFixture;

TEST_F(SwitchResetTest, TheDashResetKeepsTheRememberedLength)
{
    auto& editor = controller();
    editor.style().adjustDashLength(1);
    editor.style().resetDashedToDefault();
    EXPECT_FALSE(editor.style().dashed);
    EXPECT_EQ(editor.style().effectiveDashLength(), 44.0);
    EXPECT_EQ(storedDefaults().toolDashed.value().at(QStringLiteral("arrow")), false);
}

TEST_F(SwitchResetTest, TheShadowResetKeepsTheSizeAndTheEffectShadowResetForgetsIt)
{
    auto& editor = controller();
    choose(AnnotationTool::magnifier);
    editor.style().adjustShadowRadius(4);
    editor.style().resetShadowToDefault();
    EXPECT_FALSE(editor.style().shadowEnabled);
    EXPECT_EQ(editor.style().effectiveShadowRadius(), 8.0);

    editor.style().resetEffectShadowToDefault();
    EXPECT_TRUE(editor.style().shadowEnabled) << "a magnifier has a shadow by default";
    EXPECT_EQ(editor.style().effectiveShadowRadius(), 4.0);
}

TEST_F(SwitchResetTest, TheOutlineResetGoesBackToTheToolsDefault)
{
    auto& editor = controller();
    for (const auto& [tool, on] :
         {std::pair{AnnotationTool::line, false}, std::pair{AnnotationTool::arrow, true}}) {
        choose(tool);
        editor.style().setOutline(!on);
        editor.style().adjustOutlineWidth(3);
        editor.style().resetOutlineToDefault();
        EXPECT_EQ(editor.style().outlineEnabled, on) << "tool " << int(tool);
        EXPECT_EQ(editor.style().selectedOutlineWidth(), std::nullopt);
    }
}

TEST_F(SwitchResetTest, SwitchResetsReachTheirKindsInTheSelection)
{
    struct Row {
        const char* name;
        void (EditorStyle::*reset)();
        Case kind;
        std::function<void(AnnotationStyle&)> expected;
    };
    AnnotationStyle worked;
    worked.dashed = true;
    worked.dashLength = 30;
    worked.shadow = true;
    worked.shadowRadius = 6;
    worked.shadowOffset = Size{1, 2};
    worked.outline = false;
    worked.textOutline = false;
    worked.outlineWidth = 9;
    worked.fillColor = colors::blue;
    const Row rows[] = {
        {"dash", &EditorStyle::resetDashedToDefault, Case::image,
         [](AnnotationStyle& s) {
             s.dashed = false;
             s.dashLength = std::nullopt;
         }},
        {"shadow", &EditorStyle::resetShadowToDefault, Case::rectangle,
         [](AnnotationStyle& s) {
             s.shadow = false;
             s.shadowRadius = std::nullopt;
             s.shadowOffset = std::nullopt;
         }},
        {"arrow outline", &EditorStyle::resetOutlineToDefault, Case::arrow,
         [](AnnotationStyle& s) {
             s.outline = true;
             s.outlineWidth = std::nullopt;
         }},
        {"line outline", &EditorStyle::resetOutlineToDefault, Case::line,
         [](AnnotationStyle& s) { s.outlineWidth = std::nullopt; }},
        {"outline of a shape", &EditorStyle::resetOutlineToDefault, Case::ellipse, [](AnnotationStyle&) {}},
        {"fill", &EditorStyle::resetFillToDefault, Case::ellipse,
         [](AnnotationStyle& s) { s.fillColor = std::nullopt; }},
        {"fill of a spotlight", &EditorStyle::resetFillToDefault, Case::spotlight, [](AnnotationStyle&) {}},
        {"text outline", &EditorStyle::resetTextOutlineToDefault, Case::stepBadge,
         [](AnnotationStyle& s) {
             s.textOutline = true;
             s.outlineWidth = std::nullopt;
         }},
        {"text outline of a watermark", &EditorStyle::resetTextOutlineToDefault, Case::watermark,
         [](AnnotationStyle&) {}},
        {"watermark outline", &EditorStyle::resetWatermarkOutlineToDefault, Case::watermark,
         [](AnnotationStyle& s) { s.outlineWidth = std::nullopt; }},
        {"effect outline of a blur", &EditorStyle::resetEffectOutlineToDefault, Case::blur,
         [](AnnotationStyle& s) { s.outlineWidth = std::nullopt; }},
        {"effect shadow", &EditorStyle::resetEffectShadowToDefault, Case::text,
         [](AnnotationStyle& s) {
             s.shadow = false;
             s.shadowRadius = std::nullopt;
             s.shadowOffset = std::nullopt;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto& editor = controller();
        const QUuid id = add(row.kind, worked);
        choose(AnnotationTool::select, id);
        (editor.style().*row.reset)();
        AnnotationStyle expected = worked;
        row.expected(expected);
        EXPECT_EQ(styleOf(id), expected);
    }
}

TEST_F(SwitchResetTest, AnEffectOutlineResetUnderTheMagnifierTurnsTheRimOn)
{
    auto& editor = controller();
    AnnotationStyle bare;
    bare.textOutline = false;
    const QUuid magnifier = add(Case::magnifier, bare);
    const QUuid mosaic = add(Case::mosaic, bare);
    choose(AnnotationTool::select, magnifier);
    editor.coSelectedIDs = std::set<QUuid>{mosaic};
    editor.style().resetEffectOutlineToDefault();
    EXPECT_TRUE(editor.style().outlineEnabled);
    EXPECT_TRUE(styleOf(magnifier).textOutline);
    EXPECT_TRUE(styleOf(mosaic).textOutline) << "the style tool's default reaches every selected effect";
}

} // namespace tulvo::editor_testing::style_reset_tests

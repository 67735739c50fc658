// The dash, shadow and outline switches and their scroll and drag adjusters, for the tool in hand
// and for the selection.

#include "StyleTestSupport.h"

#include <cmath>

namespace tulvo::editor_testing::style_adjuster_tests {

using namespace style_support;

using StyleAdjusterTest = StyleFixture;

TEST_F(StyleAdjusterTest, TheAliasesOfTheSwitchesFollowThem)
{
    auto& editor = controller();
    EXPECT_TRUE(editor.style().outlineEnabled);
    EXPECT_FALSE(editor.style().dashed);
    EXPECT_FALSE(editor.style().shadowEnabled);
    EXPECT_FALSE(editor.style().fillEnabled);
    for (bool on : {false, true}) {
        editor.style().outlineEnabled = on;
        editor.style().shadowEnabled = !on;
        EXPECT_EQ(editor.style().textOutlineEnabled(), on);
        EXPECT_EQ(editor.style().effectOutlineEnabled(), on);
        EXPECT_EQ(editor.style().effectShadowEnabled(), !on);
    }
}

TEST_F(StyleAdjusterTest, ASwitchWithNothingSelectedIsRememberedAndStoredWithoutAnUndoStep)
{
    auto& editor = controller();
    choose(AnnotationTool::rectangle);
    editor.style().setDashed(true);
    editor.style().setDashed(false);
    EXPECT_FALSE(editor.style().dashed);
    EXPECT_EQ(storedDefaults().toolDashed.value().at(QStringLiteral("rectangle")), false);
    EXPECT_FALSE(editor.canUndo);

    editor.style().setShadow(true);
    choose(AnnotationTool::ellipse);
    EXPECT_FALSE(editor.style().shadowEnabled);
    choose(AnnotationTool::rectangle);
    EXPECT_TRUE(editor.style().shadowEnabled);
}

TEST_F(StyleAdjusterTest, EachOutlineSwitchReachesOnlyItsKinds)
{
    struct Row {
        const char* name;
        void (EditorStyle::*setter)(bool);
        std::vector<Case> changed;
    };
    const Row rows[] = {
        {"shape outline", &EditorStyle::setOutline, {Case::arrow, Case::line}},
        {"text outline", &EditorStyle::setTextOutline, {Case::text, Case::stepBadge, Case::watermark}},
        {"effect outline",
         &EditorStyle::setEffectOutline,
         {Case::mosaic, Case::blur, Case::magnifier, Case::spotlight}},
    };
    const Case all[] = {Case::arrow,     Case::line,   Case::rectangle, Case::text,      Case::stepBadge,
                        Case::watermark, Case::mosaic, Case::blur,      Case::magnifier, Case::spotlight};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto& editor = controller();
        editor.document.modify([](AnnotationDocument& d) { d.elements.clear(); });
        AnnotationStyle off;
        off.outline = false;
        off.textOutline = false;
        std::set<QUuid> ids;
        std::map<QUuid, Case> kinds;
        for (Case kind : all) {
            const QUuid id = add(kind, off);
            ids.insert(id);
            kinds[id] = kind;
        }
        choose(AnnotationTool::select);
        editor.coSelectedIDs = ids;
        (editor.style().*row.setter)(true);
        for (const auto& [id, kind] : kinds) {
            const bool expected = std::ranges::find(row.changed, kind) != row.changed.end();
            const bool shown =
                kind == Case::arrow || kind == Case::line ? styleOf(id).outline : styleOf(id).textOutline;
            EXPECT_EQ(shown, expected) << "kind " << int(kind);
        }
    }
}

TEST_F(StyleAdjusterTest, AnOutlineSwitchOnAKindWithoutOutlineRecordsNoStep)
{
    auto& editor = controller();
    const QUuid rectangle = add(Case::rectangle);
    choose(AnnotationTool::select, rectangle);
    editor.style().outlineEnabled = false;
    editor.style().setOutline(true);
    EXPECT_TRUE(editor.style().outlineEnabled);
    EXPECT_EQ(styleOf(rectangle), AnnotationStyle{});
    EXPECT_FALSE(editor.canUndo);
    // The rectangle tool's memory took it.
    choose(AnnotationTool::rectangle);
    EXPECT_TRUE(editor.style().outlineEnabled);
}

TEST_F(StyleAdjusterTest, OutlineWidthStepsStartFromTheWidthDerivedForTheTool)
{
    struct Row {
        AnnotationTool tool;
        double derived;
    };
    const Row rows[] = {
        {AnnotationTool::arrow, 3},       {AnnotationTool::text, 6},
        {AnnotationTool::stepBadge, 3.2}, {AnnotationTool::watermark, 40.0 / 12},
        {AnnotationTool::mosaic, 4},      {AnnotationTool::magnifier, 4},
        {AnnotationTool::rectangle, 2},
    };
    auto& editor = controller();
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "tool " << int(row.tool));
        choose(row.tool);
        editor.style().outlineEnabled = false;
        EXPECT_DOUBLE_EQ(editor.style().effectiveOutlineWidth(), row.derived);
        EXPECT_EQ(editor.style().selectedOutlineWidth(), std::nullopt);
        editor.style().adjustOutlineWidth(1);
        EXPECT_DOUBLE_EQ(editor.style().effectiveOutlineWidth(), row.derived + 1);
        EXPECT_TRUE(editor.style().outlineEnabled);
        const auto stored = storedDefaults();
        const QString name = rawName(row.tool);
        EXPECT_DOUBLE_EQ(stored.toolOutlineWidth.value().at(name), row.derived + 1);
        EXPECT_TRUE(stored.toolOutline.value().at(name));
    }
    EXPECT_FALSE(editor.canUndo);
}

TEST_F(StyleAdjusterTest, AWatermarksOutlineDerivesFromTheWatermarkInTheDocument)
{
    auto& editor = controller();
    AnnotationStyle big;
    big.fontSize = 120;
    add(Case::watermark, big);
    choose(AnnotationTool::watermark);
    EXPECT_DOUBLE_EQ(editor.style().effectiveOutlineWidth(), 10);
}

TEST_F(StyleAdjusterTest, OutlineWidthsStayWithinTheirRange)
{
    auto& editor = controller();
    editor.style().adjustOutlineWidth(-100);
    EXPECT_EQ(editor.style().effectiveOutlineWidth(), 1.0);
    editor.style().adjustOutlineWidth(100);
    EXPECT_EQ(editor.style().effectiveOutlineWidth(), 24.0);
}

TEST_F(StyleAdjusterTest, OutlineWidthStepsReachOnlyElementsWithAnOutline)
{
    auto& editor = controller();
    AnnotationStyle plain;
    plain.outline = false;
    const QUuid arrow = add(Case::arrow, plain);
    const QUuid rectangle = add(Case::rectangle, plain);

    // A rectangle as the primary element: nothing to adjust, not even the memory.
    choose(AnnotationTool::select, rectangle);
    editor.coSelectedIDs = std::set<QUuid>{arrow};
    editor.style().outlineEnabled = false;
    editor.style().adjustOutlineWidth(1);
    EXPECT_EQ(styleOf(arrow), plain);
    EXPECT_FALSE(editor.style().outlineEnabled);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(defaultsWritten());

    // The arrow as the primary element: it takes the outline, the co-selected rectangle nothing.
    editor.selectedID = arrow;
    editor.coSelectedIDs = std::set<QUuid>{rectangle};
    editor.style().adjustOutlineWidth(2);
    EXPECT_TRUE(styleOf(arrow).outline);
    EXPECT_EQ(styleOf(arrow).outlineWidth, std::optional(5.0))
        << "3 derived from the arrow width 12, then 2 more";
    EXPECT_EQ(styleOf(rectangle), plain);
    EXPECT_EQ(editor.style().selectedOutlineWidth(), std::optional(5.0));
}

TEST_F(StyleAdjusterTest, NoAdjusterAppliesToTheSelectOrCropToolWithNothingSelected)
{
    auto& editor = controller();
    for (AnnotationTool tool : {AnnotationTool::select, AnnotationTool::crop}) {
        choose(tool);
        editor.style().outlineEnabled = false;
        editor.style().adjustOutlineWidth(1);
        editor.style().adjustShadowRadius(1);
        editor.style().adjustShadowVector({30, 40});
        editor.style().adjustDashLength(1);
        EXPECT_FALSE(editor.style().outlineEnabled);
        EXPECT_FALSE(editor.style().shadowEnabled);
        EXPECT_FALSE(editor.style().dashed);
    }
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(defaultsWritten());
}

TEST_F(StyleAdjusterTest, AShadowDragSetsRadiusAndDirectionTogether)
{
    struct Row {
        Size drag;
        double radius;
        Size offset;
    };
    const Row rows[] = {
        {{3, 0}, 1, {0.75, 0}},
        {{60, 80}, 100.0 / 6, {7.5, 10}},
        {{300, 0}, 24, {18, 0}},
        {{0, -12}, 2, {0, -1.5}},
    };
    auto& editor = controller();
    const QUuid arrow = add(Case::arrow);
    choose(AnnotationTool::select, arrow);
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "drag " << row.drag.width << ", " << row.drag.height);
        editor.style().adjustShadowVector(row.drag);
        const AnnotationStyle& style = styleOf(arrow);
        EXPECT_TRUE(style.shadow);
        EXPECT_DOUBLE_EQ(style.shadowRadius.value(), row.radius);
        EXPECT_DOUBLE_EQ(style.shadowOffset->width, row.offset.width);
        EXPECT_DOUBLE_EQ(style.shadowOffset->height, row.offset.height);
        EXPECT_TRUE(editor.style().shadowEnabled);
    }
}

TEST_F(StyleAdjusterTest, AShadowDragTooShortChangesNothing)
{
    auto& editor = controller();
    editor.style().adjustShadowVector({0.3, 0.3});
    EXPECT_FALSE(editor.style().shadowEnabled);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(defaultsWritten());
}

TEST_F(StyleAdjusterTest, AShadowRadiusStepKeepsTheOffsetsDirection)
{
    auto& editor = controller();
    AnnotationStyle shadowed;
    shadowed.shadow = true;
    shadowed.shadowRadius = 4;
    shadowed.shadowOffset = Size{6, 8};
    const QUuid arrow = add(Case::arrow, shadowed);
    const QUuid flat = add(Case::arrow);
    choose(AnnotationTool::select, arrow);
    editor.coSelectedIDs = std::set<QUuid>{flat};

    editor.style().adjustShadowRadius(2);

    EXPECT_EQ(styleOf(arrow).shadowRadius, std::optional(6.0));
    EXPECT_DOUBLE_EQ(styleOf(arrow).shadowOffset->width, 2.7);
    EXPECT_DOUBLE_EQ(styleOf(arrow).shadowOffset->height, 3.6);
    EXPECT_TRUE(styleOf(flat).shadow);
    EXPECT_EQ(styleOf(flat).shadowRadius, std::optional(6.0));
    EXPECT_EQ(styleOf(flat).shadowOffset, std::nullopt) << "an element without an offset gets none";
}

TEST_F(StyleAdjusterTest, AShadowRadiusStepWithNothingRememberedStartsFromFour)
{
    auto& editor = controller();
    EXPECT_EQ(editor.style().effectiveShadowRadius(), 4.0);
    editor.style().adjustShadowRadius(2);
    EXPECT_EQ(editor.style().effectiveShadowRadius(), 6.0);
    EXPECT_TRUE(editor.style().shadowEnabled);
    EXPECT_EQ(editor.currentStyle().shadowOffset, std::nullopt);
    editor.style().adjustShadowRadius(-100);
    EXPECT_EQ(editor.style().effectiveShadowRadius(), 1.0);

    // After a drag the remembered offset follows each radius step.
    editor.style().adjustShadowVector({0, 80});
    editor.style().adjustShadowRadius(-100);
    EXPECT_EQ(editor.currentStyle().shadowOffset, std::optional(Size{0, 0.75}));
}

TEST_F(StyleAdjusterTest, DashStepsStopAtTheToolsLimit)
{
    struct Row {
        AnnotationTool tool;
        double first;
        double limit;
    };
    const Row rows[] = {
        {AnnotationTool::arrow, 44, 120},
        {AnnotationTool::freehand, 44, 120},
        {AnnotationTool::text, 40, 60},
        {AnnotationTool::rectangle, 24, 60},
    };
    auto& editor = controller();
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "tool " << int(row.tool));
        choose(row.tool);
        editor.style().adjustDashLength(1);
        EXPECT_EQ(editor.style().effectiveDashLength(), row.first);
        EXPECT_TRUE(editor.style().dashed);
        for (int step = 0; step < 30; ++step)
            editor.style().adjustDashLength(1);
        EXPECT_EQ(editor.style().effectiveDashLength(), row.limit);
        editor.style().adjustDashLength(-50);
        EXPECT_EQ(editor.style().effectiveDashLength(), 4.0);
    }
}

TEST_F(StyleAdjusterTest, ASelectedElementsDashStartsFromItsOwnDefault)
{
    auto& editor = controller();
    const QUuid text = add(Case::text);
    AnnotationStyle wide;
    wide.lineWidth = 10;
    const QUuid ellipse = add(Case::ellipse, wide);
    // The text tool's memory plays no part while an element is selected.
    choose(AnnotationTool::text);
    editor.style().adjustDashLength(3);

    choose(AnnotationTool::select, text);
    EXPECT_EQ(editor.style().selectedDashLength(), std::nullopt);
    EXPECT_EQ(editor.style().effectiveDashLength(), 36.0);
    editor.style().adjustDashLength(1);
    EXPECT_EQ(styleOf(text).dashLength, std::optional(40.0));
    EXPECT_TRUE(styleOf(text).dashed);

    editor.selectedID = ellipse;
    EXPECT_EQ(editor.style().effectiveDashLength(), 25.0);
    EXPECT_EQ(editor.style().effectiveShadowRadius(), 4.0);
}

TEST_F(StyleAdjusterTest, ABurstOfStepsIsOneUndoStep)
{
    auto& editor = controller();
    const QUuid arrow = add(Case::arrow);
    choose(AnnotationTool::select, arrow);
    for (int step = 0; step < 3; ++step) {
        editor.style().adjustOutlineWidth(1);
        advance(0.2);
    }
    EXPECT_EQ(styleOf(arrow).outlineWidth, std::optional(6.0));
    EXPECT_TRUE(editor.canUndo) << "the burst so far is one step";
    advance(0.39);
    editor.style().adjustOutlineWidth(1); // still within the burst
    EXPECT_EQ(styleOf(arrow).outlineWidth, std::optional(7.0));
    advance(1);
    ASSERT_TRUE(editor.canUndo);
    editor.performUndo();
    EXPECT_EQ(styleOf(arrow), AnnotationStyle{});
    EXPECT_FALSE(editor.canUndo);
}

TEST_F(StyleAdjusterTest, ABurstThatEndsWhereItBeganRecordsNoStep)
{
    auto& editor = controller();
    AnnotationStyle dashedArrow;
    dashedArrow.dashed = true;
    dashedArrow.dashLength = 40;
    const QUuid arrow = add(Case::arrow, dashedArrow);
    choose(AnnotationTool::select, arrow);
    editor.style().adjustDashLength(1);
    editor.style().adjustDashLength(-1);
    advance(1);
    EXPECT_EQ(styleOf(arrow), dashedArrow);
    EXPECT_FALSE(editor.canUndo);
}

} // namespace tulvo::editor_testing::style_adjuster_tests

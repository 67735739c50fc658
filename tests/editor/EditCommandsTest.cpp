// Delete, nudge, duplicate, the drawing order of new and moved elements, and the colour cycle.

#include "EditorFixture.h"
#include "EditorTestElements.h"

namespace tulvo::editor_testing {

namespace edit_commands_test {

std::vector<AnnotationKind::Case> kindsOf(const std::vector<AnnotationElement>& elements)
{
    std::vector<AnnotationKind::Case> kinds;
    for (const AnnotationElement& element : elements)
        kinds.push_back(element.kind.kind());
    return kinds;
}

Point segmentStart(const AnnotationElement& element)
{
    return element.geometry.asSegment()->from;
}

} // namespace edit_commands_test

using DeleteCommandTest = EditorFixture;

TEST_F(DeleteCommandTest, RemovesTheWholeSelectionAsOneStepKeepingTheOrderOfTheRest)
{
    elements = {arrowElement({0, 0}, {10, 10}),
                watermarkElement(QStringLiteral("Draft"), {{0, 0}, {1000, 800}}),
                rectangleElement({{5, 5}, {10, 10}}), arrowElement({50, 50}, {60, 60})};
    auto& editor = controller();
    editor.coSelectedIDs = std::set<QUuid>{elements[1].id, QUuid::createUuid()};
    editor.selectedID = elements[3].id;
    editor.deleteSelected();

    EXPECT_EQ(idsOf(editor.document->elements), (std::vector<QUuid>{elements[0].id, elements[2].id}));
    EXPECT_FALSE(editor.selectedID().has_value());
    EXPECT_TRUE(editor.coSelectedIDs().empty());
    EXPECT_TRUE(editor.canUndo);
    EXPECT_EQ(changes, 1);

    editor.performUndo();
    EXPECT_EQ(editor.document->elements, elements);
}

using NudgeCommandTest = EditorFixture;

TEST_F(NudgeCommandTest, ABurstOfNudgesIsOneUndoStep)
{
    elements = {arrowElement({100, 100}, {200, 200}), rectangleElement({{300, 300}, {50, 50}})};
    auto& editor = controller();
    editor.coSelectedIDs = std::set<QUuid>{elements[1].id};
    editor.selectedID = elements[0].id;
    for (int press = 0; press < 10; ++press) {
        editor.nudgeSelected(1, 0);
        advance(0.1);
    }
    EXPECT_EQ(edit_commands_test::segmentStart(editor.document->elements[0]), (Point{110, 100}));
    EXPECT_EQ(*editor.document->elements[1].geometry.asRect(), (Rect{{310, 300}, {50, 50}}));
    EXPECT_EQ(changes, 10);

    ASSERT_TRUE(editor.canUndo);
    editor.performUndo();
    EXPECT_EQ(editor.document->elements, elements);
    EXPECT_FALSE(editor.canUndo);
}

TEST_F(NudgeCommandTest, UndoRightAfterABurstTakesBackTheBurstNotTheStepBefore)
{
    elements = {arrowElement({100, 100}, {200, 200})};
    auto& editor = controller();
    editor.selectedID = elements[0].id;
    editor.duplicateSelected();
    const auto afterDuplicate = editor.document->elements;
    editor.nudgeSelected(0, 10);
    editor.nudgeSelected(0, 10);

    editor.performUndo();
    EXPECT_EQ(editor.document->elements, afterDuplicate);
    // The pending end of the burst does not come back to record a step of its own.
    advance(1);
    EXPECT_TRUE(editor.canUndo);
    EXPECT_TRUE(editor.canRedo);
    editor.performRedo();
    EXPECT_EQ(edit_commands_test::segmentStart(editor.document->elements[1]), (Point{116, 136}));
}

TEST_F(NudgeCommandTest, MovesBendPointsWithTheStrokeButLeavesALeaderTipWhereItPoints)
{
    AnnotationElement callout = textElement(QStringLiteral("Look"), {400, 400});
    callout.style.leaderTip = Point{300, 300};
    elements = {bentArrowElement(), callout};
    auto& editor = controller();
    editor.coSelectedIDs = std::set<QUuid>{elements[0].id};
    editor.selectedID = callout.id;
    editor.nudgeSelected(-10, 5);

    const AnnotationElement& arrow = editor.document->elements[0];
    EXPECT_EQ(*arrow.style.midPoints, (std::vector<Point>{{140, 65}, {240, 145}}));
    const AnnotationElement& text = editor.document->elements[1];
    EXPECT_EQ(*text.geometry.asPoint(), (Point{390, 405}));
    EXPECT_EQ(text.style.leaderTip, (Point{300, 300}));
}

TEST_F(NudgeCommandTest, AWatermarkStopsWithItsCentreTileOnTheImageEdge)
{
    elements = {watermarkElement(QStringLiteral("Draft"), {{0, 0}, {1000, 800}})};
    auto& editor = controller();
    editor.selectedID = elements[0].id;
    for (int press = 0; press < 100; ++press)
        editor.nudgeSelected(10, 0);
    const Size offset = editor.document->elements[0].style.watermarkOffset;
    EXPECT_EQ(offset, editor.transforms().clampWatermarkOffset({5000, 0}));
    EXPECT_GT(offset.width, 0);
    EXPECT_LT(offset.width, 1000);
}

TEST_F(NudgeCommandTest, WithNothingSelectedThatExistsNothingHappens)
{
    elements = {arrowElement({100, 100}, {200, 200})};
    auto& editor = controller();
    editor.selectedID = QUuid::createUuid();
    editor.nudgeSelected(10, 10);
    advance(1);
    EXPECT_EQ(editor.document->elements, elements);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(editor.canUndo);
}

using DuplicateCommandTest = EditorFixture;

TEST_F(DuplicateCommandTest, CopiesOnlyThePrimaryBesideItselfWithLeaderAndBendsAlong)
{
    AnnotationElement callout = textElement(QStringLiteral("Look"), {400, 400});
    callout.style.leaderTip = Point{300, 300};
    callout.style.midPoints = std::vector<Point>{{350, 320}};
    const AnnotationElement bent = bentArrowElement();
    elements = {bent, callout};
    auto& editor = controller();
    editor.coSelectedIDs = std::set<QUuid>{bent.id};
    editor.selectedID = callout.id;
    editor.duplicateSelected();

    ASSERT_EQ(editor.document->elements.size(), 3u);
    const AnnotationElement& copy = editor.document->elements[2];
    EXPECT_NE(copy.id, callout.id);
    EXPECT_EQ(*copy.geometry.asPoint(), (Point{416, 416}));
    EXPECT_EQ(copy.style.leaderTip, (Point{316, 316}));
    EXPECT_EQ(copy.style.midPoints, (std::vector<Point>{{366, 336}}));
    EXPECT_EQ(editor.selectedID(), copy.id);
    EXPECT_EQ(editor.coSelectedIDs(), std::set<QUuid>{bent.id});
    EXPECT_EQ(changes, 1);

    editor.selectedID = bent.id;
    editor.duplicateSelected();
    EXPECT_EQ(editor.document->elements[3].style.midPoints, (std::vector<Point>{{166, 76}, {266, 156}}));

    editor.performUndo();
    editor.performUndo();
    EXPECT_EQ(editor.document->elements, elements);
}

using DrawingOrderTest = EditorFixture;

TEST_F(DrawingOrderTest, NewEffectsJoinTheEffectBlockAndAnnotationsGoOnTop)
{
    using K = AnnotationKind::Case;
    const auto make = [](K kind) {
        switch (kind) {
        case K::mosaic: return mosaicElement({{0, 0}, {50, 50}});
        case K::blur: return blurElement({{0, 0}, {50, 50}});
        default: return arrowElement({0, 0}, {10, 10});
        }
    };
    struct Case {
        const char* name;
        std::vector<K> layers;
        K inserted;
        std::vector<K> expected;
    };
    const std::vector<Case> cases = {
        {"a blur over a mosaic and two arrows",
         {K::mosaic, K::arrow, K::arrow},
         K::blur,
         {K::mosaic, K::blur, K::arrow, K::arrow}},
        {"a blur with no effect yet goes to the bottom",
         {K::arrow, K::arrow},
         K::blur,
         {K::blur, K::arrow, K::arrow}},
        {"an arrow goes on top", {K::mosaic, K::arrow}, K::arrow, {K::mosaic, K::arrow, K::arrow}},
        {"a blur into an empty document", {}, K::blur, {K::blur}},
        // A document made elsewhere may hold an effect above annotations: a new one joins the topmost.
        {"a mosaic above a stray blur",
         {K::mosaic, K::arrow, K::blur},
         K::mosaic,
         {K::mosaic, K::arrow, K::blur, K::mosaic}},
    };
    auto& editor = controller();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<AnnotationElement> layers;
        for (const K kind : c.layers)
            layers.push_back(make(kind));
        editor.document = AnnotationDocument(baseImage, 1, std::nullopt, layers);
        elementClipboard.copy({make(c.inserted)}, clipboard);
        ASSERT_TRUE(editor.pasteElement());
        EXPECT_EQ(edit_commands_test::kindsOf(editor.document->elements), c.expected);
        EXPECT_EQ(editor.element(*editor.selectedID())->kind.kind(), c.inserted);
    }
}

TEST_F(DrawingOrderTest, LayerMovesStayWithinTheirClass)
{
    // m1 m2 a1 a2 a3: effects at the bottom. One step swaps with the neighbour of the same class; a
    // move to the edge stops at the edge of the class.
    struct Case {
        const char* name;
        int selected;
        bool forward;
        bool toEdge;
        std::vector<int> order;
    };
    const std::vector<Case> cases = {
        {"a regular element forward", 2, true, false, {0, 1, 3, 2, 4}},
        {"a regular element back", 3, false, false, {0, 1, 3, 2, 4}},
        {"an effect forward below another effect", 0, true, false, {1, 0, 2, 3, 4}},
        {"an effect back", 1, false, false, {1, 0, 2, 3, 4}},
        {"the top effect forward onto an annotation", 1, true, false, {0, 1, 2, 3, 4}},
        {"the lowest annotation back onto an effect", 2, false, false, {0, 1, 2, 3, 4}},
        {"the topmost forward", 4, true, false, {0, 1, 2, 3, 4}},
        {"the lowest back", 0, false, false, {0, 1, 2, 3, 4}},
        {"the topmost annotation to the back lands right above the effects", 4, false, true, {0, 1, 4, 2, 3}},
        {"the lowest annotation to the front", 2, true, true, {0, 1, 3, 4, 2}},
        {"an effect to the front stays below the annotations", 0, true, true, {1, 0, 2, 3, 4}},
        {"an effect to the back", 1, false, true, {1, 0, 2, 3, 4}},
    };
    const std::vector<AnnotationElement> layers = {
        mosaicElement({{0, 0}, {9, 9}}), blurElement({{0, 0}, {9, 9}}), arrowElement({0, 0}, {1, 1}),
        arrowElement({0, 0}, {2, 2}), rectangleElement({{0, 0}, {3, 3}})};
    auto& editor = controller();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor.document = AnnotationDocument(baseImage, 1, std::nullopt, layers);
        editor.selectedID = layers[c.selected].id;
        editor.changeSelectionLayer(c.forward, c.toEdge);
        std::vector<QUuid> expected;
        for (const int i : c.order)
            expected.push_back(layers[i].id);
        EXPECT_EQ(idsOf(editor.document->elements), expected);
    }
}

TEST_F(DrawingOrderTest, ALayerMoveIsOneUndoStep)
{
    elements = {arrowElement({0, 0}, {1, 1}), arrowElement({0, 0}, {2, 2}), arrowElement({0, 0}, {3, 3})};
    auto& editor = controller();
    editor.selectedID = elements[0].id;
    editor.changeSelectionLayer(true, false);
    EXPECT_EQ(idsOf(editor.document->elements),
              (std::vector<QUuid>{elements[1].id, elements[0].id, elements[2].id}));
    EXPECT_EQ(changes, 1);
    editor.performUndo();
    EXPECT_EQ(editor.document->elements, elements);
}

using ColorCycleTest = EditorFixture;

TEST_F(ColorCycleTest, StepsThroughThePaletteAndColoursTheSelection)
{
    elements = {arrowElement({0, 0}, {10, 10})};
    auto& editor = controller();
    editor.selectedID = elements[0].id;
    editor.style().strokeColor = colors::red;
    editor.cycleColor(false);
    EXPECT_EQ(editor.style().strokeColor(), colors::yellow);
    EXPECT_EQ(editor.document->elements[0].style.strokeColor, colors::yellow);
    EXPECT_TRUE(editor.canUndo);

    editor.style().strokeColor = RGBAColor{1, 0.24, 0.2, 0.5};
    editor.cycleColor(true);
    EXPECT_EQ(editor.style().strokeColor(), colors::black);
}

TEST_F(ColorCycleTest, AColourOutsideThePaletteStartsAtItsFirstColour)
{
    auto& editor = controller();
    editor.style().strokeColor = RGBAColor{0.5, 0.1, 0.9, 1};
    editor.cycleColor(true);
    EXPECT_EQ(editor.style().strokeColor(), colors::red);
    // The colour is remembered at once.
    EXPECT_EQ(storedDefaults()["strokeColor"]["green"], colors::red.green);
}

} // namespace tulvo::editor_testing

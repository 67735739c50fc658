// Drafts while they are drawn: the bend of an arrow or a leader eased on the main queue, leaders of
// badges and text boxes, the text box handed to its inline edit, and the bend-point commands.

#include "EditorFixture.h"
#include "GestureTestSupport.h"

#include "annotation/SegmentCurve.h"

#include <cmath>

namespace tulvo::editor_testing {

using gesture_testing::addElement;

namespace draft_curve_testing {

constexpr double kTick = 1.0 / 60;

// The press, the swing off the chord and the end of an arrow drawn with a bend.
constexpr Point kStart{100, 400};
constexpr Point kSwing{200, 340};
constexpr Point kEnd{400, 400};

// The bend the engine asks for on that path, found with the engine's own gesture.
inline double askedBend()
{
    DraftBendGesture gesture;
    gesture.reset(kStart);
    gesture.update(kStart, kSwing, kSwing);
    return gesture.update(kStart, kEnd, kEnd);
}

} // namespace draft_curve_testing

using namespace draft_curve_testing;

class DraftCurveTest : public EditorFixture {
protected:
    double shownCurvature()
    {
        const auto& elements = controller().document->elements;
        if (elements.empty()) {
            ADD_FAILURE() << "no element drawn";
            return std::nan("");
        }
        return elements.back().style.curvature;
    }

    void drawArrowWithSwing()
    {
        auto& editor = controller();
        editor.setTool(AnnotationTool::arrow);
        editor.pointerDown(kStart, false, false, false);
        editor.pointerDragged(kSwing, false, false);
        editor.pointerDragged(kEnd, false, false);
    }
};

TEST_F(DraftCurveTest, ASwungArrowEasesTowardsItsBendAndLandsExactlyOnIt)
{
    const double asked = askedBend();
    ASSERT_GT(std::abs(asked), 10) << "the path must bend for this test to mean anything";

    drawArrowWithSwing();
    EXPECT_EQ(shownCurvature(), 0) << "the bend is shown only by the ticks";

    changes = 0;
    advance(kTick);
    EXPECT_DOUBLE_EQ(shownCurvature(), 0.22 * asked);
    EXPECT_EQ(changes, 1) << "one redraw per tick";

    double previousGap = std::abs(asked - shownCurvature());
    int ticks = 1;
    while (shownCurvature() != asked && ticks < 200) {
        advance(kTick);
        ++ticks;
        const double gap = std::abs(asked - shownCurvature());
        EXPECT_LT(gap, previousGap);
        previousGap = gap;
    }
    EXPECT_EQ(shownCurvature(), asked);
    EXPECT_LT(ticks, 200);

    const int settled = changes;
    advance(1);
    EXPECT_EQ(changes, settled) << "the ticks stop once the bend is reached";
    controller().pointerUp();
    EXPECT_EQ(shownCurvature(), asked);
}

TEST_F(DraftCurveTest, ReleasingWhileEasingLeavesExactlyTheAskedBend)
{
    const double asked = askedBend();
    drawArrowWithSwing();
    advance(kTick);
    ASSERT_NE(shownCurvature(), asked);
    controller().pointerUp();
    EXPECT_EQ(shownCurvature(), asked);
    const int afterRelease = changes;
    advance(1);
    EXPECT_EQ(changes, afterRelease) << "no tick runs after the release";
}

TEST_F(DraftCurveTest, ShiftStraightensABendingArrowAndSnapsItsAngle)
{
    drawArrowWithSwing();
    advance(10 * kTick);
    ASSERT_NE(shownCurvature(), 0);

    auto& editor = controller();
    editor.pointerDragged({400, 405}, true, false);
    editor.pointerUp();
    ASSERT_EQ(editor.document->elements.size(), 1u);
    const auto& arrow = editor.document->elements.back();
    EXPECT_EQ(arrow.style.curvature, 0);
    const auto* segment = arrow.geometry.asSegment();
    ASSERT_NE(segment, nullptr);
    EXPECT_NEAR(segment->to.y, 400, 1e-9) << "within 2 degrees of level: snapped level";
    EXPECT_NEAR(segment->to.x, 100 + std::hypot(300, 5), 1e-9);
}

TEST_F(DraftCurveTest, ALineNeverBendsWhileDrawn)
{
    auto& editor = controller();
    editor.setTool(AnnotationTool::line);
    editor.pointerDown(kStart, false, false, false);
    editor.pointerDragged(kSwing, false, false);
    editor.pointerDragged(kEnd, false, false);
    const int afterDrag = changes;
    advance(1);
    EXPECT_EQ(changes, afterDrag) << "no easing was started";
    editor.pointerUp();
    EXPECT_EQ(shownCurvature(), 0);
}

TEST_F(DraftCurveTest, ATickAfterTheEditorIsGoneDoesNothing)
{
    int redraws = 0;
    {
        AnnotationEditorController editor(AnnotationDocument(baseImage, 1), services(), std::nullopt, false);
        editor.onChange = [&] { ++redraws; };
        editor.pointerDown(kStart, false, false, false);
        editor.pointerDragged(kSwing, false, false);
        editor.pointerDragged(kEnd, false, false);
    }
    const int beforeTicks = redraws;
    advance(1);
    EXPECT_EQ(redraws, beforeTicks);
}

TEST_F(DraftCurveTest, AStepBadgeGetsALeaderOnlyWhenDraggedAwayFromItsCentre)
{
    auto& editor = controller();
    editor.setTool(AnnotationTool::stepBadge);
    editor.pointerDown({300, 300}, false, false, false);
    ASSERT_EQ(editor.document->elements.size(), 1u);
    editor.pointerDragged({302, 302}, false, false);
    EXPECT_FALSE(editor.document->elements.back().style.leaderTip.has_value()) << "within 3 of the centre";
    editor.pointerDragged({303, 300}, false, false);
    EXPECT_FALSE(editor.document->elements.back().style.leaderTip.has_value()) << "3 from the centre";
    editor.pointerDragged({304, 300}, false, false);
    EXPECT_EQ(editor.document->elements.back().style.leaderTip, (Point{304, 300})) << "4 from the centre";
    editor.pointerDragged({400, 330}, false, false);
    EXPECT_EQ(editor.document->elements.back().style.leaderTip, (Point{400, 330}));
    editor.pointerDragged({420, 335}, false, false);
    EXPECT_EQ(editor.document->elements.back().style.leaderTip, (Point{420, 335})) << "the tip follows";
    editor.pointerUp();
    EXPECT_EQ(editor.document->elements.back().geometry, Geometry::point({300, 300}));
}

TEST_F(DraftCurveTest, ATextBoxGetsALeaderOnlyOutsideItsFrameAndFarEnoughFromThePress)
{
    auto& editor = controller();
    editor.setTool(AnnotationTool::text);
    editor.drafts().beginTextDraft({300, 300});
    ASSERT_EQ(editor.document->elements.size(), 1u);
    const QUuid id = editor.document->elements.front().id;
    EXPECT_EQ(editor.selectedID(), id);
    EXPECT_EQ(editor.drafts().activeDraftID(), id);

    editor.pointerDragged({306, 300}, false, false);
    EXPECT_FALSE(editor.element(id).value().style.leaderTip.has_value()) << "less than 10 from the press";
    editor.pointerDragged({312, 305}, false, false);
    EXPECT_FALSE(editor.element(id).value().style.leaderTip.has_value()) << "inside the text's frame";
    editor.pointerDragged({600, 500}, false, false);
    EXPECT_EQ(editor.element(id).value().style.leaderTip, (Point{600, 500}));
}

TEST_F(DraftCurveTest, TheTextDraftBecomesTheEditedTextWithItsBaselineKept)
{
    auto& editor = controller();
    editor.setTool(AnnotationTool::text);
    editor.style().textFontSize = 55;
    editor.drafts().beginTextDraft({300, 300});
    const QUuid id = editor.document->elements.front().id;

    const auto start = editor.drafts().promoteTextDraftToEdit();
    ASSERT_TRUE(start.has_value());
    EXPECT_TRUE(start->text.isEmpty());
    EXPECT_EQ(start->anchor, (Point{300, 300}));
    EXPECT_EQ(start->fontSize, 55);
    EXPECT_EQ(editor.inlineText().editingTextID(), id);
    EXPECT_EQ(editor.selectedID(), id);
    EXPECT_FALSE(editor.drafts().draftID().has_value());
    EXPECT_FALSE(editor.canUndo) << "the edit's end records the step, not the promotion";

    EXPECT_FALSE(editor.drafts().promoteTextDraftToEdit().has_value()) << "the draft is gone";
}

TEST_F(DraftCurveTest, OnlyATextDraftAtAPointCanBePromoted)
{
    auto& editor = controller();
    EXPECT_FALSE(editor.drafts().promoteTextDraftToEdit().has_value()) << "no draft";
    editor.setTool(AnnotationTool::rectangle);
    editor.pointerDown({100, 100}, false, false, false);
    editor.pointerDragged({200, 200}, false, false);
    EXPECT_FALSE(editor.drafts().promoteTextDraftToEdit().has_value());
    EXPECT_TRUE(editor.drafts().activeDraftID().has_value()) << "the rectangle is still being drawn";
    EXPECT_FALSE(editor.inlineText().editingTextID().has_value());
}

TEST_F(DraftCurveTest, ShiftTurnsAFreehandStrokeIntoAStraightStrokeFromItsFirstPoint)
{
    auto& editor = controller();
    editor.setTool(AnnotationTool::freehand);
    editor.pointerDown({100, 100}, false, false, false);
    editor.pointerDragged({150, 170}, false, false);
    editor.pointerDragged({200, 160}, false, false);
    editor.pointerDragged({300, 103}, true, false);
    ASSERT_EQ(editor.document->elements.size(), 1u);
    const auto& points = *editor.document->elements.back().geometry.asPath();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0], (Point{100, 100}));
    EXPECT_NEAR(points[1].y, 100, 1e-9);
}

TEST_F(DraftCurveTest, BendPointCommandsRecordAStepOnlyWhenTheyChangeSomething)
{
    auto& editor = controller();
    editor.setTool(AnnotationTool::select);
    const QUuid line = addElement(editor, AnnotationKind::line(), Geometry::segment({100, 100}, {500, 100}));
    const QUuid box = addElement(editor, AnnotationKind::rectangle(), Geometry::rect({600, 600, 50, 50}));

    editor.drafts().insertMidPoint({300, 100});
    EXPECT_FALSE(editor.canUndo) << "nothing selected";

    editor.selectedID = box;
    editor.drafts().insertMidPoint({620, 600});
    EXPECT_FALSE(editor.canUndo) << "a box has no bend points";

    editor.selectedID = line;
    changes = 0;
    editor.drafts().insertMidPoint({300, 120});
    ASSERT_TRUE(editor.element(line).value().style.midPoints.has_value());
    EXPECT_EQ(editor.element(line).value().style.midPoints->size(), 1u);
    EXPECT_TRUE(editor.canUndo);
    EXPECT_EQ(changes, 1);

    editor.drafts().removeMidPoint(5);
    editor.drafts().removeMidPoint(0);
    EXPECT_FALSE(editor.element(line).value().style.midPoints.has_value()) << "the last one leaves no list";
    editor.performUndo();
    EXPECT_EQ(editor.element(line).value().style.midPoints->size(), 1u)
        << "the out-of-range removal was no step";
}

TEST_F(DraftCurveTest, StraighteningTakesOutTheBendButLeavesBendPoints)
{
    auto& editor = controller();
    AnnotationStyle straight;
    const QUuid flat =
        addElement(editor, AnnotationKind::arrow(), Geometry::segment({100, 100}, {500, 100}), straight);
    editor.selectedID = flat;
    editor.drafts().straightenSelectedCurve();
    EXPECT_FALSE(editor.canUndo);

    AnnotationStyle bent;
    bent.curvature = 40;
    bent.midPoints = std::vector<Point>{{300, 200}};
    const QUuid curved =
        addElement(editor, AnnotationKind::arrow(), Geometry::segment({100, 300}, {500, 300}), bent);
    editor.selectedID = curved;
    editor.drafts().straightenSelectedCurve();
    EXPECT_EQ(editor.element(curved).value().style.curvature, 0);
    EXPECT_EQ(editor.element(curved).value().style.midPoints, (std::vector<Point>{{300, 200}}));
    EXPECT_TRUE(editor.canUndo);
}

} // namespace tulvo::editor_testing

#include "LiveCoreCanvasFixture.h"

#include "annotation/ElementBounds.h"

#include <cmath>
#include <numbers>

namespace tulvo::live_core_test {

using annotation::Handle;
using annotation::RectHandle;
using Shape = LiveCanvasCursor::Shape;

class LiveCanvasGesturesTest : public LiveCoreCanvas {};

TEST_F(LiveCanvasGesturesTest, ADragDrawsOneUndoStepAndAStillClickLeavesNothing)
{
    canvas().tool = annotation::AnnotationTool::rectangle;
    drag({100, 100}, {200, 150});
    ASSERT_EQ(elements().size(), 1u);
    EXPECT_EQ(*elements()[0].geometry.asRect(), Rect(100, 100, 100, 50));
    EXPECT_EQ(rig->documentChanges, 1);

    click({400, 400});
    EXPECT_EQ(elements().size(), 1u);
    // Told anyway.
    EXPECT_EQ(rig->documentChanges, 2);
    canvas().undo();
    EXPECT_TRUE(elements().empty());
    EXPECT_FALSE(canvas().canUndo());
}

TEST_F(LiveCanvasGesturesTest, TooSmallDraftsAreDiscardedWithoutAnUndoStep)
{
    struct Case {
        annotation::AnnotationTool tool;
        Point to;
        bool kept;
    };
    const Point from{100, 100};
    const Case cases[] = {
        {annotation::AnnotationTool::rectangle, {102, 110}, true},
        {annotation::AnnotationTool::rectangle, {102, 102}, false},
        {annotation::AnnotationTool::ellipse, {110, 101}, true},
        {annotation::AnnotationTool::line, {102.9, 100}, false},
        {annotation::AnnotationTool::line, {103, 100}, true},
        {annotation::AnnotationTool::arrow, {100, 100}, false},
        {annotation::AnnotationTool::freehand, {100, 100}, true},
        {annotation::AnnotationTool::stepBadge, {100, 100}, true},
        {annotation::AnnotationTool::highlighter, {100, 100}, true},
    };
    for (const Case& c : cases) {
        live_canvas_rig::LiveCanvasRig local;
        local.canvas->tool = c.tool;
        local.canvas->mouseDown({from, {}, 1});
        local.canvas->mouseDragged({c.to, {}, 1});
        local.canvas->mouseUp({c.to, {}, 1});
        const std::string name = rawName(c.tool).toStdString();
        EXPECT_EQ(local.canvas->document().elements.size(), c.kept ? 1u : 0u) << name;
        EXPECT_EQ(local.canvas->canUndo(), c.kept) << name;
        EXPECT_EQ(local.documentChanges, 1) << name;
        EXPECT_FALSE(local.canvas->state().draftID.has_value()) << name;
    }
}

TEST_F(LiveCanvasGesturesTest, AStepBadgeTakesTheNextLabelAndALeaderOnceDraggedFarEnough)
{
    canvas().tool = annotation::AnnotationTool::stepBadge;
    click({50, 50});
    press({100, 100});
    dragTo({105, 100});
    ASSERT_EQ(elements().size(), 2u);
    EXPECT_EQ(*elements()[1].kind.string(), u"2"_qs);
    EXPECT_FALSE(elements()[1].style.leaderTip.has_value());
    dragTo({112, 100});
    EXPECT_EQ(elements()[1].style.leaderTip, (Point{112, 100})) << "12 from the centre";
    dragTo({150, 130});
    EXPECT_EQ(elements()[1].style.leaderTip, (Point{150, 130}));
    EXPECT_EQ(elements()[1].geometry, Geometry::point({100, 100}));
    release({150, 130});
    EXPECT_EQ(canvas().nextStepLabel(), u"3"_qs);
}

TEST_F(LiveCanvasGesturesTest, WithSelectionRequiringCtrlAPlainClickDrawsOverAnElement)
{
    const QUuid frame = place({box({100, 100, 200, 100})}).front();
    canvas().selectionRequiresCommand = true;
    click({100, 150});
    EXPECT_EQ(elements().size(), 2u);
    EXPECT_FALSE(canvas().hasSelection());

    click({300, 150}, kCtrl);
    EXPECT_EQ(state().selectedID, frame);
    // A plain press on the selected element moves it.
    press({300, 180});
    EXPECT_EQ(state().dragMode, LiveAnnotationCanvas::DragMode::move());
    release({300, 180});
    EXPECT_EQ(elements().size(), 2u);
}

TEST_F(LiveCanvasGesturesTest, CtrlClicksToggleMembersAndDeselectingThePrimaryPromotesAnother)
{
    const std::vector<QUuid> ids = place({box({100, 100, 50, 50}), box({300, 100, 50, 50})});
    click({100, 125}, kCtrl);
    click({300, 125}, kCtrl);
    EXPECT_EQ(state().selectedID, ids[1]);
    EXPECT_EQ(state().coSelectedIDs, std::set<QUuid>{ids[0]});

    press({300, 125}, kCtrl);
    EXPECT_EQ(state().dragMode, LiveAnnotationCanvas::DragMode::none());
    release({300, 125});
    EXPECT_EQ(state().selectedID, ids[0]);
    EXPECT_TRUE(state().coSelectedIDs.empty());
}

TEST_F(LiveCanvasGesturesTest, DraggingAGroupMovesEveryMemberFromItsPlaceAtThePressInOneStep)
{
    const std::vector<QUuid> ids = place({box({100, 100, 50, 50}), box({300, 300, 50, 50})});
    canvas().selectAllElements();
    press({100, 125});
    dragTo({110, 145});
    dragTo({120, 165});
    release({120, 165});
    EXPECT_EQ(*byID(ids[0]).geometry.asRect(), Rect(120, 140, 50, 50));
    EXPECT_EQ(*byID(ids[1]).geometry.asRect(), Rect(320, 340, 50, 50));
    canvas().undo();
    EXPECT_EQ(*byID(ids[0]).geometry.asRect(), Rect(100, 100, 50, 50));
    EXPECT_EQ(*byID(ids[1]).geometry.asRect(), Rect(300, 300, 50, 50));
}

// Moves go through the editor's move: Shift keeps to the axis the pointer first leaves along, and a
// watermark pasted from the editor and dragged with a group keeps its tiling.
TEST_F(LiveCanvasGesturesTest, MovesFollowTheEditorsMove)
{
    struct Case {
        const char* name;
        bool withWatermark;
        LiveModifiers modifiers;
        Rect moved;
    };
    const Case cases[] = {
        {"free", false, {}, Rect(120, 110, 50, 50)},
        {"shift keeps across", false, kShift, Rect(120, 100, 50, 50)},
        {"watermark in the group", true, {}, Rect(120, 110, 50, 50)},
    };
    for (const Case& c : cases) {
        renew();
        AnnotationElement watermark{QUuid::createUuid(), AnnotationKind::watermark(QStringLiteral("draft")),
                                    Geometry::point({0, 0}), AnnotationStyle{}};
        watermark.style.watermarkOffset = {5, 5};
        std::vector<AnnotationElement> given{box({100, 100, 50, 50})};
        if (c.withWatermark) given.push_back(watermark);
        const std::vector<QUuid> ids = place(given);
        canvas().selectAllElements();
        // On the left edge, clear of its handles.
        press({100, 110});
        ASSERT_EQ(state().dragMode, LiveAnnotationCanvas::DragMode::move()) << c.name;
        // Leaves the press along x first, then wanders off it.
        dragTo({105, 111}, c.modifiers);
        dragTo({120, 120}, c.modifiers);
        release({120, 120});
        EXPECT_EQ(*byID(ids[0]).geometry.asRect(), c.moved) << c.name;
        if (c.withWatermark) {
            EXPECT_EQ(byID(ids[1]).style.watermarkOffset, (annotation::Size{5, 5})) << c.name;
        }
        canvas().undo();
        EXPECT_EQ(*byID(ids[0]).geometry.asRect(), Rect(100, 100, 50, 50)) << c.name;
    }
}

// A bent arrow pasted from the editor, dragged with the selection, keeps its bends on it.
TEST_F(LiveCanvasGesturesTest, ADraggedBentArrowTakesItsBendsAlong)
{
    AnnotationElement arrow{QUuid::createUuid(), AnnotationKind::arrow(),
                            Geometry::segment({300, 300}, {500, 300}), AnnotationStyle{}};
    arrow.style.midPoints = std::vector<Point>{{350, 260}, {450, 340}};
    const std::vector<QUuid> ids = place({box({100, 100, 50, 50}), arrow});
    canvas().selectAllElements();
    press({100, 125});
    dragTo({110, 145});
    dragTo({120, 165});
    release({120, 165});
    EXPECT_EQ(byID(ids[1]).geometry, Geometry::segment({320, 340}, {520, 340}));
    EXPECT_EQ(byID(ids[1]).style.midPoints, (std::vector<Point>{{370, 300}, {470, 380}}));
    canvas().undo();
    EXPECT_EQ(byID(ids[1]).style.midPoints, (std::vector<Point>{{350, 260}, {450, 340}}));
}

TEST_F(LiveCanvasGesturesTest, ErasingTakesTheTopmostOnAClickAndWhatTheRectangleTouchesOnADrag)
{
    const std::vector<QUuid> ids = place({box({100, 100, 100, 100}), box({150, 150, 100, 100})});
    canvas().tool = annotation::AnnotationTool::eraser;
    click({150, 175});
    EXPECT_EQ(order(), std::vector<QUuid>{ids[0]});
    canvas().undo();

    // Picked at the press, but the dragged rectangle never touches it: it stays.
    press({95, 150});
    EXPECT_EQ(state().erasePending, std::set<QUuid>{ids[0]});
    dragTo({60, 400});
    EXPECT_TRUE(state().erasePending.empty());
    release({60, 400});
    EXPECT_EQ(order(), ids);

    drag({400, 400}, {240, 240});
    EXPECT_EQ(order(), std::vector<QUuid>{ids[0]});
    EXPECT_FALSE(state().eraseMarquee.has_value());
}

TEST_F(LiveCanvasGesturesTest, ACtrlMarqueeAddsWhatItTouchesWithTheTopmostAsPrimary)
{
    const std::vector<QUuid> ids =
        place({box({100, 100, 50, 50}), box({300, 300, 50, 50}), box({600, 100, 50, 50})});
    press({50, 50}, kCtrl);
    dragTo({400, 400}, kCtrl);
    EXPECT_EQ(canvas().marqueeRect(), Rect(50, 50, 350, 350));
    release({400, 400});
    EXPECT_EQ(state().selectedID, ids[1]);
    EXPECT_EQ(state().coSelectedIDs, std::set<QUuid>{ids[0]});
    EXPECT_FALSE(canvas().marqueeRect().has_value());

    // A second marquee keeps the primary it began with.
    press({550, 50}, kCtrl);
    dragTo({700, 200}, kCtrl);
    release({700, 200});
    EXPECT_EQ(state().selectedID, ids[1]);
    EXPECT_EQ(state().coSelectedIDs, (std::set<QUuid>{ids[0], ids[2]}));
}

TEST_F(LiveCanvasGesturesTest, AHandleOfTheSingleSelectionResizesItInOneStep)
{
    const QUuid id = place({box({100, 100, 200, 100})}).front();
    click({100, 150});
    ASSERT_EQ(state().selectedID, id);
    EXPECT_EQ(canvas().cursorAt({300, 200}).shape, Shape::arrow);
    press({300, 200});
    EXPECT_EQ(state().dragMode,
              LiveAnnotationCanvas::DragMode::resize(Handle::rect(RectHandle::bottomRight)));
    dragTo({350, 260});
    release({350, 260});
    EXPECT_EQ(*byID(id).geometry.asRect(), Rect(100, 100, 250, 160));
    canvas().undo();
    EXPECT_EQ(*byID(id).geometry.asRect(), Rect(100, 100, 200, 100));
}

TEST_F(LiveCanvasGesturesTest, AResizeKeepsTheOppositeCornerWhereTheEditorWouldGrowFromTheCentre)
{
    // The editor grows a box from its centre with Alt and a lens always; live drawing does neither.
    struct Case {
        const char* name;
        AnnotationKind kind;
        LiveModifiers modifiers;
    };
    for (const Case& c : {Case{"box with Alt", AnnotationKind::rectangle(), {.alt = true}},
                          Case{"lens", AnnotationKind::magnifier(), {}}}) {
        SCOPED_TRACE(c.name);
        renew();
        const QUuid id = place({made(c.kind, Geometry::rect({100, 100, 200, 100}))}).front();
        canvas().selectAllElements();
        press({300, 200}, c.modifiers);
        ASSERT_EQ(state().dragMode,
                  LiveAnnotationCanvas::DragMode::resize(Handle::rect(RectHandle::bottomRight)));
        dragTo({350, 260}, c.modifiers);
        release({350, 260});
        EXPECT_EQ(*byID(id).geometry.asRect(), Rect(100, 100, 250, 160));
    }
}

TEST_F(LiveCanvasGesturesTest, StrokesAndGroupsOfferNoHandles)
{
    const std::vector<QUuid> ids =
        place({made(AnnotationKind::freehand(), Geometry::path({{100, 100}, {200, 100}})),
               box({300, 300, 50, 50})});
    click({100, 100});
    ASSERT_EQ(state().selectedID, ids[0]);
    EXPECT_FALSE(canvas().handleHit({100, 100}).has_value());
    EXPECT_FALSE(canvas().handleHit({200, 100}).has_value());

    canvas().selectAllElements();
    EXPECT_FALSE(canvas().handleHit({350, 350}).has_value());
}

TEST_F(LiveCanvasGesturesTest, ASelectedTextIsGrabbedByCornersOutsideItsBox)
{
    const QUuid id = place({live_canvas_rig::LiveCanvasRig::text(u"Hello"_qs, {100, 100})}).front();
    canvas().selectAllElements();
    const Rect visual = annotation::ElementBounds::visualBox(byID(id)).standardized();
    const Point outsideCorner{visual.maxX() + 8, visual.maxY() + 8};
    EXPECT_EQ(canvas().handleHit(outsideCorner), Handle::rect(RectHandle::bottomRight));
    EXPECT_EQ(canvas().handleHit({visual.minX() - 8, visual.maxY() + 8}),
              Handle::rect(RectHandle::bottomLeft));
    // The box's own corner lies more than the pick radius from the outset one.
    EXPECT_FALSE(canvas().handleHit({visual.maxX() - 4, visual.maxY() - 4}).has_value());
    press(outsideCorner);
    EXPECT_EQ(state().dragMode,
              LiveAnnotationCanvas::DragMode::resize(Handle::rect(RectHandle::bottomRight)));
    release(outsideCorner);
}

TEST_F(LiveCanvasGesturesTest, ALaserStrokeClearsTheSelectionAndRecordsNothing)
{
    place({box({100, 100, 50, 50})});
    canvas().selectAllElements();
    canvas().tool = annotation::AnnotationTool::laser;
    const int changes = rig->documentChanges;
    press({500, 500});
    EXPECT_FALSE(canvas().hasSelection());
    EXPECT_EQ(state().dragMode, LiveAnnotationCanvas::DragMode::laser());
    dragTo({520, 510});
    release({520, 510});
    EXPECT_EQ(rig->documentChanges, changes + 1);
    canvas().undo();
    // The only step was the placing.
    EXPECT_TRUE(elements().empty());
    EXPECT_FALSE(canvas().canUndo());
}

TEST_F(LiveCanvasGesturesTest, WhileDrawingIsOffOnlyTheReleaseIsHeard)
{
    canvas().isDrawingEnabled = false;
    canvas().tool = annotation::AnnotationTool::rectangle;
    std::vector<LiveCanvasCursor> cursors;
    canvas().onCursorChange = [&](const LiveCanvasCursor& cursor) { cursors.push_back(cursor); };
    press({100, 100});
    dragTo({200, 200});
    canvas().mouseMoved({300, 300});
    EXPECT_TRUE(elements().empty());
    EXPECT_TRUE(cursors.empty());
    release({200, 200});
    EXPECT_EQ(rig->documentChanges, 1);
}

TEST_F(LiveCanvasGesturesTest, CursorsFollowTheToolTheSizeAndWhatIsUnderThePointer)
{
    struct Case {
        annotation::AnnotationTool tool;
        std::optional<double> pending;
        Shape shape;
        double diameter;
    };
    const Case cases[] = {
        {annotation::AnnotationTool::freehand, std::nullopt, Shape::brush, 4},
        {annotation::AnnotationTool::line, 10, Shape::brush, 10},
        {annotation::AnnotationTool::highlighter, std::nullopt, Shape::brush, 24},
        {annotation::AnnotationTool::highlighter, 0.5, Shape::brush, 3},
        {annotation::AnnotationTool::stepBadge, std::nullopt, Shape::badge, 36},
        {annotation::AnnotationTool::stepBadge, 4, Shape::badge, 24},
        {annotation::AnnotationTool::text, std::nullopt, Shape::iBeam, 0},
        {annotation::AnnotationTool::arrow, std::nullopt, Shape::crosshair, 0},
        {annotation::AnnotationTool::laser, std::nullopt, Shape::crosshair, 0},
        {annotation::AnnotationTool::eraser, std::nullopt, Shape::crosshair, 0},
    };
    for (const Case& c : cases) {
        live_canvas_rig::LiveCanvasRig local;
        local.canvas->tool = c.tool;
        // The wheel is the public way to a pending size: steps from the base to the wanted size.
        if (c.pending)
            local.canvas->scrollWheel({{0, 0}, 0, *c.pending - local.canvas->baseSize(c.tool), false, {}});
        const LiveCanvasCursor cursor = local.canvas->cursorAt({400, 300});
        EXPECT_EQ(cursor.shape, c.shape) << rawName(c.tool).toStdString();
        EXPECT_EQ(cursor.diameter, c.diameter) << rawName(c.tool).toStdString();
        if (c.shape == Shape::badge) {
            EXPECT_EQ(cursor.label, u"1"_qs);
        }
        if (c.shape == Shape::brush || c.shape == Shape::badge) {
            EXPECT_EQ(cursor.color, annotation::colors::red);
        }
    }

    place({box({100, 100, 50, 50})});
    EXPECT_EQ(canvas().cursorAt({100, 110}).shape, Shape::brush);
    canvas().selectAllElements();
    EXPECT_EQ(canvas().cursorAt({100, 110}).shape, Shape::openHand);
    // The middle of the left edge is a handle.
    EXPECT_EQ(canvas().cursorAt({100, 125}).shape, Shape::arrow);
    canvas().tool = annotation::AnnotationTool::eraser;
    EXPECT_EQ(canvas().cursorAt({100, 125}).shape, Shape::crosshair);
}

class LiveCanvasDraftsTest : public LiveCoreCanvas {};

TEST_F(LiveCanvasDraftsTest, AFreehandStrokeIsStoredSimplified)
{
    press({0, 100});
    for (int x = 1; x < 100; ++x)
        dragTo({double(x), 100 + (x % 2) * 0.1});
    release({99, 100.1});
    const std::vector<Point>& path = *elements().at(0).geometry.asPath();
    EXPECT_LT(path.size(), 10u);
    EXPECT_EQ(path.front(), (Point{0, 100}));
    EXPECT_EQ(path.back(), (Point{99, 100.1}));
}

TEST_F(LiveCanvasDraftsTest, ShiftSnapsALineAtOnceAndReleasingItLetsGo)
{
    canvas().tool = annotation::AnnotationTool::line;
    const double length = 100;
    const double raw = 29 * std::numbers::pi / 180;
    const Point end{100 + length * std::cos(raw), 100 + length * std::sin(raw)};
    press({100, 100});
    dragTo(end);
    EXPECT_EQ(elements()[0].geometry.asSegment()->to, end);

    canvas().updateDraftModifiers(true, false);
    const Point snapped = elements()[0].geometry.asSegment()->to;
    EXPECT_NEAR(snapped.x, 100 + length * std::cos(std::numbers::pi / 6), 1e-9);
    EXPECT_NEAR(snapped.y, 100 + length * std::sin(std::numbers::pi / 6), 1e-9);

    canvas().updateDraftModifiers(false, false);
    EXPECT_EQ(elements()[0].geometry.asSegment()->to, end);
    release(end);

    // Not drafting: nothing happens.
    canvas().updateDraftModifiers(true, false);
    EXPECT_EQ(elements()[0].geometry.asSegment()->to, end);
}

TEST_F(LiveCanvasDraftsTest, ShiftTurnsAFreehandStrokeIntoAStraightSnappedOne)
{
    press({0, 0});
    dragTo({10, 1});
    dragTo({20, 3});
    dragTo({100, 1.5}, kShift);
    EXPECT_EQ(*elements()[0].geometry.asPath(),
              (std::vector<Point>{{0, 0}, {annotation::distance({0, 0}, {100, 1.5}), 0}}));
    release({100, 1.5});
}

TEST_F(LiveCanvasDraftsTest, AnArrowBendEasesTowardsItsTargetAndLandsExactlyOnRelease)
{
    canvas().tool = annotation::AnnotationTool::arrow;
    press({100, 300});
    for (const Point p :
         std::initializer_list<Point>{{120, 280}, {150, 255}, {200, 240}, {250, 255}, {280, 280}, {300, 300}})
        dragTo(p);
    const double target = canvas().draftBend().easing().target;
    ASSERT_GT(std::abs(target), 1);
    EXPECT_EQ(canvas().draftBend().easing().displayed, 0);
    EXPECT_EQ(elements()[0].style.curvature, 0);

    rig->clock->advance(annotation::DraftBendEasing::kStepInterval);
    EXPECT_DOUBLE_EQ(canvas().draftBend().easing().displayed, target * 0.22);
    EXPECT_DOUBLE_EQ(elements()[0].style.curvature, target * 0.22);
    rig->clock->advance(annotation::DraftBendEasing::kStepInterval);
    EXPECT_DOUBLE_EQ(canvas().draftBend().easing().displayed,
                     target * 0.22 + (target - target * 0.22) * 0.22);

    release({300, 300});
    EXPECT_EQ(elements()[0].style.curvature, target);
    EXPECT_FALSE(canvas().draftBend().isEasing());
    EXPECT_EQ(rig->clock->pendingWorkCount(), 0);
}

TEST_F(LiveCanvasDraftsTest, ShiftStraightensABentArrowByEasingBackToZero)
{
    canvas().tool = annotation::AnnotationTool::arrow;
    press({100, 300});
    for (const Point p :
         std::initializer_list<Point>{{120, 280}, {150, 255}, {200, 240}, {250, 255}, {280, 280}, {300, 300}})
        dragTo(p);
    ASSERT_NE(canvas().draftBend().easing().target, 0);
    rig->clock->advance(1);
    ASSERT_EQ(canvas().draftBend().easing().displayed, canvas().draftBend().easing().target);

    canvas().updateDraftModifiers(true, false);
    EXPECT_EQ(canvas().draftBend().easing().target, 0);
    EXPECT_NE(elements()[0].style.curvature, 0);
    rig->clock->advance(1);
    EXPECT_EQ(elements()[0].style.curvature, 0);
    EXPECT_FALSE(canvas().draftBend().isEasing());
    release({300, 300});
}

} // namespace tulvo::live_core_test

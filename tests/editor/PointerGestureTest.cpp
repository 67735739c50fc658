// Press, drag and release on the canvas: selecting, drawing, moving, the marquee and the crop, and
// which gestures become an undo step.

#include "EditorFixture.h"
#include "GestureTestSupport.h"

#include "annotation/SegmentCurve.h"

namespace tulvo::editor_testing {

using gesture_testing::addElement;

namespace pointer_gesture_testing {

// A filled box is hit anywhere inside, so presses in its middle find it.
inline AnnotationStyle filled()
{
    AnnotationStyle style;
    style.fillColor = colors::blue;
    return style;
}

inline void drag(AnnotationEditorController& editor, Point from, Point to, bool constrained = false,
                 bool additive = false)
{
    editor.pointerDown(from, constrained, false, additive);
    editor.pointerDragged(to, constrained, false);
    editor.pointerUp();
}

inline void click(AnnotationEditorController& editor, Point at, bool additive = false)
{
    editor.pointerDown(at, false, false, additive);
    editor.pointerUp();
}

} // namespace pointer_gesture_testing

using namespace pointer_gesture_testing;

class PointerGestureTest : public EditorFixture {
protected:
    std::set<QUuid> selection()
    {
        auto ids = controller().allSelectedIDs();
        return {ids.begin(), ids.end()};
    }
};

TEST_F(PointerGestureTest, AClickWithADragToolLeavesNothingAndRecordsNothing)
{
    for (const auto tool : {AnnotationTool::line, AnnotationTool::arrow, AnnotationTool::rectangle,
                            AnnotationTool::ellipse, AnnotationTool::mosaic, AnnotationTool::blur,
                            AnnotationTool::magnifier, AnnotationTool::spotlight}) {
        SCOPED_TRACE(static_cast<int>(tool));
        auto& editor = controller();
        editor.setTool(tool);
        changes = 0;
        click(editor, {300, 300});
        EXPECT_TRUE(editor.document->elements.empty());
        EXPECT_FALSE(editor.canUndo);
        EXPECT_FALSE(editor.selectedID().has_value());
        EXPECT_EQ(changes, 2) << "the press and the release each redraw once";
    }
}

TEST_F(PointerGestureTest, AClickWithAStrokeToolLeavesADotSelected)
{
    for (const auto tool : {AnnotationTool::freehand, AnnotationTool::highlighter}) {
        SCOPED_TRACE(static_cast<int>(tool));
        auto editor = std::make_unique<AnnotationEditorController>(AnnotationDocument(baseImage, 1),
                                                                   services(), std::nullopt, false);
        editor->setTool(tool);
        click(*editor, {300, 300});
        ASSERT_EQ(editor->document->elements.size(), 1u);
        const auto& dot = editor->document->elements.front();
        ASSERT_NE(dot.geometry.asPath(), nullptr);
        EXPECT_EQ(*dot.geometry.asPath(), (std::vector<Point>{{300, 300}, {300, 300}}));
        EXPECT_EQ(editor->selectedID(), dot.id);
        EXPECT_TRUE(editor->canUndo);
    }
}

TEST_F(PointerGestureTest, AStepBadgeIsPlacedAndSelectedByThePress)
{
    auto& editor = controller();
    editor.setTool(AnnotationTool::stepBadge);
    editor.pointerDown({200, 250}, false, false, false);
    ASSERT_EQ(editor.document->elements.size(), 1u);
    const auto& badge = editor.document->elements.front();
    EXPECT_EQ(badge.kind.kind(), AnnotationKind::Case::stepBadge);
    EXPECT_EQ(badge.geometry, Geometry::point({200, 250}));
    EXPECT_EQ(editor.selectedID(), badge.id);
    editor.pointerUp();
    EXPECT_EQ(editor.document->elements.size(), 1u) << "a point is never too small to keep";
    EXPECT_TRUE(editor.canUndo);

    click(editor, {400, 250});
    ASSERT_EQ(editor.document->elements.size(), 2u);
    EXPECT_EQ(*editor.document->elements[0].kind.string(), QStringLiteral("1"));
    EXPECT_EQ(*editor.document->elements[1].kind.string(), QStringLiteral("2")) << "badges number on";
}

TEST_F(PointerGestureTest, ADrawnElementIsSelectedOnlyAtTheRelease)
{
    auto& editor = controller();
    editor.setTool(AnnotationTool::rectangle);
    editor.pointerDown({100, 100}, false, false, false);
    editor.pointerDragged({160, 220}, false, false);
    ASSERT_EQ(editor.document->elements.size(), 1u);
    const QUuid drawn = editor.document->elements.front().id;
    EXPECT_EQ(editor.drafts().activeDraftID(), drawn);
    EXPECT_FALSE(editor.selectedID().has_value());
    EXPECT_FALSE(editor.canUndo);

    editor.pointerUp();
    EXPECT_EQ(editor.selectedID(), drawn);
    EXPECT_FALSE(editor.drafts().activeDraftID().has_value());
    EXPECT_EQ(editor.document->elements.front().geometry, Geometry::rect({100, 100, 60, 120}));
    EXPECT_TRUE(editor.canUndo);
}

TEST_F(PointerGestureTest, ShiftAndAltShapeTheDraftWhileItIsDrawn)
{
    auto& editor = controller();
    editor.setTool(AnnotationTool::ellipse);
    editor.pointerDown({200, 200}, false, false, false);
    editor.pointerDragged({260, 230}, true, true);
    ASSERT_EQ(editor.document->elements.size(), 1u);
    EXPECT_EQ(editor.document->elements.front().geometry, Geometry::rect({140, 140, 120, 120}))
        << "a square about the press";
    editor.pointerDragged({260, 230}, false, false);
    EXPECT_EQ(editor.document->elements.front().geometry, Geometry::rect({200, 200, 60, 30}))
        << "the modifiers are read on every drag step";
    editor.pointerUp();
}

TEST_F(PointerGestureTest, NewEffectsGoBelowAnnotationsAndAnnotationsOnTop)
{
    auto& editor = controller();
    const QUuid arrow = addElement(editor, AnnotationKind::arrow(), Geometry::segment({0, 700}, {50, 750}));
    editor.setTool(AnnotationTool::blur);
    drag(editor, {300, 300}, {400, 400});
    editor.setTool(AnnotationTool::rectangle);
    drag(editor, {500, 300}, {600, 400});
    const auto& elements = editor.document->elements;
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements[0].kind.kind(), AnnotationKind::Case::blur);
    EXPECT_EQ(elements[1].id, arrow);
    EXPECT_EQ(elements[2].kind.kind(), AnnotationKind::Case::rectangle);
}

TEST_F(PointerGestureTest, APressOnAnUnselectedElementSelectsItAndTakesItsTool)
{
    struct Case {
        AnnotationKind kind;
        Geometry geometry;
        AnnotationTool expectedTool;
    };
    const std::vector<Case> cases = {
        {AnnotationKind::rectangle(), Geometry::rect({100, 100, 200, 100}), AnnotationTool::rectangle},
        {AnnotationKind::highlighter(), Geometry::path({{100, 150}, {300, 150}}), AnnotationTool::freehand},
    };
    for (const Case& c : cases) {
        auto editor = std::make_unique<AnnotationEditorController>(AnnotationDocument(baseImage, 1),
                                                                   services(), std::nullopt, false);
        const QUuid id = addElement(*editor, c.kind, c.geometry, filled());
        const QUuid other =
            addElement(*editor, AnnotationKind::ellipse(), Geometry::rect({600, 600, 50, 50}));
        editor->coSelectedIDs = std::set<QUuid>{other};

        editor->pointerDown({200, 150}, false, false, false);

        EXPECT_EQ(editor->selectedID(), id);
        EXPECT_TRUE(editor->coSelectedIDs().empty());
        EXPECT_EQ(editor->tool(), c.expectedTool);
        editor->pointerUp();
        EXPECT_EQ(editor->document->elements.size(), 2u) << "a press on an element never draws";
        EXPECT_FALSE(editor->canUndo) << "a press without a drag changes nothing";
    }
}

TEST_F(PointerGestureTest, CtrlPressesToggleElementsInAndOutOfTheSelection)
{
    auto& editor = controller();
    editor.setTool(AnnotationTool::select);
    const QUuid a =
        addElement(editor, AnnotationKind::rectangle(), Geometry::rect({100, 100, 100, 100}), filled());
    const QUuid b =
        addElement(editor, AnnotationKind::rectangle(), Geometry::rect({300, 100, 100, 100}), filled());
    const QUuid c =
        addElement(editor, AnnotationKind::rectangle(), Geometry::rect({500, 100, 100, 100}), filled());

    click(editor, {150, 150});
    EXPECT_EQ(editor.selectedID(), a);

    click(editor, {350, 150}, true);
    EXPECT_EQ(editor.selectedID(), b) << "the added element becomes the primary";
    EXPECT_EQ(editor.coSelectedIDs(), std::set<QUuid>{a});

    click(editor, {550, 150}, true);
    EXPECT_EQ(selection(), (std::set<QUuid>{a, b, c}));

    click(editor, {550, 150}, true);
    EXPECT_EQ(selection(), (std::set<QUuid>{a, b})) << "the primary leaves";
    ASSERT_TRUE(editor.selectedID().has_value()) << "one of the others takes its place";
    EXPECT_EQ(editor.coSelectedIDs().size(), 1u);

    const QUuid coMember = *editor.coSelectedIDs().begin();
    const QUuid primary = *editor.selectedID();
    click(editor, {coMember == a ? 150.0 : 350.0, 150}, true);
    EXPECT_EQ(editor.selectedID(), primary) << "a co-selected element leaves without touching the primary";
    EXPECT_TRUE(editor.coSelectedIDs().empty());

    click(editor, {primary == a ? 150.0 : 350.0, 150}, true);
    EXPECT_TRUE(selection().empty()) << "the only selected element leaves: nothing is selected";
    EXPECT_FALSE(editor.canUndo);
}

TEST_F(PointerGestureTest, APlainPressOnAGroupMemberKeepsTheGroupAndMovesItTogether)
{
    auto& editor = controller();
    editor.setTool(AnnotationTool::select);
    const QUuid a =
        addElement(editor, AnnotationKind::rectangle(), Geometry::rect({100, 100, 100, 100}), filled());
    const QUuid b =
        addElement(editor, AnnotationKind::rectangle(), Geometry::rect({300, 100, 100, 100}), filled());
    editor.selectedID = a;
    editor.coSelectedIDs = std::set<QUuid>{b};

    drag(editor, {350, 150}, {360, 170});

    EXPECT_EQ(editor.selectedID(), b);
    EXPECT_EQ(editor.coSelectedIDs(), std::set<QUuid>{a});
    EXPECT_EQ(editor.element(a).value().geometry, Geometry::rect({110, 120, 100, 100}));
    EXPECT_EQ(editor.element(b).value().geometry, Geometry::rect({310, 120, 100, 100}));
    EXPECT_TRUE(editor.canUndo);
}

TEST_F(PointerGestureTest, ACtrlPressOnAMagnifierPansItsSourceAndAPlainPressMovesIt)
{
    auto& editor = controller();
    editor.setTool(AnnotationTool::select);
    AnnotationStyle lensStyle;
    lensStyle.magnifierZoom = 2;
    const QUuid lens =
        addElement(editor, AnnotationKind::magnifier(), Geometry::rect({400, 300, 100, 100}), lensStyle);
    const QUuid other =
        addElement(editor, AnnotationKind::rectangle(), Geometry::rect({100, 100, 50, 50}), filled());
    editor.selectedID = other;

    drag(editor, {450, 350}, {470, 360}, false, true);
    EXPECT_EQ(editor.selectedID(), lens);
    EXPECT_TRUE(editor.coSelectedIDs().empty());
    EXPECT_EQ(editor.element(lens).value().geometry, Geometry::rect({400, 300, 100, 100}));
    EXPECT_EQ(editor.element(lens).value().style.magnifierOffset, (Size{-10, -5}));

    drag(editor, {450, 350}, {470, 360});
    EXPECT_EQ(editor.element(lens).value().geometry, Geometry::rect({420, 310, 100, 100}));
    EXPECT_EQ(editor.element(lens).value().style.magnifierOffset, (Size{-10, -5}));
}

TEST_F(PointerGestureTest, ACtrlPressOnEmptyCanvasStartsAMarqueeWithEveryTool)
{
    for (const auto tool : {AnnotationTool::select, AnnotationTool::arrow, AnnotationTool::text,
                            AnnotationTool::stepBadge, AnnotationTool::crop}) {
        SCOPED_TRACE(static_cast<int>(tool));
        auto editor = std::make_unique<AnnotationEditorController>(AnnotationDocument(baseImage, 1),
                                                                   services(), std::nullopt, false);
        const QUuid kept =
            addElement(*editor, AnnotationKind::rectangle(), Geometry::rect({700, 600, 50, 50}));
        editor->setTool(tool);
        editor->selectedID = kept;

        editor->pointerDown({100, 100}, false, false, true);
        EXPECT_TRUE(editor->isMarqueeSelecting());
        EXPECT_EQ(editor->selectedID(), kept);
        editor->pointerDragged({50, 180}, false, false);
        EXPECT_EQ(editor->marqueeRect(), (Rect{50, 100, 50, 80}));
        editor->pointerUp();

        EXPECT_FALSE(editor->isMarqueeSelecting());
        EXPECT_FALSE(editor->marqueeRect().has_value());
        EXPECT_EQ(editor->document->elements.size(), 1u) << "a marquee never draws";
        EXPECT_FALSE(editor->document->cropRect.has_value()) << "a marquee never crops";
    }
}

TEST_F(PointerGestureTest, APlainPressOnEmptyCanvasWithTheSelectToolOnlyClearsTheSelection)
{
    auto& editor = controller();
    editor.setTool(AnnotationTool::select);
    const QUuid id = addElement(editor, AnnotationKind::rectangle(), Geometry::rect({700, 600, 50, 50}));
    editor.selectedID = id;
    drag(editor, {100, 100}, {300, 300});
    EXPECT_FALSE(editor.selectedID().has_value());
    EXPECT_EQ(editor.element(id).value().geometry, Geometry::rect({700, 600, 50, 50}));
    EXPECT_FALSE(editor.canUndo);
}

TEST_F(PointerGestureTest, ACropDragSetsTheCropAndASlipRestoresTheOneBefore)
{
    struct Case {
        std::optional<Rect> before;
        std::optional<Point> dragTo;
        std::optional<Rect> expected;
        bool recorded;
    };
    const Rect earlier{10, 10, 500, 400};
    const std::vector<Case> cases = {
        {std::nullopt, Point{300, 250}, Rect{100, 100, 200, 150}, true},
        {std::nullopt, Point{103, 400}, std::nullopt, false},
        {earlier, Point{400, 102}, earlier, false},
        {earlier, std::nullopt, earlier, false},
        {earlier, Point{20, 30}, Rect{20, 30, 80, 70}, true},
    };
    for (const Case& c : cases) {
        auto editor = std::make_unique<AnnotationEditorController>(AnnotationDocument(baseImage, 1, c.before),
                                                                   services(), std::nullopt, false);
        editor->setTool(AnnotationTool::crop);
        editor->pointerDown({100, 100}, false, false, false);
        if (c.dragTo) editor->pointerDragged(*c.dragTo, false, false);
        editor->pointerUp();
        EXPECT_EQ(editor->document->cropRect, c.expected);
        EXPECT_EQ(editor->canUndo, c.recorded);
    }
}

TEST_F(PointerGestureTest, TheCropToolNeverHitsAnElement)
{
    auto& editor = controller();
    const QUuid id =
        addElement(editor, AnnotationKind::rectangle(), Geometry::rect({0, 0, 1000, 800}), filled());
    editor.setTool(AnnotationTool::crop);
    drag(editor, {100, 100}, {300, 300});
    EXPECT_EQ(editor.element(id).value().geometry, Geometry::rect({0, 0, 1000, 800}));
    EXPECT_EQ(editor.document->cropRect, (Rect{100, 100, 200, 200}));
}

TEST_F(PointerGestureTest, AMoveThatEndsWhereItStartedRecordsNothing)
{
    auto& editor = controller();
    editor.setTool(AnnotationTool::select);
    const QUuid id =
        addElement(editor, AnnotationKind::rectangle(), Geometry::rect({100, 100, 100, 100}), filled());
    editor.pointerDown({150, 150}, false, false, false);
    editor.pointerDragged({250, 190}, false, false);
    EXPECT_EQ(editor.element(id).value().geometry, Geometry::rect({200, 140, 100, 100}));
    editor.pointerDragged({150, 150}, false, false);
    editor.pointerUp();
    EXPECT_EQ(editor.element(id).value().geometry, Geometry::rect({100, 100, 100, 100}));
    EXPECT_FALSE(editor.canUndo);
}

TEST_F(PointerGestureTest, AMovedBentStrokeTakesItsBendPointsAlongAndUndoBringsBothBack)
{
    auto& editor = controller();
    editor.setTool(AnnotationTool::select);
    AnnotationStyle bent;
    bent.lineWidth = 10;
    bent.midPoints = std::vector<Point>{{200, 300}, {300, 280}};
    const QUuid line =
        addElement(editor, AnnotationKind::line(), Geometry::segment({100, 300}, {400, 300}), bent);
    const QUuid box =
        addElement(editor, AnnotationKind::rectangle(), Geometry::rect({600, 500, 50, 50}), filled());
    editor.selectedID = box;
    editor.coSelectedIDs = std::set<QUuid>{line};
    const AnnotationSnapshot before = editor.document->snapshot();

    drag(editor, {625, 525}, {655, 505});

    const auto moved = editor.element(line).value();
    EXPECT_EQ(moved.geometry, Geometry::segment({130, 280}, {430, 280}));
    EXPECT_EQ(moved.style.midPoints, (std::vector<Point>{{230, 280}, {330, 260}}));
    EXPECT_EQ(editor.element(box).value().geometry, Geometry::rect({630, 480, 50, 50}));

    editor.performUndo();
    EXPECT_EQ(editor.document->snapshot(), before);
}

TEST_F(PointerGestureTest, AShiftMoveLocksToTheAxisItFirstLeavesAlong)
{
    auto& editor = controller();
    editor.setTool(AnnotationTool::select);
    const QUuid id =
        addElement(editor, AnnotationKind::rectangle(), Geometry::rect({100, 100, 100, 100}), filled());
    editor.pointerDown({150, 150}, true, false, false);
    editor.pointerDragged({150.25, 150.5}, true, false);
    EXPECT_EQ(editor.element(id).value().geometry, Geometry::rect({100.25, 100.5, 100, 100}))
        << "free within 0.5";
    editor.pointerDragged({152, 158}, true, false);
    EXPECT_EQ(editor.element(id).value().geometry, Geometry::rect({100, 108, 100, 100})) << "locked vertical";
    editor.pointerDragged({190, 160}, true, false);
    EXPECT_EQ(editor.element(id).value().geometry, Geometry::rect({100, 110, 100, 100})) << "still vertical";
    editor.pointerDragged({190, 160}, false, false);
    EXPECT_EQ(editor.element(id).value().geometry, Geometry::rect({140, 110, 100, 100}))
        << "Shift released: free";
    editor.pointerDragged({190, 160}, true, false);
    EXPECT_EQ(editor.element(id).value().geometry, Geometry::rect({140, 100, 100, 100}))
        << "Shift again: horizontal";
    editor.pointerUp();
}

TEST_F(PointerGestureTest, ASingleWatermarkIsDraggedByItsOffsetWithinTheImage)
{
    auto& editor = controller();
    editor.setTool(AnnotationTool::select);
    AnnotationStyle style;
    style.watermarkOffset = {10, 0};
    const QUuid id = addElement(editor, AnnotationKind::watermark(QStringLiteral("DRAFT")),
                                Geometry::rect({0, 0, 1000, 800}), style);
    editor.selectedID = id;
    ASSERT_TRUE(editor.transforms().beginSelectionMove({500, 400}));
    editor.pointerDragged({530, 380}, false, false);
    EXPECT_EQ(editor.element(id).value().style.watermarkOffset, (Size{40, -20}));
    EXPECT_EQ(editor.element(id).value().geometry, Geometry::rect({0, 0, 1000, 800}));
    editor.pointerDragged({5000, -3000}, false, false);
    EXPECT_EQ(editor.element(id).value().style.watermarkOffset, (Size{500, -400}))
        << "the centre stops at the edge";
    editor.pointerUp();
    EXPECT_TRUE(editor.canUndo);
}

TEST_F(PointerGestureTest, AFreehandStrokeIsThinnedAtTheReleaseButAHighlighterIsNot)
{
    for (const auto tool : {AnnotationTool::freehand, AnnotationTool::highlighter}) {
        SCOPED_TRACE(static_cast<int>(tool));
        auto editor = std::make_unique<AnnotationEditorController>(AnnotationDocument(baseImage, 1),
                                                                   services(), std::nullopt, false);
        editor->setTool(tool);
        editor->pointerDown({100, 100}, false, false, false);
        for (int x = 110; x <= 300; x += 10)
            editor->pointerDragged({double(x), 100}, false, false);
        ASSERT_EQ(editor->document->elements.size(), 1u);
        const std::size_t drawn = editor->document->elements.front().geometry.asPath()->size();
        editor->pointerUp();
        ASSERT_EQ(editor->document->elements.size(), 1u);
        const auto& points = *editor->document->elements.front().geometry.asPath();
        if (tool == AnnotationTool::freehand)
            EXPECT_EQ(points, (std::vector<Point>{{100, 100}, {300, 100}}));
        else
            EXPECT_EQ(points.size(), drawn);
    }
}

TEST_F(PointerGestureTest, BeginningAMoveNeedsASelection)
{
    auto& editor = controller();
    EXPECT_FALSE(editor.transforms().beginSelectionMove({10, 10}));
    editor.pointerDragged({50, 50}, false, false);
    editor.pointerUp();
    EXPECT_FALSE(editor.canUndo);
}

} // namespace tulvo::editor_testing

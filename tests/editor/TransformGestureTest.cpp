// Handle gestures on the primary selection: resizing, rotating, panning a lens and setting its zoom;
// and the axis lock and watermark clamp that moves and nudges share.

#include "EditorFixture.h"
#include "GestureTestSupport.h"

namespace tulvo::editor_testing {

using gesture_testing::addElement;

using TransformGestureTest = EditorFixture;

TEST_F(TransformGestureTest, TheAxisLockChoosesOnceBeyondHalfAPixelAndFreesWithoutShift)
{
    struct Step {
        Size offset;
        bool constrained;
        Size expected;
    };
    const std::vector<Step> steps = {
        {{0.5, -0.25}, true, {0.5, -0.25}}, // not beyond 0.5 yet: free
        {{3, 3}, true, {3, 0}},             // an exact diagonal goes horizontal
        {{3, 40}, true, {3, 0}},            // chosen for the rest of the drag
        {{3, 40}, false, {3, 40}},          // Shift released
        {{3, 40}, true, {0, 40}},           // Shift again chooses afresh
        {{-60, 40}, true, {0, 40}},
    };
    auto& editor = controller();
    for (const Step& step : steps) {
        SCOPED_TRACE(::testing::Message() << step.offset.width << ", " << step.offset.height);
        EXPECT_EQ(editor.transforms().lockedMoveOffset(step.offset, step.constrained), step.expected);
    }
}

TEST_F(TransformGestureTest, TheWatermarkCentreNeverLeavesTheImage)
{
    struct Case {
        Size offset;
        Size expected;
    };
    auto& editor = controller(); // 1000 x 800
    for (const Case& c : {Case{{120, -50}, {120, -50}}, Case{{900, 0}, {500, 0}},
                          Case{{-501, -401}, {-500, -400}}, Case{{500, 400}, {500, 400}}})
        EXPECT_EQ(editor.transforms().clampWatermarkOffset(c.offset), c.expected);
}

TEST_F(TransformGestureTest, AMagnifierResizesAboutItsCentreAndStaysRoundByACorner)
{
    auto& editor = controller();
    const QUuid lens = addElement(editor, AnnotationKind::magnifier(), Geometry::rect({400, 300, 100, 100}));
    editor.selectedID = lens;

    editor.transforms().beginResize(Handle::rect(RectHandle::bottomRight));
    editor.transforms().updateResize({540, 420}, false, false);
    const Rect corner = editor.element(lens).value().geometry.asRect()->standardized();
    EXPECT_EQ(corner.width(), corner.height());
    EXPECT_EQ(corner.center(), (Point{450, 350}));
    editor.pointerUp();

    editor.transforms().beginResize(Handle::rect(RectHandle::right));
    editor.transforms().updateResize({560, 350}, false, false);
    const Rect edge = editor.element(lens).value().geometry.asRect()->standardized();
    EXPECT_EQ(edge.center(), (Point{450, 350}));
    EXPECT_NE(edge.width(), edge.height());
    editor.pointerUp();
    EXPECT_TRUE(editor.canUndo);
}

TEST_F(TransformGestureTest, AResizeWorksFromThePressAndReportsTheHandleInEffect)
{
    auto& editor = controller();
    const QUuid box = addElement(editor, AnnotationKind::rectangle(), Geometry::rect({100, 100, 200, 100}));
    EXPECT_FALSE(editor.transforms().updateResize({0, 0}, false, false).has_value()) << "no resize under way";

    editor.selectedID = box;
    editor.transforms().beginResize(Handle::rect(RectHandle::topLeft));
    EXPECT_EQ(editor.transforms().updateResize({150, 120}, false, false), Handle::rect(RectHandle::topLeft));
    EXPECT_EQ(editor.element(box).value().geometry, Geometry::rect({150, 120, 150, 80}));
    EXPECT_EQ(editor.transforms().updateResize({400, 250}, false, false),
              Handle::rect(RectHandle::bottomRight))
        << "past the opposite corner the pointer drags the opposite handle";
    EXPECT_EQ(editor.element(box).value().geometry, Geometry::rect({300, 200, 100, 50}));
    editor.pointerUp();
    EXPECT_TRUE(editor.canUndo);
}

TEST_F(TransformGestureTest, ResizingATextCarriesItsFontSizeToTheControls)
{
    auto& editor = controller();
    AnnotationStyle style;
    style.fontSize = 30;
    const QUuid text =
        addElement(editor, AnnotationKind::text(QStringLiteral("Hello")), Geometry::point({200, 200}), style);
    editor.selectedID = text;
    editor.style().textFontSize = 30;
    editor.transforms().beginResize(Handle::rect(RectHandle::bottomRight));
    editor.transforms().updateResize({600, 500}, false, false);
    EXPECT_NE(editor.element(text).value().style.fontSize, 30);
    EXPECT_EQ(editor.style().textFontSize(), editor.element(text).value().style.fontSize);
    editor.pointerUp();
}

TEST_F(TransformGestureTest, RotatingBackToZeroRemovesTheRotation)
{
    auto& editor = controller();
    const QUuid box = addElement(editor, AnnotationKind::rectangle(), Geometry::rect({100, 100, 200, 100}));
    editor.selectedID = box;
    editor.transforms().beginRotation();
    changes = 0;
    editor.transforms().updateRotation(30);
    EXPECT_EQ(editor.element(box).value().style.rotation, 30);
    editor.transforms().updateRotation(0);
    EXPECT_FALSE(editor.element(box).value().style.rotation.has_value());
    EXPECT_EQ(changes, 2);
    editor.pointerUp();
    EXPECT_FALSE(editor.canUndo) << "ended where it started";

    editor.transforms().beginRotation();
    editor.transforms().updateRotation(-45);
    editor.pointerUp();
    EXPECT_TRUE(editor.canUndo);
}

TEST_F(TransformGestureTest, GesturesThatEndWhereTheyStartedRecordNothing)
{
    auto& editor = controller();
    AnnotationStyle lensStyle;
    lensStyle.magnifierZoom = 2;
    const QUuid lens =
        addElement(editor, AnnotationKind::magnifier(), Geometry::rect({400, 300, 100, 100}), lensStyle);
    editor.selectedID = lens;

    editor.transforms().beginResize(Handle::rect(RectHandle::right));
    editor.transforms().updateResize({600, 350}, false, false);
    editor.transforms().updateResize({500, 350}, false, false);
    editor.pointerUp();
    EXPECT_FALSE(editor.canUndo) << "resize";

    editor.transforms().beginLensPan({450, 350});
    editor.pointerDragged({470, 350}, false, false);
    editor.pointerDragged({450, 350}, false, false);
    editor.pointerUp();
    EXPECT_FALSE(editor.canUndo) << "lens pan";
}

TEST_F(TransformGestureTest, ALensPanMovesTheSourceAgainstThePointerAndKeepsItInTheImage)
{
    auto& editor = controller();
    AnnotationStyle lensStyle;
    lensStyle.magnifierZoom = 2;
    const QUuid lens =
        addElement(editor, AnnotationKind::magnifier(), Geometry::rect({400, 300, 100, 100}), lensStyle);
    const QUuid box = addElement(editor, AnnotationKind::rectangle(), Geometry::rect({0, 0, 10, 10}));

    editor.selectedID = box;
    editor.transforms().beginLensPan({450, 350});
    editor.pointerDragged({470, 350}, false, false);
    editor.pointerUp();
    EXPECT_FALSE(editor.element(lens).value().style.magnifierOffset.has_value())
        << "only a selected magnifier pans";

    editor.selectedID = lens;
    editor.transforms().beginLensPan({450, 350});
    editor.pointerDragged({470, 340}, false, false);
    EXPECT_EQ(editor.element(lens).value().style.magnifierOffset, (Size{-10, 5}));
    editor.pointerDragged({5000, -5000}, false, false);
    EXPECT_EQ(editor.element(lens).value().style.magnifierOffset, (Size{-450, 450}))
        << "the source centre stops at the image's left and bottom edges";
    editor.pointerUp();
    EXPECT_TRUE(editor.canUndo);
    EXPECT_EQ(editor.element(lens).value().geometry, Geometry::rect({400, 300, 100, 100}));
}

TEST_F(TransformGestureTest, TheLensZoomIsKeptToTenthsFromOneToEight)
{
    struct Case {
        double asked;
        double expected;
    };
    for (const Case& c : {Case{0.5, 1}, Case{8.04, 8}, Case{3.26, 3.3}, Case{2.25, 2.3}, Case{12, 8}}) {
        SCOPED_TRACE(c.asked);
        auto editor = std::make_unique<AnnotationEditorController>(AnnotationDocument(baseImage, 1),
                                                                   services(), std::nullopt, false);
        editor->transforms().setLensZoom(c.asked);
        EXPECT_DOUBLE_EQ(editor->style().magnifierZoom(), c.expected);
    }
}

TEST_F(TransformGestureTest, TheLensZoomReachesSelectedMagnifiersOnlyAndRepeatingItDoesNothing)
{
    auto& editor = controller();
    const QUuid lens = addElement(editor, AnnotationKind::magnifier(), Geometry::rect({400, 300, 100, 100}));
    const QUuid other = addElement(editor, AnnotationKind::magnifier(), Geometry::rect({100, 100, 100, 100}));
    const QUuid box = addElement(editor, AnnotationKind::rectangle(), Geometry::rect({600, 600, 50, 50}));
    editor.selectedID = lens;
    editor.coSelectedIDs = std::set<QUuid>{box};

    changes = 0;
    editor.transforms().setLensZoom(2.5);
    EXPECT_EQ(editor.style().magnifierZoom(), 2.5);
    EXPECT_EQ(editor.element(lens).value().style.magnifierZoom, 2.5);
    EXPECT_FALSE(editor.element(other).value().style.magnifierZoom.has_value());
    EXPECT_FALSE(editor.element(box).value().style.magnifierZoom.has_value());
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(editor.canUndo) << "the dial's style gesture records the step";

    editor.transforms().setLensZoom(2.46);
    EXPECT_EQ(changes, 1) << "the same zoom again changes nothing";
}


namespace {

annotation::AnnotationElement lensAt(const annotation::Rect& box)
{
    return {QUuid::createUuid(), AnnotationKind::magnifier(), Geometry::rect(box), AnnotationStyle{}};
}

} // namespace

TEST(ResizeByHandleTest, TheLensRuleGrowsALensRoundFromItsCentreOnlyWhenAsked)
{
    const annotation::AnnotationElement lens = lensAt({100, 100, 100, 100});
    const Handle corner = Handle::rect(RectHandle::bottomRight);
    struct Case {
        const char* what;
        annotation::AnnotationElement element;
        editor::ResizeRules rules;
        annotation::Rect expected;
    };
    const std::vector<Case> cases = {
        // Live drawing: the corner follows the pointer, the opposite one stays.
        {"lens, no rule", lens, {}, {100, 100, 200, 140}},
        // The editor: about the centre (150, 150), square by the longer reach (150 across).
        {"lens, its rule", lens, {.lensRule = true}, {0, 0, 300, 300}},
        {"box, the rule changes nothing",
         {QUuid::createUuid(), AnnotationKind::rectangle(), Geometry::rect({100, 100, 100, 100}), AnnotationStyle{}},
         {.lensRule = true},
         {100, 100, 200, 140}},
    };
    for (const Case& c : cases) {
        const editor::HandleResize step = editor::resizeByHandle(c.element, corner, {300, 240}, c.rules);
        ASSERT_NE(step.element.geometry.asRect(), nullptr) << c.what;
        EXPECT_EQ(*step.element.geometry.asRect(), c.expected) << c.what;
        EXPECT_EQ(step.handle, corner) << c.what;
    }
}

TEST(ResizeByHandleTest, ThePointerCrossingTheBoxAsPressedHoldsTheOppositeHandle)
{
    const annotation::AnnotationElement lens = lensAt({100, 100, 100, 100});
    const editor::HandleResize crossed = editor::resizeByHandle(lens, Handle::rect(RectHandle::bottomRight), {50, 60}, {});
    EXPECT_EQ(crossed.handle, Handle::rect(RectHandle::topLeft));
    EXPECT_EQ(*crossed.element.geometry.asRect(), annotation::Rect(50, 60, 50, 40));
    // A segment's end handle is no box handle: it stays as dragged.
    const annotation::AnnotationElement arrow{QUuid::createUuid(), AnnotationKind::arrow(),
                                              Geometry::segment({0, 0}, {100, 0}), AnnotationStyle{}};
    const Handle end = annotation::HandleLayout::handles(arrow).back().handle;
    EXPECT_EQ(editor::resizeByHandle(arrow, end, {-50, 30}, {}).handle, end);
}

} // namespace tulvo::editor_testing

// Drags and releases: the turn a rotation drag gives, drags while a field is open, and a click on
// the selected text that edits it or moves it.

#include "CanvasInputSupport.h"

#include "editorview/RotationDrag.h"

namespace tulvo::canvas_input_testing {

TEST(CanvasRotationDragTest, StaysWithinAHalfTurnEitherWaySnapsUprightAndStepsWithShift)
{
    struct Case {
        const char* name;
        double pointer;
        double startPointer;
        double startRotation;
        bool constrained;
        double expected;
    };
    const Case cases[] = {
        {"follows the pointer", 30, 0, 10, false, 40},
        {"within 2 degrees of upright snaps", 1.9, 0, 0, false, 0},
        {"2 degrees stays", 2, 0, 0, false, 2},
        {"-1.5 snaps", -1.5, 0, 0, false, 0},
        {"past 180 continues from -180", 100, -90, 0, false, -170},
        {"exactly 180 stays 180", 90, -90, 0, false, 180},
        {"-180 is 180", -90, 90, 0, false, 180},
        {"a full turn and more", 400, 0, 0, false, 40},
        {"7.5 steps up to 15", 7.5, 0, 0, true, 15},
        {"-7.5 steps down to -15", -7.5, 0, 0, true, -15},
        {"Shift keeps 1 degree at 0", 1, 0, 0, true, 0},
        {"-172.5 rounds to 180, not -180", -172.5, 0, 0, true, 180},
        {"Shift from a rotated start", 20, 0, 44, true, 60},
    };
    for (const Case& c : cases) {
        const double d =
            editorview::RotationDrag::degrees(c.pointer, c.startPointer, c.startRotation, c.constrained);
        EXPECT_DOUBLE_EQ(d, c.expected) << c.name;
        EXPECT_GT(d, -180) << c.name;
        EXPECT_LE(d, 180) << c.name;
    }
}

class CanvasDragTest : public CanvasInputFixture {
protected:
    void SetUp() override { addElements({label}); }

    std::optional<Point> labelAt()
    {
        const std::optional<AnnotationElement> now = controller().element(label.id);
        if (!now || !now->geometry.asPoint()) return std::nullopt;
        return *now->geometry.asPoint();
    }

    AnnotationElement label =
        makeElement(AnnotationKind::text(QStringLiteral("Label")), Geometry::point({400, 300}));
};

TEST_F(CanvasDragTest, AClickOnTheSelectedTextThatBarelyMovesOpensItsEditor)
{
    canvas();
    controller().setTool(AnnotationTool::select);
    controller().selectedID = label.id;
    press({410, 310});
    dragTo({411, 311});
    release({411, 311});
    ASSERT_TRUE(canvas().isEditingText());
    EXPECT_EQ(canvas().inlineField()->toPlainText(), QStringLiteral("Label"));
}

TEST_F(CanvasDragTest, AClickOnTheSelectedTextThatMovesThreePointsIsAMove)
{
    canvas();
    controller().setTool(AnnotationTool::select);
    controller().selectedID = label.id;
    press({410, 310});
    dragTo({440, 350});
    release({440, 350});
    EXPECT_FALSE(canvas().isEditingText());
    EXPECT_EQ(labelAt(), (Point{430, 340}));
}

TEST_F(CanvasDragTest, DragsWhileAFieldIsOpenChangeNothing)
{
    canvas();
    controller().setTool(AnnotationTool::select);
    controller().selectedID = label.id;
    click({410, 310});
    ASSERT_TRUE(canvas().isEditingText());
    dragTo({500, 500});
    EXPECT_EQ(labelAt(), (Point{400, 300}));
    EXPECT_TRUE(canvas().isEditingText());
}

TEST_F(CanvasDragTest, AMarqueeDragSelectsWhatItSpansWithTheCrosshair)
{
    const AnnotationElement box =
        makeElement(AnnotationKind::rectangle(), Geometry::rect({600, 600, 50, 50}));
    addElements({box});
    canvas();
    controller().setTool(AnnotationTool::select);
    press({550, 550}, Qt::ControlModifier);
    EXPECT_TRUE(controller().isMarqueeSelecting());
    dragTo({700, 700}, Qt::ControlModifier);
    EXPECT_EQ(canvas().cursor().shape(), Qt::CrossCursor);
    release({700, 700}, Qt::ControlModifier);
    EXPECT_EQ(controller().selectedID(), box.id);
}

} // namespace tulvo::canvas_input_testing

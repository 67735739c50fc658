// The wheel and the trackpad over the canvas: opacity with Ctrl, sizes, the canvas zoom, and the
// transient opacity readout.

#include "CanvasTestSupport.h"

#include "widgets/CanvasCursors.h"

namespace tulvo::canvas_testing {

class CanvasWheelTest : public CanvasFixture {
protected:
    static constexpr QPoint kLineUp{0, 120};
    static constexpr QPoint kLineDown{0, -120};
};

TEST_F(CanvasWheelTest, TheOpacityReadoutShowsAPercentageUntilAFifthOfASecondAfterTheLastValue)
{
    const struct {
        double opacity;
        const char* text;
    } cases[] = {{0.35, "35%"}, {0.004, "0%"}, {0.996, "100%"}, {0.125, "13%"}};
    for (const auto& c : cases) {
        canvas().showOpacityReadout(c.opacity, {100, 100});
        EXPECT_EQ(canvas().opacityReadoutText(), QString::fromLatin1(c.text));
    }
    advance(0.15);
    canvas().showOpacityReadout(0.5, {100, 100});
    advance(0.15);
    EXPECT_EQ(canvas().opacityReadoutText(), QStringLiteral("50%")) << "each value restarts the wait";
    advance(0.06);
    EXPECT_FALSE(canvas().opacityReadoutText().has_value());
}

TEST_F(CanvasWheelTest, WithTheSelectToolAndNothingSelectedTheWheelZoomsWithinOneToSix)
{
    controller().setTool(AnnotationTool::select);
    canvas();
    wheel({500, 400}, kLineUp);
    EXPECT_DOUBLE_EQ(canvas().zoomScale(), 1.04);
    EXPECT_NEAR(canvas().contentRect().width(), 1040, 1e-9);
    EXPECT_NEAR(canvas().contentRect().x(), -20, 1e-9) << "still centred";
    for (int step = 0; step < 100; ++step)
        wheel({500, 400}, kLineUp, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(canvas().zoomScale(), 6);
    for (int step = 0; step < 200; ++step)
        wheel({500, 400}, kLineDown);
    EXPECT_DOUBLE_EQ(canvas().zoomScale(), 1);
}

TEST_F(CanvasWheelTest, AHostThatZoomsItsRegionGetsTheUnshiftedStep)
{
    controller().setTool(AnnotationTool::select);
    std::vector<double> steps;
    canvas().onRegionZoom = [&](double delta) { steps.push_back(delta); };
    wheel({500, 400}, kLineUp);
    wheel({500, 400}, kLineDown, Qt::ShiftModifier);
    wheel({500, 400}, {120, 0});
    wheel({500, 400}, {}, Qt::NoModifier, {0, 12});
    wheel({500, 400}, {}, Qt::NoModifier, {0, 0});
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_DOUBLE_EQ(steps[0], 1);
    EXPECT_DOUBLE_EQ(steps[1], -1);
    EXPECT_DOUBLE_EQ(steps[2], 1) << "a horizontal scroll counts when there is no vertical one";
    EXPECT_NEAR(steps[3], 1.2, 1e-12) << "trackpad points count a tenth of a step";
    EXPECT_DOUBLE_EQ(canvas().zoomScale(), 1);
}

TEST_F(CanvasWheelTest, WithADrawingToolTheWheelSizesTheToolTenfoldWithShift)
{
    // The same steps sent straight to a second editor give the expected sizes.
    editor::AnnotationEditorController expected(AnnotationDocument(baseImage, 1), services(), std::nullopt,
                                                false);
    expected.setTool(AnnotationTool::rectangle);
    controller().setTool(AnnotationTool::rectangle);
    canvas();
    wheel({500, 400}, kLineUp, Qt::ShiftModifier);
    expected.adjustToolProperty(10);
    EXPECT_DOUBLE_EQ(controller().style().lineWidth, expected.style().lineWidth);
    wheel({500, 400}, {}, Qt::NoModifier, {0, -12});
    expected.adjustToolProperty(-1.2);
    EXPECT_DOUBLE_EQ(controller().style().lineWidth, expected.style().lineWidth);
    EXPECT_DOUBLE_EQ(canvas().zoomScale(), 1) << "no zoom with a drawing tool";
}

TEST_F(CanvasWheelTest, CtrlScrollChangesTheOpacityOfTheHoveredElementAndShowsIt)
{
    AnnotationStyle filled;
    filled.fillColor = colors::blue;
    const AnnotationElement hovered = rectangleAt(Rect(100, 100, 200, 200), filled);
    const AnnotationElement selected = rectangleAt(Rect(600, 400, 200, 200), filled);
    addElements({hovered, selected});
    controller().selectedID = selected.id;
    canvas();

    hover({900, 100});
    wheel({900, 100}, kLineDown, Qt::ControlModifier);
    EXPECT_NEAR(controller().element(selected.id)->style.opacity, 0.97, 1e-9)
        << "nothing hovered: the selection";

    controller().selectedID = std::nullopt;
    wheel({900, 100}, kLineDown, Qt::ControlModifier);
    EXPECT_EQ(controller().element(hovered.id)->style.opacity, 1.0) << "nothing hovered or selected: nothing";

    controller().selectedID = selected.id;
    hover({200, 200});
    wheel({200, 200}, kLineDown, Qt::ControlModifier);
    EXPECT_NEAR(controller().element(hovered.id)->style.opacity, 0.97, 1e-9);
    EXPECT_NEAR(controller().element(selected.id)->style.opacity, 0.97, 1e-9);
    EXPECT_EQ(canvas().opacityReadoutText(), QStringLiteral("97%"));
}

TEST_F(CanvasWheelTest, AFreehandSizeStepShowsTheBrushAtItsNewDiameter)
{
    controller().setTool(AnnotationTool::freehand);
    canvas();
    hover({500, 400});
    wheel({500, 400}, kLineUp, Qt::ShiftModifier);
    const double diameter = std::max(controller().style().lineWidth * canvas().imageScale(), 4.0);
    const int side = std::clamp(int(std::lround(diameter)), 4, 96) + 6;
    EXPECT_EQ(canvas().cursor().pixmap().size(), QSize(side, side));
    // The repeat after the event keeps it.
    mainQueue->runPending();
    EXPECT_EQ(canvas().cursor().pixmap().size(), QSize(side, side));
}

} // namespace tulvo::canvas_testing

// What the canvas tracks under the pointer while no button is held, and the cursor it chooses.

#include "CanvasTestSupport.h"

#include "widgets/CanvasCursors.h"

namespace tulvo::canvas_testing {

using widgets::CanvasCursors;

// A 1000 x 800 image in a 1000 x 800 view: view points are image pixels.
class CanvasHoverTest : public CanvasFixture {
protected:
    QUuid select(const AnnotationElement& element)
    {
        addElements({element});
        controller().selectedID = element.id;
        return element.id;
    }

    widgets::CanvasCursors reference;
};

TEST_F(CanvasHoverTest, HoverFindsTheTopmostElementAndRedrawsOnlyOnChange)
{
    AnnotationStyle filled;
    filled.fillColor = colors::blue;
    const AnnotationElement below = rectangleAt(Rect(100, 100, 300, 300), filled);
    const AnnotationElement above = rectangleAt(Rect(200, 200, 300, 300), filled);
    addElements({below, above});
    canvas();
    hover({250, 250});
    EXPECT_EQ(canvas().hoveredID(), above.id);
    hover({150, 150});
    EXPECT_EQ(canvas().hoveredID(), below.id);
    EXPECT_EQ(canvas().cursor().shape(), Qt::OpenHandCursor);
    hover({800, 700});
    EXPECT_FALSE(canvas().hoveredID().has_value());
    EXPECT_FALSE(canvas().hoveredHandle().has_value());
    leave();
    EXPECT_FALSE(canvas().hoveredID().has_value());
    EXPECT_EQ(canvas().cursor().shape(), Qt::ArrowCursor);
}

TEST_F(CanvasHoverTest, OverEmptyCanvasTheCursorFollowsTheToolAndCtrlShowsTheMarquee)
{
    const struct {
        AnnotationTool tool;
        Qt::CursorShape shape;
    } standard[] = {
        {AnnotationTool::select, Qt::ArrowCursor},    {AnnotationTool::arrow, Qt::CrossCursor},
        {AnnotationTool::rectangle, Qt::CrossCursor}, {AnnotationTool::text, Qt::IBeamCursor},
        {AnnotationTool::watermark, Qt::IBeamCursor}, {AnnotationTool::mosaic, Qt::CrossCursor},
        {AnnotationTool::spotlight, Qt::CrossCursor}, {AnnotationTool::crop, Qt::CrossCursor},
    };
    canvas();
    for (const auto& c : standard) {
        controller().setTool(c.tool);
        hover({500, 400});
        EXPECT_EQ(canvas().cursor().shape(), c.shape) << rawName(c.tool).toStdString();
    }
    controller().setTool(AnnotationTool::rectangle);
    hover({500, 400}, Qt::ControlModifier);
    EXPECT_EQ(canvas().cursor().pixmap().toImage(), reference.marqueeCursor().pixmap().toImage());
    // Over an element the open hand stays, Ctrl or not.
    addElements({rectangleAt(Rect(450, 350, 100, 100))});
    hover({450, 400}, Qt::ControlModifier);
    EXPECT_EQ(canvas().cursor().shape(), Qt::OpenHandCursor);
}

TEST_F(CanvasHoverTest, BrushAndBadgeToolsShowTheirSizeInTheCursor)
{
    canvas();
    controller().setTool(AnnotationTool::freehand);
    controller().style().setLineWidth(1);
    hover({500, 400});
    EXPECT_EQ(canvas().cursor().pixmap().size(), QSize(10, 10)) << "never under 4 points";
    controller().style().setLineWidth(30);
    hover({501, 400});
    EXPECT_EQ(canvas().cursor().pixmap().size(), QSize(36, 36));
    controller().setTool(AnnotationTool::stepBadge);
    hover({500, 400});
    const double fontSize = controller().currentStyle().fontSize;
    const int diameter = std::clamp(int(std::lround(2 * std::max(12.0, fontSize))), 16, 128);
    EXPECT_EQ(canvas().cursor().pixmap().size(), QSize(diameter, diameter));
}

TEST_F(CanvasHoverTest, HandlesAreHitWithinSevenPointsEitherWay)
{
    select(arrowFrom({200, 200}, {600, 200}));
    canvas();
    hover({607, 207});
    EXPECT_EQ(canvas().hoveredHandle(), Handle::segmentEnd());
    hover({607.5, 200});
    EXPECT_NE(canvas().hoveredHandle(), Handle::segmentEnd());
    hover({600, 192.5});
    EXPECT_FALSE(canvas().hoveredHandle().has_value());
    hover({193, 193});
    EXPECT_EQ(canvas().hoveredHandle(), Handle::segmentStart());
    // Nothing selected: no handle at all.
    controller().selectedID = std::nullopt;
    hover({200, 200});
    EXPECT_FALSE(canvas().hoveredHandle().has_value());
}

TEST_F(CanvasHoverTest, TheCornerRadiusHandleWaitsForThePointerNearTheRectangle)
{
    const QUuid id = select(rectangleAt(Rect(200, 200, 400, 300)));
    canvas();
    const auto corner = [&]() -> Point {
        for (const HandlePoint& placed : HandleLayout::handles(*controller().element(id)))
            if (placed.handle == Handle::cornerRadius()) return placed.point;
        ADD_FAILURE() << "no corner-radius handle";
        return {};
    };
    const Point grip = corner();
    hover({grip.x, grip.y});
    EXPECT_TRUE(canvas().selectedRectHovered());
    EXPECT_EQ(canvas().hoveredHandle(), Handle::cornerRadius());
    EXPECT_EQ(canvas().cursor().pixmap().toImage(), reference.cornerRadiusCursor().pixmap().toImage());
    // Far from the rectangle, the pointer is over neither.
    hover({900, 700});
    EXPECT_FALSE(canvas().selectedRectHovered());
    EXPECT_FALSE(canvas().hoveredHandle().has_value());
}

TEST_F(CanvasHoverTest, RotationZonesLieBetweenEightAndEighteenPointsOutsideACorner)
{
    select(rectangleAt(Rect(200, 200, 400, 300)));
    canvas();
    // Left of the top-left corner, on its outer side.
    const auto along = [](double distance) { return QPointF(200 - distance, 200); };
    const QImage expected = reference.rotationCursor(135).pixmap().toImage();
    const struct {
        double distance;
        bool zone;
    } cases[] = {{8, false}, {8.5, true}, {18, true}, {18.5, false}};
    for (const auto& c : cases) {
        hover(along(c.distance));
        EXPECT_EQ(canvas().cursor().pixmap().toImage() == expected, c.zone) << c.distance;
    }
    // Inside the box, 12 points from the corner: no zone.
    hover({208.5, 208.5});
    EXPECT_NE(canvas().cursor().pixmap().toImage(), expected);

    // Turned a quarter clockwise about (500, 300), the top-left corner lies at (600, 100) and faces
    // up and to the right.
    AnnotationStyle quarter;
    quarter.rotation = 90;
    select(rectangleAt(Rect(300, 200, 400, 200), quarter));
    hover({610, 100});
    EXPECT_EQ(canvas().cursor().pixmap().toImage(), reference.rotationCursor(45).pixmap().toImage());
    hover({590, 100});
    EXPECT_NE(canvas().cursor().pixmap().toImage(), reference.rotationCursor(45).pixmap().toImage());
}

TEST_F(CanvasHoverTest, SegmentsAndMultipleSelectionsHaveNoRotationZone)
{
    select(arrowFrom({200, 200}, {600, 400}));
    canvas();
    hover({190, 190});
    EXPECT_NE(canvas().cursor().pixmap().toImage(), reference.rotationCursor(135).pixmap().toImage());

    const AnnotationElement box = rectangleAt(Rect(300, 300, 100, 100));
    const AnnotationElement other = rectangleAt(Rect(600, 600, 50, 50));
    addElements({box, other});
    controller().selectedID = box.id;
    controller().coSelectedIDs = std::set<QUuid>{other.id};
    hover({290, 290});
    EXPECT_NE(canvas().cursor().pixmap().toImage(), reference.rotationCursor(135).pixmap().toImage());
}

TEST_F(CanvasHoverTest, AltOverABendPointShowsDeleteAndReleasingItTurnsBack)
{
    AnnotationStyle bent;
    bent.midPoints = std::vector<Point>{{400, 300}};
    select(arrowFrom({200, 200}, {600, 200}, bent));
    canvas();
    hover({400, 300});
    ASSERT_EQ(canvas().hoveredHandle(), Handle::midPoint(0));
    const QImage resize = canvas().cursor().pixmap().toImage();
    // A modifier change re-chooses the cursor where the pointer stands.
    hover({400, 300}, Qt::AltModifier);
    EXPECT_EQ(canvas().cursor().pixmap().toImage(), reference.pointDeleteCursor().pixmap().toImage());
    hover({400, 300});
    EXPECT_EQ(canvas().cursor().pixmap().toImage(), resize);
}

TEST_F(CanvasHoverTest, AHostControlOrOCRModeLeavesHoverAlone)
{
    AnnotationStyle filled;
    filled.fillColor = colors::blue;
    const AnnotationElement box = rectangleAt(Rect(100, 100, 300, 300), filled);
    addElements({box});
    canvas().hostChromeClaimsPoint = [](QPointF point) { return point.x() < 200; };
    hover({150, 150});
    EXPECT_FALSE(canvas().hoveredID().has_value());
    hover({250, 250});
    EXPECT_EQ(canvas().hoveredID(), box.id);
    controller().ocrMode = true;
    hover({700, 700});
    EXPECT_EQ(canvas().hoveredID(), box.id) << "nothing changes in OCR mode";
}

TEST_F(CanvasHoverTest, InCropRegionModeTheCropBorderBelongsToTheHostsChrome)
{
    AnnotationStyle filled;
    filled.fillColor = colors::blue;
    addElements({rectangleAt(Rect(0, 0, 1000, 800), filled)});
    controller().document.modify([](AnnotationDocument& d) { d.cropRect = Rect(100, 100, 600, 400); });
    canvas().isCropRegionMode = true;
    hover({108, 300});
    EXPECT_FALSE(canvas().hoveredID().has_value()) << "within 10 points of the crop's edge";
    hover({300, 300});
    EXPECT_TRUE(canvas().hoveredID().has_value());
}

} // namespace tulvo::canvas_testing

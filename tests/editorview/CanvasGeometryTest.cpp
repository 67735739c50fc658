// The canvas's coordinate spaces: where the fitted image lies, and the mappings between view points
// and image pixels.

#include "CanvasTestSupport.h"

namespace tulvo::canvas_testing {

class CanvasGeometryTest : public CanvasFixture {};

struct FitCase {
    QSize image;
    QSize view;
    QRectF content;
    double scale;
};

TEST_F(CanvasGeometryTest, FitsTheWholeImageCentredWithItsAspectKept)
{
    const FitCase cases[] = {
        {{1000, 500}, {400, 400}, {0, 100, 400, 200}, 0.4},
        {{500, 1000}, {400, 400}, {100, 0, 200, 400}, 0.4},
        {{200, 100}, {800, 800}, {0, 200, 800, 400}, 4},
        {{2880, 1800}, {1440, 900}, {0, 0, 1440, 900}, 0.5},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.image.width() << "x" << c.image.height());
        // A controller of its own per case; the fixture's is one per test.
        editor::AnnotationEditorController editor(
            AnnotationDocument(editor_testing::plainImage(c.image.width(), c.image.height()), 1), services(),
            std::nullopt, false);
        AnnotationCanvasView view(editor);
        view.resize(c.view);
        EXPECT_EQ(view.contentRect(), c.content);
        EXPECT_DOUBLE_EQ(view.imageScale(), c.scale);
    }
}

TEST_F(CanvasGeometryTest, TheContentCornerIsTheImageOriginAndPointsMapBothWays)
{
    baseImage = editor_testing::plainImage(1000, 500);
    viewSize = {400, 400};
    AnnotationCanvasView& view = canvas();
    EXPECT_EQ(view.imagePoint(QPointF(0, 100)), (Point{0, 0}));
    EXPECT_EQ(view.imagePoint(QPointF(400, 300)), (Point{1000, 500}));
    for (const QPointF start : {QPointF(17.25, 133.5), QPointF(-40, 390), QPointF(399, 0)}) {
        const QPointF back = view.viewPoint(view.imagePoint(start));
        EXPECT_NEAR(back.x(), start.x(), 1e-9);
        EXPECT_NEAR(back.y(), start.y(), 1e-9);
    }
}

TEST_F(CanvasGeometryTest, RectanglesMapStandardizedEitherWay)
{
    baseImage = editor_testing::plainImage(1000, 500);
    viewSize = {400, 400};
    AnnotationCanvasView& view = canvas();
    const Rect forward = view.imageRect(QRectF(40, 140, 80, 20));
    EXPECT_EQ(forward, Rect(100, 100, 200, 50));
    EXPECT_EQ(view.imageRect(QRectF(120, 160, -80, -20)), forward);
    EXPECT_EQ(view.viewRect(Rect(300, 150, -200, -50)), QRectF(40, 140, 80, 20));
}

TEST_F(CanvasGeometryTest, AnEmptyImageOrViewMapsWithTheBoundsAndAPositiveScale)
{
    {
        baseImage = QImage();
        viewSize = {300, 200};
        AnnotationCanvasView& view = canvas();
        EXPECT_EQ(view.contentRect(), QRectF(0, 0, 300, 200));
        EXPECT_GE(view.imageScale(), 0.0001);
        const Point mapped = view.imagePoint(QPointF(30, 20));
        EXPECT_TRUE(std::isfinite(mapped.x) && std::isfinite(mapped.y));
    }
    editor::AnnotationEditorController editor(AnnotationDocument(editor_testing::plainImage(100, 100), 1),
                                              services(), std::nullopt, false);
    AnnotationCanvasView empty(editor);
    empty.resize(0, 0);
    EXPECT_EQ(empty.contentRect(), QRectF(0, 0, 0, 0));
    EXPECT_GE(empty.imageScale(), 0.0001);
    EXPECT_TRUE(std::isfinite(empty.imagePoint(QPointF(5, 5)).x));
}

TEST_F(CanvasGeometryTest, CropRegionHostsReadAndWriteTheCropInViewCoordinates)
{
    baseImage = editor_testing::plainImage(1000, 500);
    viewSize = {400, 400};
    AnnotationCanvasView& view = canvas();
    controller().document.modify([](AnnotationDocument& d) { d.cropRect = Rect(0, 0, 1000, 500); });
    EXPECT_FALSE(view.cropChromeGeometry().has_value());
    view.setCropRect(QRectF(40, 140, 80, 20));
    EXPECT_EQ(controller().document->cropRect, (Rect(0, 0, 1000, 500)))
        << "only a crop-region host writes it";

    view.isCropRegionMode = true;
    view.setCropRect(QRectF(120, 160, -80, -20));
    EXPECT_EQ(controller().document->cropRect, (Rect(100, 100, 200, 50)));
    const auto chrome = view.cropChromeGeometry();
    ASSERT_TRUE(chrome.has_value());
    EXPECT_EQ(chrome->imageRect, QRectF(0, 100, 400, 200));
    EXPECT_EQ(chrome->cropRect, QRectF(40, 140, 80, 20));
    EXPECT_DOUBLE_EQ(view.imagePixelLength(10), 25);
}

} // namespace tulvo::canvas_testing

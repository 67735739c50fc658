#include "editorview/InPlaceEditorSession.h"

#include "../editor/EditorFixture.h"
#include "fakes/WidgetTestApplication.h"
#include "screenshotoverlay/OverlayPainter.h"

#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace tulvo::in_place_editor_session_test {

using namespace tulvo::annotation;

class InPlaceEditorSessionTest : public editor_testing::EditorFixture {
protected:
    InPlaceEditorSessionTest()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        tulvo::testing::widgetApplication();
    }

    std::unique_ptr<InPlaceEditorSession> make(const QImage& image)
    {
        return std::make_unique<InPlaceEditorSession>(
            image, 1, &parent, services(), editorview::ToolbarContext{.mainQueue = mainQueue}, nullptr);
    }

    QWidget parent;
};

// What the drawing paints over a transparent picture of the region.
QImage drawn(const OverlayElementsDrawing& drawing)
{
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawing.drawElements(painter);
    return image;
}

TEST_F(InPlaceEditorSessionTest, TheOverlayDrawsTheDocumentsElementsWhereTheyAreNow)
{
    const QImage region = editor_testing::plainImage(200, 100);
    auto session = make(region);
    const auto drawing = session->elementsDrawing();
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(drawn(*drawing).pixelColor(40, 40).alpha(), 0);

    AnnotationStyle filled;
    filled.fillColor = filled.strokeColor;
    session->controller().document =
        AnnotationDocument(region, 1, std::nullopt,
                           {AnnotationElement{QUuid::createUuid(), AnnotationKind::rectangle(),
                                              Geometry::rect({20, 20, 40, 40}), filled}});
    EXPECT_GT(drawn(*drawing).pixelColor(40, 40).alpha(), 200);

    // The region moved: the same drawing follows the elements to their new place.
    session->adjustRegion(region, QPoint(100, 0));
    EXPECT_EQ(session->elementsDrawing(), drawing);
    const QImage moved = drawn(*drawing);
    EXPECT_EQ(moved.pixelColor(40, 40).alpha(), 0);
    EXPECT_GT(moved.pixelColor(140, 40).alpha(), 200);
}

} // namespace tulvo::in_place_editor_session_test

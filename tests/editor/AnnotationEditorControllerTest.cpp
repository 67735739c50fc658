// The controller as made: its starting state and how it announces changes.

#include "EditorFixture.h"
#include "EditorTestElements.h"

#include <QSignalSpy>

namespace tulvo::editor_testing {

using ControllerCreationTest = EditorFixture;

TEST_F(ControllerCreationTest, StartsWithNothingSelectedNothingToUndoAndTheArrowTool)
{
    auto& editor = controller();
    EXPECT_FALSE(editor.canUndo);
    EXPECT_FALSE(editor.canRedo);
    EXPECT_FALSE(editor.selectedID().has_value());
    EXPECT_TRUE(editor.coSelectedIDs().empty());
    EXPECT_EQ(editor.tool(), AnnotationTool::arrow);
    EXPECT_TRUE(editor.allowsCropTool);
    EXPECT_EQ(changes, 0);
}

TEST_F(ControllerCreationTest, AssigningAPublishedValueAnnouncesItWithoutRedrawing)
{
    auto& editor = controller();
    int announced = 0;
    QObject::connect(&editor, &AnnotationEditorController::published, [&] { ++announced; });
    editor.toolbarPlacedAbove = true;
    editor.toolbarPlacedAbove = true;
    editor.document.modify([](AnnotationDocument& document) { document.cropRect = Rect{{0, 0}, {10, 10}}; });
    EXPECT_EQ(announced, 3);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(editor.toolbarPlacedAbove);
}

} // namespace tulvo::editor_testing

namespace tulvo::editor_testing {

using FlattenTest = EditorFixture;

TEST_F(FlattenTest, DrawsTheElementsOverTheBaseImageCutToTheCrop)
{
    AnnotationElement box = rectangleElement({{0, 0}, {60, 60}});
    box.style.fillColor = colors::yellow;
    elements = {box};
    auto& editor = controller();
    editor.document.modify([](AnnotationDocument& d) { d.cropRect = Rect{{20, 20}, {100, 50}}; });

    const std::optional<QImage> image = editor.flattenImage();
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->size(), QSize(100, 50));
    // Inside the filled rectangle, and outside it on the plain base.
    EXPECT_EQ(image->pixelColor(10, 10).rgb(), QColor(255, 204, 0).rgb());
    EXPECT_EQ(image->pixelColor(90, 40).rgb(), QColor(40, 120, 200).rgb());

    const std::optional<QByteArray> png = editor.flattenPNG();
    ASSERT_TRUE(png.has_value());
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(*png, "PNG"));
    EXPECT_EQ(decoded.size(), QSize(100, 50));
}

TEST_F(FlattenTest, ADocumentWithoutPixelsGivesNothing)
{
    baseImage = QImage();
    auto& editor = controller();
    EXPECT_FALSE(editor.flattenImage().has_value());
    EXPECT_FALSE(editor.flattenPNG().has_value());
}

} // namespace tulvo::editor_testing

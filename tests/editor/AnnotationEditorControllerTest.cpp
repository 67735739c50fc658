// The controller as made: its starting state and how it announces changes.

#include "EditorFixture.h"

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

#pragma once

// An editor controller with the toolbar services of the application (texts that show their keys,
// the colour picker, the recent colours, the main queue, the editor's commands), for the toolbar's rows and
// the editor window. Widgets are made under the test's application object.

#include "editor/EditorFixture.h"
#include "editorview/AnnotationColorPanel.h"
#include "editorview/EditorCommandsRig.h"
#include "editorview/ToolbarContext.h"
#include "fakes/KeyLocalizer.h"
#include "fakes/WidgetTestApplication.h"

#include <QAbstractButton>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace tulvo::editorview_rows_testing {

using namespace tulvo::annotation;
using editor::AnnotationEditorController;
using editor_testing::plainImage;

class RowsFixture : public editor_testing::EditorFixture {
protected:
    RowsFixture() { testing::widgetApplication(); }

    editorview::ToolbarContext context()
    {
        return {.texts = &texts,
                .tooltip = nullptr,
                .colorPanel = &colorPanel,
                .recentColors = &recentColors,
                .mainQueue = mainQueue,
                .commands = &commands.commands,
                .dark = dark};
    }

    KeyLocalizer texts;
    editorview_testing::EditorCommandsRig commands;
    editorview::AnnotationColorPanel colorPanel;
    bool dark = false;
};

// The visible children of `root` of type T, in layout order (left to right).
template <typename T> std::vector<T*> visibleChildren(const QWidget* root)
{
    std::vector<T*> found;
    for (T* child : root->findChildren<T*>())
        if (child->isVisibleTo(root)) found.push_back(child);
    std::stable_sort(found.begin(), found.end(), [root](const T* a, const T* b) {
        return a->mapTo(root, QPoint(0, 0)).x() < b->mapTo(root, QPoint(0, 0)).x();
    });
    return found;
}

} // namespace tulvo::editorview_rows_testing

namespace tulvo::editorview_rows_testing {

// Puts an element the tool draws (spanning 100,100 to 300,250) into the editor and selects it with
// the select tool, by a click on its first point as people do; its id.
inline QUuid addSelected(AnnotationEditorController& editor, AnnotationTool tool, AnnotationStyle style = {})
{
    const QUuid id = QUuid::createUuid();
    const auto element =
        editor::toolDraft(tool, {100, 100}, {300, 250}, style, QStringLiteral("1"), false, false, id);
    editor.document.modify([&](AnnotationDocument& document) { document.elements.push_back(*element); });
    editor.setTool(AnnotationTool::select);
    editor.pointerDown({100, 100}, false, false, false);
    editor.pointerUp();
    EXPECT_EQ(editor.selectedID(), std::optional(id));
    return id;
}

} // namespace tulvo::editorview_rows_testing

#pragma once

// The editor's toolbar: the main row (tools, undo and redo, the finishing actions) nearest the
// edited image, and the sub row with the style controls of the current tool or selection (or the
// OCR row). It reads the controller's published state and calls its operations; the host gets the
// outcome through `onFinish` and `onCancel`.

#include "capture/AnnotationAction.h"
#include "editorview/ToolbarContext.h"

#include <QSizeF>
#include <QWidget>

#include <functional>

namespace tulvo::editor {
class AnnotationEditorController;
}

namespace tulvo::editorview {

class AnnotationToolbar : public QWidget {
    Q_OBJECT

public:
    AnnotationToolbar(editor::AnnotationEditorController& controller, ToolbarContext context,
                      QWidget* parent = nullptr);
    ~AnnotationToolbar() override;

    std::function<void(AnnotationAction action)> onFinish;
    std::function<void()> onCancel;
    // Dragging the toolbar by its background: the translation since the drag began (y down) and
    // whether it is the drag's first step. Without `onDrag` the toolbar cannot be dragged.
    std::function<void(QSizeF translation, bool isFirst)> onDrag;
    std::function<void()> onDragEnded;
    // Whether the pin action is offered.
    bool showsPinAction = false;

private:
    editor::AnnotationEditorController& m_controller;
    ToolbarContext m_context;
};

} // namespace tulvo::editorview

#include "editorview/ToolbarSubRows.h"

// Stubs, replaced by the implementation.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace tulvo::editorview {

QWidget* makeStyleRow(editor::AnnotationEditorController& controller, const ToolbarContext& context,
                      QWidget* parent)
{
    return new QWidget(parent);
}
QWidget* makeWatermarkRow(editor::AnnotationEditorController& controller, const ToolbarContext& context,
                          QWidget* parent)
{
    return new QWidget(parent);
}
QWidget* makeOCRRow(editor::AnnotationEditorController& controller, const ToolbarContext& context,
                    QWidget* parent)
{
    return new QWidget(parent);
}
QWidget* makeCensorButton(editor::AnnotationEditorController& controller, const ToolbarContext& context,
                          QWidget* parent)
{
    return new QWidget(parent);
}

} // namespace tulvo::editorview

#include "editorview/AnnotationToolbar.h"

#include "editor/AnnotationEditorController.h"

// Stub, replaced by the implementation.

namespace tulvo::editorview {

AnnotationToolbar::AnnotationToolbar(editor::AnnotationEditorController& controller, ToolbarContext context,
                                     QWidget* parent)
    : QWidget(parent), m_controller(controller), m_context(std::move(context))
{
}
AnnotationToolbar::~AnnotationToolbar() = default;

} // namespace tulvo::editorview

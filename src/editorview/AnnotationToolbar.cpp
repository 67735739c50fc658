#include "editorview/AnnotationToolbar.h"

#include "editor/AnnotationEditorController.h"

// Stub, replaced by the implementation.

namespace tulvo::editorview {

AnnotationToolbar::AnnotationToolbar(editor::AnnotationEditorController& controller, const Localizer& texts,
                                     QWidget* parent)
    : QWidget(parent), m_controller(controller), m_texts(texts)
{
}
AnnotationToolbar::~AnnotationToolbar() = default;

} // namespace tulvo::editorview

#include "editor/AnnotationEditorController.h"

#include <type_traits>

// Stubs, replaced by the implementation.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace tulvo::editor {

void AnnotationEditorController::insertRespectingZOrder(const AnnotationElement& element) {}

} // namespace tulvo::editor

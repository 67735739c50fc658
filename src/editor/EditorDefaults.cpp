#include "editor/AnnotationEditorController.h"

#include <type_traits>

// Stubs, replaced by the implementation.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace tulvo::editor {

void AnnotationEditorController::persistDefaults() {}

void AnnotationEditorController::loadDefaults(const AnnotationStyleStore& store) {}

} // namespace tulvo::editor

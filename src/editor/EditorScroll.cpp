#include "editor/AnnotationEditorController.h"

#include <type_traits>

// Stubs, replaced by the implementation.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace tulvo::editor {

std::optional<double> AnnotationEditorController::adjustOpacity(const QUuid& id, double step)
{
    return {};
}

void AnnotationEditorController::adjustLeaderWidth(const QUuid& id, double step) {}

void AnnotationEditorController::adjustPrimaryProperty(double step) {}

void AnnotationEditorController::adjustToolProperty(double step) {}

} // namespace tulvo::editor

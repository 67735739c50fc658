#include "editor/AnnotationEditorController.h"

#include <type_traits>

// Stubs, replaced by the implementation.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace tulvo::editor {

void AnnotationEditorController::applyMarqueeSelection(const Rect& rect) {}

void AnnotationEditorController::adjustRegion(const QImage& newBase, Size elementOffsetPixels) {}

QUuid AnnotationEditorController::insertImage(const AnnotationImage& image, std::optional<Point> at)
{
    return {};
}

void AnnotationEditorController::beginStyleGesture() {}

void AnnotationEditorController::endStyleGesture() {}

void AnnotationEditorController::commitColorGesture() {}

void AnnotationEditorController::transientChange(const std::function<void()>& body) {}

} // namespace tulvo::editor

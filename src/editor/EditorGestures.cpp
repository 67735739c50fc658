#include "editor/AnnotationEditorController.h"

#include <type_traits>

// Stubs, replaced by the implementation.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace tulvo::editor {

void AnnotationEditorController::pointerDown(Point at, bool constrained, bool fromCenter, bool additive) {}

void AnnotationEditorController::pointerDragged(Point to, bool constrained, bool fromCenter) {}

void AnnotationEditorController::pointerUp() {}

std::optional<QUuid> AnnotationEditorController::activeDraftID() const
{
    return {};
}

bool AnnotationEditorController::isMarqueeSelecting() const
{
    return {};
}

void AnnotationEditorController::beginTextDraft(Point at) {}

std::optional<AnnotationEditorController::TextEditStart> AnnotationEditorController::promoteTextDraftToEdit()
{
    return {};
}

void AnnotationEditorController::insertMidPoint(Point at) {}

void AnnotationEditorController::removeMidPoint(int index) {}

void AnnotationEditorController::straightenSelectedCurve() {}

bool AnnotationEditorController::beginSelectionMove(Point at)
{
    return {};
}

void AnnotationEditorController::beginResize(const Handle& handle) {}

std::optional<Handle> AnnotationEditorController::updateResize(Point to, bool constrained, bool fromCenter)
{
    return {};
}

void AnnotationEditorController::beginRotation() {}

void AnnotationEditorController::updateRotation(double degrees) {}

void AnnotationEditorController::beginLensPan(Point at) {}

void AnnotationEditorController::panLens(const QUuid& id, Point from, Point to) {}

void AnnotationEditorController::setLensZoom(double zoom) {}

Size AnnotationEditorController::lockedMoveOffset(Size offset, bool constrained)
{
    return {};
}

Size AnnotationEditorController::clampWatermarkOffset(Size offset) const
{
    return {};
}

void AnnotationEditorController::updateDraft(const QUuid& id, Point start, Point current) {}

void AnnotationEditorController::resetDraftCurveGesture(Point at) {}

void AnnotationEditorController::ensureDraftCurveAnimation() {}

void AnnotationEditorController::stepDraftCurveAnimation() {}

void AnnotationEditorController::finishDraftCurveAnimation() {}

} // namespace tulvo::editor

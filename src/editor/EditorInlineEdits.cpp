#include "editor/AnnotationEditorController.h"

#include <type_traits>

// Stubs, replaced by the implementation.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace tulvo::editor {

std::optional<AnnotationElement> AnnotationEditorController::existingWatermark() const
{
    return {};
}

QString AnnotationEditorController::nextStepLabel() const
{
    return {};
}

std::optional<AnnotationEditorController::TextEditStart>
AnnotationEditorController::beginTextEdit(const QUuid& id)
{
    return {};
}

std::optional<AnnotationEditorController::BadgeEditStart>
AnnotationEditorController::beginBadgeEdit(const QUuid& id)
{
    return {};
}

std::optional<AnnotationEditorController::WatermarkEditStart>
AnnotationEditorController::beginWatermarkEdit(std::optional<Point> at)
{
    return {};
}

void AnnotationEditorController::updateWatermarkText(const QString& text) {}

void AnnotationEditorController::finishTextEdit(const QString& text) {}

void AnnotationEditorController::finishBadgeEdit(const QString& text) {}

void AnnotationEditorController::finishWatermarkEdit(const QString& text) {}

void AnnotationEditorController::placeText(const QString& text, Point at) {}

void AnnotationEditorController::cancelTextEdit() {}

void AnnotationEditorController::cancelBadgeEdit() {}

void AnnotationEditorController::cancelWatermarkEdit() {}

double AnnotationEditorController::adjustEditingFontSize(double step)
{
    return {};
}

QString AnnotationEditorController::sanitizedBadgeLabel(const QString& text)
{
    return {};
}

void AnnotationEditorController::rememberFontSize(double size) {}

} // namespace tulvo::editor

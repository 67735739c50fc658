#include "editor/AnnotationEditorController.h"

#include <type_traits>

// Stubs, replaced by the implementation.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace tulvo::editor {

AnnotationStyle AnnotationEditorController::currentStyle() const
{
    return {};
}

AnnotationTool AnnotationEditorController::styleStateTool() const
{
    return AnnotationTool::select;
}

std::optional<AnnotationTool> AnnotationEditorController::toolFor(const annotation::AnnotationKind& kind)
{
    return {};
}

double AnnotationEditorController::defaultFontSize(AnnotationTool tool)
{
    return {};
}

const std::map<AnnotationTool, double>& AnnotationEditorController::defaultToolWidths()
{
    static const std::remove_cvref_t<const std::map<AnnotationTool, double>&> none;
    return none;
}

bool AnnotationEditorController::isSharedColorTool(AnnotationTool tool)
{
    return {};
}

const std::vector<RGBAColor>& AnnotationEditorController::colorPalette()
{
    static const std::remove_cvref_t<const std::vector<RGBAColor>&> none;
    return none;
}

void AnnotationEditorController::toggleOCRMode() {}

void AnnotationEditorController::handleToolChange(AnnotationTool previous) {}

} // namespace tulvo::editor

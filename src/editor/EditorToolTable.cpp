// The one table of the editor's tools, in the order of AnnotationTool: one row per tool, each
// defined in its own file.

#include "editor/EditorTool.h"

namespace tulvo::editor {

const EditorTool& selectTool();
const EditorTool& arrowTool();
const EditorTool& lineTool();
const EditorTool& rectangleTool();
const EditorTool& ellipseTool();
const EditorTool& freehandTool();
const EditorTool& highlighterTool();
const EditorTool& textTool();
const EditorTool& stepBadgeTool();
const EditorTool& watermarkTool();
const EditorTool& mosaicTool();
const EditorTool& blurTool();
const EditorTool& magnifierTool();
const EditorTool& spotlightTool();
const EditorTool& cropTool();
const EditorTool& laserTool();
const EditorTool& eraserTool();

std::span<const EditorTool* const> editorTools()
{
    static const EditorTool* const rows[] = {
        &selectTool(),   &arrowTool(),       &lineTool(),      &rectangleTool(), &ellipseTool(),
        &freehandTool(), &highlighterTool(), &textTool(),      &stepBadgeTool(), &watermarkTool(),
        &mosaicTool(),   &blurTool(),        &magnifierTool(), &spotlightTool(), &cropTool(),
        &laserTool(),    &eraserTool(),
    };
    return rows;
}

} // namespace tulvo::editor

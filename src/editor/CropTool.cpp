// The crop tool: a drag on empty canvas sets the document's crop.

#include "editor/EditorTool.h"

namespace tulvo::editor {

const EditorTool& cropTool()
{
    static const EditorTool row{
        .id = AnnotationTool::crop,
        .shortName = u"crop",
        .press = PressAction::crop,
        .hintRows = {u"hint.crop.draw"},
    };
    return row;
}

} // namespace tulvo::editor

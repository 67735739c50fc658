// The select tool: a press selects and moves; it draws nothing.

#include "editor/EditorTool.h"

namespace tulvo::editor {

const EditorTool& selectTool()
{
    static const EditorTool row{
        .id = AnnotationTool::select, .shortName = u"select", .cursor = ToolCursor::arrow};
    return row;
}

} // namespace tulvo::editor

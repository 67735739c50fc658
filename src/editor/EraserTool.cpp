// The eraser of live drawing: a drag removes the elements it touches; it draws nothing. The editor
// does not offer it.

#include "editor/EditorTool.h"

namespace tulvo::editor {

const EditorTool& eraserTool()
{
    static const EditorTool row{.id = AnnotationTool::eraser, .shortName = u"eraser", .liveOnly = true};
    return row;
}

} // namespace tulvo::editor

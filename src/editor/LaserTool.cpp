// The laser pointer of live drawing: a press shows a fading trail, which is no element. The editor
// does not offer it.

#include "editor/EditorTool.h"

namespace tulvo::editor {

const EditorTool& laserTool()
{
    static const EditorTool row{.id = AnnotationTool::laser, .shortName = u"laser", .liveOnly = true};
    return row;
}

} // namespace tulvo::editor

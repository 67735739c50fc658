// The rectangle tool: a dragged box, optionally filled.

#include "editor/EditorTool.h"

namespace tulvo::editor {

const EditorTool& rectangleTool()
{
    using namespace tool_rows;
    static const EditorTool row{
        .id = AnnotationTool::rectangle,
        .shortName = u"rectangle",
        .made = {.kind = ElementKind::rectangle,
                 .controls = {.color = true, .width = true, .opacity = true, .fill = true},
                 .scroll = ScrollProperty::lineWidth,
                 .readStyle = readFill},
        .press = PressAction::drag,
        .draft = [](const DraftInput& input) -> std::optional<annotation::AnnotationElement> {
            return made(input, annotation::AnnotationKind::rectangle(), boxDraft(input));
        },
        .hintRows = {u"hint.shape.opacity", u"hint.shape.width", u"hint.shape.color", u"hint.shape.reset"},
        .sharedColor = true,
        .defaultWidth = 8,
        .resetKinds = {ElementKind::rectangle},
        .resetStyle = resetFilledShape,
    };
    return row;
}

} // namespace tulvo::editor

// The highlighter: a freehand path drawn under the marks, styled with the pen's memory once drawn.

#include "editor/EditorTool.h"

namespace tulvo::editor {

const EditorTool& highlighterTool()
{
    using namespace tool_rows;
    static const EditorTool row{
        .id = AnnotationTool::highlighter,
        .shortName = u"highlighter",
        .made = {.kind = ElementKind::highlighter,
                 .styledBy = AnnotationTool::freehand,
                 .controls = kStrokeControls,
                 .scroll = ScrollProperty::lineWidth},
        .cursor = ToolCursor::brush,
        .press = PressAction::drag,
        .draft = [](const DraftInput& input) -> std::optional<annotation::AnnotationElement> {
            return made(input, annotation::AnnotationKind::highlighter(),
                        annotation::Geometry::path({input.start, input.current}));
        },
        .hintRows = strokeHintRows(u"hint.stroke.opacity.pen"),
        .sharedColor = true,
        .defaultWidth = 8,
        // Its strokes belong to the pen's memory: the pen's reset takes them back.
        .resetStyle = resetStroke,
    };
    return row;
}

} // namespace tulvo::editor

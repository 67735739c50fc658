// The pen: a freehand path, extended point by point while dragging.

#include "editor/EditorTool.h"

namespace tulvo::editor {

const EditorTool& freehandTool()
{
    using namespace tool_rows;
    static const EditorTool row{
        .id = AnnotationTool::freehand,
        .shortName = u"pen",
        .made = {.kind = ElementKind::freehand,
                 .controls = kStrokeControls,
                 .scroll = ScrollProperty::lineWidth,
                 .longDashes = true},
        .cursor = ToolCursor::brush,
        .press = PressAction::drag,
        .draft = [](const DraftInput& input) -> std::optional<annotation::AnnotationElement> {
            return made(input, annotation::AnnotationKind::freehand(),
                        annotation::Geometry::path({input.start, input.current}));
        },
        .hintRows = strokeHintRows(u"hint.stroke.opacity.pen"),
        .sharedColor = true,
        .defaultWidth = 8,
        .defaultDashLength = 40,
        // Highlighter strokes are styled with the pen's memory, so its reset takes them back too.
        .resetKinds = {ElementKind::freehand, ElementKind::highlighter},
        .resetStyle = resetStroke,
    };
    return row;
}

} // namespace tulvo::editor

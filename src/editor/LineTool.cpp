// The line tool: a plain segment, snapping when constrained.

#include "editor/EditorTool.h"

namespace tulvo::editor {

const EditorTool& lineTool()
{
    using namespace tool_rows;
    static const EditorTool row{
        .id = AnnotationTool::line,
        .shortName = u"line",
        .made = {.kind = ElementKind::line,
                 .controls = {.color = true, .width = true, .opacity = true, .shapeOutline = true},
                 .outline = OutlineSwitch::shape,
                 .scroll = ScrollProperty::lineWidth,
                 .longDashes = true,
                 .readStyle = [](const annotation::AnnotationStyle& style,
                                 ControlReadout& shown) { shown.outline = style.outline; }},
        .press = PressAction::drag,
        .draft = [](const DraftInput& input) -> std::optional<annotation::AnnotationElement> {
            return made(input, annotation::AnnotationKind::line(), segmentDraft(input));
        },
        .hintRows = strokeHintRows(u"hint.shape.opacity"),
        .sharedColor = true,
        .defaultWidth = 8,
        .defaultDashLength = 40,
        .styleNew = [](annotation::AnnotationStyle& style,
                       const ControlValues& controls) { style.outline = controls.outline; },
        .resetKinds = {ElementKind::line},
        .resetStyle =
            [](const EditorTool& tool, annotation::AnnotationStyle& style, ElementKind kind) {
                resetStroke(tool, style, kind);
                style.outline = false;
                style.outlineWidth = std::nullopt;
            },
    };
    return row;
}

} // namespace tulvo::editor

// The arrow tool: a segment with an outline, snapping when constrained.

#include "editor/EditorTool.h"

namespace tulvo::editor {

const EditorTool& arrowTool()
{
    using namespace tool_rows;
    static const EditorTool row{
        .id = AnnotationTool::arrow,
        .shortName = u"arrow",
        .made = {.kind = ElementKind::arrow,
                 .controls = {.color = true, .width = true, .opacity = true, .shapeOutline = true},
                 .outline = OutlineSwitch::shape,
                 .scroll = ScrollProperty::lineWidth,
                 .longDashes = true,
                 .readStyle = [](const annotation::AnnotationStyle& style,
                                 ControlReadout& shown) { shown.outline = style.outline; }},
        .press = PressAction::drag,
        .draft = [](const DraftInput& input) -> std::optional<annotation::AnnotationElement> {
            return made(input, annotation::AnnotationKind::arrow(), segmentDraft(input));
        },
        .hintRows = strokeHintRows(u"hint.shape.opacity"),
        .sharedColor = true,
        .defaultWidth = 12,
        .defaultOutline = true,
        .defaultDashLength = 40,
        .styleNew = [](annotation::AnnotationStyle& style,
                       const ControlValues& controls) { style.outline = controls.outline; },
        .resetKinds = {ElementKind::arrow},
        .resetStyle =
            [](const EditorTool& tool, annotation::AnnotationStyle& style, ElementKind kind) {
                resetStroke(tool, style, kind);
                style.outline = true;
                style.outlineWidth = std::nullopt;
            },
    };
    return row;
}

} // namespace tulvo::editor

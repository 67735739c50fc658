// The ellipse tool: a dragged oval, optionally filled.

#include "editor/EditorTool.h"

namespace tulvo::editor {

const EditorTool& ellipseTool()
{
    using namespace tool_rows;
    static const EditorTool row{
        .id = AnnotationTool::ellipse,
        .shortName = u"ellipse",
        .made = {.kind = ElementKind::ellipse,
                 .controls = {.color = true, .width = true, .opacity = true, .fill = true},
                 .scroll = ScrollProperty::lineWidth,
                 .fillGlyph = u"circle.fill",
                 .readStyle = readFill},
        .press = PressAction::drag,
        .draft = [](const DraftInput& input) -> std::optional<annotation::AnnotationElement> {
            return made(input, annotation::AnnotationKind::ellipse(), boxDraft(input));
        },
        .hintRows = {u"hint.shape.opacity", u"hint.shape.width", u"hint.shape.color", u"hint.shape.reset"},
        .sharedColor = true,
        .defaultWidth = 8,
        .resetKinds = {ElementKind::ellipse},
        .resetStyle = resetFilledShape,
    };
    return row;
}

} // namespace tulvo::editor

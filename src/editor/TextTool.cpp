// The text tool: a press opens a text field; the text is placed where it was pressed.

#include "editor/EditorStyleValues.h"
#include "editor/EditorTool.h"

namespace tulvo::editor {

const EditorTool& textTool()
{
    using namespace tool_rows;
    static const EditorTool row{
        .id = AnnotationTool::text,
        .shortName = u"text",
        .made = letteringMade(ElementKind::text),
        .cursor = ToolCursor::textBeam,
        .hintRows = {u"hint.text.size", u"hint.shape.color", u"hint.shape.reset"},
        .sharedColor = true,
        .defaultOutline = true,
        .remembersFontSize = true,
        .defaultFontSize = style_values::kDefaultTextFontSize,
        .defaultDashLength = kLetteringDashLength,
        .derivedOutlineWidth = [](const OutlineWidthInputs&) { return kTextOutlineWidth; },
        .styleNew = [](annotation::AnnotationStyle& style,
                       const ControlValues& controls) { style.textOutline = controls.outline; },
        .resetControls =
            [](ControlReadout& shown) { shown.textFontSize = style_values::kDefaultTextFontSize; },
        .resetKinds = {ElementKind::text, ElementKind::stepBadge},
        .resetStyle = resetLettering,
    };
    return row;
}

} // namespace tulvo::editor

// The step badge: a press places the next numbered badge and selects it.

#include "editor/EditorStyleValues.h"
#include "editor/EditorTool.h"

#include <algorithm>

namespace tulvo::editor {

const EditorTool& stepBadgeTool()
{
    using namespace tool_rows;
    static const EditorTool row{
        .id = AnnotationTool::stepBadge,
        .shortName = u"step",
        .made = letteringMade(ElementKind::stepBadge),
        .cursor = ToolCursor::badge,
        .press = PressAction::place,
        .draft = [](const DraftInput& input) -> std::optional<annotation::AnnotationElement> {
            return made(input, annotation::AnnotationKind::stepBadge(input.stepLabel),
                        annotation::Geometry::point(input.start));
        },
        .hintRows = {u"hint.text.size", u"hint.shape.color", u"hint.shape.reset"},
        .defaultOutline = true,
        .remembersFontSize = true,
        .defaultFontSize = style_values::kDefaultStepBadgeFontSize,
        .defaultDashLength = kLetteringDashLength,
        .derivedOutlineWidth =
            [](const OutlineWidthInputs& inputs) { return std::max(inputs.textFontSize / 10, 2.0); },
        .styleNew = [](annotation::AnnotationStyle& style,
                       const ControlValues& controls) { style.textOutline = controls.outline; },
        .resetControls =
            [](ControlReadout& shown) { shown.textFontSize = style_values::kDefaultStepBadgeFontSize; },
        .resetKinds = {ElementKind::text, ElementKind::stepBadge},
        .resetStyle = resetLettering,
    };
    return row;
}

} // namespace tulvo::editor

// The magnifier: a round lens centred on the press, with a white rim and a shadow.

#include "editor/EditorStyleValues.h"
#include "editor/EditorTool.h"

#include <algorithm>
#include <cmath>

namespace tulvo::editor {

const EditorTool& magnifierTool()
{
    using namespace tool_rows;
    namespace values = style_values;
    static const EditorTool row{
        .id = AnnotationTool::magnifier,
        .shortName = u"magnifier",
        .made = {.kind = ElementKind::magnifier,
                 .controls = kEffectControls,
                 .outline = OutlineSwitch::effect,
                 .scroll = ScrollProperty::magnifierZoom,
                 .intensity = EffectIntensity::magnifier,
                 .lens = true,
                 .readStyle =
                     [](const annotation::AnnotationStyle& style, ControlReadout& shown) {
                         readEffectRim(style, shown);
                         shown.magnifierZoom = style.magnifierZoom.value_or(values::kDefaultMagnifierZoom);
                     }},
        .press = PressAction::drag,
        // A square centred on the press, whatever the modifiers.
        .draft = [](const DraftInput& input) -> std::optional<annotation::AnnotationElement> {
            const double half = std::max(std::abs(input.current.x - input.start.x),
                                         std::abs(input.current.y - input.start.y));
            return made(input, annotation::AnnotationKind::magnifier(),
                        annotation::Geometry::rect(annotation::Rect(
                            input.start.x - half, input.start.y - half, 2 * half, 2 * half)));
        },
        .hintRows = {u"hint.lens.zoom"},
        .firstColor = annotation::colors::white,
        .defaultOutline = true,
        .defaultShadow = true,
        .derivedOutlineWidth = effectOutlineWidth,
        // The stroke is the white rim, and the corner radius rounds any box into a circle.
        .styleNew =
            [](annotation::AnnotationStyle& style, const ControlValues& controls) {
                style.textOutline = controls.outline;
                style.magnifierZoom = controls.magnifierZoom;
                style.strokeColor = annotation::colors::white;
                style.cornerRadius = values::kMaxCornerRadius;
            },
        .resetControls = [](ControlReadout& shown) { shown.magnifierZoom = values::kDefaultMagnifierZoom; },
        .resetKinds = {ElementKind::magnifier},
        .resetStyle =
            [](const EditorTool&, annotation::AnnotationStyle& style, ElementKind) {
                style.magnifierZoom = values::kDefaultMagnifierZoom;
                style.magnifierOffset = std::nullopt;
                style.cornerRadius = values::kMaxCornerRadius;
                style.textOutline = true;
                style.shadow = true;
                style.outlineWidth = std::nullopt;
                clearShadowSizes(style);
                style.rotation = std::nullopt;
            },
    };
    return row;
}

} // namespace tulvo::editor

// The spotlight: a dragged box left clear under a veil that darkens the rest; every spotlight of a
// document shares the veil.

#include "editor/EditorStyleValues.h"
#include "editor/EditorTool.h"

namespace tulvo::editor {

const EditorTool& spotlightTool()
{
    using namespace tool_rows;
    static const EditorTool row{
        .id = AnnotationTool::spotlight,
        .shortName = u"spotlight",
        .made = {.kind = ElementKind::spotlight,
                 .controls = {.color = true, .effect = true, .spotlightVeil = true},
                 .outline = OutlineSwitch::effect,
                 .readStyle =
                     [](const annotation::AnnotationStyle& style, ControlReadout& shown) {
                         readEffectRim(style, shown);
                         shown.spotlightVeilOpacity = style.fillColor
                                                          ? style.fillColor->alpha
                                                          : style_values::kDefaultSpotlightVeilOpacity;
                     }},
        .press = PressAction::drag,
        .draft = [](const DraftInput& input) -> std::optional<annotation::AnnotationElement> {
            return made(input, annotation::AnnotationKind::spotlight(), boxDraft(input));
        },
        .hintRows = {u"hint.shape.opacity", u"hint.shape.width", u"hint.shape.reset"},
        .derivedOutlineWidth = effectOutlineWidth,
        .styleNew =
            [](annotation::AnnotationStyle& style, const ControlValues& controls) {
                style.textOutline = controls.outline;
                style.fillColor = annotation::colors::black.withAlpha(controls.spotlightVeilOpacity);
            },
        .resetsDocument = true,
    };
    return row;
}

} // namespace tulvo::editor

// The blur: a dragged box whose picture is blurred; it switches with the mosaic.

#include "editor/EditorStyleValues.h"
#include "editor/EditorTool.h"

namespace tulvo::editor {

const EditorTool& blurTool()
{
    using namespace tool_rows;
    static const EditorTool row{
        .id = AnnotationTool::blur,
        .shortName = u"blur",
        .made = {.kind = ElementKind::blur,
                 .controls = {.color = true, .effect = true, .censor = true},
                 .outline = OutlineSwitch::effect,
                 .scroll = ScrollProperty::blurRadius,
                 .intensity = EffectIntensity::blur,
                 .readStyle =
                     [](const annotation::AnnotationStyle& style, ControlReadout& shown) {
                         readEffectRim(style, shown);
                         shown.blurRadius = style.blurRadius;
                     }},
        .press = PressAction::drag,
        .draft = [](const DraftInput& input) -> std::optional<annotation::AnnotationElement> {
            return made(input, annotation::AnnotationKind::blur(), boxDraft(input));
        },
        .hintRows = {u"hint.mask.draw", u"hint.mask.size", u"hint.shape.reset"},
        .derivedOutlineWidth = effectOutlineWidth,
        .styleNew = styleCensor,
        .resetControls = resetCensorControls,
        .resetKinds = {ElementKind::mosaic, ElementKind::blur},
        .resetStyle = resetCensor,
    };
    return row;
}

} // namespace tulvo::editor

// The mosaic: a dragged box whose picture is pixelated; it switches with the blur.

#include "editor/EditorStyleValues.h"
#include "editor/EditorTool.h"

namespace tulvo::editor {

const EditorTool& mosaicTool()
{
    using namespace tool_rows;
    static const EditorTool row{
        .id = AnnotationTool::mosaic,
        .shortName = u"mosaic",
        .made = {.kind = ElementKind::mosaic,
                 .controls = {.color = true, .effect = true, .censor = true},
                 .outline = OutlineSwitch::effect,
                 .scroll = ScrollProperty::mosaicBlockSize,
                 .intensity = EffectIntensity::mosaic,
                 .readStyle =
                     [](const annotation::AnnotationStyle& style, ControlReadout& shown) {
                         readEffectRim(style, shown);
                         shown.mosaicBlockSize = style.mosaicBlockSize;
                     }},
        .press = PressAction::drag,
        .draft = [](const DraftInput& input) -> std::optional<annotation::AnnotationElement> {
            return made(input, annotation::AnnotationKind::mosaic(), boxDraft(input));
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

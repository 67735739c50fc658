// The watermark: one text repeated over the whole picture, edited in a field; one per document.

#include "editor/EditorStyleValues.h"
#include "editor/EditorTool.h"

#include <algorithm>

namespace tulvo::editor {

namespace {

void readResizedWatermark(const annotation::AnnotationStyle& style, ControlReadout& shown)
{
    shown.textFontSize = style.fontSize;
    shown.watermarkAngle = style.watermarkAngle;
    shown.watermarkSpacing = style.watermarkSpacing;
}

} // namespace

const EditorTool& watermarkTool()
{
    using namespace tool_rows;
    namespace values = style_values;
    static const EditorTool row{
        .id = AnnotationTool::watermark,
        .shortName = u"watermark",
        .made = {.kind = ElementKind::watermark,
                 .controls = {.watermark = true},
                 .outline = OutlineSwitch::text,
                 .scroll = ScrollProperty::fontSize,
                 .editsText = true,
                 // Its outline switch is the tool's alone: a selected watermark leaves it as it is.
                 .readStyle =
                     [](const annotation::AnnotationStyle& style, ControlReadout& shown) {
                         readResizedWatermark(style, shown);
                         shown.watermarkOpacity = style.opacity;
                     },
                 .readResized = readResizedWatermark},
        .cursor = ToolCursor::textBeam,
        .hintRows = {u"hint.text.size", u"hint.shape.color", u"hint.shape.reset"},
        .remembersFontSize = true,
        .defaultFontSize = values::kDefaultTextFontSize,
        .derivedOutlineWidth =
            [](const OutlineWidthInputs& inputs) { return std::max(inputs.watermarkFontSize / 12, 1.5); },
        .styleNew =
            [](annotation::AnnotationStyle& style, const ControlValues& controls) {
                style.watermarkAngle = controls.watermarkAngle;
                style.watermarkSpacing = controls.watermarkSpacing;
                style.opacity = controls.watermarkOpacity;
                style.textOutline = controls.outline;
            },
        .resetControls =
            [](ControlReadout& shown) {
                shown.textFontSize = values::kDefaultTextFontSize;
                shown.watermarkAngle = values::kDefaultWatermarkAngle;
                shown.watermarkOpacity = values::kDefaultWatermarkOpacity;
                shown.watermarkSpacing = values::kDefaultWatermarkSpacing;
            },
        .resetKinds = {ElementKind::watermark},
        .resetStyle =
            [](const EditorTool&, annotation::AnnotationStyle& style, ElementKind) {
                style.fontSize = values::kDefaultTextFontSize;
                style.opacity = values::kDefaultWatermarkOpacity;
                style.watermarkAngle = values::kDefaultWatermarkAngle;
                style.watermarkSpacing = values::kDefaultWatermarkSpacing;
                style.textOutline = false;
                style.shadow = false;
                style.outlineWidth = std::nullopt;
                clearShadowSizes(style);
            },
    };
    return row;
}

} // namespace tulvo::editor

// The style controls' values and their memory per tool: which effect value the intensity control
// edits, the default width, the colours offered, reloading the switches from a tool's memory and
// taking the style of a selected element.

#include "editor/AnnotationEditorController.h"
#include "editor/EditorStyleValues.h"
#include "editor/RecentAnnotationColors.h"

#include <algorithm>
#include <cmath>

namespace tulvo::editor {

namespace style_state {

using Case = annotation::AnnotationKind::Case;

} // namespace style_state

std::optional<AnnotationElement> AnnotationEditorController::primarySelectedElement() const
{
    if (!selectedID().has_value()) return std::nullopt;
    return element(*selectedID());
}

std::optional<annotation::AnnotationKind::Case> AnnotationEditorController::selectedKindCase() const
{
    const auto primary = primarySelectedElement();
    if (!primary) return std::nullopt;
    return primary->kind.kind();
}

std::optional<AnnotationEditorController::EffectIntensityKind>
AnnotationEditorController::intensityKind() const
{
    using namespace style_state;
    switch (m_tool) {
    case AnnotationTool::mosaic: return EffectIntensityKind::mosaic;
    case AnnotationTool::blur: return EffectIntensityKind::blur;
    case AnnotationTool::magnifier: return EffectIntensityKind::magnifier;
    case AnnotationTool::select:
        switch (selectedKindCase().value_or(Case::image)) {
        case Case::mosaic: return EffectIntensityKind::mosaic;
        case Case::blur: return EffectIntensityKind::blur;
        case Case::magnifier: return EffectIntensityKind::magnifier;
        default: return std::nullopt;
        }
    default: return std::nullopt;
    }
}

double AnnotationEditorController::effectIntensity() const
{
    const auto kind = intensityKind();
    if (!kind) return 0;
    switch (*kind) {
    case EffectIntensityKind::mosaic: return mosaicBlockSize;
    case EffectIntensityKind::blur: return blurRadius;
    case EffectIntensityKind::magnifier: return magnifierZoom;
    }
    return 0;
}

std::pair<double, double> AnnotationEditorController::effectIntensityRange() const
{
    const auto kind = intensityKind();
    if (kind == EffectIntensityKind::blur) return style_values::kBlurRadiusRange.pair();
    if (kind == EffectIntensityKind::magnifier) return style_values::kMagnifierZoomRange.pair();
    return style_values::kMosaicBlockSizeRange.pair();
}

double AnnotationEditorController::defaultEffectIntensity() const
{
    const auto kind = intensityKind();
    if (kind == EffectIntensityKind::blur) return style_values::kDefaultBlurRadius;
    if (kind == EffectIntensityKind::magnifier) return style_values::kDefaultMagnifierZoom;
    return style_values::kDefaultMosaicBlockSize;
}

double AnnotationEditorController::defaultLineWidth() const
{
    AnnotationTool widthTool = m_tool;
    if (m_tool == AnnotationTool::select) {
        if (const auto primary = primarySelectedElement()) {
            if (const auto selectedTool = toolFor(primary->kind)) widthTool = *selectedTool;
        }
    }
    const auto& widths = defaultToolWidths();
    const auto found = widths.find(widthTool);
    return found != widths.end() ? found->second : style_values::kFallbackToolWidth;
}

std::vector<RGBAColor> AnnotationEditorController::availableColors() const
{
    using namespace style_state;
    std::vector<RGBAColor> offered = colorPalette();
    if (!m_services.recentColors) return offered;
    for (const RGBAColor& recent : m_services.recentColors->colors()) {
        const bool alreadyOffered = std::ranges::any_of(
            offered, [&](const RGBAColor& color) { return isApproximately(color, recent); });
        if (!alreadyOffered) offered.push_back(recent);
    }
    return offered;
}

RGBAColor AnnotationEditorController::persistableSharedColor() const
{
    if (isSharedColorTool(m_tool)) return strokeColor;
    const auto shared = m_toolColors.find(AnnotationTool::arrow);
    return shared != m_toolColors.end() ? shared->second : strokeColor();
}

double AnnotationEditorController::activeToolDefaultFontSize() const
{
    return styleStateTool() == AnnotationTool::stepBadge ? style_values::kDefaultStepBadgeFontSize
                                                         : style_values::kDefaultTextFontSize;
}

bool AnnotationEditorController::defaultOutline(AnnotationTool tool)
{
    return tool == AnnotationTool::arrow || tool == AnnotationTool::text ||
           tool == AnnotationTool::stepBadge || tool == AnnotationTool::magnifier;
}

bool AnnotationEditorController::defaultShadow(AnnotationTool tool)
{
    return tool == AnnotationTool::magnifier;
}

void AnnotationEditorController::refreshStyleToggles()
{
    const AnnotationTool t = m_tool;
    const auto fromMemory = [t](const auto& memory, auto fallback) {
        const auto found = memory.find(t);
        return found != memory.end() ? found->second : fallback;
    };
    dashed = fromMemory(m_toolDashed, false);
    shadowEnabled = fromMemory(m_toolShadow, defaultShadow(t));
    outlineEnabled = fromMemory(m_toolOutline, defaultOutline(t));
    fillEnabled = fromMemory(m_toolFill, false);
    elementOpacity = fromMemory(m_toolOpacity, 1.0);
}

void AnnotationEditorController::syncStyleControls(const AnnotationElement& element)
{
    using namespace style_state;
    const AnnotationStyle& s = element.style;
    const Case kind = element.kind.kind();
    strokeColor = s.strokeColor;
    lineWidth = s.lineWidth;
    dashed = s.dashed;
    shadowEnabled = s.shadow;
    if (supportsOpacity(kind)) elementOpacity = s.opacity;

    switch (kind) {
    case Case::text:
    case Case::stepBadge:
        textFontSize = s.fontSize;
        outlineEnabled = s.textOutline;
        break;
    case Case::watermark:
        textFontSize = s.fontSize;
        watermarkAngle = s.watermarkAngle;
        watermarkSpacing = s.watermarkSpacing;
        watermarkOpacity = s.opacity;
        break;
    case Case::arrow:
    case Case::line: outlineEnabled = s.outline; break;
    case Case::mosaic:
        outlineEnabled = s.textOutline;
        mosaicBlockSize = s.mosaicBlockSize;
        break;
    case Case::blur:
        outlineEnabled = s.textOutline;
        blurRadius = s.blurRadius;
        break;
    case Case::magnifier:
        outlineEnabled = s.textOutline;
        magnifierZoom = s.magnifierZoom.value_or(style_values::kDefaultMagnifierZoom);
        break;
    case Case::spotlight:
        outlineEnabled = s.textOutline;
        spotlightVeilOpacity = s.fillColor ? s.fillColor->alpha : style_values::kDefaultSpotlightVeilOpacity;
        break;
    case Case::rectangle:
    case Case::ellipse: fillEnabled = s.fillColor.has_value(); break;
    case Case::freehand:
    case Case::highlighter:
    case Case::image:
    case Case::translatedText: break;
    }
}

} // namespace tulvo::editor

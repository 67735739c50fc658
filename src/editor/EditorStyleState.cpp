// The style controls' values and their memory per tool: which effect value the intensity control
// edits, the default width, the colours offered, reloading the switches from a tool's memory and
// taking the style of a selected element.

#include "editor/EditorStyle.h"

#include "editor/AnnotationEditorController.h"
#include "editor/EditorStyleValues.h"
#include "editor/RecentAnnotationColors.h"

#include <algorithm>
#include <cmath>

namespace tulvo::editor {

EditorStyle::EditorStyle(AnnotationEditorController& editor, const std::function<void()>& announce)
    : strokeColor(announce, annotation::colors::red), lineWidth(announce, 24), mosaicBlockSize(announce, 16),
      blurRadius(announce, 12), magnifierZoom(announce, 4), dashed(announce, false),
      shadowEnabled(announce, false), outlineEnabled(announce, true), fillEnabled(announce, false),
      textFontSize(announce, 40), watermarkAngle(announce, -45), watermarkOpacity(announce, 0.25),
      watermarkSpacing(announce, 1), spotlightVeilOpacity(announce, 0.5), elementOpacity(announce, 1),
      m_editor(editor), m_toolWidths(AnnotationEditorController::defaultToolWidths())
{
}

std::optional<AnnotationElement> EditorStyle::primarySelectedElement() const
{
    if (!m_editor.selectedID().has_value()) return std::nullopt;
    return m_editor.element(*m_editor.selectedID());
}

std::optional<annotation::AnnotationKind::Case> EditorStyle::selectedKindCase() const
{
    const auto primary = primarySelectedElement();
    if (!primary) return std::nullopt;
    return primary->kind.kind();
}

std::optional<EffectIntensity> EditorStyle::intensityKind() const
{
    const KindBehavior* shown = shownBehavior();
    return shown ? shown->intensity : std::nullopt;
}

double EditorStyle::effectIntensity() const
{
    const auto kind = intensityKind();
    if (!kind) return 0;
    switch (*kind) {
    case EffectIntensity::mosaic: return mosaicBlockSize;
    case EffectIntensity::blur: return blurRadius;
    case EffectIntensity::magnifier: return magnifierZoom;
    }
    return 0;
}

std::pair<double, double> EditorStyle::effectIntensityRange() const
{
    const auto kind = intensityKind();
    if (kind == EffectIntensity::blur) return style_values::kBlurRadiusRange.pair();
    if (kind == EffectIntensity::magnifier) return style_values::kMagnifierZoomRange.pair();
    return style_values::kMosaicBlockSizeRange.pair();
}

double EditorStyle::defaultEffectIntensity() const
{
    const auto kind = intensityKind();
    if (kind == EffectIntensity::blur) return style_values::kDefaultBlurRadius;
    if (kind == EffectIntensity::magnifier) return style_values::kDefaultMagnifierZoom;
    return style_values::kDefaultMosaicBlockSize;
}

double EditorStyle::defaultLineWidth() const
{
    AnnotationTool widthTool = m_editor.m_tool;
    if (m_editor.m_tool == AnnotationTool::select) {
        if (const auto primary = primarySelectedElement()) {
            if (const auto selectedTool = AnnotationEditorController::toolFor(primary->kind))
                widthTool = *selectedTool;
        }
    }
    const auto& widths = AnnotationEditorController::defaultToolWidths();
    const auto found = widths.find(widthTool);
    return found != widths.end() ? found->second : style_values::kFallbackToolWidth;
}

std::vector<RGBAColor> EditorStyle::availableColors() const
{
    std::vector<RGBAColor> offered = AnnotationEditorController::colorPalette();
    if (!m_editor.m_services.recentColors) return offered;
    for (const RGBAColor& recent : m_editor.m_services.recentColors->colors()) {
        const bool alreadyOffered = std::ranges::any_of(
            offered, [&](const RGBAColor& color) { return isApproximately(color, recent); });
        if (!alreadyOffered) offered.push_back(recent);
    }
    return offered;
}

RGBAColor EditorStyle::persistableSharedColor() const
{
    if (editorTool(m_editor.m_tool).sharedColor) return strokeColor;
    const auto shared = m_toolColors.find(AnnotationTool::arrow);
    return shared != m_toolColors.end() ? shared->second : strokeColor();
}

double EditorStyle::activeToolDefaultFontSize() const
{
    return editorTool(m_editor.styleStateTool()).defaultFontSize;
}

void EditorStyle::refreshStyleToggles()
{
    const AnnotationTool t = m_editor.m_tool;
    const auto fromMemory = [t](const auto& memory, auto fallback) {
        const auto found = memory.find(t);
        return found != memory.end() ? found->second : fallback;
    };
    dashed = fromMemory(m_toolDashed, false);
    shadowEnabled = fromMemory(m_toolShadow, editorTool(t).defaultShadow);
    outlineEnabled = fromMemory(m_toolOutline, editorTool(t).defaultOutline);
    fillEnabled = fromMemory(m_toolFill, false);
    elementOpacity = fromMemory(m_toolOpacity, 1.0);
}

void EditorStyle::syncStyleControls(const AnnotationElement& element)
{
    const AnnotationStyle& s = element.style;
    const KindBehavior& behavior = kindBehavior(element.kind.kind());
    strokeColor = s.strokeColor;
    lineWidth = s.lineWidth;
    dashed = s.dashed;
    shadowEnabled = s.shadow;
    if (behavior.controls.opacity) elementOpacity = s.opacity;
    ControlReadout shown;
    if (behavior.readStyle) behavior.readStyle(s, shown);
    showReadout(shown);
}

void EditorStyle::showReadout(const ControlReadout& shown)
{
    if (shown.lineWidth) lineWidth = *shown.lineWidth;
    if (shown.textFontSize) textFontSize = *shown.textFontSize;
    if (shown.outline) outlineEnabled = *shown.outline;
    if (shown.fill) fillEnabled = *shown.fill;
    if (shown.watermarkAngle) watermarkAngle = *shown.watermarkAngle;
    if (shown.watermarkSpacing) watermarkSpacing = *shown.watermarkSpacing;
    if (shown.watermarkOpacity) watermarkOpacity = *shown.watermarkOpacity;
    if (shown.mosaicBlockSize) mosaicBlockSize = *shown.mosaicBlockSize;
    if (shown.blurRadius) blurRadius = *shown.blurRadius;
    if (shown.magnifierZoom) magnifierZoom = *shown.magnifierZoom;
    if (shown.spotlightVeilOpacity) spotlightVeilOpacity = *shown.spotlightVeilOpacity;
}

} // namespace tulvo::editor

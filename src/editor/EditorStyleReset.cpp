// Back to the built-in defaults: one switch at a time, or a whole tool (a second tap on its button
// within the double-click interval). A reset changes the controls, the tool's memory and the matching
// selected elements, then writes the stored defaults so the next editor starts the same way.

#include "editor/AnnotationEditorController.h"
#include "editor/EditorStyleValues.h"

namespace tulvo::editor {

namespace style_reset {

using Case = annotation::AnnotationKind::Case;
using Change = std::function<void(AnnotationElement&)>;

void clearShadowSizes(AnnotationStyle& style)
{
    style.shadowRadius = std::nullopt;
    style.shadowOffset = std::nullopt;
}

} // namespace style_reset

// ---- Tool button taps

void AnnotationEditorController::handleToolTap(AnnotationTool tapped)
{
    const double now = m_services.clock->now();
    if (m_lastToolTap && m_lastToolTap->tool == tapped &&
        now - m_lastToolTap->time <= m_services.doubleClickInterval) {
        m_lastToolTap.reset();
        setTool(tapped);
        resetToolToDefault(tapped);
        return;
    }
    m_lastToolTap = ToolTap{tapped, now};
    setTool(m_tool == tapped ? AnnotationTool::select : tapped);
}

// ---- Switch resets

void AnnotationEditorController::resetToggles(AnnotationTool t)
{
    m_toolDashed.erase(t);
    m_toolShadow.erase(t);
    m_toolOutline.erase(t);
    m_toolFill.erase(t);
    m_toolOutlineWidth.erase(t);
    m_toolShadowRadius.erase(t);
    m_toolShadowOffset.erase(t);
    m_toolDashLength.erase(t);
    m_toolOpacity.erase(t);
    if (t == m_tool) refreshStyleToggles();
}

void AnnotationEditorController::resetDashedToDefault()
{
    const AnnotationTool t = styleStateTool();
    dashed = false;
    m_toolDashed[t] = false;
    applyStyleToSelection([](AnnotationElement& element) {
        element.style.dashed = false;
        element.style.dashLength = std::nullopt;
    });
    persistDefaults();
}

void AnnotationEditorController::resetShadowToDefault()
{
    using namespace style_reset;
    const AnnotationTool t = styleStateTool();
    shadowEnabled = false;
    m_toolShadow[t] = false;
    applyStyleToSelection([](AnnotationElement& element) {
        element.style.shadow = false;
        clearShadowSizes(element.style);
    });
    persistDefaults();
}

void AnnotationEditorController::resetOutlineToDefault()
{
    using namespace style_reset;
    const AnnotationTool t = styleStateTool();
    outlineEnabled = defaultOutline(t);
    m_toolOutline.erase(t);
    m_toolOutlineWidth.erase(t);
    applyStyleToSelection([](AnnotationElement& element) {
        const Case kind = element.kind.kind();
        if (kind != Case::arrow && kind != Case::line) return;
        element.style.outline = kind == Case::arrow;
        element.style.outlineWidth = std::nullopt;
    });
    persistDefaults();
}

void AnnotationEditorController::resetFillToDefault()
{
    using namespace style_reset;
    const AnnotationTool t = styleStateTool();
    fillEnabled = false;
    m_toolFill[t] = false;
    m_toolFillOpacity.erase(t);
    applyStyleToSelection([](AnnotationElement& element) {
        const Case kind = element.kind.kind();
        if (kind == Case::rectangle || kind == Case::ellipse) element.style.fillColor = std::nullopt;
    });
    persistDefaults();
}

void AnnotationEditorController::resetTextOutlineToDefault()
{
    using namespace style_reset;
    const AnnotationTool t = styleStateTool();
    outlineEnabled = true;
    m_toolOutline[t] = true;
    m_toolOutlineWidth.erase(t);
    applyStyleToSelection([](AnnotationElement& element) {
        const Case kind = element.kind.kind();
        if (kind != Case::text && kind != Case::stepBadge) return;
        element.style.textOutline = true;
        element.style.outlineWidth = std::nullopt;
    });
    persistDefaults();
}

void AnnotationEditorController::resetWatermarkOutlineToDefault()
{
    using namespace style_reset;
    const AnnotationTool t = styleStateTool();
    outlineEnabled = false;
    m_toolOutline.erase(t);
    m_toolOutlineWidth.erase(t);
    applyStyleToSelection([](AnnotationElement& element) {
        if (element.kind.kind() != Case::watermark) return;
        element.style.textOutline = false;
        element.style.outlineWidth = std::nullopt;
    });
    persistDefaults();
}

void AnnotationEditorController::resetEffectOutlineToDefault()
{
    using namespace style_reset;
    const AnnotationTool t = styleStateTool();
    const bool on = defaultOutline(t);
    outlineEnabled = on;
    m_toolOutline.erase(t);
    m_toolOutlineWidth.erase(t);
    applyStyleToSelection([on](AnnotationElement& element) {
        const Case kind = element.kind.kind();
        if (kind != Case::mosaic && kind != Case::blur && kind != Case::magnifier && kind != Case::spotlight)
            return;
        element.style.textOutline = on;
        element.style.outlineWidth = std::nullopt;
    });
    persistDefaults();
}

void AnnotationEditorController::resetEffectShadowToDefault()
{
    using namespace style_reset;
    const AnnotationTool t = styleStateTool();
    const bool on = defaultShadow(t);
    shadowEnabled = on;
    m_toolShadow.erase(t);
    m_toolShadowRadius.erase(t);
    m_toolShadowOffset.erase(t);
    applyStyleToSelection([on](AnnotationElement& element) {
        element.style.shadow = on;
        clearShadowSizes(element.style);
    });
    persistDefaults();
}

// ---- Whole tools

void AnnotationEditorController::resetToolToDefault(AnnotationTool t)
{
    using namespace style_reset;
    switch (t) {
    case AnnotationTool::arrow:
    case AnnotationTool::line:
    case AnnotationTool::rectangle:
    case AnnotationTool::ellipse:
    case AnnotationTool::freehand:
    case AnnotationTool::highlighter: {
        const auto& widths = defaultToolWidths();
        const auto found = widths.find(t);
        const double width = found != widths.end() ? found->second : style_values::kFallbackToolWidth;
        m_toolWidths[t] = width;
        lineWidth = width;
        resetToggles(t);
        applyStyleToSelection([t, width](AnnotationElement& element) {
            if (toolFor(element.kind) != t) return;
            AnnotationStyle& style = element.style;
            const Case kind = element.kind.kind();
            style.lineWidth = width;
            style.opacity = 1;
            style.dashed = false;
            style.shadow = false;
            style.dashLength = std::nullopt;
            clearShadowSizes(style);
            style.rotation = std::nullopt;
            style.midPoints = std::nullopt;
            if (kind == Case::rectangle || kind == Case::ellipse) style.fillColor = std::nullopt;
            if (kind == Case::arrow || kind == Case::line) {
                style.outline = kind == Case::arrow;
                style.outlineWidth = std::nullopt;
            }
        });
        break;
    }
    case AnnotationTool::text:
    case AnnotationTool::stepBadge:
        textFontSize = t == AnnotationTool::stepBadge ? style_values::kDefaultStepBadgeFontSize
                                                      : style_values::kDefaultTextFontSize;
        rememberFontSize(textFontSize);
        resetToggles(t);
        applyStyleToSelection([](AnnotationElement& element) {
            const Case kind = element.kind.kind();
            if (kind != Case::text && kind != Case::stepBadge) return;
            AnnotationStyle& style = element.style;
            style.fontSize = kind == Case::stepBadge ? style_values::kDefaultStepBadgeFontSize
                                                     : style_values::kDefaultTextFontSize;
            style.opacity = 1;
            style.textOutline = true;
            style.shadow = false;
            style.outlineWidth = std::nullopt;
            clearShadowSizes(style);
            style.leaderWidth = std::nullopt;
            style.rotation = std::nullopt;
        });
        break;
    case AnnotationTool::watermark:
        textFontSize = style_values::kDefaultTextFontSize;
        rememberFontSize(textFontSize);
        watermarkAngle = style_values::kDefaultWatermarkAngle;
        watermarkOpacity = style_values::kDefaultWatermarkOpacity;
        watermarkSpacing = style_values::kDefaultWatermarkSpacing;
        resetToggles(t);
        applyStyleToSelection([](AnnotationElement& element) {
            if (element.kind.kind() != Case::watermark) return;
            AnnotationStyle& style = element.style;
            style.fontSize = style_values::kDefaultTextFontSize;
            style.opacity = style_values::kDefaultWatermarkOpacity;
            style.watermarkAngle = style_values::kDefaultWatermarkAngle;
            style.watermarkSpacing = style_values::kDefaultWatermarkSpacing;
            style.textOutline = false;
            style.shadow = false;
            style.outlineWidth = std::nullopt;
            clearShadowSizes(style);
        });
        break;
    case AnnotationTool::mosaic:
    case AnnotationTool::blur:
        mosaicBlockSize = style_values::kDefaultMosaicBlockSize;
        blurRadius = style_values::kDefaultBlurRadius;
        resetToggles(t);
        applyStyleToSelection([](AnnotationElement& element) {
            const Case kind = element.kind.kind();
            if (kind != Case::mosaic && kind != Case::blur) return;
            AnnotationStyle& style = element.style;
            if (kind == Case::mosaic) {
                style.mosaicBlockSize = style_values::kDefaultMosaicBlockSize;
            } else {
                style.blurRadius = style_values::kDefaultBlurRadius;
            }
            style.textOutline = false;
            style.shadow = false;
            style.outlineWidth = std::nullopt;
            clearShadowSizes(style);
            style.rotation = std::nullopt;
        });
        break;
    case AnnotationTool::magnifier:
        magnifierZoom = style_values::kDefaultMagnifierZoom;
        resetToggles(t);
        applyStyleToSelection([](AnnotationElement& element) {
            if (element.kind.kind() != Case::magnifier) return;
            AnnotationStyle& style = element.style;
            style.magnifierZoom = style_values::kDefaultMagnifierZoom;
            style.magnifierOffset = std::nullopt;
            style.cornerRadius = style_values::kMaxCornerRadius;
            style.textOutline = true;
            style.shadow = true;
            style.outlineWidth = std::nullopt;
            clearShadowSizes(style);
            style.rotation = std::nullopt;
        });
        break;
    case AnnotationTool::spotlight: resetSpotlightToDefault(); return;
    case AnnotationTool::select:
    case AnnotationTool::crop: break;
    }
    persistDefaults();
}

void AnnotationEditorController::resetSpotlightToDefault()
{
    using namespace style_reset;
    // The veil is shared by every spotlight of the document, so this works on the document itself.
    resetToggles(AnnotationTool::spotlight);
    spotlightVeilOpacity = style_values::kDefaultSpotlightVeilOpacity;
    commitColorGesture();
    const AnnotationSnapshot baseline = document->snapshot();
    paintSpotlightVeils(style_values::kDefaultSpotlightVeilOpacity, [](AnnotationElement& element) {
        AnnotationStyle& style = element.style;
        style.textOutline = false;
        style.shadow = false;
        style.outlineWidth = std::nullopt;
        clearShadowSizes(style);
        style.rotation = std::nullopt;
    });
    recordIfChanged(baseline);
    notifyChange();
    persistDefaults();
}

} // namespace tulvo::editor

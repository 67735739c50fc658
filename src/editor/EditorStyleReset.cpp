// Back to the built-in defaults: one switch at a time, or a whole tool (a second tap on its button
// within the double-click interval). A reset changes the controls, the tool's memory and the matching
// selected elements, then writes the stored defaults so the next editor starts the same way.

#include "editor/EditorStyle.h"

#include "editor/AnnotationEditorController.h"
#include "editor/EditorStyleValues.h"

#include <algorithm>

namespace tulvo::editor {

namespace style_reset {

using Case = annotation::AnnotationKind::Case;

// The outline switch a kind's tool starts with; false for kinds no tool makes.
bool defaultOutlineOf(Case kind)
{
    const EditorTool* maker = toolMaking(kind);
    return maker && maker->defaultOutline;
}

} // namespace style_reset

// ---- Tool button taps

void EditorStyle::handleToolTap(AnnotationTool tapped)
{
    const double now = m_editor.m_services.clock->now();
    if (m_lastToolTap && m_lastToolTap->tool == tapped &&
        now - m_lastToolTap->time <= m_editor.m_services.doubleClickInterval) {
        m_lastToolTap.reset();
        m_editor.setTool(tapped);
        resetToolToDefault(tapped);
        return;
    }
    m_lastToolTap = ToolTap{tapped, now};
    m_editor.setTool(m_editor.m_tool == tapped ? AnnotationTool::select : tapped);
}

// ---- Switch resets

void EditorStyle::resetToggles(AnnotationTool t)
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
    if (t == m_editor.m_tool) refreshStyleToggles();
}

void EditorStyle::resetDashedToDefault()
{
    const AnnotationTool t = m_editor.styleStateTool();
    dashed = false;
    m_toolDashed[t] = false;
    applyStyleToSelection([](AnnotationElement& element) {
        element.style.dashed = false;
        element.style.dashLength = std::nullopt;
    });
    persistDefaults();
}

void EditorStyle::resetShadowToDefault()
{
    using namespace style_reset;
    const AnnotationTool t = m_editor.styleStateTool();
    shadowEnabled = false;
    m_toolShadow[t] = false;
    applyStyleToSelection([](AnnotationElement& element) {
        element.style.shadow = false;
        tool_rows::clearShadowSizes(element.style);
    });
    persistDefaults();
}

void EditorStyle::resetOutlineToDefault()
{
    using namespace style_reset;
    const AnnotationTool t = m_editor.styleStateTool();
    outlineEnabled = editorTool(t).defaultOutline;
    m_toolOutline.erase(t);
    m_toolOutlineWidth.erase(t);
    applyStyleToSelection([](AnnotationElement& element) {
        const Case kind = element.kind.kind();
        if (kindBehavior(kind).outline != OutlineSwitch::shape) return;
        element.style.outline = defaultOutlineOf(kind);
        element.style.outlineWidth = std::nullopt;
    });
    persistDefaults();
}

void EditorStyle::resetFillToDefault()
{
    using namespace style_reset;
    const AnnotationTool t = m_editor.styleStateTool();
    fillEnabled = false;
    m_toolFill[t] = false;
    m_toolFillOpacity.erase(t);
    applyStyleToSelection([](AnnotationElement& element) {
        if (kindBehavior(element.kind.kind()).controls.fill) element.style.fillColor = std::nullopt;
    });
    persistDefaults();
}

void EditorStyle::resetTextOutlineToDefault()
{
    using namespace style_reset;
    const AnnotationTool t = m_editor.styleStateTool();
    outlineEnabled = true;
    m_toolOutline[t] = true;
    m_toolOutlineWidth.erase(t);
    applyStyleToSelection([](AnnotationElement& element) {
        if (!kindBehavior(element.kind.kind()).controls.text) return;
        element.style.textOutline = true;
        element.style.outlineWidth = std::nullopt;
    });
    persistDefaults();
}

void EditorStyle::resetWatermarkOutlineToDefault()
{
    using namespace style_reset;
    const AnnotationTool t = m_editor.styleStateTool();
    outlineEnabled = false;
    m_toolOutline.erase(t);
    m_toolOutlineWidth.erase(t);
    applyStyleToSelection([](AnnotationElement& element) {
        if (!kindBehavior(element.kind.kind()).controls.watermark) return;
        element.style.textOutline = false;
        element.style.outlineWidth = std::nullopt;
    });
    persistDefaults();
}

void EditorStyle::resetEffectOutlineToDefault()
{
    using namespace style_reset;
    const AnnotationTool t = m_editor.styleStateTool();
    const bool on = editorTool(t).defaultOutline;
    outlineEnabled = on;
    m_toolOutline.erase(t);
    m_toolOutlineWidth.erase(t);
    applyStyleToSelection([on](AnnotationElement& element) {
        if (kindBehavior(element.kind.kind()).outline != OutlineSwitch::effect) return;
        element.style.textOutline = on;
        element.style.outlineWidth = std::nullopt;
    });
    persistDefaults();
}

void EditorStyle::resetEffectShadowToDefault()
{
    using namespace style_reset;
    const AnnotationTool t = m_editor.styleStateTool();
    const bool on = editorTool(t).defaultShadow;
    shadowEnabled = on;
    m_toolShadow.erase(t);
    m_toolShadowRadius.erase(t);
    m_toolShadowOffset.erase(t);
    applyStyleToSelection([on](AnnotationElement& element) {
        element.style.shadow = on;
        tool_rows::clearShadowSizes(element.style);
    });
    persistDefaults();
}

// ---- Whole tools

void EditorStyle::resetToolToDefault(AnnotationTool t)
{
    using namespace style_reset;
    const EditorTool& row = editorTool(t);
    if (row.resetsDocument) {
        resetSpotlightToDefault();
        return;
    }
    if (row.resets()) {
        if (row.defaultWidth) {
            m_toolWidths[t] = *row.defaultWidth;
            lineWidth = *row.defaultWidth;
        }
        ControlReadout shown;
        if (row.resetControls) row.resetControls(shown);
        showReadout(shown);
        if (shown.textFontSize) rememberFontSize(*shown.textFontSize);
        resetToggles(t);
        if (row.resetStyle) {
            applyStyleToSelection([&row](AnnotationElement& element) {
                const Case kind = element.kind.kind();
                if (std::ranges::find(row.resetKinds, kind) == row.resetKinds.end()) return;
                row.resetStyle(row, element.style, kind);
            });
        }
    }
    persistDefaults();
}

void EditorStyle::resetSpotlightToDefault()
{
    using namespace style_reset;
    // The veil is shared by every spotlight of the document, so this works on the document itself.
    resetToggles(AnnotationTool::spotlight);
    spotlightVeilOpacity = style_values::kDefaultSpotlightVeilOpacity;
    m_editor.commitColorGesture();
    const AnnotationSnapshot baseline = m_editor.document->snapshot();
    paintSpotlightVeils(style_values::kDefaultSpotlightVeilOpacity, [](AnnotationElement& element) {
        AnnotationStyle& style = element.style;
        style.textOutline = false;
        style.shadow = false;
        style.outlineWidth = std::nullopt;
        tool_rows::clearShadowSizes(style);
        style.rotation = std::nullopt;
    });
    m_editor.recordIfChanged(baseline);
    m_editor.notifyChange();
    persistDefaults();
}

} // namespace tulvo::editor

// The active tool and the style a new element gets: what a change of tool brings back from the
// per-tool memory, and the style built from the controls for the element about to be drawn.

#include "editor/AnnotationEditorController.h"

namespace tulvo::editor {

namespace {

// The shared-colour tools keep their common colour under this key.
constexpr AnnotationTool kSharedColorKey = AnnotationTool::arrow;

AnnotationTool colorKey(AnnotationTool tool)
{
    return editorTool(tool).sharedColor ? kSharedColorKey : tool;
}

template <typename Value>
std::optional<Value> entry(const std::map<AnnotationTool, Value>& memory, AnnotationTool tool)
{
    const auto found = memory.find(tool);
    if (found == memory.end()) return std::nullopt;
    return found->second;
}

} // namespace

void AnnotationEditorController::setTool(AnnotationTool tool)
{
    if (editorTool(tool).liveOnly) return;
    const AnnotationTool previous = m_tool;
    m_tool = tool;
    m_announce();
    handleToolChange(previous);
}

void AnnotationEditorController::handleToolChange(AnnotationTool previous)
{
    const AnnotationTool next = m_tool;
    if (next == previous) return;

    if (!m_keepSelectionOnToolChange && (selectedID().has_value() || !coSelectedIDs().empty())) {
        selectedID = std::nullopt;
        coSelectedIDs = std::set<QUuid>{};
        notifyChange();
    }

    if (const auto width = entry(m_style.m_toolWidths, next)) m_style.lineWidth = *width;

    const EditorTool& nextTool = editorTool(next);
    if (nextTool.remembersFontSize)
        m_style.textFontSize = entry(m_style.m_rememberedFontSizes, next).value_or(nextTool.defaultFontSize);

    const AnnotationTool oldKey = colorKey(previous);
    const AnnotationTool newKey = colorKey(next);
    if (oldKey != newKey) {
        m_style.m_toolColors[oldKey] = m_style.strokeColor();
        if (const auto remembered = entry(m_style.m_toolColors, newKey))
            m_style.strokeColor = *remembered;
        else if (nextTool.firstColor)
            m_style.strokeColor = *nextTool.firstColor;
        else
            m_style.strokeColor = RGBAColor(m_style.strokeColor());
    }

    m_style.refreshStyleToggles();

    if (ocrMode()) ocrMode = false;
}

AnnotationStyle AnnotationEditorController::currentStyle() const
{
    AnnotationStyle style = AnnotationStyle::defaultStyle();
    style.strokeColor = m_style.strokeColor;
    style.lineWidth = m_style.lineWidth;
    style.mosaicBlockSize = m_style.mosaicBlockSize;
    style.blurRadius = m_style.blurRadius;
    style.dashed = m_style.dashed;
    style.shadow = m_style.shadowEnabled;

    const AnnotationTool state = styleStateTool();
    style.outlineWidth = entry(m_style.m_toolOutlineWidth, state);
    style.shadowRadius = entry(m_style.m_toolShadowRadius, state);
    style.shadowOffset = entry(m_style.m_toolShadowOffset, state);
    style.dashLength = entry(m_style.m_toolDashLength, state);

    const EditorTool& stateTool = editorTool(state);
    if (stateTool.styleNew) {
        stateTool.styleNew(style, ControlValues{.outline = m_style.outlineEnabled,
                                                .watermarkAngle = m_style.watermarkAngle,
                                                .watermarkSpacing = m_style.watermarkSpacing,
                                                .watermarkOpacity = m_style.watermarkOpacity,
                                                .magnifierZoom = m_style.magnifierZoom,
                                                .spotlightVeilOpacity = m_style.spotlightVeilOpacity});
    }

    // The fill follows the active tool: a selected rectangle does not fill what the arrow draws.
    if (m_style.fillEnabled && editorTool(m_tool).made.controls.fill)
        style.fillColor =
            m_style.strokeColor().withAlpha(entry(m_style.m_toolFillOpacity, state).value_or(1.0));

    style.fontSize = m_style.textFontSize;

    if (stateTool.made.controls.opacity) style.opacity = m_style.elementOpacity;
    return style;
}

AnnotationTool AnnotationEditorController::styleStateTool() const
{
    if (const auto& id = selectedID(); id) {
        if (const auto selected = element(*id))
            if (const auto tool = toolFor(selected->kind)) return *tool;
    }
    return m_tool;
}

std::optional<AnnotationTool> AnnotationEditorController::toolFor(const annotation::AnnotationKind& kind)
{
    return styleToolFor(kind.kind());
}

const std::map<AnnotationTool, double>& AnnotationEditorController::defaultToolWidths()
{
    static const std::map<AnnotationTool, double> widths = [] {
        std::map<AnnotationTool, double> built;
        for (const EditorTool* row : editorTools())
            if (row->defaultWidth) built[row->id] = *row->defaultWidth;
        return built;
    }();
    return widths;
}

const std::vector<RGBAColor>& AnnotationEditorController::colorPalette()
{
    static const std::vector<RGBAColor> palette(annotation::colors::all.begin(),
                                                annotation::colors::all.end());
    return palette;
}

void AnnotationEditorController::toggleOCRMode()
{
    if (!supportsOCR) return;
    if (ocrMode()) {
        ocrMode = false;
        return;
    }
    if (m_tool != AnnotationTool::select) setTool(AnnotationTool::select);
    clearSelection();
    ocrMode = true;
}

} // namespace tulvo::editor

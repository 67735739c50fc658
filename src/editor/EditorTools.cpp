// The active tool and the style a new element gets: what a change of tool brings back from the
// per-tool memory, and the style built from the controls for the element about to be drawn.

#include "editor/AnnotationEditorController.h"

namespace tulvo::editor {

namespace {

using KindCase = annotation::AnnotationKind::Case;

// Font size of a new step badge and of every other text-like element.
constexpr double kBadgeToolFontSize = 32;
constexpr double kTextToolFontSize = 40;

// A magnifier's stroke is its white rim, and its corner radius rounds any box into a circle.
constexpr double kMagnifierCornerRadius = 100000;

// The shared-colour tools keep their common colour under this key.
constexpr AnnotationTool kSharedColorKey = AnnotationTool::arrow;

AnnotationTool colorKey(AnnotationTool tool)
{
    return AnnotationEditorController::isSharedColorTool(tool) ? kSharedColorKey : tool;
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

    if (const auto width = entry(m_toolWidths, next)) lineWidth = *width;

    if (next == AnnotationTool::text || next == AnnotationTool::stepBadge ||
        next == AnnotationTool::watermark)
        textFontSize = entry(m_rememberedFontSizes, next).value_or(defaultFontSize(next));

    const AnnotationTool oldKey = colorKey(previous);
    const AnnotationTool newKey = colorKey(next);
    if (oldKey != newKey) {
        m_toolColors[oldKey] = strokeColor();
        if (const auto remembered = entry(m_toolColors, newKey))
            strokeColor = *remembered;
        else if (next == AnnotationTool::magnifier)
            strokeColor = annotation::colors::white;
        else
            strokeColor = RGBAColor(strokeColor());
    }

    refreshStyleToggles();

    if (ocrMode()) ocrMode = false;
}

AnnotationStyle AnnotationEditorController::currentStyle() const
{
    AnnotationStyle style = AnnotationStyle::defaultStyle();
    style.strokeColor = strokeColor;
    style.lineWidth = lineWidth;
    style.mosaicBlockSize = mosaicBlockSize;
    style.blurRadius = blurRadius;
    style.dashed = dashed;
    style.shadow = shadowEnabled;

    const AnnotationTool state = styleStateTool();
    style.outlineWidth = entry(m_toolOutlineWidth, state);
    style.shadowRadius = entry(m_toolShadowRadius, state);
    style.shadowOffset = entry(m_toolShadowOffset, state);
    style.dashLength = entry(m_toolDashLength, state);

    switch (state) {
    case AnnotationTool::arrow:
    case AnnotationTool::line: style.outline = outlineEnabled; break;
    case AnnotationTool::text:
    case AnnotationTool::stepBadge: style.textOutline = outlineEnabled; break;
    case AnnotationTool::watermark:
        style.watermarkAngle = watermarkAngle;
        style.watermarkSpacing = watermarkSpacing;
        style.opacity = watermarkOpacity;
        style.textOutline = outlineEnabled;
        break;
    case AnnotationTool::mosaic:
    case AnnotationTool::blur:
        style.textOutline = outlineEnabled;
        style.cornerRadius = 0;
        break;
    case AnnotationTool::magnifier:
        style.textOutline = outlineEnabled;
        style.magnifierZoom = magnifierZoom();
        style.strokeColor = annotation::colors::white;
        style.cornerRadius = kMagnifierCornerRadius;
        break;
    case AnnotationTool::spotlight:
        style.textOutline = outlineEnabled;
        style.fillColor = annotation::colors::black.withAlpha(spotlightVeilOpacity);
        break;
    case AnnotationTool::select:
    case AnnotationTool::rectangle:
    case AnnotationTool::ellipse:
    case AnnotationTool::freehand:
    case AnnotationTool::highlighter:
    case AnnotationTool::crop: break;
    }

    // The fill follows the active tool: a selected rectangle does not fill what the arrow draws.
    if (fillEnabled && (m_tool == AnnotationTool::rectangle || m_tool == AnnotationTool::ellipse))
        style.fillColor = strokeColor().withAlpha(entry(m_toolFillOpacity, state).value_or(1.0));

    style.fontSize = textFontSize;

    switch (state) {
    case AnnotationTool::arrow:
    case AnnotationTool::line:
    case AnnotationTool::rectangle:
    case AnnotationTool::ellipse:
    case AnnotationTool::freehand:
    case AnnotationTool::highlighter:
    case AnnotationTool::text:
    case AnnotationTool::stepBadge: style.opacity = elementOpacity; break;
    default: break;
    }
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
    switch (kind.kind()) {
    case KindCase::arrow: return AnnotationTool::arrow;
    case KindCase::line: return AnnotationTool::line;
    case KindCase::rectangle: return AnnotationTool::rectangle;
    case KindCase::ellipse: return AnnotationTool::ellipse;
    // A highlighter stroke is styled with the freehand tool's memory.
    case KindCase::freehand:
    case KindCase::highlighter: return AnnotationTool::freehand;
    case KindCase::text: return AnnotationTool::text;
    case KindCase::stepBadge: return AnnotationTool::stepBadge;
    case KindCase::watermark: return AnnotationTool::watermark;
    case KindCase::mosaic: return AnnotationTool::mosaic;
    case KindCase::blur: return AnnotationTool::blur;
    case KindCase::magnifier: return AnnotationTool::magnifier;
    case KindCase::spotlight: return AnnotationTool::spotlight;
    case KindCase::image:
    case KindCase::translatedText: return std::nullopt;
    }
    return std::nullopt;
}

double AnnotationEditorController::defaultFontSize(AnnotationTool tool)
{
    return tool == AnnotationTool::stepBadge ? kBadgeToolFontSize : kTextToolFontSize;
}

const std::map<AnnotationTool, double>& AnnotationEditorController::defaultToolWidths()
{
    static const std::map<AnnotationTool, double> widths = {
        {AnnotationTool::arrow, 12},      {AnnotationTool::line, 8},      {AnnotationTool::freehand, 8},
        {AnnotationTool::highlighter, 8}, {AnnotationTool::rectangle, 8}, {AnnotationTool::ellipse, 8},
    };
    return widths;
}

bool AnnotationEditorController::isSharedColorTool(AnnotationTool tool)
{
    switch (tool) {
    case AnnotationTool::rectangle:
    case AnnotationTool::ellipse:
    case AnnotationTool::freehand:
    case AnnotationTool::highlighter:
    case AnnotationTool::arrow:
    case AnnotationTool::line:
    case AnnotationTool::text: return true;
    default: return false;
    }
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

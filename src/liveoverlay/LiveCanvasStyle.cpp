#include "liveoverlay/LiveAnnotationCanvas.h"

namespace tulvo {

using annotation::AnnotationElement;
using annotation::AnnotationKind;
using annotation::AnnotationStyle;

namespace {

bool isLettering(LiveAnnotationTool tool)
{
    return tool == LiveAnnotationTool::text || tool == LiveAnnotationTool::step;
}

bool hasNoSize(LiveAnnotationTool tool)
{
    return tool == LiveAnnotationTool::laser || tool == LiveAnnotationTool::eraser;
}

} // namespace

AnnotationStyle LiveAnnotationCanvas::currentStyle(LiveAnnotationTool tool) const
{
    AnnotationStyle style = AnnotationStyle::defaultStyle();
    style.strokeColor = m_state.currentColor;
    const auto pending = m_state.pendingSizes.find(tool);
    const std::optional<double> pendingSize =
        pending == m_state.pendingSizes.end() ? std::nullopt : std::optional(pending->second);
    // Lettering takes its pending size as line width too, else the plain default width.
    style.lineWidth = pendingSize.value_or(defaultLineWidth(tool));
    style.fontSize = isLettering(tool) ? pendingSize.value_or(fontSize) : fontSize;
    if (tool == LiveAnnotationTool::arrow) style.outline = true;
    return style;
}

void LiveAnnotationCanvas::setColor(const annotation::RGBAColor& color)
{
    m_state.currentColor = color;
    const std::vector<AnnotationElement> selection = resolvedSelection();
    if (selection.empty()) return;
    m_undoStack.record(m_document.snapshot());
    for (const AnnotationElement& selected : selection)
        if (AnnotationElement* target = mutableElement(selected.id)) target->style.strokeColor = color;
    m_state.gestureChanged = true;
    setNeedsDisplay();
}

void LiveAnnotationCanvas::applySize(LiveSizePreset preset)
{
    const std::vector<AnnotationElement> selection = resolvedSelection();
    if (selection.empty()) {
        if (hasNoSize(tool)) return;
        m_state.pendingSizes[tool] = value(preset, baseSize(tool));
        return;
    }
    m_undoStack.record(m_document.snapshot());
    for (const AnnotationElement& selected : selection) {
        const std::optional<LiveAnnotationTool> maker = liveTool(selected.kind.kind());
        AnnotationElement* target = mutableElement(selected.id);
        if (!maker || !target) continue;
        if (isLettering(*maker))
            target->style.fontSize = value(preset, fontSize);
        else
            target->style.lineWidth = value(preset, defaultLineWidth(*maker));
        m_state.gestureChanged = true;
    }
    setNeedsDisplay();
    notifyDocumentChange();
}

std::optional<LiveAnnotationTool> LiveAnnotationCanvas::liveTool(AnnotationKind::Case kind)
{
    switch (kind) {
    case AnnotationKind::Case::freehand: return LiveAnnotationTool::pen;
    case AnnotationKind::Case::highlighter: return LiveAnnotationTool::highlighter;
    case AnnotationKind::Case::arrow: return LiveAnnotationTool::arrow;
    case AnnotationKind::Case::line: return LiveAnnotationTool::line;
    case AnnotationKind::Case::rectangle: return LiveAnnotationTool::rectangle;
    case AnnotationKind::Case::ellipse: return LiveAnnotationTool::ellipse;
    case AnnotationKind::Case::text: return LiveAnnotationTool::text;
    case AnnotationKind::Case::stepBadge: return LiveAnnotationTool::step;
    case AnnotationKind::Case::watermark:
    case AnnotationKind::Case::mosaic:
    case AnnotationKind::Case::blur:
    case AnnotationKind::Case::magnifier:
    case AnnotationKind::Case::spotlight:
    case AnnotationKind::Case::image:
    case AnnotationKind::Case::translatedText: return std::nullopt;
    }
    return std::nullopt;
}

double LiveAnnotationCanvas::baseSize(LiveAnnotationTool tool) const
{
    return isLettering(tool) ? fontSize : defaultLineWidth(tool);
}

} // namespace tulvo

#include "liveoverlay/LiveAnnotationCanvas.h"

namespace tulvo {

using annotation::AnnotationElement;
using annotation::AnnotationStyle;

AnnotationStyle LiveAnnotationCanvas::currentStyle(annotation::AnnotationTool tool) const
{
    AnnotationStyle style = AnnotationStyle::defaultStyle();
    style.strokeColor = m_state.currentColor;
    const auto pending = m_state.pendingSizes.find(tool);
    const std::optional<double> pendingSize =
        pending == m_state.pendingSizes.end() ? std::nullopt : std::optional(pending->second);
    // Lettering takes its pending size as line width too, else the plain default width.
    style.lineWidth = pendingSize.value_or(defaultLineWidth(tool));
    style.fontSize = isLettering(tool) ? pendingSize.value_or(fontSize) : fontSize;
    if (tool == annotation::AnnotationTool::arrow) style.outline = true;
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
        if (!createsElement(tool)) return;
        m_state.pendingSizes[tool] = value(preset, baseSize(tool));
        return;
    }
    m_undoStack.record(m_document.snapshot());
    for (const AnnotationElement& selected : selection) {
        const std::optional<annotation::AnnotationTool> maker = LiveTools::making(selected.kind.kind());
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

double LiveAnnotationCanvas::baseSize(annotation::AnnotationTool tool) const
{
    return isLettering(tool) ? fontSize : defaultLineWidth(tool);
}

} // namespace tulvo

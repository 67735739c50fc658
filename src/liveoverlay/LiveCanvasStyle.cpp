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
    m_selectionCommands.restyle([&color](AnnotationElement& element) { element.style.strokeColor = color; });
}

void LiveAnnotationCanvas::applySize(LiveSizePreset preset)
{
    const auto resize = [&](AnnotationElement& element) {
        const std::optional<annotation::AnnotationTool> maker = LiveTools::making(element.kind.kind());
        if (!maker) return;
        if (isLettering(*maker))
            element.style.fontSize = value(preset, fontSize);
        else
            element.style.lineWidth = value(preset, defaultLineWidth(*maker));
    };
    if (m_selectionCommands.restyle(resize)) {
        notifyDocumentChange();
        return;
    }
    if (!createsElement(tool)) return;
    m_state.pendingSizes[tool] = value(preset, baseSize(tool));
}

double LiveAnnotationCanvas::baseSize(annotation::AnnotationTool tool) const
{
    return isLettering(tool) ? fontSize : defaultLineWidth(tool);
}

} // namespace tulvo

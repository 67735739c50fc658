#include "liveoverlay/LiveAnnotationToolbarModel.h"

#include <algorithm>

namespace tulvo {

annotation::RGBAColor LiveAnnotationToolbarModel::cycledColor(const annotation::RGBAColor& color,
                                                              bool backward)
{
    const auto found = std::ranges::find(palette, color);
    if (found == palette.end()) return palette.front();
    const auto index = static_cast<std::size_t>(found - palette.begin());
    return palette[backward ? (index + palette.size() - 1) % palette.size() : (index + 1) % palette.size()];
}

void LiveAnnotationToolbarModel::setTool(annotation::AnnotationTool tool)
{
    willChange.notify();
    m_tool = tool;
    toolChanges.notify(m_tool);
}

void LiveAnnotationToolbarModel::setColor(const annotation::RGBAColor& color)
{
    willChange.notify();
    m_color = color;
    colorChanges.notify(m_color);
}

void LiveAnnotationToolbarModel::setBackdrop(LiveAnnotationBackdrop backdrop)
{
    willChange.notify();
    m_backdrop = backdrop;
    backdropChanges.notify(m_backdrop);
}

} // namespace tulvo

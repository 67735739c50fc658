#include "liveoverlay/LiveAnnotationToolbarModel.h"

namespace tulvo {

void LiveAnnotationToolbarModel::setTool(LiveAnnotationTool tool)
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

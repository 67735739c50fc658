#include "liveoverlay/LiveToolMemory.h"

#include "core/Lifetime.h"
#include "core/MainQueue.h"

namespace tulvo {

LiveAnnotationTool LiveToolMemory::toolAfterClear() const
{
    return m_saved == LiveAnnotationTool::eraser ? m_previous : m_saved;
}

void LiveToolMemory::chose(LiveAnnotationTool tool, MainQueue& queue, const Lifetime& owner,
                           std::function<void(LiveAnnotationTool)> remembered)
{
    cancel();
    m_timer = queue.after(kDelay, owner, [this, tool, remembered = std::move(remembered)] {
        m_timer.reset();
        if (tool == m_saved) return;
        m_previous = m_saved;
        m_saved = tool;
        if (remembered) remembered(tool);
    });
}

void LiveToolMemory::cancel()
{
    if (m_timer) m_timer->cancel();
    m_timer.reset();
}

} // namespace tulvo

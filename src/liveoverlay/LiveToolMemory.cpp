#include "liveoverlay/LiveToolMemory.h"

#include "core/Lifetime.h"
#include "core/MainQueue.h"

namespace tulvo {

annotation::AnnotationTool LiveToolMemory::toolAfterClear() const
{
    return m_saved == annotation::AnnotationTool::eraser ? m_previous : m_saved;
}

void LiveToolMemory::chose(annotation::AnnotationTool tool, MainQueue& queue, const Lifetime& owner,
                           std::function<void(annotation::AnnotationTool)> remembered)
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

#include "capture/CaptureChrome.h"

#include <algorithm>

namespace tulvo {

Subscription CaptureChromeSet::add(CaptureChrome& part)
{
    m_parts.push_back(&part);
    if (m_hidden) part.hideForCapture();
    return Subscription([this, removed = &part] {
        const auto found = std::ranges::find(m_parts, removed);
        if (found == m_parts.end()) return;
        m_parts.erase(found);
        std::erase(m_tookOff, removed);
        if (m_hidden) removed->showAfterCapture();
    });
}

bool CaptureChromeSet::hideForCapture()
{
    if (m_hidden) return false;
    m_hidden = true;
    bool shown = false;
    // A part may add or remove parts while it hides: walk a copy.
    const std::vector<CaptureChrome*> parts = m_parts;
    for (CaptureChrome* part : parts) {
        if (!part->hideForCapture()) continue;
        shown = true;
        m_tookOff.push_back(part);
    }
    return shown;
}

bool CaptureChromeSet::isOffScreen() const
{
    return std::ranges::all_of(m_tookOff, [](const CaptureChrome* part) { return part->isOffScreen(); });
}

void CaptureChromeSet::showAfterCapture()
{
    if (!m_hidden) return;
    m_hidden = false;
    m_tookOff.clear();
    const std::vector<CaptureChrome*> parts = m_parts;
    for (CaptureChrome* part : parts)
        part->showAfterCapture();
}

} // namespace tulvo

#include "screenshotoverlay/OverlayElementSource.h"

#include <algorithm>
#include <utility>

namespace tulvo {

OverlayElementSource::OverlayElementSource(std::shared_ptr<ElementDetecting> elements, QRectF displayFrame)
    : m_elements(std::move(elements)), m_displayFrame(displayFrame.normalized())
{
}

bool OverlayElementSource::isAvailable() const
{
    return m_elements && m_elements->isAvailable();
}

QRectF OverlayElementSource::bounds() const
{
    return QRectF(QPointF(0, 0), m_displayFrame.size());
}

QPointF OverlayElementSource::queryPoint(QPointF local) const
{
    return local + m_displayFrame.topLeft();
}

QRectF OverlayElementSource::localFrame(const QRectF& rootFrame) const
{
    const QRectF clipped = rootFrame.normalized().translated(-m_displayFrame.topLeft()).intersected(bounds());
    return clipped.isEmpty() ? QRectF() : clipped;
}

std::vector<OverlayElementLevel> OverlayElementSource::offeredLevels(const ElementChain& chain) const
{
    std::vector<OverlayElementLevel> levels;
    for (const DetectedElement& detected : chain) {
        const QRectF rect = localFrame(detected.frame);
        if (rect.width() < kMinimumElementSide || rect.height() < kMinimumElementSide) continue;
        levels.push_back(OverlayElementLevel{.element = detected.element, .rect = rect});
    }
    return levels;
}

bool OverlayElementSource::wakeOnce(qint64 pid)
{
    if (!m_elements || !m_woken.insert(pid).second) return false;
    m_elements->enableAccessibility(pid);
    return true;
}

const PickableWindow* OverlayElementSource::windowAt(std::span<const PickableWindow> windows, QPointF local)
{
    const auto found = std::ranges::find_if(windows, [&](const PickableWindow& window) {
        return window.rect.contains(local);
    });
    return found == windows.end() ? nullptr : &*found;
}

} // namespace tulvo

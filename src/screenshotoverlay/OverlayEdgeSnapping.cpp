#include "screenshotoverlay/OverlayEdgeSnapping.h"

#include "capture/ScreenCaptureSettings.h"
#include "screenshotoverlay/ScreenshotSelectionGeometry.h"
#include "settings/SettingsService.h"

#include <variant>

namespace tulvo {

OverlayEdgeSnapping::OverlayEdgeSnapping(OverlayElementSource& source, const SettingsService* settings)
    : m_source(source), m_settings(settings)
{
}

bool OverlayEdgeSnapping::isEnabled() const
{
    return m_source.isAvailable() && settingAllows(m_settings);
}

bool OverlayEdgeSnapping::settingAllows(const SettingsService* settings)
{
    return !settings || settings->current<ScreenCaptureSettings>().elementSnap;
}

void OverlayEdgeSnapping::dragStarted()
{
    clear();
    m_suppressed = false;
}

void OverlayEdgeSnapping::suppress()
{
    clear();
    m_suppressed = true;
}

QPointF OverlayEdgeSnapping::dragPoint(QPointF clamped, bool shiftOrAltHeld, bool elementModeActive,
                                       const std::vector<PickableWindow>& windows)
{
    const bool enabled = isEnabled();
    if (!enabled || m_suppressed || elementModeActive || shiftOrAltHeld) {
        axLog([&] {
            return QStringLiteral("drag no-snap enabled=%1 elementMode=%2")
                .arg(enabled ? QStringLiteral("true") : QStringLiteral("false"),
                     elementModeActive ? QStringLiteral("true") : QStringLiteral("false"));
        });
        return clamped;
    }
    refresh(clamped, windows);
    const QPointF snapped = ScreenshotSelectionGeometry::snappedDragPoint(clamped, m_candidates);
    if (snapped != clamped)
        axLog([&] { return QStringLiteral("snapped %1 -> %2").arg(describePoint(clamped), describePoint(snapped)); });
    return snapped;
}

void OverlayEdgeSnapping::refreshCandidates(QPointF local, const std::vector<PickableWindow>& windows)
{
    if (!isEnabled()) {
        clear();
        return;
    }
    refresh(local, windows);
}

void OverlayEdgeSnapping::refresh(QPointF local, const std::vector<PickableWindow>& windows)
{
    if (!ScreenshotSelectionGeometry::needsSnapQuery(m_lastQueryPoint, local)) return;
    m_lastQueryPoint = local;
    const quint64 generation = ++m_generation;
    const PickableWindow* window = OverlayElementSource::windowAt(windows, local);
    if (!window) {
        m_candidates.clear();
        m_candidateWindow.reset();
        return;
    }
    // Until the elements answer, the last ones stay when they belong to this window; else the
    // window's own edges snap.
    if (m_candidateWindow != window->id) {
        m_candidates = {window->rect};
        m_candidateWindow = window->id;
    }
    m_source.detector().elementChain(
        m_source.queryPoint(local), window->pid, ElementDetecting::kOverlayMaxDepth, m_lifetime,
        [this, local, found = *window, generation](ElementChain chain) {
            if (generation != m_generation) return;
            std::vector<QRectF> frames;
            frames.reserve(chain.size());
            for (const DetectedElement& detected : chain) frames.push_back(m_source.localFrame(detected.frame));
            std::vector<QRectF> candidates =
                ScreenshotSelectionGeometry::snapCandidates(frames, found.rect, m_source.bounds().size());
            // Only the window's own rectangle: its application may not have built its elements yet.
            if (candidates.size() == 1) m_source.wakeOnce(found.pid);
            m_candidates = std::move(candidates);
            m_candidateWindow = found.id;
            axLog([&] {
                return QStringLiteral("snap refresh at %1 win.pid=%2 candidates=%3")
                    .arg(describePoint(local))
                    .arg(found.pid)
                    .arg(m_candidates.size());
            });
        });
}

QPointF OverlayEdgeSnapping::snappedPoint(QPointF local) const
{
    if (!isEnabled()) return local;
    return ScreenshotSelectionGeometry::snappedDragPoint(local, m_candidates);
}

void OverlayEdgeSnapping::clear()
{
    ++m_generation;
    m_candidates.clear();
    m_candidateWindow.reset();
    m_lastQueryPoint.reset();
}

} // namespace tulvo

#pragma once

// Edge snapping while a region is dragged out or resized by a handle on the selection overlay: the
// dragged point jumps onto nearby edges of the interface elements under the pointer and of the
// window they belong to, each axis on its own (ScreenshotSelectionGeometry has the rules).
//
// Snapping needs the desktop's accessibility service and the element snap setting
// (ScreenCaptureSettings::elementSnap, on by default). It is off for a drag with Shift or Alt held, in
// element mode, and for the rest of a drag once an arrow key nudged it. The elements are asked for again once
// the pointer has travelled snapRequeryDistance; until they answer, the window's edges snap. Coordinates are
// the overlay's own (logical pixels, origin at its display's top-left corner, y down). Main thread only.

#include "capture/PickableWindow.h"
#include "core/Lifetime.h"
#include "screenshotoverlay/OverlayElementSource.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tulvo {

class SettingsService;

class OverlayEdgeSnapping {
public:
    // `source` and `settings` (may be null: snapping stays on) outlive this object.
    OverlayEdgeSnapping(OverlayElementSource& source, const SettingsService* settings);

    OverlayEdgeSnapping(const OverlayEdgeSnapping&) = delete;
    OverlayEdgeSnapping& operator=(const OverlayEdgeSnapping&) = delete;

    // The accessibility service answers and the setting allows it.
    bool isEnabled() const;
    // Whether the user's setting allows snapping (ScreenCaptureSettings::elementSnap; no settings: snapping
    // stays on).
    static bool settingAllows(const SettingsService* settings);

    // A new region drag or a handle drag starts: nothing to snap to yet, nudges forgotten.
    void dragStarted();
    // An arrow key nudged the running drag: it no longer snaps.
    void suppress();
    bool isSuppressed() const { return m_suppressed; }

    // The point a drag step uses for the pointer at `clamped` (already kept within the display):
    // snapped unless snapping is off for this step. `shiftOrAltHeld`: the drag is constrained or
    // centred; `elementModeActive`: element mode is on.
    QPointF dragPoint(QPointF clamped, bool shiftOrAltHeld, bool elementModeActive,
                      const std::vector<PickableWindow>& windows);

    // Brings the candidates up to date for `local` over `windows` (front to back).
    void refreshCandidates(QPointF local, const std::vector<PickableWindow>& windows);
    // `local` moved onto the candidates' edges, or as it is.
    QPointF snappedPoint(QPointF local) const;
    // Innermost element first, the window last.
    const std::vector<QRectF>& candidates() const { return m_candidates; }

private:
    // refreshCandidates once snapping is known to be on (asking the accessibility service whether
    // it answers costs a round trip on the session bus).
    void refresh(QPointF local, const std::vector<PickableWindow>& windows);
    void clear();

    OverlayElementSource& m_source;
    const SettingsService* m_settings = nullptr;

    std::vector<QRectF> m_candidates;
    // The window the candidates belong to.
    std::optional<std::uint32_t> m_candidateWindow;
    std::optional<QPointF> m_lastQueryPoint;
    bool m_suppressed = false;
    // Moves with every question; an answer to an older one is dropped.
    quint64 m_generation = 0;

    Lifetime m_lifetime;
};

} // namespace tulvo

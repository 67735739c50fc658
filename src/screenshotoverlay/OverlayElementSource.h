#pragma once

// The interface elements of other applications as one selection overlay sees them: where to ask
// for the elements under a point of the overlay, their frames in the overlay's own coordinates, and
// which applications the overlay has already asked to expose their elements (each only once per
// overlay). Element mode and edge snapping share one per overlay.
//
// The detector speaks the root window's space and the overlay its own (logical pixels from its
// display's top-left corner, y down); the display's frame on the desktop links the two. Main
// thread only.

#include "capture/PickableWindow.h"
#include "platform/ElementDetecting.h"

#include <QPointF>
#include <QRectF>

#include <memory>
#include <optional>
#include <set>
#include <span>
#include <vector>

namespace tulvo {

// One level of the element chain under the pointer, as the overlay offers it.
struct OverlayElementLevel {
    ElementHandle element;
    // In the overlay's coordinates, cut to its display.
    QRectF rect;

    bool operator==(const OverlayElementLevel&) const = default;
};

class OverlayElementSource {
public:
    // Elements narrower or lower than this on the display are not offered.
    static constexpr double kMinimumElementSide = 8;

    // `elements` may be null (the desktop has no accessibility service); `displayFrame` is the
    // overlay's display on the desktop (root window space, logical pixels).
    OverlayElementSource(std::shared_ptr<ElementDetecting> elements, QRectF displayFrame);

    // Whether elements can be asked for now.
    bool isAvailable() const;
    // The detector; only while isAvailable().
    ElementDetecting& detector() const { return *m_elements; }

    // The display's own rectangle: its size at the origin.
    QRectF bounds() const;
    // Where the detector looks for the element under the overlay's point `local`.
    QPointF queryPoint(QPointF local) const;
    // A frame the detector reported, in the overlay's coordinates and cut to its display; an empty
    // rectangle when it misses the display.
    QRectF localFrame(const QRectF& rootFrame) const;
    // The levels of `chain` that are offered, innermost first: those whose frame keeps at least
    // kMinimumElementSide either way on the display.
    std::vector<OverlayElementLevel> offeredLevels(const ElementChain& chain) const;

    // Asks application `pid` to expose its elements unless this overlay did already; whether it
    // asked now.
    bool wakeOnce(qint64 pid);

    // The window under `local`: the first of `windows` (front to back) whose rectangle holds it.
    static const PickableWindow* windowAt(std::span<const PickableWindow> windows, QPointF local);

private:
    std::shared_ptr<ElementDetecting> m_elements;
    QRectF m_displayFrame;
    std::set<qint64> m_woken;
};

} // namespace tulvo

#pragma once

// Who takes a pointer event over an overlay whose region is being marked up: the overlay itself
// (it resizes the region by its handles, rounds it by the corner-radius grip, takes windows out of
// a composition by their remove badges, and moves or pans the region), the region badge, or
// whatever lies under the pointer (the toolbar, the annotation canvas). Also where the radius grip
// and the remove badges are, which the drawing shares.
//
// Coordinates are the overlay's logical pixels, origin at its display's top-left corner, y down; the
// annotation document's are its image pixels from the region's top-left corner. Pure; any thread.

#include "annotation/AnnotationElement.h"
#include "annotation/AnnotationTool.h"
#include "capture/CaptureComposition.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <cstdint>
#include <optional>
#include <vector>

namespace tulvo::OverlayPointerRouting {

// The radius grip sits in the region's top-left corner, at the centre of its rounding but at least
// this far in, and is hit this far from its centre on each axis.
inline constexpr double gripMinimumInset = 14;
inline constexpr double gripReach = 8;
// A composed window's remove badge is centred this far inside its top-left corner (and inside the
// display), and hit this far from its centre.
inline constexpr double removeBadgeInset = 12;
inline constexpr double removeBadgeReach = 11;
// How close to an annotation element a press counts as on it.
inline constexpr double elementTolerance = 6;

QPointF radiusGripCenter(const QRectF& region, double cornerRadius);
bool radiusGripHit(const QRectF& region, double cornerRadius, QPointF point);

QPointF removeBadgeCenter(const QRectF& windowFrame, QSizeF bounds);
// The window whose remove badge is under `point`: the first of `windowLayers` (those with a window
// id) within reach. The caller asks only while remove badges are shown.
std::optional<std::uint32_t>
removeBadgeAt(QPointF point, const std::vector<CaptureComposition::Layer>& windowLayers, QSizeF bounds);

enum class PointerTarget {
    // Wherever the event would go without the overlay's say: the toolbar, the canvas or another
    // view over the region, else the overlay.
    underlying,
    overlay,
    regionBadge,
};

// What the annotation editor over the region is doing.
struct EditorState {
    // Space is held: a press pans the region unless elements are selected.
    bool spacePanActive = false;
    // Any element selected, the primary one or others.
    bool hasSelectedElements = false;
    bool selectToolActive = false;
    bool hasPrimarySelection = false;
    bool ocrMode = false;
    // For the hints: the tool, the primary selected element's kind, further selected elements, and
    // text being typed in place.
    annotation::AnnotationTool tool = annotation::AnnotationTool::select;
    std::optional<annotation::AnnotationKind::Case> selectedKind = std::nullopt;
    bool hasCoSelection = false;
    bool isEditingText = false;
};

struct AnnotatingState {
    // The committed region.
    QRectF region;
    // Device pixels per logical pixel.
    double scale = 1;
    double cornerRadius = 0;
    // The frames of the toolbar and the region badge, while they are shown.
    std::optional<QRectF> shownToolbar;
    std::optional<QRectF> shownBadge;
    // A remove badge is under the pointer (`removeBadgeAt`).
    bool onRemoveBadge = false;
    bool commandHeld = false;
    // None while no editor is over the region.
    std::optional<EditorState> editor;
};

// The target of a pointer event at `point` while a committed region is annotated; `elements` are
// the editor's document elements, in drawing order. While no region is annotated, events go to the
// underlying views as usual.
PointerTarget pointerTarget(QPointF point, const AnnotatingState& state,
                            const std::vector<annotation::AnnotationElement>& elements);

} // namespace tulvo::OverlayPointerRouting

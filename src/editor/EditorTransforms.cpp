// Direct manipulation of existing elements: moving the selection (with the Shift axis lock), dragging
// a watermark's tiling, resizing and rotating the primary selection, panning a lens's source and
// setting its zoom. Every drag step works from the state at the press, never from the last step.

#include "editor/AnnotationEditorController.h"

#include "annotation/ElementRotation.h"
#include "annotation/Resizing.h"

#include <algorithm>
#include <cmath>

namespace tulvo::editor {

namespace {

using KindCase = annotation::AnnotationKind::Case;

// A Shift-move chooses its axis once the pointer has left the press by more than this on either axis.
constexpr double kAxisLockThreshold = 0.5;
// A magnifier without its own zoom shows this one.
constexpr double kLensZoomWhenUnset = 4;

} // namespace

void AnnotationEditorController::prepareSelectionMove(Point at)
{
    m_moveStart = at;
    m_moveOriginalGeometries.clear();
    m_moveOriginalMidPoints.clear();
    m_watermarkMove.reset();
    for (const QUuid& id : allSelectedIDs()) {
        const auto selected = element(id);
        if (!selected) continue;
        if (selected->kind.kind() != KindCase::watermark)
            m_moveOriginalGeometries.emplace(id, selected->geometry);
        const auto& midPoints = selected->style.midPoints;
        if (midPoints && !midPoints->empty() && !selected->geometry.asPoint())
            m_moveOriginalMidPoints.emplace(id, *midPoints);
    }
    if (selectedID() && coSelectedIDs->empty()) {
        if (const auto single = element(*selectedID()); single && single->kind.kind() == KindCase::watermark)
            m_watermarkMove = WatermarkMove{single->id, at, single->style.watermarkOffset};
    }
}

bool AnnotationEditorController::beginSelectionMove(Point at)
{
    if (allSelectedIDs().empty()) return false;
    m_gestureBaseline = document->snapshot();
    m_moveAxisHorizontal.reset();
    prepareSelectionMove(at);
    return true;
}

Size AnnotationEditorController::lockedMoveOffset(Size offset, bool constrained)
{
    if (!constrained) {
        m_moveAxisHorizontal.reset();
        return offset;
    }
    if (!m_moveAxisHorizontal) {
        const double across = std::abs(offset.width);
        const double down = std::abs(offset.height);
        if (across <= kAxisLockThreshold && down <= kAxisLockThreshold) return offset;
        m_moveAxisHorizontal = across >= down;
    }
    return *m_moveAxisHorizontal ? Size{offset.width, 0} : Size{0, offset.height};
}

void AnnotationEditorController::moveSelectionStep(Point to)
{
    const Point delta = to - *m_moveStart;
    const Size locked = lockedMoveOffset({delta.x, delta.y}, m_draftConstrained);
    document.modify([&](AnnotationDocument& d) {
        for (const auto& [id, original] : m_moveOriginalGeometries) {
            const auto found = std::ranges::find(d.elements, id, &AnnotationElement::id);
            if (found == d.elements.end()) continue;
            found->geometry = annotation::ToolDraft::translate(original, locked);
            // Bend points belong to the stroke's shape: they move with it, from where they were.
            if (const auto bends = m_moveOriginalMidPoints.find(id); bends != m_moveOriginalMidPoints.end()) {
                std::vector<Point> moved = bends->second;
                for (Point& point : moved)
                    point = point + Point{locked.width, locked.height};
                found->style.midPoints = std::move(moved);
            }
        }
    });
}

void AnnotationEditorController::dragWatermark(Point to)
{
    const WatermarkMove move = *m_watermarkMove;
    const Point delta = to - move.grab;
    const Size locked = lockedMoveOffset({delta.x, delta.y}, m_draftConstrained);
    const Size offset =
        clampWatermarkOffset({move.offset.width + locked.width, move.offset.height + locked.height});
    const auto index = elementIndex(move.id);
    if (!index) return;
    document.modify([&](AnnotationDocument& d) { d.elements[*index].style.watermarkOffset = offset; });
}

Size AnnotationEditorController::clampWatermarkOffset(Size offset) const
{
    const Size size = document->pixelSize();
    const auto clamp = [](double value, double extent) {
        return std::min(extent, std::max(0.0, value + extent / 2)) - extent / 2;
    };
    return {clamp(offset.width, size.width), clamp(offset.height, size.height)};
}

void AnnotationEditorController::beginResize(const Handle& handle)
{
    if (!selectedID()) return;
    const auto selected = element(*selectedID());
    if (!selected) return;
    m_gestureBaseline = document->snapshot();
    m_activeHandle = handle;
    m_resizeOriginalElement = *selected;
}

std::optional<Handle> AnnotationEditorController::updateResize(Point to, bool constrained, bool fromCenter)
{
    if (!m_activeHandle || !selectedID() || !m_resizeOriginalElement) return std::nullopt;
    const AnnotationElement& original = *m_resizeOriginalElement;
    const Handle handle = *m_activeHandle;
    const bool lens = kindBehavior(original.kind.kind()).lens;
    // A lens always resizes about its centre, and by a corner it stays round.
    if (lens) {
        fromCenter = true;
        if (const auto box = handle.rectHandle(); box && annotation::isCorner(*box)) constrained = true;
    }
    const AnnotationElement resized =
        annotation::HandleLayout::resizeRotated(original, handle, to, constrained, fromCenter);

    const QUuid id = *selectedID();
    if (const auto index = elementIndex(id))
        document.modify([&](AnnotationDocument& d) { d.elements[*index] = resized; });

    if (const auto read = kindBehavior(resized.kind.kind()).readResized) {
        ControlReadout shown;
        read(resized.style, shown);
        showReadout(shown);
    }
    notifyChange();

    const auto box = handle.rectHandle();
    const auto* newBox = resized.geometry.asRect();
    if (!box || !newBox) return handle;
    // Whether the pointer has crossed the opposite side is a question about the box as it was at the
    // press: the new box always has the pointer on its own edge, so it would never report a crossing.
    const auto* pressBox = original.geometry.asRect();
    const Rect reference = (pressBox ? *pressBox : *newBox).standardized();
    const Point local = annotation::ElementRotation::toLocal(to, pressBox ? original : resized);
    return Handle::rect(annotation::HandleLayout::effectiveHandle(*box, reference, local));
}

void AnnotationEditorController::beginRotation()
{
    if (selectedID()) m_gestureBaseline = document->snapshot();
}

void AnnotationEditorController::updateRotation(double degrees)
{
    if (!selectedID()) return;
    const auto index = elementIndex(*selectedID());
    if (!index) return;
    document.modify([&](AnnotationDocument& d) {
        d.elements[*index].style.rotation = degrees == 0 ? std::nullopt : std::optional<double>(degrees);
    });
    notifyChange();
}

void AnnotationEditorController::beginLensPan(Point at)
{
    if (!selectedID()) return;
    const auto selected = element(*selectedID());
    if (!selected || selected->kind.kind() != KindCase::magnifier) return;
    m_gestureBaseline = document->snapshot();
    m_lensPanID = selected->id;
    m_lensPanLast = at;
}

void AnnotationEditorController::panLens(const QUuid& id, Point from, Point to)
{
    const auto index = elementIndex(id);
    if (!index) return;
    const AnnotationElement& lens = document->elements[*index];
    const auto* box = lens.geometry.asRect();
    if (!box) return;

    // The source moves against the pointer, slower by the zoom, so the magnified picture follows it.
    const double zoom = std::max(lens.style.magnifierZoom.value_or(kLensZoomWhenUnset), 1.0);
    const Size current = lens.style.magnifierOffset.value_or(Size{});
    Size offset{current.width - (to.x - from.x) / zoom, current.height - (to.y - from.y) / zoom};

    // The source centre stays inside the image.
    const Point mid = box->standardized().center();
    const Size image = document->pixelSize();
    offset.width = std::min(std::max(offset.width, -mid.x), image.width - mid.x);
    offset.height = std::min(std::max(offset.height, -mid.y), image.height - mid.y);

    // No offset is stored as none, as a new lens has it, so a pan back to the start changes nothing.
    const std::optional<Size> stored = offset == Size{} ? std::nullopt : std::optional<Size>(offset);
    document.modify([&](AnnotationDocument& d) { d.elements[*index].style.magnifierOffset = stored; });
}

void AnnotationEditorController::setLensZoom(double zoom)
{
    // Whole tenths from 1 to 8; std::round takes halves away from zero.
    const double wanted = zoom < annotation::LensDial::minZoom
                              ? annotation::LensDial::minZoom
                              : std::round(std::min(zoom, annotation::LensDial::maxZoom) * 10) / 10;
    if (wanted == magnifierZoom()) return;
    magnifierZoom = wanted;
    document.modify([&](AnnotationDocument& d) {
        for (const QUuid& id : allSelectedIDs()) {
            const auto found = std::ranges::find(d.elements, id, &AnnotationElement::id);
            if (found != d.elements.end() && found->kind.kind() == KindCase::magnifier)
                found->style.magnifierZoom = wanted;
        }
    });
    notifyChange();
    persistDefaults();
}

} // namespace tulvo::editor

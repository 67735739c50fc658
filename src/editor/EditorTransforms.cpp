// Direct manipulation of existing elements: moving the selection (with the Shift axis lock), dragging
// a watermark's tiling, resizing and rotating the primary selection, panning a lens's source and
// setting its zoom. Every drag step works from the state at the press, never from the last step.

#include "editor/EditorTransforms.h"

#include "editor/AnnotationEditorController.h"
#include "editor/SelectionCommands.h"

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

void EditorTransforms::prepareSelectionMove(Point at)
{
    m_moveStart = at;
    m_moveOriginalGeometries.clear();
    m_moveOriginalMidPoints.clear();
    m_watermarkMove.reset();
    for (const QUuid& id : m_editor.allSelectedIDs()) {
        const auto selected = m_editor.element(id);
        if (!selected) continue;
        if (selected->kind.kind() != KindCase::watermark)
            m_moveOriginalGeometries.emplace(id, selected->geometry);
        const auto& midPoints = selected->style.midPoints;
        if (midPoints && !midPoints->empty() && !selected->geometry.asPoint())
            m_moveOriginalMidPoints.emplace(id, *midPoints);
    }
    if (m_editor.selectedID() && m_editor.coSelectedIDs->empty()) {
        if (const auto single = m_editor.element(*m_editor.selectedID());
            single && single->kind.kind() == KindCase::watermark)
            m_watermarkMove = WatermarkMove{single->id, at, single->style.watermarkOffset};
    }
}

void EditorTransforms::startLensPan(const QUuid& id, Point at)
{
    m_lensPanID = id;
    m_lensPanLast = at;
}

bool EditorTransforms::dragLensOrWatermark(Point to, bool constrained)
{
    if (m_lensPanID && m_lensPanLast) {
        panLens(*m_lensPanID, *m_lensPanLast, to);
        m_lensPanLast = to;
    } else if (m_watermarkMove) {
        dragWatermark(to, constrained);
    } else {
        return false;
    }
    return true;
}

bool EditorTransforms::dragSelection(Point to, bool constrained)
{
    if (!m_moveStart || m_moveOriginalGeometries.empty()) return false;
    moveSelectionStep(to, constrained);
    return true;
}

bool EditorTransforms::releaseLensAndResize()
{
    if (m_lensPanID) {
        m_lensPanID.reset();
        m_lensPanLast.reset();
    }
    if (!m_activeHandle) return false;
    m_activeHandle.reset();
    m_resizeOriginalElement.reset();
    return true;
}

void EditorTransforms::endMove()
{
    m_moveStart.reset();
    m_watermarkMove.reset();
    m_moveAxisHorizontal.reset();
    m_moveOriginalGeometries.clear();
    m_moveOriginalMidPoints.clear();
}

bool EditorTransforms::beginSelectionMove(Point at)
{
    if (m_editor.allSelectedIDs().empty()) return false;
    m_editor.m_gestureBaseline = m_editor.document->snapshot();
    m_moveAxisHorizontal.reset();
    prepareSelectionMove(at);
    return true;
}

Size EditorTransforms::lockedMoveOffset(Size offset, bool constrained)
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

void EditorTransforms::moveSelectionStep(Point to, bool constrained)
{
    const Point delta = to - *m_moveStart;
    const Size locked = lockedMoveOffset({delta.x, delta.y}, constrained);
    m_editor.document.modify([&](AnnotationDocument& d) {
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

void EditorTransforms::dragWatermark(Point to, bool constrained)
{
    const WatermarkMove move = *m_watermarkMove;
    const Point delta = to - move.grab;
    const Size locked = lockedMoveOffset({delta.x, delta.y}, constrained);
    const Size offset =
        clampWatermarkOffset({move.offset.width + locked.width, move.offset.height + locked.height});
    const auto index = m_editor.elementIndex(move.id);
    if (!index) return;
    m_editor.document.modify(
        [&](AnnotationDocument& d) { d.elements[*index].style.watermarkOffset = offset; });
}

Size EditorTransforms::clampWatermarkOffset(Size offset) const
{
    return SelectionCommands::clampWatermarkOffset(offset, m_editor.document->pixelSize());
}

void EditorTransforms::beginResize(const Handle& handle)
{
    if (!m_editor.selectedID()) return;
    const auto selected = m_editor.element(*m_editor.selectedID());
    if (!selected) return;
    m_editor.m_gestureBaseline = m_editor.document->snapshot();
    m_activeHandle = handle;
    m_resizeOriginalElement = *selected;
}

HandleResize resizeByHandle(const AnnotationElement& original, const Handle& handle, Point to, ResizeRules rules)
{
    // A lens always resizes about its centre, and by a corner it stays round.
    if (rules.lensRule && kindBehavior(original.kind.kind()).lens) {
        rules.fromCenter = true;
        if (const auto box = handle.rectHandle(); box && annotation::isCorner(*box)) rules.constrained = true;
    }
    AnnotationElement resized =
        annotation::HandleLayout::resizeRotated(original, handle, to, rules.constrained, rules.fromCenter);
    const auto box = handle.rectHandle();
    const auto* newBox = resized.geometry.asRect();
    if (!box || !newBox) return {std::move(resized), handle};
    // Whether the pointer has crossed the opposite side is a question about the box as it was at the
    // press: the new box always has the pointer on its own edge, so it would never report a crossing.
    const auto* pressBox = original.geometry.asRect();
    const Rect reference = (pressBox ? *pressBox : *newBox).standardized();
    const Point local = annotation::ElementRotation::toLocal(to, pressBox ? original : resized);
    const Handle held = Handle::rect(annotation::HandleLayout::effectiveHandle(*box, reference, local));
    return {std::move(resized), held};
}

std::optional<Handle> EditorTransforms::updateResize(Point to, bool constrained, bool fromCenter)
{
    if (!m_activeHandle || !m_editor.selectedID() || !m_resizeOriginalElement) return std::nullopt;
    const HandleResize step = resizeByHandle(*m_resizeOriginalElement, *m_activeHandle, to,
                                             {.constrained = constrained, .fromCenter = fromCenter, .lensRule = true});
    const AnnotationElement& resized = step.element;

    const QUuid id = *m_editor.selectedID();
    if (const auto index = m_editor.elementIndex(id))
        m_editor.document.modify([&](AnnotationDocument& d) { d.elements[*index] = resized; });

    if (const auto read = kindBehavior(resized.kind.kind()).readResized) {
        ControlReadout shown;
        read(resized.style, shown);
        m_editor.m_style.showReadout(shown);
    }
    m_editor.notifyChange();
    return step.handle;
}

void EditorTransforms::beginRotation()
{
    if (m_editor.selectedID()) m_editor.m_gestureBaseline = m_editor.document->snapshot();
}

void EditorTransforms::updateRotation(double degrees)
{
    if (!m_editor.selectedID()) return;
    const auto index = m_editor.elementIndex(*m_editor.selectedID());
    if (!index) return;
    m_editor.document.modify([&](AnnotationDocument& d) {
        d.elements[*index].style.rotation = degrees == 0 ? std::nullopt : std::optional<double>(degrees);
    });
    m_editor.notifyChange();
}

void EditorTransforms::beginLensPan(Point at)
{
    if (!m_editor.selectedID()) return;
    const auto selected = m_editor.element(*m_editor.selectedID());
    if (!selected || selected->kind.kind() != KindCase::magnifier) return;
    m_editor.m_gestureBaseline = m_editor.document->snapshot();
    m_lensPanID = selected->id;
    m_lensPanLast = at;
}

void EditorTransforms::panLens(const QUuid& id, Point from, Point to)
{
    const auto index = m_editor.elementIndex(id);
    if (!index) return;
    const AnnotationElement& lens = m_editor.document->elements[*index];
    const auto* box = lens.geometry.asRect();
    if (!box) return;

    // The source moves against the pointer, slower by the zoom, so the magnified picture follows it.
    const double zoom = std::max(lens.style.magnifierZoom.value_or(kLensZoomWhenUnset), 1.0);
    const Size current = lens.style.magnifierOffset.value_or(Size{});
    Size offset{current.width - (to.x - from.x) / zoom, current.height - (to.y - from.y) / zoom};

    // The source centre stays inside the image.
    const Point mid = box->standardized().center();
    const Size image = m_editor.document->pixelSize();
    offset.width = std::min(std::max(offset.width, -mid.x), image.width - mid.x);
    offset.height = std::min(std::max(offset.height, -mid.y), image.height - mid.y);

    // No offset is stored as none, as a new lens has it, so a pan back to the start changes nothing.
    const std::optional<Size> stored = offset == Size{} ? std::nullopt : std::optional<Size>(offset);
    m_editor.document.modify(
        [&](AnnotationDocument& d) { d.elements[*index].style.magnifierOffset = stored; });
}

void EditorTransforms::setLensZoom(double zoom)
{
    // Whole tenths from 1 to 8; std::round takes halves away from zero.
    const double wanted = zoom < annotation::LensDial::minZoom
                              ? annotation::LensDial::minZoom
                              : std::round(std::min(zoom, annotation::LensDial::maxZoom) * 10) / 10;
    if (wanted == m_editor.m_style.magnifierZoom()) return;
    m_editor.m_style.magnifierZoom = wanted;
    m_editor.document.modify([&](AnnotationDocument& d) {
        for (const QUuid& id : m_editor.allSelectedIDs()) {
            const auto found = std::ranges::find(d.elements, id, &AnnotationElement::id);
            if (found != d.elements.end() && found->kind.kind() == KindCase::magnifier)
                found->style.magnifierZoom = wanted;
        }
    });
    m_editor.notifyChange();
    m_editor.m_style.persistDefaults();
}

} // namespace tulvo::editor

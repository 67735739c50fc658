// Direct manipulation of existing elements: moving the selection (with the Shift axis lock), dragging
// a watermark's tiling, resizing and rotating the primary selection, panning a lens's source and
// setting its zoom. Every drag step works from the state at the press, never from the last step.

#include "editor/EditorTransforms.h"

#include "editor/EditingHost.h"
#include "editor/EditorStyle.h"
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

void SelectionMove::begin(const std::vector<AnnotationElement>& elements, const std::vector<QUuid>& selected,
                          const std::optional<QUuid>& alone, Point at)
{
    m_start = at;
    m_originalGeometries.clear();
    m_originalMidPoints.clear();
    m_watermark.reset();
    const auto find = [&elements](const QUuid& id) -> const AnnotationElement* {
        const auto found = std::ranges::find(elements, id, &AnnotationElement::id);
        return found == elements.end() ? nullptr : &*found;
    };
    for (const QUuid& id : selected) {
        const AnnotationElement* element = find(id);
        if (!element) continue;
        if (element->kind.kind() != KindCase::watermark) m_originalGeometries.emplace(id, element->geometry);
        const auto& midPoints = element->style.midPoints;
        if (midPoints && !midPoints->empty() && !element->geometry.asPoint())
            m_originalMidPoints.emplace(id, *midPoints);
    }
    if (alone)
        if (const AnnotationElement* single = find(*alone);
            single && single->kind.kind() == KindCase::watermark)
            m_watermark = WatermarkMove{single->id, at, single->style.watermarkOffset};
}

void SelectionMove::end()
{
    m_start.reset();
    m_watermark.reset();
    m_axisHorizontal.reset();
    m_originalGeometries.clear();
    m_originalMidPoints.clear();
}

Size SelectionMove::lockedOffset(Size offset, bool constrained)
{
    if (!constrained) {
        m_axisHorizontal.reset();
        return offset;
    }
    if (!m_axisHorizontal) {
        const double across = std::abs(offset.width);
        const double down = std::abs(offset.height);
        if (across <= kAxisLockThreshold && down <= kAxisLockThreshold) return offset;
        m_axisHorizontal = across >= down;
    }
    return *m_axisHorizontal ? Size{offset.width, 0} : Size{0, offset.height};
}

void SelectionMove::moveElements(std::vector<AnnotationElement>& elements, Point to, bool constrained)
{
    if (!movesElements()) return;
    const Point delta = to - *m_start;
    const Size locked = lockedOffset({delta.x, delta.y}, constrained);
    // One pass over the document: a large selection costs no more than the document.
    for (AnnotationElement& element : elements) {
        const auto original = m_originalGeometries.find(element.id);
        if (original == m_originalGeometries.end()) continue;
        element.geometry = annotation::ToolDraft::translate(original->second, locked);
        // Bend points belong to the stroke's shape: they move with it, from where they were.
        if (const auto bends = m_originalMidPoints.find(element.id); bends != m_originalMidPoints.end()) {
            std::vector<Point> moved = bends->second;
            for (Point& point : moved)
                point = point + Point{locked.width, locked.height};
            element.style.midPoints = std::move(moved);
        }
    }
}

void SelectionMove::moveWatermark(std::vector<AnnotationElement>& elements, Point to, bool constrained,
                                  Size canvas)
{
    if (!m_watermark) return;
    const WatermarkMove move = *m_watermark;
    const Point delta = to - move.grab;
    const Size locked = lockedOffset({delta.x, delta.y}, constrained);
    const auto found = std::ranges::find(elements, move.id, &AnnotationElement::id);
    if (found == elements.end()) return;
    found->style.watermarkOffset = SelectionCommands::clampWatermarkOffset(
        {move.offset.width + locked.width, move.offset.height + locked.height}, canvas);
}

void EditorTransforms::prepareSelectionMove(Point at)
{
    const std::optional<QUuid> alone =
        m_host.coSelection().empty() ? m_host.primarySelection() : std::optional<QUuid>();
    m_move.begin(m_host.editedDocument().elements, m_host.selectedIDs(), alone, at);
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
    } else if (m_move.movesWatermark()) {
        m_host.modifyDocument(
            [&](AnnotationDocument& d) { m_move.moveWatermark(d.elements, to, constrained, d.pixelSize()); });
    } else {
        return false;
    }
    return true;
}

bool EditorTransforms::dragSelection(Point to, bool constrained)
{
    if (!m_move.movesElements()) return false;
    m_host.modifyDocument([&](AnnotationDocument& d) { m_move.moveElements(d.elements, to, constrained); });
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

bool EditorTransforms::beginSelectionMove(Point at)
{
    if (m_host.selectedIDs().empty()) return false;
    m_host.beginUndoGroup();
    m_move.resetAxisLock();
    prepareSelectionMove(at);
    return true;
}

Size EditorTransforms::lockedMoveOffset(Size offset, bool constrained)
{
    return m_move.lockedOffset(offset, constrained);
}

Size EditorTransforms::clampWatermarkOffset(Size offset) const
{
    return SelectionCommands::clampWatermarkOffset(offset, m_host.editedDocument().pixelSize());
}

void EditorTransforms::beginResize(const Handle& handle)
{
    const std::optional<QUuid> primary = m_host.primarySelection();
    const AnnotationElement* selected = primary ? m_host.findElement(*primary) : nullptr;
    if (!selected) return;
    m_host.beginUndoGroup();
    m_activeHandle = handle;
    m_resizeOriginalElement = *selected;
}

HandleResize resizeByHandle(const AnnotationElement& original, const Handle& handle, Point to,
                            ResizeRules rules)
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
    return updateResize(to, {.constrained = constrained, .fromCenter = fromCenter, .lensRule = true});
}

std::optional<Handle> EditorTransforms::updateResize(Point to, ResizeRules rules)
{
    if (!m_activeHandle || !m_host.primarySelection() || !m_resizeOriginalElement) return std::nullopt;
    const HandleResize step = resizeByHandle(*m_resizeOriginalElement, *m_activeHandle, to, rules);
    const AnnotationElement& resized = step.element;

    if (const auto index = m_host.elementIndex(*m_host.primarySelection()))
        m_host.modifyDocument([&](AnnotationDocument& d) { d.elements[*index] = resized; });

    if (const auto read = kindBehavior(resized.kind.kind()).readResized; read && m_style) {
        ControlReadout shown;
        read(resized.style, shown);
        m_style->showReadout(shown);
    }
    m_host.elementsChanged();
    return step.handle;
}

void EditorTransforms::beginRotation()
{
    if (m_host.primarySelection()) m_host.beginUndoGroup();
}

void EditorTransforms::updateRotation(double degrees)
{
    const std::optional<QUuid> primary = m_host.primarySelection();
    const auto index = primary ? m_host.elementIndex(*primary) : std::nullopt;
    if (!index) return;
    m_host.modifyDocument([&](AnnotationDocument& d) {
        d.elements[*index].style.rotation = degrees == 0 ? std::nullopt : std::optional<double>(degrees);
    });
    m_host.elementsChanged();
}

void EditorTransforms::beginLensPan(Point at)
{
    const std::optional<QUuid> primary = m_host.primarySelection();
    const AnnotationElement* selected = primary ? m_host.findElement(*primary) : nullptr;
    if (!selected || selected->kind.kind() != KindCase::magnifier) return;
    m_host.beginUndoGroup();
    m_lensPanID = selected->id;
    m_lensPanLast = at;
}

void EditorTransforms::panLens(const QUuid& id, Point from, Point to)
{
    const auto index = m_host.elementIndex(id);
    if (!index) return;
    const AnnotationElement& lens = m_host.editedDocument().elements[*index];
    const auto* box = lens.geometry.asRect();
    if (!box) return;

    // The source moves against the pointer, slower by the zoom, so the magnified picture follows it.
    const double zoom = std::max(lens.style.magnifierZoom.value_or(kLensZoomWhenUnset), 1.0);
    const Size current = lens.style.magnifierOffset.value_or(Size{});
    Size offset{current.width - (to.x - from.x) / zoom, current.height - (to.y - from.y) / zoom};

    // The source centre stays inside the image.
    const Point mid = box->standardized().center();
    const Size image = m_host.editedDocument().pixelSize();
    offset.width = std::min(std::max(offset.width, -mid.x), image.width - mid.x);
    offset.height = std::min(std::max(offset.height, -mid.y), image.height - mid.y);

    // No offset is stored as none, as a new lens has it, so a pan back to the start changes nothing.
    const std::optional<Size> stored = offset == Size{} ? std::nullopt : std::optional<Size>(offset);
    m_host.modifyDocument([&](AnnotationDocument& d) { d.elements[*index].style.magnifierOffset = stored; });
}

void EditorTransforms::setLensZoom(double zoom)
{
    // Whole tenths from 1 to 8; std::round takes halves away from zero.
    const double wanted = zoom < annotation::LensDial::minZoom
                              ? annotation::LensDial::minZoom
                              : std::round(std::min(zoom, annotation::LensDial::maxZoom) * 10) / 10;
    if (m_style) {
        if (wanted == m_style->magnifierZoom()) return;
        m_style->magnifierZoom = wanted;
    }
    m_host.modifyDocument([&](AnnotationDocument& d) {
        for (const QUuid& id : m_host.selectedIDs()) {
            const auto found = std::ranges::find(d.elements, id, &AnnotationElement::id);
            if (found != d.elements.end() && found->kind.kind() == KindCase::magnifier)
                found->style.magnifierZoom = wanted;
        }
    });
    m_host.elementsChanged();
    if (m_style) m_style->persistDefaults();
}

} // namespace tulvo::editor

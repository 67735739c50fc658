#include "liveoverlay/LiveAnnotationCanvas.h"

#include "annotation/AnnotationTool.h"
#include "annotation/ElementBounds.h"
#include "annotation/HitTesting.h"
#include "annotation/Resizing.h"
#include "editor/EditorTool.h"
#include "editor/EditorTransforms.h"
#include "editor/ElementSelection.h"

#include <algorithm>

namespace tulvo {

using annotation::AnnotationElement;
using annotation::AnnotationKind;
using annotation::Geometry;
using annotation::Handle;
using annotation::HandlePoint;
using annotation::Point;
using annotation::Rect;
using annotation::RectHandle;

namespace {

using Cursor = LiveCanvasCursor;

// Live drawing's erase marquee, like its selecting one, takes in an element only where its visual box
// shares area with it.
constexpr editor::ElementSelection::MarqueeHit kEraseHit = editor::ElementSelection::MarqueeHit::sharedArea;

Cursor plainCursor(Cursor::Shape shape)
{
    Cursor cursor;
    cursor.shape = shape;
    return cursor;
}

} // namespace

std::vector<HandlePoint> LiveAnnotationCanvas::textHandles(const AnnotationElement& element)
{
    const Rect box = annotation::ElementBounds::visualBox(element).standardized();
    const double o = kTextHandleOutset;
    return {
        {Handle::rect(RectHandle::topLeft), {box.minX() - o, box.minY() - o}},
        {Handle::rect(RectHandle::topRight), {box.maxX() + o, box.minY() - o}},
        {Handle::rect(RectHandle::bottomLeft), {box.minX() - o, box.maxY() + o}},
        {Handle::rect(RectHandle::bottomRight), {box.maxX() + o, box.maxY() + o}},
    };
}

std::vector<HandlePoint> LiveAnnotationCanvas::liveHandles(const AnnotationElement& element)
{
    if (element.kind.kind() == AnnotationKind::Case::text) return textHandles(element);
    std::vector<HandlePoint> handles = annotation::HandleLayout::handles(element);
    if (element.kind.kind() != AnnotationKind::Case::stepBadge)
        std::erase_if(handles,
                      [](const HandlePoint& entry) { return entry.handle == Handle::leaderSpawn(); });
    return handles;
}

std::optional<QUuid> LiveAnnotationCanvas::elementAt(Point point) const
{
    return m_hits.topmost(m_document.elements, point, kHitTolerance);
}

std::optional<Handle> LiveAnnotationCanvas::handleHit(Point point) const
{
    if (!m_state.coSelectedIDs.empty() || !m_state.selectedID) return std::nullopt;
    const AnnotationElement* selected = element(*m_state.selectedID);
    if (!selected || selected->geometry.kind() == Geometry::Case::path) return std::nullopt;
    for (const HandlePoint& entry : liveHandles(*selected))
        if (annotation::distance(entry.point, point) <= kHandlePickRadius) return entry.handle;
    return std::nullopt;
}

double LiveAnnotationCanvas::toolSize(annotation::AnnotationTool forTool) const
{
    const auto pending = m_state.pendingSizes.find(forTool);
    return pending == m_state.pendingSizes.end() ? defaultLineWidth(forTool) : pending->second;
}

LiveCanvasCursor LiveAnnotationCanvas::cursorAt(Point point) const
{
    if (tool == annotation::AnnotationTool::eraser) return plainCursor(Cursor::Shape::crosshair);
    if (handleHit(point)) return plainCursor(Cursor::Shape::arrow);
    if (const std::optional<QUuid> hit = elementAt(point)) {
        const std::vector<QUuid> selected = allSelectedIDs();
        if (std::ranges::find(selected, *hit) != selected.end()) return plainCursor(Cursor::Shape::openHand);
    }
    switch (hoverCursor(tool)) {
    case editor::ToolCursor::brush: {
        const double size = toolSize(tool);
        Cursor cursor = plainCursor(Cursor::Shape::brush);
        cursor.diameter = tool == annotation::AnnotationTool::highlighter ? std::max(1.0, size) * 3 : size;
        cursor.color = m_state.currentColor;
        return cursor;
    }
    case editor::ToolCursor::textBeam: return plainCursor(Cursor::Shape::iBeam);
    case editor::ToolCursor::badge: {
        const auto pending = m_state.pendingSizes.find(tool);
        const double size = pending == m_state.pendingSizes.end() ? fontSize : pending->second;
        Cursor cursor = plainCursor(Cursor::Shape::badge);
        cursor.diameter = std::max(size, 12.0) * 2;
        cursor.color = m_state.currentColor;
        cursor.label = nextStepLabel();
        return cursor;
    }
    case editor::ToolCursor::crosshair:
    case editor::ToolCursor::arrow: break;
    }
    return plainCursor(Cursor::Shape::crosshair);
}

LiveCanvasCursor LiveAnnotationCanvas::dragCursor() const
{
    switch (m_state.dragMode.kind()) {
    case DragMode::Case::laser:
    case DragMode::Case::marquee:
    case DragMode::Case::erase: return plainCursor(Cursor::Shape::crosshair);
    case DragMode::Case::move: return plainCursor(Cursor::Shape::closedHand);
    case DragMode::Case::resize: return plainCursor(Cursor::Shape::arrow);
    case DragMode::Case::draft:
    case DragMode::Case::none: break;
    }
    return plainCursor(hoverCursor(tool) == editor::ToolCursor::textBeam ? Cursor::Shape::iBeam
                                                                         : Cursor::Shape::crosshair);
}

void LiveAnnotationCanvas::mouseMoved(Point point)
{
    if (isDrawingEnabled) setCursor(cursorAt(point));
}

void LiveAnnotationCanvas::mouseExited()
{
    if (isDrawingEnabled) setCursor(plainCursor(Cursor::Shape::arrow));
}

void LiveAnnotationCanvas::mouseDown(const LivePointerEvent& event)
{
    if (!isDrawingEnabled) return;
    const Point q = event.point;
    if (m_state.textField) {
        commitTextEditing();
        return;
    }
    const std::optional<QUuid> hit = elementAt(q);
    const AnnotationElement* hitElement = hit ? element(*hit) : nullptr;
    if (event.clickCount > 1 && hitElement) {
        if (hitElement->kind.kind() == AnnotationKind::Case::text) {
            m_state.dragMode = DragMode::none();
            beginTextEditing(AnnotationElement(*hitElement));
            return;
        }
        if (hitElement->kind.kind() == AnnotationKind::Case::stepBadge &&
            !annotation::HitTesting::isOverLeader(*hitElement, q, kLeaderTolerance)) {
            m_state.dragMode = DragMode::none();
            beginBadgeEditing(AnnotationElement(*hitElement));
            return;
        }
    }
    if (tool == annotation::AnnotationTool::laser) {
        m_state.selectedID.reset();
        m_state.coSelectedIDs.clear();
        m_state.dragMode = DragMode::laser();
        m_state.laserStrokes.emplace_back();
        appendLaserSample(q);
        return;
    }

    commitPendingWheelGesture();
    m_state.gestureBaseline = m_document.snapshot();
    m_state.gestureChanged = false;

    if (tool == annotation::AnnotationTool::eraser) {
        m_state.selectedID.reset();
        m_state.coSelectedIDs.clear();
        m_state.dragMode = DragMode::erase();
        m_state.dragStartImage = m_state.lastDragImage = q;
        m_state.eraseMarquee.reset();
        m_state.erasePending.clear();
        if (hit) m_state.erasePending.insert(*hit);
        setNeedsDisplay();
        return;
    }
    if (const std::optional<Handle> handle = handleHit(q)) {
        m_state.dragMode = DragMode::resize(*handle);
        m_transforms.beginResize(*handle);
        return;
    }
    if (!hit) {
        if (event.modifiers.ctrl) {
            m_state.dragMode = DragMode::marquee();
            m_marquee.begin(q);
            return;
        }
        beginDrawing(q, event.modifiers);
        return;
    }
    const QUuid h = *hit;
    const bool isSelected = m_state.selectedID == h || m_state.coSelectedIDs.contains(h);
    // A plain press on an element not selected draws when selecting asks for the modifier.
    if (!event.modifiers.ctrl && !isSelected && selectionRequiresCommand) {
        beginDrawing(q, event.modifiers);
        return;
    }
    if (editor::ElementSelection::press(m_state.selectedID, m_state.coSelectedIDs, h, event.modifiers.ctrl) ==
        editor::ElementSelection::ElementPress::deselected) {
        m_state.dragMode = DragMode::none();
        setNeedsDisplay();
        return;
    }
    // The pressed element is the primary; the rest of the group moves with it.
    beginMove(q);
}

void LiveAnnotationCanvas::beginDrawing(Point q, const LiveModifiers& modifiers)
{
    m_state.selectedID.reset();
    m_state.coSelectedIDs.clear();
    if (tool == annotation::AnnotationTool::text) {
        m_state.gestureBaseline.reset();
        beginTextEditing(q);
    } else if (createsElement(tool)) {
        const QUuid id = QUuid::createUuid();
        const std::optional<AnnotationElement> made = editor::toolDraft(
            tool, q, q, currentStyle(tool), nextStepLabel(), modifiers.shift, modifiers.alt, id);
        if (made) {
            m_document.elements.push_back(*made);
            m_state.gestureChanged = true;
            m_state.draftID = made->id;
            m_state.dragStartImage = m_state.lastDragImage = q;
            m_state.dragMode = DragMode::draft();
            m_draftBend.reset(q);
        }
    }
    setNeedsDisplay();
}

void LiveAnnotationCanvas::beginMove(Point q)
{
    m_state.dragMode = DragMode::move();
    m_state.dragStartImage = q;
    m_transforms.prepareSelectionMove(q);
    setNeedsDisplay();
}

void LiveAnnotationCanvas::mouseDragged(const LivePointerEvent& event)
{
    if (!isDrawingEnabled) return;
    setCursor(dragCursor());
    const Point q = event.point;
    m_state.lastDragImage = q;
    switch (m_state.dragMode.kind()) {
    case DragMode::Case::laser: appendLaserSample(q); return;
    case DragMode::Case::marquee:
        if (m_marquee.dragTo(q)) setNeedsDisplay();
        return;
    case DragMode::Case::erase: {
        const Rect marquee = Rect::spanning(m_state.dragStartImage, q);
        m_state.eraseMarquee = marquee;
        const std::vector<QUuid> touched =
            editor::ElementSelection::touchedBy(m_document.elements, marquee, kEraseHit);
        m_state.erasePending = std::set<QUuid>(touched.begin(), touched.end());
        setNeedsDisplay();
        return;
    }
    case DragMode::Case::move: {
        // The editor's move: Shift locks the axis, a lone watermark shifts its tiling.
        if (!m_transforms.dragLensOrWatermark(q, event.modifiers.shift) &&
            !m_transforms.dragSelection(q, event.modifiers.shift))
            return;
        setNeedsDisplay();
        return;
    }
    case DragMode::Case::draft:
        updateDraft(q, event.modifiers.shift, event.modifiers.alt);
        setNeedsDisplay();
        return;
    case DragMode::Case::none: return;
    case DragMode::Case::resize:
        // Live drawing grows nothing from its centre and gives a lens no rule of its own.
        m_transforms.updateResize(q, editor::ResizeRules{.constrained = event.modifiers.shift});
        return;
    }
}

void LiveAnnotationCanvas::mouseUp(const LivePointerEvent&)
{
    finishGesture();
}

void LiveAnnotationCanvas::finishGesture()
{
    switch (m_state.dragMode.kind()) {
    case DragMode::Case::marquee: m_marquee.end(); break;
    case DragMode::Case::draft: finishDraft(); break;
    case DragMode::Case::erase:
        if (!m_state.erasePending.empty()) {
            std::erase_if(m_document.elements, [this](const AnnotationElement& candidate) {
                return m_state.erasePending.contains(candidate.id);
            });
            m_state.gestureChanged = true;
        }
        m_state.erasePending.clear();
        m_state.eraseMarquee.reset();
        break;
    case DragMode::Case::move:
    case DragMode::Case::resize:
    case DragMode::Case::laser:
    case DragMode::Case::none: break;
    }
    if (m_state.gestureBaseline && m_state.gestureChanged) m_undoStack.record(*m_state.gestureBaseline);
    m_state.gestureBaseline.reset();
    m_state.gestureChanged = false;
    m_state.dragMode = DragMode::none();
    m_transforms.releaseLensAndResize();
    m_transforms.endMove();
    setNeedsDisplay();
    notifyDocumentChange();
}

} // namespace tulvo

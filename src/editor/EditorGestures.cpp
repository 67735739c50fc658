// Press, drag and release on the canvas: what a press selects and which gesture it starts, how a
// drag feeds the gesture under way, and what a release keeps, discards and records as one undo step.

#include "editor/AnnotationEditorController.h"

#include "annotation/PathSimplify.h"
#include "editor/ElementSelection.h"

#include <cmath>

namespace tulvo::editor {

namespace {

using KindCase = annotation::AnnotationKind::Case;

// How far from an element (image pixels) a press still hits it.
constexpr double kPressHitTolerance = 6;
// A crop dragged narrower or lower than this is taken for a slip and undone.
constexpr double kMinimumCropSide = 4;
// The label of every draft but a placed one (only a step badge shows it).
const QString kPressDraftLabel = QStringLiteral("1");

} // namespace

void AnnotationEditorController::pointerDown(Point at, bool constrained, bool fromCenter, bool additive)
{
    m_drafts.m_draftConstrained = constrained;
    m_drafts.m_draftFromCenter = fromCenter;
    m_gestureBaseline = document->snapshot();
    m_transforms.resetAxisLock();

    std::optional<QUuid> hitID;
    if (m_tool != AnnotationTool::crop) hitID = elementAt(at, kPressHitTolerance);

    if (hitID) {
        if (const auto hit = element(*hitID)) pressOnElement(*hit, at, additive);
    } else if (additive) {
        m_marquee.begin(at);
    } else {
        selectedID = std::nullopt;
        coSelectedIDs = std::set<QUuid>{};
        switch (editorTool(m_tool).press) {
        case PressAction::nothing: break;
        case PressAction::crop: m_cropStart = at; break;
        case PressAction::drag:
        case PressAction::place: startDraft(at); break;
        }
    }
    notifyChange();
}

void AnnotationEditorController::pressOnElement(const AnnotationElement& hit, Point at, bool additive)
{
    const QUuid id = hit.id;
    const std::optional<QUuid> primary = selectedID();

    if (additive && kindBehavior(hit.kind.kind()).lens) {
        coSelectedIDs = std::set<QUuid>{};
        selectedID = id;
        m_transforms.startLensPan(id, at);
        m_style.syncStyleControls(hit);
        return;
    }

    std::optional<QUuid> pressed = primary;
    std::set<QUuid> co = coSelectedIDs();
    switch (ElementSelection::press(pressed, co, id, additive)) {
    case ElementSelection::ElementPress::deselected:
        if (co != coSelectedIDs()) coSelectedIDs = std::move(co);
        if (pressed != primary) selectedID = pressed;
        return;
    case ElementSelection::ElementPress::madePrimary:
        // The pressed element becomes the primary; the rest of the group stays selected with it.
        coSelectedIDs = std::move(co);
        selectedID = pressed;
        break;
    case ElementSelection::ElementPress::selectedAlone:
        coSelectedIDs = std::set<QUuid>{};
        if (const auto tool = toolFor(hit.kind); tool && *tool != m_tool) setTool(*tool);
        selectedID = id;
        break;
    }
    m_transforms.prepareSelectionMove(at);
    m_style.syncStyleControls(hit);
}

void AnnotationEditorController::startDraft(Point at)
{
    const bool placed = editorTool(m_tool).press == PressAction::place;
    const auto draft =
        toolDraft(m_tool, at, at, currentStyle(), placed ? m_inlineText.nextStepLabel() : kPressDraftLabel,
                  false, false, QUuid::createUuid());
    if (!draft) return;
    if (placed) {
        // A badge is placed by the press itself and selected at once.
        document.modify([&](AnnotationDocument& d) { d.elements.push_back(*draft); });
        selectedID = draft->id;
    } else {
        insertRespectingZOrder(*draft);
    }
    m_drafts.m_draftID = draft->id;
    m_drafts.m_draftStart = at;
    m_drafts.m_bend.reset(at);
}

void AnnotationEditorController::pointerDragged(Point to, bool constrained, bool fromCenter)
{
    m_drafts.m_draftConstrained = constrained;
    m_drafts.m_draftFromCenter = fromCenter;

    if (m_transforms.dragLensOrWatermark(to, constrained)) {
        // A lens pan or a watermark drag took the step.
    } else if (m_marquee.isActive()) {
        const std::optional<QUuid> before = selectedID();
        m_marquee.dragTo(to);
        syncMarqueePrimary(before);
    } else if (m_cropStart) {
        const Rect crop = Rect::spanning(*m_cropStart, to);
        document.modify([&](AnnotationDocument& d) { d.cropRect = crop; });
    } else if (m_drafts.m_draftID && m_drafts.m_draftStart) {
        m_drafts.updateDraft(*m_drafts.m_draftID, *m_drafts.m_draftStart, to);
    } else {
        m_transforms.dragSelection(to, constrained);
    }
    notifyChange();
}

void AnnotationEditorController::pointerUp()
{
    const std::optional<QUuid> drawn = m_drafts.m_draftID;

    m_marquee.end();
    if (m_transforms.releaseLensAndResize()) {
        // A resize keeps what it made.
    } else if (m_cropStart) {
        const auto& crop = document->cropRect;
        if (crop && (crop->width() < kMinimumCropSide || crop->height() < kMinimumCropSide)) {
            const std::optional<Rect> restored =
                m_gestureBaseline ? m_gestureBaseline->cropRect : std::optional<Rect>{};
            document.modify([&](AnnotationDocument& d) { d.cropRect = restored; });
        }
        m_cropStart.reset();
    } else if (drawn) {
        discardTinyDraft(*drawn);
    }
    if (drawn) tidyFreehandDraft(*drawn);
    m_drafts.m_bend.finish();

    commitGestureBaseline();
    if (drawn && element(*drawn)) selectedID = *drawn;

    m_drafts.m_draftID.reset();
    m_drafts.m_draftStart.reset();
    m_transforms.endMove();
    notifyChange();
}

void AnnotationEditorController::discardTinyDraft(const QUuid& id)
{
    const auto drawn = element(id);
    if (!drawn) return;
    // A box short on either side is dropped: it would show as a line.
    if (!annotation::ToolDraft::isTiny(drawn->geometry, annotation::ToolDraft::TinyBox::eitherSideShort))
        return;
    document.modify([&](AnnotationDocument& d) {
        if (const auto index = elementIndex(id))
            d.elements.erase(d.elements.begin() + std::ptrdiff_t(*index));
    });
}

void AnnotationEditorController::tidyFreehandDraft(const QUuid& id)
{
    const auto index = elementIndex(id);
    if (!index) return;
    const auto& drawn = document->elements[*index];
    const auto* path = drawn.geometry.asPath();
    if (drawn.kind.kind() != KindCase::freehand || !path) return;
    auto simplified = annotation::PathSimplify::simplify(*path, annotation::PathSimplify::freehandTolerance);
    if (simplified.size() == path->size()) return;
    document.modify([&](AnnotationDocument& d) {
        d.elements[*index].geometry = annotation::Geometry::path(std::move(simplified));
    });
}

} // namespace tulvo::editor

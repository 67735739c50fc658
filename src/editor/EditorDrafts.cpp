// The element being drawn: its reshaping on every drag, the bend an arrow or a callout leader takes
// while it is drawn, the text box a press of the text tool starts, and the commands on the bend
// points of the selection.

#include "editor/EditorDrafts.h"

#include "editor/AnnotationEditorController.h"

#include "annotation/LeaderSupport.h"
#include "annotation/PointHandles.h"
#include "annotation/SelectionHandles.h"

namespace tulvo::editor {

namespace {

using KindCase = annotation::AnnotationKind::Case;
namespace ToolDraft = annotation::ToolDraft;

// A badge's leader appears once the pointer is farther than this from the badge's centre.
constexpr double kBadgeLeaderMinLength = 3;
// A text's leader appears once the pointer is this far from the press and outside the text's frame.
constexpr double kTextLeaderMinDrag = 10;

const QString kReshapeDraftLabel = QStringLiteral("1");

Point snapped(Point from, Point to)
{
    return ToolDraft::snappedToAngle(from, to, ToolDraft::kSnapStepDegrees, ToolDraft::kSnapToleranceDegrees);
}

} // namespace

EditorDrafts::EditorDrafts(AnnotationEditorController& editor)
    : m_editor(editor), m_bend(editor, editor.m_services.mainQueue, editor.m_lifetime,
                               {.bendingKinds = {KindCase::text, KindCase::stepBadge, KindCase::arrow}},
                               [this] { return m_draftID; })
{
}

void EditorDrafts::updateDraft(const QUuid& id, Point start, Point current)
{
    const auto index = m_editor.elementIndex(id);
    if (!index) return;
    AnnotationElement draft = m_editor.document->elements[*index];
    const KindCase kind = draft.kind.kind();

    if ((kind == KindCase::text || kind == KindCase::stepBadge) && draft.geometry.asPoint()) {
        const Point root = annotation::LeaderSupport::center(draft);
        const Point leaderEnd = m_draftConstrained ? snapped(root, current) : current;
        bool hasLeader = false;
        if (kind == KindCase::stepBadge) {
            hasLeader = annotation::distance(leaderEnd, root) > kBadgeLeaderMinLength;
        } else {
            const Rect frame = annotation::HandleLayout::textFrameBox(
                annotation::LeaderSupport::bodyRect(draft), draft.style.fontSize);
            hasLeader =
                annotation::distance(current, start) >= kTextLeaderMinDrag && !frame.contains(current);
        }
        double target = 0;
        if (hasLeader) {
            draft.style.leaderTip = leaderEnd;
            target = m_bend.askedBend(root, leaderEnd, current, m_draftConstrained);
        } else {
            draft.style.leaderTip.reset();
        }
        draft.style.curvature = m_bend.aim(target);
    } else if (const auto* path = draft.geometry.asPath();
               path && (kind == KindCase::freehand || kind == KindCase::highlighter)) {
        draft.geometry = annotation::Geometry::path(extendedStroke(*path, current, m_draftConstrained));
    } else {
        const AnnotationTool tool = AnnotationEditorController::toolFor(draft.kind).value_or(m_editor.m_tool);
        if (const auto reshaped = toolDraft(tool, start, current, m_editor.currentStyle(), kReshapeDraftLabel,
                                            m_draftConstrained, m_draftFromCenter, draft.id))
            draft.geometry = reshaped->geometry;
        const auto* segment = draft.geometry.asSegment();
        const bool hasMidPoints = draft.style.midPoints && !draft.style.midPoints->empty();
        if (kind == KindCase::arrow && !hasMidPoints && segment) {
            draft.style.curvature =
                m_bend.aim(m_bend.askedBend(segment->from, segment->to, current, m_draftConstrained));
        }
    }

    m_editor.document.modify([&](AnnotationDocument& d) { d.elements[*index] = std::move(draft); });
}

void EditorDrafts::beginTextDraft(Point at)
{
    m_editor.m_gestureBaseline = m_editor.document->snapshot();
    const AnnotationElement draft{QUuid::createUuid(), annotation::AnnotationKind::text(QString()),
                                  annotation::Geometry::point(at), m_editor.currentStyle()};
    m_editor.document.modify([&](AnnotationDocument& d) { d.elements.push_back(draft); });
    m_draftID = draft.id;
    m_draftStart = at;
    m_editor.selectedID = draft.id;
    m_bend.reset(at);
    m_editor.notifyChange();
}

std::optional<EditorInlineText::TextEditStart> EditorDrafts::promoteTextDraftToEdit()
{
    if (!m_draftID) return std::nullopt;
    const auto draft = m_editor.element(*m_draftID);
    if (!draft || draft->kind.kind() != KindCase::text || !draft->geometry.asPoint()) return std::nullopt;
    m_draftID.reset();
    m_draftStart.reset();
    m_editor.m_inlineText.m_editingText = draft->id;
    m_editor.selectedID = draft->id;
    m_editor.notifyChange();
    return EditorInlineText::TextEditStart{QString(), *draft->geometry.asPoint(), draft->style.fontSize};
}

void EditorDrafts::replaceSelectedElement(const AnnotationElement& candidate)
{
    const auto index = m_editor.elementIndex(candidate.id);
    if (!index || m_editor.document->elements[*index] == candidate) return;
    const AnnotationSnapshot baseline = m_editor.document->snapshot();
    m_editor.document.modify([&](AnnotationDocument& d) { d.elements[*index] = candidate; });
    m_editor.recordIfChanged(baseline);
    m_editor.notifyChange();
}

void EditorDrafts::insertMidPoint(Point at)
{
    if (!m_editor.selectedID()) return;
    if (const auto selected = m_editor.element(*m_editor.selectedID()))
        replaceSelectedElement(annotation::HandleLayout::insertingMidPoint(*selected, at));
}

void EditorDrafts::removeMidPoint(int index)
{
    if (!m_editor.selectedID()) return;
    if (const auto selected = m_editor.element(*m_editor.selectedID()))
        replaceSelectedElement(annotation::HandleLayout::removingMidPoint(*selected, index));
}

void EditorDrafts::straightenSelectedCurve()
{
    if (!m_editor.selectedID()) return;
    auto selected = m_editor.element(*m_editor.selectedID());
    if (!selected || selected->style.curvature == 0) return;
    // The bend points stay: only the single bend is taken out.
    selected->style.curvature = 0;
    replaceSelectedElement(*selected);
}

} // namespace tulvo::editor

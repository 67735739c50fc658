// The element being drawn: its reshaping on every drag, the bend an arrow or a callout leader takes
// while it is drawn, the text box a press of the text tool starts, and the commands on the bend
// points of the selection.

#include "editor/EditorDrafts.h"

#include "editor/AnnotationEditorController.h"
#include "editor/EditorDraftShape.h"

#include "annotation/PointHandles.h"
#include "annotation/SelectionHandles.h"

namespace tulvo::editor {

namespace {

using KindCase = annotation::AnnotationKind::Case;

// A badge's leader appears as soon as it is dragged 3 from the badge's centre.
constexpr DraftShapeRules kDraftShape{.badgeLeaderMinLength = 3, .badgeLeaderAtTheLength = false};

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
    AnnotationElement draft = reshapedDraft(m_editor.document->elements[*index],
                                            {.start = start,
                                             .current = current,
                                             .constrained = m_draftConstrained,
                                             .fromCenter = m_draftFromCenter},
                                            m_editor.m_tool, kDraftShape, m_bend);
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

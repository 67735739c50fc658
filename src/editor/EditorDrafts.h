#pragma once

// The element being drawn: its reshaping on every drag, the bend an arrow or a callout leader takes
// while it is drawn (through EditorDraftBend), the text box a press of the text tool starts, and the
// commands on the bend points of the selection. Holds the draft under way; the
// document, the selection and undo stay with the controller, which owns this object and feeds it the
// pointer. Main thread only; the easing runs bound to the controller's lifetime.

#include "annotation/AnnotationElement.h"
#include "annotation/Coordinates.h"
#include "editor/EditorDraftBend.h"
#include "editor/EditorInlineText.h"

#include <QUuid>

#include <optional>

namespace tulvo::editor {

class AnnotationEditorController;

class EditorDrafts {
public:
    explicit EditorDrafts(AnnotationEditorController& editor);
    EditorDrafts(const EditorDrafts&) = delete;
    EditorDrafts& operator=(const EditorDrafts&) = delete;

    std::optional<QUuid> draftID() const { return m_draftID; }
    std::optional<QUuid> activeDraftID() const { return m_draftID; }
    void beginTextDraft(annotation::Point at);
    std::optional<EditorInlineText::TextEditStart> promoteTextDraftToEdit();
    void insertMidPoint(annotation::Point at);
    void removeMidPoint(int index);
    void straightenSelectedCurve();

private:
    friend class AnnotationEditorController;

    void updateDraft(const QUuid& id, annotation::Point start, annotation::Point current);
    // Replaces the primary selection by `candidate` as one undo step, unless it is the same.
    void replaceSelectedElement(const annotation::AnnotationElement& candidate);

    AnnotationEditorController& m_editor;
    std::optional<QUuid> m_draftID;
    std::optional<annotation::Point> m_draftStart;
    bool m_draftConstrained = false;
    bool m_draftFromCenter = false;
    // Texts and badges bend their leaders, arrows themselves.
    EditorDraftBend m_bend;
};

} // namespace tulvo::editor

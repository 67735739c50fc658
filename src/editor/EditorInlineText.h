#pragma once

// The editor's inline fields: editing a text's, a step badge's or the watermark's words in place, and
// placing a finished text. Holds which element a field is open on; the document, the selection and
// undo stay with the host (the editor's controller, the live canvas), which owns this object. Main
// thread only.

#include "annotation/AnnotationElement.h"
#include "annotation/Coordinates.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace tulvo::editor {

class EditingHost;
class EditorStyle;

class EditorInlineText {
public:
    struct TextEditStart {
        QString text;
        annotation::Point anchor;
        double fontSize = 0;
    };
    struct BadgeEditStart {
        QString text;
        annotation::Point center;
        double radius = 0;
    };
    struct WatermarkEditStart {
        QString text;
        double fontSize = 0;
    };

    // `style`: the host's style controls, which show a watermark's style when its field opens and
    // keep the font size the field steps to; none for a host without them.
    EditorInlineText(EditingHost& host, EditorStyle* style) : m_host(host), m_style(style) {}
    EditorInlineText(const EditorInlineText&) = delete;
    EditorInlineText& operator=(const EditorInlineText&) = delete;

    std::optional<QUuid> editingTextID() const { return m_editingText; }
    std::optional<QUuid> editingBadgeID() const { return m_editingBadge; }
    std::optional<QUuid> editingWatermarkID() const { return m_editingWatermark; }
    bool isEditingText() const { return m_editingText.has_value(); }
    bool isEditingBadge() const { return m_editingBadge.has_value(); }
    bool isEditingWatermark() const { return m_editingWatermark.has_value(); }
    std::optional<annotation::AnnotationElement> existingWatermark() const;
    QString nextStepLabel() const;
    // The label the next step badge among `elements` gets: after a last label of plain digits (or an
    // empty one) the largest number among all labels plus one, at any length; else the label that
    // follows the last one.
    static QString stepLabelAfter(const std::vector<annotation::AnnotationElement>& elements);
    std::optional<TextEditStart> beginTextEdit(const QUuid& id);
    std::optional<BadgeEditStart> beginBadgeEdit(const QUuid& id);
    std::optional<WatermarkEditStart> beginWatermarkEdit(std::optional<annotation::Point> at);
    void updateWatermarkText(const QString& text);
    void finishTextEdit(const QString& text);
    void finishBadgeEdit(const QString& text);
    void finishWatermarkEdit(const QString& text);
    void placeText(const QString& text, annotation::Point at);
    void cancelTextEdit();
    void cancelBadgeEdit();
    void cancelWatermarkEdit();
    double adjustEditingFontSize(double step);
    static QString sanitizedBadgeLabel(const QString& text);
    // Gives a text element the text a field ended with (trimmed, not empty); a turned text keeps
    // the corner where its text starts in place. True when the text changed.
    static bool retext(annotation::AnnotationElement& target, const QString& trimmed);
    // Gives a step badge the label typed in its field; an empty field keeps the label, since a badge
    // is removed with the delete command only. True when the label changed.
    static bool relabelBadge(annotation::AnnotationElement& badge, const QString& typed);

private:
    friend class EditorDrafts;

    // Ends a text or watermark field: trimmed text goes into the element through `setText` (the
    // element is selected), empty text removes it; one undo step when the document changed.
    void finishFieldEdit(
        const QUuid& id, const QString& trimmed,
        const std::function<void(annotation::AnnotationElement& target, const QString& trimmed)>& setText);

    EditingHost& m_host;
    EditorStyle* m_style;
    std::optional<QUuid> m_editingText;
    std::optional<QUuid> m_editingBadge;
    std::optional<QUuid> m_editingWatermark;
};

} // namespace tulvo::editor

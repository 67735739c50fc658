// Inline text and step-badge label editing: the canvas keeps the field's state (text, font, frame,
// fixed baseline) and the view shows a field from it; which element is edited, and what a commit or a
// cancel does to the document and its undo history, is the editor's inline editing.

#include "liveoverlay/LiveAnnotationCanvas.h"

#include "annotation/AnnotationFonts.h"
#include "annotation/StepBadgeLabel.h"
#include "editor/EditorInlineText.h"
#include "editor/InlineFieldLines.h"

#include <algorithm>

namespace tulvo {

using annotation::AnnotationElement;
using annotation::Point;
using annotation::Rect;
using annotation::AnnotationFonts::helvetica;
using annotation::AnnotationFonts::helveticaBold;

namespace {

// Every line of the field, a badge label's too, is 1.25 line heights tall at 1:1.
editor::InlineFieldLines fieldLines(const QString& fontName, double size)
{
    return editor::InlineFieldLines::of(fontName, size, 1, editor::InlineFieldLines::kTextHeadroomRatio);
}

} // namespace

void LiveAnnotationCanvas::beginTextEditing(Point at)
{
    m_state.textAnchorImage = at;
    installTextField(fontSize, m_state.currentColor, QString(), helvetica, false);
}

void LiveAnnotationCanvas::beginTextEditing(const AnnotationElement& existing)
{
    if (existing.kind.kind() != annotation::AnnotationKind::Case::text) return;
    const std::optional<editor::EditorInlineText::TextEditStart> start =
        m_inlineText.beginTextEdit(existing.id);
    if (!start) return;
    m_state.coSelectedIDs.clear();
    m_state.textAnchorImage = start->anchor;
    installTextField(start->fontSize, existing.style.strokeColor, start->text, helvetica, false);
    setNeedsDisplay();
}

void LiveAnnotationCanvas::beginBadgeEditing(const AnnotationElement& existing)
{
    if (existing.kind.kind() != annotation::AnnotationKind::Case::stepBadge) return;
    const std::optional<editor::EditorInlineText::BadgeEditStart> start =
        m_inlineText.beginBadgeEdit(existing.id);
    if (!start) return;
    m_state.coSelectedIDs.clear();
    m_state.textAnchorImage = start->center;
    m_state.editingBadgeRadius = start->radius;
    installTextField(annotation::StepBadgeLabel::fittedFontSize(start->text, start->radius),
                     annotation::colors::white, start->text, helveticaBold, true);
    setNeedsDisplay();
}

std::optional<QUuid> LiveAnnotationCanvas::editedElementID() const
{
    return m_inlineText.isEditingBadge() ? m_inlineText.editingBadgeID() : m_inlineText.editingTextID();
}

void LiveAnnotationCanvas::installTextField(double size, const annotation::RGBAColor& color,
                                            const QString& text, const QString& fontName, bool centered)
{
    LiveTextField field;
    field.text = text;
    field.fontSize = size;
    field.color = color;
    field.fontName = fontName;
    field.centered = centered;
    field.frame = Rect(0, 0, kTextFieldInitialWidth, kTextFieldInitialHeight);
    // Every line has its baseline at the ascender plus the headroom from the line's top, whatever the
    // typed characters are.
    field.baselineAscent = fieldLines(fontName, size).baselineAscent();
    m_state.textField = field;
    if (onTextEditingChange) onTextEditingChange();
    layoutTextField();
}

void LiveAnnotationCanvas::layoutTextField()
{
    if (!m_state.textField) return;
    LiveTextField& field = *m_state.textField;
    field.lines = fieldLines(field.fontName, field.fontSize);
    const editor::InlineFieldLines& lines = field.lines;
    const QString measured = field.text.isEmpty() ? QStringLiteral("\u2026") : field.text;
    const QStringList typed = measured.split(QLatin1Char('\n'));
    double widest = 0;
    for (const QString& line : typed)
        widest = std::max(widest, annotation::AnnotationFonts::horizontalAdvance(field.fontName, line) *
                                      annotation::AnnotationFonts::scale(field.fontSize));
    const double height = lines.frameHeight(int(typed.size()));
    const Point anchor = m_state.textAnchorImage;
    const Rect before = field.frame;
    if (const auto radius = m_state.editingBadgeRadius) {
        const double width = std::max(2 * *radius + 16, 24 + widest);
        field.frame = Rect(anchor.x - width / 2, anchor.y - height / 2, width, height);
    } else {
        // The top stays put while the field grows downwards with every new line.
        const double width = std::max(field.fontSize * 6 + widest, kTextFieldMinimumWidth);
        field.frame = Rect(anchor.x, anchor.y - lines.headroom, width, height);
    }
    m_state.textFieldHugWidth = widest + 2;
    if (onTextFieldChange) onTextFieldChange();
    setNeedsDisplay(outsetRect(unitedRect(before, field.frame), kChromeMargin));
}

void LiveAnnotationCanvas::textFieldDidChange(const QString& text)
{
    if (!m_state.textField) return;
    m_state.textField->text = text;
    if (const auto radius = m_state.editingBadgeRadius) {
        // The label shrinks to fit its badge; an empty one is fitted as "0".
        m_state.textField->fontSize =
            annotation::StepBadgeLabel::fittedFontSize(text.isEmpty() ? QStringLiteral("0") : text, *radius);
        m_state.textField->fontName = helveticaBold;
    }
    layoutTextField();
}

void LiveAnnotationCanvas::commitTextEditing()
{
    if (!m_state.textField) return;
    const QString text = m_state.textField->text;
    // Typing changes the document only now, so the edit's undo step starts here: a colour or a size
    // given while the field was open keeps a step of its own.
    if (editedElementID()) beginUndoGroup();
    if (m_inlineText.isEditingBadge()) {
        m_inlineText.finishBadgeEdit(text);
    } else if (m_inlineText.isEditingText()) {
        m_inlineText.finishTextEdit(text);
    } else {
        const std::size_t before = m_document.elements.size();
        m_inlineText.placeText(text, m_state.textAnchorImage);
        if (m_document.elements.size() > before) stampBirthday(m_document.elements.back().id);
    }
    closeTextField();
    notifyDocumentChange();
}

void LiveAnnotationCanvas::cancelTextEditing()
{
    if (m_state.textField) tearDownTextField();
}

void LiveAnnotationCanvas::tearDownTextField()
{
    if (editedElementID()) {
        // Nothing typed has reached the document, which may have changed since the field opened (a
        // colour, the wheel): the edit ends putting back what is there now.
        beginUndoGroup();
        m_inlineText.cancelTextEdit();
        m_inlineText.cancelBadgeEdit();
    }
    closeTextField();
}

void LiveAnnotationCanvas::closeTextField()
{
    m_state.textField.reset();
    m_state.editingBadgeRadius.reset();
    if (onTextFieldChange) onTextFieldChange();
    setNeedsDisplay();
    if (onTextEditingChange) onTextEditingChange();
}

} // namespace tulvo

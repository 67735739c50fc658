// Inline text and step-badge label editing: the canvas keeps the field's state (text, font, frame,
// fixed baseline) and the view shows a field from it; a commit writes the text into the document as
// one undoable change.

#include "liveoverlay/LiveAnnotationCanvas.h"

#include "annotation/AnnotationFonts.h"
#include "annotation/LeaderSupport.h"
#include "annotation/StepBadgeLabel.h"
#include "editor/EditorInlineText.h"

#include <algorithm>

namespace tulvo {

using annotation::AnnotationElement;
using annotation::Point;
using annotation::Rect;
using annotation::AnnotationFonts::helvetica;
using annotation::AnnotationFonts::helveticaBold;

namespace {

// Ascender − descender + leading of a document font at a size.
double lineHeightOf(const QString& fontName, double size)
{
    return annotation::AnnotationFonts::lineMetrics(fontName).lineHeight() *
           annotation::AnnotationFonts::scale(size);
}

double ascentOf(const QString& fontName, double size)
{
    return annotation::AnnotationFonts::lineMetrics(fontName).ascent *
           annotation::AnnotationFonts::scale(size);
}

} // namespace

void LiveAnnotationCanvas::beginTextEditing(Point at)
{
    m_state.textAnchorImage = at;
    m_state.editingElementID.reset();
    installTextField(fontSize, m_state.currentColor, QString(), helvetica, false);
}

void LiveAnnotationCanvas::beginTextEditing(const AnnotationElement& existing)
{
    const Point* anchor = existing.geometry.asPoint();
    if (existing.kind.kind() != annotation::AnnotationKind::Case::text || anchor == nullptr) return;
    m_state.selectedID = existing.id;
    m_state.coSelectedIDs.clear();
    m_state.textAnchorImage = *anchor;
    m_state.editingElementID = existing.id;
    installTextField(existing.style.fontSize, existing.style.strokeColor, *existing.kind.string(), helvetica,
                     false);
    setNeedsDisplay();
}

void LiveAnnotationCanvas::beginBadgeEditing(const AnnotationElement& existing)
{
    if (existing.kind.kind() != annotation::AnnotationKind::Case::stepBadge) return;
    m_state.selectedID = existing.id;
    m_state.coSelectedIDs.clear();
    const double radius = annotation::LeaderSupport::bodyRect(existing).width() / 2;
    m_state.textAnchorImage = annotation::LeaderSupport::center(existing);
    m_state.editingElementID = existing.id;
    m_state.editingBadgeRadius = radius;
    const QString label = *existing.kind.string();
    installTextField(annotation::StepBadgeLabel::fittedFontSize(label, radius), annotation::colors::white,
                     label, helveticaBold, true);
    setNeedsDisplay();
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
    // Every line is 1.25 line heights tall with its baseline at the ascender plus a quarter line
    // height from the line's top, whatever the typed characters are.
    const double lineHeight = lineHeightOf(fontName, size);
    field.baselineAscent = ascentOf(fontName, size) + 0.25 * lineHeight;
    m_state.textField = field;
    if (onTextEditingChange) onTextEditingChange();
    layoutTextField();
}

void LiveAnnotationCanvas::layoutTextField()
{
    if (!m_state.textField) return;
    LiveTextField& field = *m_state.textField;
    const double lineHeight = lineHeightOf(field.fontName, field.fontSize);
    const QString measured = field.text.isEmpty() ? QStringLiteral("\u2026") : field.text;
    const QStringList lines = measured.split(QLatin1Char('\n'));
    double widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, annotation::AnnotationFonts::horizontalAdvance(field.fontName, line) *
                                      annotation::AnnotationFonts::scale(field.fontSize));
    const double height =
        double(std::max<qsizetype>(lines.size(), 1)) * kTextLineHeightFactor * lineHeight + 4;
    const Point anchor = m_state.textAnchorImage;
    const Rect before = field.frame;
    if (const auto radius = m_state.editingBadgeRadius) {
        const double width = std::max(2 * *radius + 16, 24 + widest);
        field.frame = Rect(anchor.x - width / 2, anchor.y - height / 2, width, height);
    } else {
        // The top stays put while the field grows downwards with every new line.
        const double width = std::max(field.fontSize * 6 + widest, kTextFieldMinimumWidth);
        field.frame = Rect(anchor.x, anchor.y - 0.25 * lineHeight, width, height);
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
    const QString text = m_state.textField->text.trimmed();
    const std::optional<QUuid> editing = m_state.editingElementID;

    if (m_state.editingBadgeRadius && editing) {
        const annotation::AnnotationSnapshot kept = m_document.snapshot();
        AnnotationElement* badge = mutableElement(*editing);
        if (badge != nullptr && editor::EditorInlineText::relabelBadge(*badge, text)) {
            m_undoStack.record(kept);
            m_state.gestureChanged = true;
        }
        tearDownTextField();
        m_state.selectedID = editing;
        notifyDocumentChange();
        return;
    }

    if (editing) {
        const annotation::AnnotationSnapshot kept = m_document.snapshot();
        AnnotationElement* existing = mutableElement(*editing);
        if (existing != nullptr && existing->kind.kind() == annotation::AnnotationKind::Case::text) {
            if (text.isEmpty()) {
                std::erase_if(m_document.elements,
                              [&](const AnnotationElement& e) { return e.id == *editing; });
                m_undoStack.record(kept);
            } else if (editor::EditorInlineText::retext(*existing, text)) {
                m_undoStack.record(kept);
                m_state.gestureChanged = true;
            }
        }
    } else if (!text.isEmpty()) {
        m_undoStack.record(m_document.snapshot());
        AnnotationElement created{QUuid::createUuid(), annotation::AnnotationKind::text(text),
                                  annotation::Geometry::point(m_state.textAnchorImage),
                                  currentStyle(annotation::AnnotationTool::text)};
        m_document.elements.push_back(created);
        m_state.selectedID = created.id;
        stampBirthday(created.id);
    }
    tearDownTextField();
    notifyDocumentChange();
}

void LiveAnnotationCanvas::cancelTextEditing()
{
    if (m_state.textField) tearDownTextField();
}

void LiveAnnotationCanvas::tearDownTextField()
{
    m_state.textField.reset();
    m_state.editingElementID.reset();
    m_state.editingBadgeRadius.reset();
    if (onTextFieldChange) onTextFieldChange();
    setNeedsDisplay();
    if (onTextEditingChange) onTextEditingChange();
}

} // namespace tulvo

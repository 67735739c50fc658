#pragma once

// The toolbar's second row, by what the current tool or selection has to edit: the style row
// (colour swatches, width, opacity, style toggles, effect strength, censor controls), the
// watermark row, the OCR row or the translate row; and the censor button that stands in the main row for the
// mosaic and blur tools. Each row follows the controller's published changes itself.

#include <QWidget>

namespace tulvo::editor {
class AnnotationEditorController;
}

namespace tulvo::editorview {

struct ToolbarContext;

QWidget* makeStyleRow(editor::AnnotationEditorController& controller, const ToolbarContext& context,
                      QWidget* parent);
QWidget* makeWatermarkRow(editor::AnnotationEditorController& controller, const ToolbarContext& context,
                          QWidget* parent);
QWidget* makeOCRRow(editor::AnnotationEditorController& controller, const ToolbarContext& context,
                    QWidget* parent);
QWidget* makeTranslateRow(editor::AnnotationEditorController& controller, const ToolbarContext& context,
                          QWidget* parent);
QWidget* makeCensorButton(editor::AnnotationEditorController& controller, const ToolbarContext& context,
                          QWidget* parent);

} // namespace tulvo::editorview

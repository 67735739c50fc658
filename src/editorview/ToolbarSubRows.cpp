#include "editorview/ToolbarSubRows.h"

#include "editorview/CensorControls.h"
#include "editorview/OCRRow.h"
#include "editorview/StyleRow.h"
#include "editorview/TranslateRow.h"
#include "widgets/BarButton.h"

namespace tulvo::editorview {

QWidget* makeStyleRow(editor::AnnotationEditorController& controller, const ToolbarContext& context,
                      QWidget* parent)
{
    return new StyleRow(controller, context, StyleRow::Kind::style, parent);
}

QWidget* makeWatermarkRow(editor::AnnotationEditorController& controller, const ToolbarContext& context,
                          QWidget* parent)
{
    return new StyleRow(controller, context, StyleRow::Kind::watermark, parent);
}

QWidget* makeOCRRow(editor::AnnotationEditorController& controller, const ToolbarContext& context,
                    QWidget* parent)
{
    return new OCRRow(controller, context, CopiedFeedback::of(parent, QStringLiteral("ocrCopied")), parent);
}

QWidget* makeTranslateRow(editor::AnnotationEditorController& controller, const ToolbarContext& context,
                          QWidget* parent)
{
    return new TranslateRow(controller, context,
                            CopiedFeedback::of(parent, QStringLiteral("translationsCopied")), parent);
}

QWidget* makeCensorButton(editor::AnnotationEditorController& controller, const ToolbarContext& context,
                          QWidget* parent)
{
    return makeCensorToolButton(controller, context, parent);
}

} // namespace tulvo::editorview

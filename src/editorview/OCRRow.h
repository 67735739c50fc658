#pragma once

// The toolbar's row while the editor is in OCR mode: how the recognition of the image's text is
// going, and a button that copies all the recognised text through the host's callback. A copy that
// worked turns the button into a green check mark until 2 s after it. The confirmation belongs to
// the toolbar, not to the row: a row made again for the same toolbar (leaving OCR mode and coming
// back) shows it until it runs out.

#include "editorview/ToolbarContext.h"

#include "core/Lifetime.h"
#include "editorview/CopiedFeedback.h"

#include <QPointer>
#include <QWidget>

class QLabel;

namespace tulvo {
class MainQueue;
}
namespace tulvo::editor {
class AnnotationEditorController;
}

namespace tulvo::widgets {
class BarButton;
} // namespace tulvo::widgets

namespace tulvo::editorview {

class OCRRow final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSpacing = 8;
    static constexpr double kStatusPoints = 11;

    // `feedback` is the toolbar's (see CopiedFeedback::of); without one the row keeps its own.
    OCRRow(editor::AnnotationEditorController& controller, const ToolbarContext& context,
           CopiedFeedback* feedback = nullptr, QWidget* parent = nullptr);
    ~OCRRow() override;

    void refresh();
    // The status line for the editor's recognition state.
    QString statusText() const;
    bool showsCopiedFeedback() const { return m_feedback->isShown(); }

    QLabel* statusLabel() const { return m_status; }
    widgets::BarButton* copyAllButton() const { return m_copyAll; }

private:
    void copyAll();
    void showFeedback();

    QPointer<editor::AnnotationEditorController> m_controller;
    ToolbarContext m_context;
    QLabel* m_status = nullptr;
    widgets::BarButton* m_copyAll = nullptr;
    QPointer<CopiedFeedback> m_feedback;
};

} // namespace tulvo::editorview

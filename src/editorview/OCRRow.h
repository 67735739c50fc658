#pragma once

// The toolbar's row while the editor is in OCR mode: how the recognition of the image's text is
// going, and a button that copies all the recognised text through the host's callback. A copy that
// worked turns the button into a green check mark for 2 s. The row keeps that confirmation, so the
// toolbar makes the row once and shows or hides it with the mode.

#include "editorview/ToolbarContext.h"

#include "core/Lifetime.h"

#include <QPointer>
#include <QWidget>

class QLabel;

namespace tulvo::editor {
class AnnotationEditorController;
}

namespace tulvo::editorview {

class BarButton;

class OCRRow final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSpacing = 8;
    static constexpr double kStatusPoints = 11;
    static constexpr double kCopiedFeedbackSeconds = 2.0;

    OCRRow(editor::AnnotationEditorController& controller, const ToolbarContext& context,
           QWidget* parent = nullptr);
    ~OCRRow() override;

    void refresh();
    // The status line for the editor's recognition state.
    QString statusText() const;
    bool showsCopiedFeedback() const { return m_copiedFeedback; }

    QLabel* statusLabel() const { return m_status; }
    BarButton* copyAllButton() const { return m_copyAll; }

private:
    void copyAll();
    void setCopiedFeedback(bool shown);

    QPointer<editor::AnnotationEditorController> m_controller;
    ToolbarContext m_context;
    QLabel* m_status = nullptr;
    BarButton* m_copyAll = nullptr;
    bool m_copiedFeedback = false;
    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo::editorview

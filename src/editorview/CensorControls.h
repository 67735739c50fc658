#pragma once

// The censor controls: the main row's censor tool button, which stands for mosaic or blur
// (whichever is in use) at the mosaic tool's place, and the switch between the two kinds that begins
// the style row while the censor tool or a censor element is active. Both follow the editor's
// published changes and hold it weakly.

#include "editorview/ToolbarContext.h"

#include <QPointer>
#include <QWidget>

namespace tulvo::editor {
class AnnotationEditorController;
}

namespace tulvo::widgets {
class BarButton;
} // namespace tulvo::widgets

namespace tulvo::editorview {

class CensorKindSwitch final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSpacing = 4;

    CensorKindSwitch(editor::AnnotationEditorController& controller, const ToolbarContext& context,
                     QWidget* parent = nullptr);
    void refresh();

    widgets::BarButton* mosaicButton() const { return m_mosaic; }
    widgets::BarButton* blurButton() const { return m_blur; }

private:
    QPointer<editor::AnnotationEditorController> m_controller;
    widgets::BarButton* m_mosaic = nullptr;
    widgets::BarButton* m_blur = nullptr;
};

// The censor tool of the main row; follows the editor by itself.
widgets::BarButton* makeCensorToolButton(editor::AnnotationEditorController& controller,
                                         const ToolbarContext& context, QWidget* parent);

} // namespace tulvo::editorview

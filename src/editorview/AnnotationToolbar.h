#pragma once

// The editor's toolbar: the main row (the tools, the OCR and translate modes, the switches of the
// capture to a recording or a scrolling capture where the host offers them, the finishing actions pin,
// save, cancel and copy) nearest the edited image, and the sub row with the style controls of the current
// tool or selection, the watermark row or the OCR row. The main row's buttons are the editor's
// commands (EditorCommands): a button whose command is not registered is left out. It reads the
// controller's published state and calls its operations; the host gets the outcome through `onFinish`
// and `onCancel`.
//
// The toolbar follows the controller's published changes on the main queue, once per burst of
// changes, never per frame. The finishing commands' keys (Ctrl+S save, Ctrl+P pin while pinning
// runs, Enter copy) and the switches' (Ctrl+R, Ctrl+L, while the host offers them) answer keys that
// reach its window unused by the widget with the keyboard; they do nothing while a text is typed in
// place. It draws no background of its own: the host's panel does.

#include "annotation/AnnotationAction.h"
#include "annotation/AnnotationTool.h"
#include "core/Lifetime.h"
#include "core/Subscription.h"
#include "editorview/ToolbarContext.h"

#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

class QBoxLayout;

namespace tulvo {
struct Command;
}
namespace tulvo::editor {
class AnnotationEditorController;
}

namespace tulvo::widgets {
class BarButton;
class ToolbarDragHandle;
} // namespace tulvo::widgets

namespace tulvo::editorview {

class AnnotationToolbar : public QWidget {
    Q_OBJECT

public:
    // Which second row the toolbar shows.
    enum class SubRow { none, ocr, translate, watermark, style };

    static constexpr int kRowSpacing = 8;
    static constexpr int kMainRowSpacing = 4;
    static constexpr int kPaddingX = 6;
    static constexpr int kPaddingY = 3;
    static constexpr int kDividerHeight = 22;

    AnnotationToolbar(editor::AnnotationEditorController& controller, ToolbarContext context,
                      QWidget* parent = nullptr);
    ~AnnotationToolbar() override;

    std::function<void(AnnotationAction action)> onFinish;
    std::function<void()> onCancel;
    // Dragging the toolbar by its background: the translation since the drag began (y down) and
    // whether it is the drag's first step. Without `onDrag` the toolbar cannot be dragged.
    std::function<void(QSizeF translation, bool isFirst)> onDrag;
    std::function<void()> onDragEnded;
    // The host switches the capture of the edited region to a screen recording, or to a scrolling
    // capture. Without one the main row has no such button and its key does nothing; the host
    // calls refresh() after setting them.
    std::function<void()> onSwitchToRecording;
    std::function<void()> onSwitchToScrollCapture;

    editor::AnnotationEditorController& controller() const { return m_controller; }
    // Ends the editing through `onFinish` or `onCancel`, as the finishing buttons do.
    void finish(AnnotationAction action);
    void cancel();
    // Hands the region to the host's recording or scrolling capture, as the switch buttons do.
    void switchToRecording();
    void switchToScrollCapture();
    bool offersRecording() const { return bool(onSwitchToRecording); }
    bool offersScrollCapture() const { return bool(onSwitchToScrollCapture); }

    // The second row the controller's state asks for: the OCR row in OCR mode, else the translate row
    // while the controller shows it, else the watermark row, else the style row unless the tool or
    // selection has nothing to style.
    static SubRow subRowFor(const editor::AnnotationEditorController& controller);
    SubRow subRow() const { return m_subRowKind; }
    QWidget* subRowWidget() const { return m_subRow; }
    QWidget* mainRow() const { return m_mainRow; }
    // The names of the main row's items as shown, in order: "tool.<raw tool name>" for a tool (the
    // censor control stands at "tool.mosaic"), "divider", "ocr", "translate", "switchRecord",
    // "switchScroll", "pin", "save", "cancel", "copy".
    std::vector<QString> mainRowItems() const;
    // The button of a tool; none for the mosaic position (the censor control) and for tools without
    // a button.
    widgets::BarButton* toolButton(annotation::AnnotationTool tool) const;
    // The main row's other buttons by their names above.
    widgets::BarButton* actionButton(const QString& name) const;

    // Reads the controller again now (it is otherwise done on the main queue after changes).
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildMainRow();
    void scheduleRefresh();
    void placeRows();
    void watchWindowKeys();
    bool handleKey(QKeyEvent* event);
    // The translate button's caption, enabled state and mark from the controller.
    void refreshTranslateButton(widgets::BarButton& button);
    QString text(const QString& key) const;
    widgets::BarButton* makeButton(const QString& name, const QString& symbol, const QString& caption,
                                   std::function<void()> action);
    const Command* command(QStringView id) const;
    // A button showing `command` (its symbol, its label and key); without `action` it runs the command
    // on this editor.
    widgets::BarButton* makeCommandButton(const Command& command, const QString& name,
                                          std::function<void()> action);
    widgets::BarButton* makeCommandButton(const Command& command);

    editor::AnnotationEditorController& m_controller;
    ToolbarContext m_context;
    QBoxLayout* m_rows = nullptr;
    QWidget* m_mainRow = nullptr;
    QWidget* m_subRow = nullptr;
    SubRow m_subRowKind = SubRow::none;
    bool m_placedAbove = false;
    std::map<annotation::AnnotationTool, QWidget*> m_toolItems;
    std::map<QString, widgets::BarButton*> m_actions;
    QWidget* m_modeDivider = nullptr;
    QWidget* m_finishDivider = nullptr;
    widgets::ToolbarDragHandle* m_dragHandle = nullptr;
    QPointer<QWidget> m_keyWindow;
    bool m_refreshPending = false;
    Subscription m_entered;
    Lifetime m_lifetime;
};

} // namespace tulvo::editorview

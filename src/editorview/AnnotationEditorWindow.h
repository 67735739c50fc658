#pragma once

// The annotation editor in a window of its own: the toolbar above the canvas, around a fresh
// controller for one image. Each window reports its outcome once through the callback it was opened
// with, then closes: a finishing action with the flattened PNG, or a cancel (the toolbar's cancel or
// the window's close button). The close button asks first while the picture carries marks: save them
// (as the save action does), discard them, or keep editing. Save asks for a file first (once the PNG is
// prepared, when the window was given a preparation) and finishes only once the file is written; a
// cancelled dialog or a failed write leaves the editor open, the failure told to the user. An image that
// cannot be flattened is told to the user too, and the editor stays open.
//
// One controller per application, made in src/app; at most one editor window at a time (opening
// another cancels the one that is open). Main thread only.

#include "annotation/AnnotationAction.h"
#include "annotation/AnnotationEditorOpening.h"
#include "editor/AnnotationEditorController.h"
#include "editorview/ToolbarContext.h"

#include <QImage>
#include <QMargins>
#include <QMessageBox>
#include <QPointer>
#include <QRect>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace tulvo {
class AnnotationFileSaver;
class ToastShowing;
} // namespace tulvo

namespace tulvo::editorview {

class AnnotationCanvasView;
class AnnotationToolbar;

// One open editor: its controller, the toolbar and the canvas.
class AnnotationEditorWindow : public QWidget {
    Q_OBJECT

public:
    using ResultHandler = std::function<void(const AnnotationResult& result)>;

    static constexpr double kMinimumWidth = 640;
    static constexpr double kMinimumHeight = 460;
    static constexpr double kCanvasMinimumWidth = 480;
    static constexpr double kCanvasMinimumHeight = 360;
    // How long a failure is told.
    static constexpr double kErrorToastSeconds = 2.4;

    AnnotationEditorWindow(std::unique_ptr<editor::AnnotationEditorController> controller,
                           const ToolbarContext& toolbarContext, AnnotationFileSaver& saver,
                           ToastShowing& feedback, ResultHandler onResult);
    ~AnnotationEditorWindow() override;

    editor::AnnotationEditorController& controller() { return *m_controller; }
    AnnotationToolbar& toolbar() { return *m_toolbar; }
    AnnotationCanvasView& canvas() { return *m_canvas; }
    // The outcome has been reported.
    bool hasFinished() const { return m_finished; }
    // The picture carries marks or a crop that no finishing action has taken yet.
    bool hasUnsavedMarks() const;
    // The question the close button asks while there are unsaved marks, while it is open.
    QMessageBox* closeQuestion() const { return m_closeQuestion; }

    // What a save writes is made of the flattened PNG by `prepare` (see AnnotationEditorOpening).
    void setSavePreparation(AnnotationEditorOpening::SavePreparation prepare)
    {
        m_prepareSave = std::move(prepare);
    }

    // What the toolbar's finishing actions do.
    void finish(AnnotationAction action);
    void cancel();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void deliver(const AnnotationResult& result);
    void saveToFile(const QByteArray& png);
    void reportError(const QString& messageKey, const QString& logLine);
    void askBeforeClosing();
    QString text(const QString& key) const;

    std::unique_ptr<editor::AnnotationEditorController> m_controller;
    AnnotationFileSaver& m_saver;
    ToastShowing& m_feedback;
    const Localizer* m_texts = nullptr;
    ResultHandler m_onResult;
    AnnotationEditorOpening::SavePreparation m_prepareSave;
    // A save's PNG is being prepared: a second save waits for it.
    bool m_preparingSave = false;
    AnnotationToolbar* m_toolbar = nullptr;
    AnnotationCanvasView* m_canvas = nullptr;
    QPointer<QMessageBox> m_closeQuestion;
    bool m_finished = false;
    Lifetime m_lifetime; // last: ends first
};

class AnnotationWindowController {
public:
    struct Deps {
        editor::EditorServices services;
        ToolbarContext toolbar;
        AnnotationFileSaver& saver;
        // Where failures are told.
        ToastShowing& feedback;
        // Whether the program looks dark now, as each window opens; without it, the toolbar's.
        std::function<bool()> isDark = {};
    };

    // The toolbar's allowance above the canvas, and the largest size a window opens at.
    static constexpr double kToolbarAllowance = 52;
    static constexpr double kMaximumOpeningWidth = 1100;
    static constexpr double kMaximumOpeningHeight = 720;

    explicit AnnotationWindowController(Deps deps);
    ~AnnotationWindowController();
    AnnotationWindowController(const AnnotationWindowController&) = delete;
    AnnotationWindowController& operator=(const AnnotationWindowController&) = delete;

    // Opens an editor window on the image and returns at once; onResult is called at most once per
    // window. A window that is still open is cancelled first. A save writes what `prepareSave` makes.
    void present(const QImage& image, double scale, std::function<void(const AnnotationResult&)> onResult,
                 AnnotationEditorOpening::SavePreparation prepareSave = {});

    // The content size a window opens at for an image of `pixelSize` at `scale` (pixels per point;
    // below 1 counts as 1): the image fitted into 1100 x 720 without enlarging, plus the toolbar,
    // at least 640 x 460.
    static QSizeF initialContentSize(QSizeF pixelSize, double scale);
    // Where a window of that content size opens on a screen whose free area is `available`, with
    // `frame` the window manager's decorations around it: centred, and made smaller where the whole
    // window would not fit (the canvas fits the picture to whatever room it gets).
    static QRect openingGeometry(QSizeF content, const QRect& available, const QMargins& frame);

    // The open editor window, if any.
    AnnotationEditorWindow* window() const { return m_window; }

private:
    Deps m_deps;
    QPointer<AnnotationEditorWindow> m_window;
    // The decorations an editor window got last; before the first is shown, room for a title bar.
    QMargins m_frame{kFrameAllowance, kTitleBarAllowance, kFrameAllowance, kFrameAllowance};
    static constexpr int kFrameAllowance = 4;
    static constexpr int kTitleBarAllowance = 40;
};

} // namespace tulvo::editorview

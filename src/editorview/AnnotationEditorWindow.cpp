#include "editorview/AnnotationEditorWindow.h"

#include "annotation/AnnotationFileSaver.h"
#include "core/ToastShowing.h"
#include "editor/AnnotationStyleStore.h"
#include "editorview/AnnotationCanvasView.h"
#include "editorview/AnnotationToolbar.h"
#include "localization/Localizer.h"
#include "ui/PanelTheme.h"
#include "ui/ThemedPalette.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace tulvo::editorview {

namespace {

Q_LOGGING_CATEGORY(editorWindowLog, "tulvo.editor.window")

const QString kTitleKey = QStringLiteral("annotation.window.title");
const QString kRenderFailedKey = QStringLiteral("annotation.renderFailed");
const QString kSaveFailedKey = QStringLiteral("toast.couldNotSave");
const QString kUnsavedTitleKey = QStringLiteral("annotation.unsaved.title");
const QString kUnsavedMessageKey = QStringLiteral("annotation.unsaved.message");
const QString kSaveKey = QStringLiteral("common.save");
const QString kDiscardKey = QStringLiteral("annotation.unsaved.discard");
const QString kCancelKey = QStringLiteral("common.cancel");

QString actionName(AnnotationAction action)
{
    switch (action) {
    case AnnotationAction::copy: return QStringLiteral("copy");
    case AnnotationAction::save: return QStringLiteral("save");
    case AnnotationAction::pin: return QStringLiteral("pin");
    }
    return QStringLiteral("?");
}

// Keeps the window at least as wide as its toolbar, whose width follows the tools and the row it
// shows, so that the last buttons are never lost at the window's edge.
class ToolbarWidthKeeper : public QObject {
public:
    ToolbarWidthKeeper(QWidget& window, QWidget& toolbar) : QObject(&window), m_window(window)
    {
        toolbar.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) {
            const int needed = static_cast<QWidget*>(watched)->width();
            if (needed > m_window.minimumWidth()) m_window.setMinimumWidth(needed);
        }
        return false;
    }

private:
    QWidget& m_window;
};

} // namespace

AnnotationEditorWindow::AnnotationEditorWindow(std::unique_ptr<editor::AnnotationEditorController> controller,
                                               const ToolbarContext& toolbarContext,
                                               AnnotationFileSaver& saver, ToastShowing& feedback,
                                               ResultHandler onResult)
    : QWidget(nullptr,
              Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      m_controller(std::move(controller)), m_saver(saver), m_feedback(feedback),
      m_texts(toolbarContext.texts), m_onResult(std::move(onResult))
{
    setAttribute(Qt::WA_DeleteOnClose, true);
    if (toolbarContext.texts) setWindowTitle(toolbarContext.texts->string(kTitleKey));
    setMinimumSize(int(kMinimumWidth), int(kMinimumHeight));
    // The program's look, light or dark, around the canvas and in the questions the window asks.
    setPalette(themedWindowPalette(PanelTheme(toolbarContext.dark), palette()));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_toolbar = new AnnotationToolbar(*m_controller, toolbarContext, this);
    m_toolbar->onFinish = [this](AnnotationAction action) { finish(action); };
    m_toolbar->onCancel = [this] { cancel(); };
    layout->addWidget(m_toolbar, 0, Qt::AlignHCenter);
    // A toolbar wider than the usual minimum (more tools, longer texts) widens the window rather
    // than losing its last buttons at the edge.
    setMinimumWidth(std::max(int(kMinimumWidth), m_toolbar->sizeHint().width()));
    new ToolbarWidthKeeper(*this, *m_toolbar);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    layout->addWidget(divider);

    m_canvas = new AnnotationCanvasView(*m_controller, this);
    m_canvas->setMinimumSize(int(kCanvasMinimumWidth), int(kCanvasMinimumHeight));
    m_canvas->texts = toolbarContext.texts;
    m_canvas->setCommands(toolbarContext.commands);
    layout->addWidget(m_canvas, 1);

    // Every change the controller makes repaints what it touched (a drag only its dirty area).
    QPointer<AnnotationCanvasView> canvas = m_canvas;
    m_controller->onChange = [canvas] {
        if (canvas) canvas->controllerDidChange();
    };
    // Keys go to the canvas from the start: a tool letter typed first chooses its tool.
    m_canvas->setFocus(Qt::OtherFocusReason);
}

AnnotationEditorWindow::~AnnotationEditorWindow()
{
    // The toolbar and the canvas hold the controller: they go before it does.
    m_controller->onChange = nullptr;
    delete m_toolbar;
    delete m_canvas;
}

void AnnotationEditorWindow::finish(AnnotationAction action)
{
    if (m_finished || m_preparingSave) return;
    std::optional<QByteArray> png = m_controller->flattenPNG();
    if (!png) {
        reportError(kRenderFailedKey,
                    QStringLiteral("the annotated image could not be made for ") + actionName(action));
        return;
    }
    if (action == AnnotationAction::save) {
        if (!m_prepareSave) {
            saveToFile(*png);
            return;
        }
        m_preparingSave = true;
        m_prepareSave(*png, m_lifetime.bind([this](const QByteArray& prepared) {
            m_preparingSave = false;
            saveToFile(prepared);
        }));
        return;
    }
    deliver(AnnotationResult::finishedWith(std::move(*png), action));
}

void AnnotationEditorWindow::keyPressEvent(QKeyEvent* event)
{
    // Ctrl+C the canvas leaves alone (nothing selected to copy) copies the marked-up image, as the
    // window's own copy.
    if (event->matches(QKeySequence::Copy)) {
        finish(AnnotationAction::copy);
        return;
    }
    QWidget::keyPressEvent(event);
}

void AnnotationEditorWindow::cancel()
{
    deliver(AnnotationResult::cancelled());
}

void AnnotationEditorWindow::saveToFile(const QByteArray& png)
{
    m_saver.save(png, m_lifetime.bind([this, png](const AnnotationFileSaver::Outcome& outcome) {
        switch (outcome.kind) {
        case AnnotationFileSaver::Outcome::Kind::saved:
            deliver(AnnotationResult::finishedWith(png, AnnotationAction::save));
            break;
        case AnnotationFileSaver::Outcome::Kind::cancelled: break;
        case AnnotationFileSaver::Outcome::Kind::failed:
            // The edits stay on screen, so the user can try another place.
            reportError(kSaveFailedKey,
                        QStringLiteral("the annotated image could not be saved: ") + outcome.error);
            break;
        }
    }));
}

void AnnotationEditorWindow::reportError(const QString& messageKey, const QString& logLine)
{
    qCWarning(editorWindowLog).noquote() << logLine;
    m_feedback.show(m_texts ? m_texts->text(messageKey) : messageKey, kErrorToastSeconds);
}

void AnnotationEditorWindow::deliver(const AnnotationResult& result)
{
    if (m_finished) return;
    m_finished = true;
    // The host may open another editor from inside its handler; this window goes either way.
    if (ResultHandler handler = std::move(m_onResult)) handler(result);
    close();
}

bool AnnotationEditorWindow::hasUnsavedMarks() const
{
    const annotation::AnnotationDocument& document = m_controller->document.get();
    return !document.elements.empty() || document.cropRect.has_value();
}

QString AnnotationEditorWindow::text(const QString& key) const
{
    return m_texts ? m_texts->string(key) : key;
}

void AnnotationEditorWindow::closeEvent(QCloseEvent* event)
{
    // Marks are never thrown away without asking; the window stays until the user has answered.
    if (!m_finished && hasUnsavedMarks()) {
        event->ignore();
        askBeforeClosing();
        return;
    }
    // Closing the window is a cancel: the host is never left waiting.
    if (!m_finished) deliver(AnnotationResult::cancelled());
    QWidget::closeEvent(event);
}

void AnnotationEditorWindow::askBeforeClosing()
{
    if (m_closeQuestion) {
        m_closeQuestion->raise();
        m_closeQuestion->activateWindow();
        return;
    }
    auto* question = new QMessageBox(this);
    // A dialog is a window of its own and does not take the editor's look by itself.
    question->setPalette(palette());
    question->setWindowModality(Qt::WindowModal);
    question->setIcon(QMessageBox::Warning);
    question->setText(text(kUnsavedTitleKey));
    question->setInformativeText(text(kUnsavedMessageKey));
    QPushButton* save = question->addButton(text(kSaveKey), QMessageBox::AcceptRole);
    QPushButton* discard = question->addButton(text(kDiscardKey), QMessageBox::DestructiveRole);
    QPushButton* keep = question->addButton(text(kCancelKey), QMessageBox::RejectRole);
    question->setDefaultButton(save);
    question->setEscapeButton(keep);
    question->setAttribute(Qt::WA_DeleteOnClose);
    connect(question, &QMessageBox::buttonClicked, this, [this, save, discard](QAbstractButton* clicked) {
        // Saving closes the editor only once the file is written; a cancelled dialog keeps it open.
        if (clicked == save) finish(AnnotationAction::save);
        if (clicked == discard) deliver(AnnotationResult::cancelled());
    });
    m_closeQuestion = question;
    question->open();
}

namespace {

// Fits a new editor window on the screen once the window manager has framed it. Until a first window
// is framed its frame is a guess, and a frame larger than the guess (a deeper handle at the bottom)
// would reach off the screen. The window manager frames a window before it activates it.
class FrameFit final : public QObject {
public:
    FrameFit(QWidget& window, QSizeF content, const QRect& available, std::function<void(QMargins)> learnt)
        : QObject(&window), m_window(window), m_content(content), m_available(available),
          m_learnt(std::move(learnt))
    {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowActivate: break;
        default: return false;
        }
        const QWindow* handle = m_window.windowHandle();
        if (m_done || !handle || handle->frameMargins().isNull()) return false;
        m_done = true;
        const QMargins frame = handle->frameMargins();
        m_learnt(frame);
        if (!m_available.contains(m_window.frameGeometry())) {
            const QRect geometry = AnnotationWindowController::openingGeometry(m_content, m_available, frame);
            m_window.setMinimumSize(m_window.minimumSize().boundedTo(geometry.size()));
            m_window.setGeometry(geometry);
        }
        m_window.removeEventFilter(this);
        deleteLater();
        return false;
    }

private:
    QWidget& m_window;
    QSizeF m_content;
    QRect m_available;
    std::function<void(QMargins)> m_learnt;
    bool m_done = false;
};

} // namespace

AnnotationWindowController::AnnotationWindowController(Deps deps) : m_deps(std::move(deps)) {}

AnnotationWindowController::~AnnotationWindowController()
{
    delete m_window.data();
}

QSizeF AnnotationWindowController::initialContentSize(QSizeF pixelSize, double scale)
{
    double width = pixelSize.width();
    double height = pixelSize.height();
    if (scale >= 1) {
        width /= scale;
        height /= scale;
    }
    const double fit = std::min(
        {1.0, kMaximumOpeningWidth / std::max(width, 1.0), kMaximumOpeningHeight / std::max(height, 1.0)});
    return {std::max(AnnotationEditorWindow::kMinimumWidth, width * fit),
            std::max(AnnotationEditorWindow::kMinimumHeight, height * fit + kToolbarAllowance)};
}

void AnnotationWindowController::present(const QImage& image, double scale,
                                         std::function<void(const AnnotationResult&)> onResult,
                                         AnnotationEditorOpening::SavePreparation prepareSave)
{
    if (m_window) m_window->cancel();

    auto controller = std::make_unique<editor::AnnotationEditorController>(
        annotation::AnnotationDocument(image, scale), m_deps.services, std::nullopt,
        /*persistsDefaults=*/true);
    ToolbarContext toolbar = m_deps.toolbar;
    if (m_deps.isDark) toolbar.dark = m_deps.isDark();
    auto* window = new AnnotationEditorWindow(std::move(controller), toolbar, m_deps.saver, m_deps.feedback,
                                              std::move(onResult));
    window->setSavePreparation(std::move(prepareSave));
    m_window = window;

    QSizeF content = initialContentSize(QSizeF(image.size()), scale);
    content.setWidth(std::max(content.width(), double(window->minimumWidth())));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        const QRect geometry = openingGeometry(content, available, m_frame);
        // A screen too small for the usual minimum still shows the whole window.
        window->setMinimumSize(window->minimumSize().boundedTo(geometry.size()));
        // The window itself goes where it is asked to be (Qt asks with static gravity), and the
        // window manager builds its frame around it: the geometry already leaves the frame's room.
        window->setGeometry(geometry);
        // The controller deletes its windows, and with them this.
        new FrameFit(*window, content, available, [this](QMargins frame) { m_frame = frame; });
    } else {
        window->resize(int(std::ceil(content.width())), int(std::ceil(content.height())));
    }
    window->show();
    window->raise();
    window->activateWindow();
}

QRect AnnotationWindowController::openingGeometry(QSizeF content, const QRect& available,
                                                  const QMargins& frame)
{
    const QSize room = available.marginsRemoved(frame).size().expandedTo(QSize(1, 1));
    const QSize size =
        QSize(int(std::ceil(content.width())), int(std::ceil(content.height()))).boundedTo(room);
    QRect outer(QPoint(0, 0), size.grownBy(frame));
    outer.moveCenter(available.center());
    return outer.marginsRemoved(frame);
}

} // namespace tulvo::editorview

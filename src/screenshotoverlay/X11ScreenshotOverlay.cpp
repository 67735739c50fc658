#include "screenshotoverlay/X11ScreenshotOverlay.h"

#include "screenshotoverlay/OverlayViewPool.h"
#include "screenshotoverlay/ScreenshotOverlayView.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>

#include <xcb/xcb.h>

#include <utility>

namespace tulvo {

namespace x11_screenshot_overlay_detail {

// Hands the pointer's moves and the Ctrl key's changes over the overlay's window to the session.
class PointerReporter final : public QObject {
public:
    PointerReporter(QRect displayFrame, QObject* parent) : QObject(parent), m_displayFrame(displayFrame) {}

    std::function<void(QPoint global, bool controlHeld)> onCursorMoved;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseMove: {
            const auto* move = static_cast<QMouseEvent*>(event);
            const QPoint global = move->globalPosition().toPoint();
            m_pointer = global;
            report(global, move->modifiers().testFlag(Qt::ControlModifier));
            // Over another display, where the session has just routed it, the move is not this
            // window's to hover with; a drag stays this window's wherever it goes.
            return move->buttons() == Qt::NoButton && !m_displayFrame.contains(global);
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Control && !key->isAutoRepeat())
                report(m_pointer.value_or(QCursor::pos()), event->type() == QEvent::KeyPress);
            return false;
        }
        default: return QObject::eventFilter(watched, event);
        }
    }

private:
    void report(QPoint global, bool controlHeld)
    {
        // The session may close this overlay from inside the call: nothing here is touched after it.
        const auto callback = onCursorMoved;
        if (callback) callback(global, controlHeld);
    }

    const QRect m_displayFrame;
    std::optional<QPoint> m_pointer;
};

// Keeps every other client of the X server waiting while it lives (nothing off X11).
class ServerHold {
public:
    ServerHold()
    {
        const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        m_conn = x11 ? x11->connection() : nullptr;
        if (m_conn) xcb_grab_server(m_conn);
    }

    ~ServerHold()
    {
        if (!m_conn) return;
        xcb_ungrab_server(m_conn);
        xcb_flush(m_conn);
    }

    ServerHold(const ServerHold&) = delete;
    ServerHold& operator=(const ServerHold&) = delete;

private:
    xcb_connection_t* m_conn = nullptr;
};

} // namespace x11_screenshot_overlay_detail

X11ScreenshotOverlay::X11ScreenshotOverlay(const CaptureScreen& screen, std::optional<QImage> frozen,
                                           double scale, Mode mode, std::vector<QRectF> displayBounds,
                                           OverlayServices services, Log log,
                                           std::shared_ptr<OverlayViewPool> views)
    : m_screen(screen), m_mainQueue(services.mainQueue), m_log(std::move(log)), m_views(std::move(views))
{
    // Ctrl still down from the shortcut that opened the session does not start element mode.
    const bool controlHeld = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    if (m_views) m_view = m_views->take(screen.frame, displayBounds);
    auto state = std::make_unique<ScreenshotOverlayState>(screen, std::move(frozen), scale, mode,
                                                          std::move(displayBounds), services, controlHeld);
    state->setLog(m_log);
    if (m_view)
        m_view->adopt(std::move(state));
    else
        m_view = new ScreenshotOverlayView(std::move(state), services, m_log);
    m_view->state().setEditorParent(m_view);
    m_view->state().setRepaint([view = m_view] {
        if (view) view->stateChanged();
    });
    m_view->state().setReleaseWindow(m_lifetime.bind([this] { letGoOfWindow(); }));
    m_pointerReporter = new x11_screenshot_overlay_detail::PointerReporter(m_screen.frame, m_view);
    m_view->installEventFilter(m_pointerReporter);
}

X11ScreenshotOverlay::~X11ScreenshotOverlay()
{
    close();
}

void X11ScreenshotOverlay::setCallbacks(Callbacks callbacks)
{
    // The window's moves and Ctrl reach the session once, from here.
    if (m_pointerReporter) m_pointerReporter->onCursorMoved = std::exchange(callbacks.onCursorMoved, nullptr);
    callbacks.onBeganAnnotation = [this, began = std::move(callbacks.onBeganAnnotation)] {
        holdGrabsForEditing();
        if (began) began();
    };
    if (m_view) m_view->state().setCallbacks(std::move(callbacks));
}

bool X11ScreenshotOverlay::hasFrozen() const
{
    return m_view && m_view->state().hasFrozen();
}

void X11ScreenshotOverlay::attachFrozen(const QImage& image)
{
    // A pick that waited for the picture completes inside this call, and the session may close
    // (and delete) this overlay from its outcome handler: only the view, which outlives that, is
    // touched afterwards, and only while it still shows this session.
    const QPointer<ScreenshotOverlayView> view = m_view;
    if (!view) return;
    const bool reveal = m_showRequested;
    const bool takeKeyboard = m_keyRequested;
    if (!view->state().attachFrozen(image) || !view->hasSession()) return;
    view->frozenChanged();
    if (view->state().phase() != ScreenshotOverlayState::Phase::drawing) return;
    if (reveal) show();
    if (takeKeyboard) makeKey();
}

void X11ScreenshotOverlay::addPreCapturedWindowImages(const std::map<std::uint32_t, QImage>& images,
                                                      bool replace)
{
    if (m_view) m_view->state().addPreCapturedWindowImages(images, replace);
}

void X11ScreenshotOverlay::addPreCapturedTrims(const std::map<std::uint32_t, TrimmedWindowImage>& trims)
{
    if (m_view) m_view->state().addPreCapturedTrims(trims);
}

void X11ScreenshotOverlay::tightenPickableWindows()
{
    if (!m_view) return;
    m_view->state().tightenPickableWindows();
    m_view->stateChanged();
}

void X11ScreenshotOverlay::snapshotOnScreenWindows(const WindowList& windows)
{
    if (!m_view) return;
    m_view->state().snapshotOnScreenWindows(windows);
    m_view->stateChanged();
}

void X11ScreenshotOverlay::seedInitialHover()
{
    if (!m_view) return;
    m_view->state().seedInitialHover(QCursor::pos());
    m_view->stateChanged();
}

void X11ScreenshotOverlay::routeDrawingCursor(QPoint global, bool controlHeld)
{
    if (!m_view) return;
    m_view->state().routeDrawingCursor(global, controlHeld);
    m_view->stateChanged();
}

void X11ScreenshotOverlay::show()
{
    if (!m_view) return;
    m_showRequested = true;
    // X11 cannot keep a window out of a grab of the display, and the display may still be grabbed
    // while the overlay waits for its picture: until then the overlay stays off the screen.
    if (!m_view->state().hasFrozen()) return;
    m_view->setGeometry(m_screen.frame);
    m_view->show();
    m_view->raise();
}

void X11ScreenshotOverlay::close()
{
    m_grabRetry.cancel();
    m_grabRetryPending = false;
    if (!m_view) return;
    releaseGrabs();
    // Whatever input is still on its way to the closing window stays there. The reporter may be
    // the one reporting now: it goes once that is over.
    if (m_pointerReporter) {
        m_pointerReporter->onCursorMoved = nullptr;
        m_view->removeEventFilter(m_pointerReporter);
        m_pointerReporter->deleteLater();
    }
    ScreenshotOverlayView* view = m_view;
    m_view = nullptr;
    view->hide();
    // Not deleted at once: this may run inside one of the view's own input handlers.
    if (m_views)
        m_views->park(view);
    else
        view->deleteLater();
}

void X11ScreenshotOverlay::letGoOfWindow()
{
    if (!m_view) return;
    releaseGrabs();
    // A window the pool keeps keeps its frame too: the next session's first draw goes into it.
    if (m_views && m_views->wouldKeep(*m_view))
        m_view->hide();
    else
        m_view->releaseBackingStore();
}

void X11ScreenshotOverlay::makeKey()
{
    if (!m_view || m_view->state().phase() != ScreenshotOverlayState::Phase::drawing) return;
    if (!m_view->state().hasFrozen()) {
        // Taken once the overlay is on the screen, with its picture.
        m_keyRequested = true;
        return;
    }
    // Already asking again: the attempts left stand (a pointer move asks for the keys too).
    if (m_grabRetryPending) return;
    takeGrabs(kGrabAttempts);
}

void X11ScreenshotOverlay::takeGrabs(int attemptsLeft)
{
    if (!m_view->isVisible()) show();
    m_view->raise();
    // The window is outside the window manager's care and never gets the input focus: it takes
    // the keyboard and the pointer by grabbing them. Qt's grabs route the events to this window;
    // asking the window system again tells whether the grabs really hold.
    m_view->grabKeyboard();
    m_view->grabMouse(QCursor(Qt::CrossCursor));
    QWindow* handle = m_view->windowHandle();
    m_keyboardGrabbed = handle && handle->setKeyboardGrabEnabled(true);
    m_pointerGrabbed = handle && handle->setMouseGrabEnabled(true);
    if (isKey()) {
        if (m_log) {
            const int asked = kGrabAttempts - attemptsLeft + 1;
            m_log(asked == 1 ? QStringLiteral("overlay: holding the keyboard and pointer")
                             : QStringLiteral("overlay: holding the keyboard and pointer (asked %1 times)")
                                   .arg(asked));
        }
        return;
    }

    const QString missing = !m_keyboardGrabbed && !m_pointerGrabbed ? QStringLiteral("keyboard and pointer")
                            : !m_keyboardGrabbed                    ? QStringLiteral("keyboard")
                                                                    : QStringLiteral("pointer");
    releaseGrabs();
    if (attemptsLeft > 1) {
        // The shortcut's keys, while still held down, keep the keyboard with the connection that
        // watches for them, and a menu or the window manager may hold a grab for a moment: asked
        // again shortly, unless another overlay of the session has taken the input since.
        m_grabRetryPending = true;
        m_grabRetry = m_mainQueue->after(kGrabRetrySeconds, m_lifetime, [this, attemptsLeft] {
            m_grabRetryPending = false;
            const bool othersHoldInput =
                (QWidget::keyboardGrabber() && QWidget::keyboardGrabber() != m_view) ||
                (QWidget::mouseGrabber() && QWidget::mouseGrabber() != m_view);
            if (m_view && m_view->state().phase() == ScreenshotOverlayState::Phase::drawing &&
                !othersHoldInput)
                takeGrabs(attemptsLeft - 1);
        });
        return;
    }
    if (m_log)
        m_log(QStringLiteral("overlay: could not grab the %1 (another program holds it); selection cancelled")
                  .arg(missing));
    // Ended from the queue, not from inside the session's own call.
    m_mainQueue->async(m_lifetime, [this] {
        if (m_view) m_view->state().cancel();
    });
}

bool X11ScreenshotOverlay::isKey() const
{
    return m_view && m_keyboardGrabbed && m_pointerGrabbed &&
           (m_windowGrabsOnly || (QWidget::keyboardGrabber() == m_view && QWidget::mouseGrabber() == m_view));
}

void X11ScreenshotOverlay::holdGrabsForEditing()
{
    if (!isKey() || m_windowGrabsOnly) return;
    // Qt gives the grabs back to the server before taking them again for the window: no other
    // client is served in between, so a key or click sent right after the drag (Return to take the
    // region) cannot slip past the overlay to the window under it.
    {
        const x11_screenshot_overlay_detail::ServerHold hold;
        m_view->releaseKeyboard();
        m_view->releaseMouse();
        QWindow* handle = m_view->windowHandle();
        m_keyboardGrabbed = handle && handle->setKeyboardGrabEnabled(true);
        m_pointerGrabbed = handle && handle->setMouseGrabEnabled(true);
    }
    m_windowGrabsOnly = true;
}

QWidget* X11ScreenshotOverlay::window() const
{
    return m_view.data();
}

void X11ScreenshotOverlay::releaseGrabs()
{
    if (m_view) {
        // Another overlay of the session may have taken the grabs since: X11 gives grabs back per
        // client, not per window, so only the holder gives them back.
        const bool holdsKeyboard = m_windowGrabsOnly || QWidget::keyboardGrabber() == m_view;
        const bool holdsPointer = m_windowGrabsOnly || QWidget::mouseGrabber() == m_view;
        if (holdsKeyboard) m_view->releaseKeyboard();
        if (holdsPointer) m_view->releaseMouse();
        // Qt gives back only the grabs it knows it holds; the ones asked for directly go too.
        if (QWindow* handle = m_view->windowHandle()) {
            if (m_keyboardGrabbed && holdsKeyboard) handle->setKeyboardGrabEnabled(false);
            if (m_pointerGrabbed && holdsPointer) handle->setMouseGrabEnabled(false);
        }
    }
    m_keyboardGrabbed = false;
    m_pointerGrabbed = false;
    m_windowGrabsOnly = false;
}

} // namespace tulvo

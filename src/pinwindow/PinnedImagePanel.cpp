#include "pinwindow/PinnedImagePanel.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QWindow>

namespace tulvo {

PinnedImagePanel::PinnedImagePanel(bool translucent)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_TranslucentBackground, translucent);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(1, 1);
    // The native window exists from the start so that its input flag can be set before it is shown.
    create();
}

void PinnedImagePanel::activateIfAllowed()
{
    if (!m_gate.canBecomeKey()) return;
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
}

void PinnedImagePanel::setTransparentForInput(bool transparent)
{
    // Set on the native window, which applies it to a mapped window in place.
    if (QWindow* handle = windowHandle(); handle && isTransparentForInput() != transparent)
        handle->setFlag(Qt::WindowTransparentForInput, transparent);
}

bool PinnedImagePanel::isTransparentForInput() const
{
    const QWindow* handle = windowHandle();
    return handle && handle->flags().testFlag(Qt::WindowTransparentForInput);
}

void PinnedImagePanel::setDrawnOnScreen(bool drawn)
{
    if (drawn == isDrawnOnScreen()) return;
    // The window's shape: a region wholly outside the window leaves none of it on the screen, where
    // an empty one would mean no shape at all.
    if (drawn)
        clearMask();
    else
        setMask(QRegion(-2, -2, 1, 1));
}

bool PinnedImagePanel::isDrawnOnScreen() const
{
    return mask().isEmpty() || mask().intersects(rect());
}

void PinnedImagePanel::setContent(QWidget* content)
{
    delete m_content;
    m_content = content;
    if (!content) return;
    content->setParent(this);
    content->setGeometry(rect());
    content->installEventFilter(this);
    for (QWidget* child : content->findChildren<QWidget*>())
        child->installEventFilter(this);
    content->show();
}

void PinnedImagePanel::userPressed()
{
    // Pressed by the user: from now on the pin may take the keyboard.
    m_gate.allowUserInitiatedKey();
    activateIfAllowed();
    if (onUserPress) onUserPress();
}

bool PinnedImagePanel::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: userPressed(); break;
    case QEvent::KeyPress:
        if (onKeyPressed && onKeyPressed(static_cast<QKeyEvent&>(*event))) return true;
        break;
    case QEvent::Wheel:
        if (onWheel && onWheel(static_cast<QWheelEvent&>(*event))) return true;
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

bool PinnedImagePanel::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowDeactivate:
        if (onResignedKey) onResignedKey();
        break;
    case QEvent::MouseButtonPress: userPressed(); break;
    default: break;
    }
    return QWidget::event(event);
}

void PinnedImagePanel::keyPressEvent(QKeyEvent* event)
{
    if (onKeyPressed && onKeyPressed(*event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PinnedImagePanel::wheelEvent(QWheelEvent* event)
{
    if (onWheel && onWheel(*event)) {
        event->accept();
        return;
    }
    QWidget::wheelEvent(event);
}

void PinnedImagePanel::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (onGeometryChanged) onGeometryChanged();
}

void PinnedImagePanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_content) m_content->setGeometry(rect());
    if (onGeometryChanged) onGeometryChanged();
}

void PinnedImagePanel::closeEvent(QCloseEvent* event)
{
    if (!m_closing) {
        m_closing = true;
        if (onWillClose) onWillClose();
    }
    QWidget::closeEvent(event);
}

} // namespace tulvo

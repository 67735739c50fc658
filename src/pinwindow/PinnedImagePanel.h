#pragma once

// The window of one pin: a frameless top-level above ordinary windows, without a task-bar entry,
// that may run past the screen's edges. It takes the keyboard only when the pin was shown with it or
// the user clicked it (the key-focus gate). What happens to it is reported to its controller through
// the callbacks; the panel itself decides nothing.
//
// Translucent only where the desktop composites windows: without a compositing manager a
// translucent window is drawn black, so the pin is opaque there, and a pin faded out altogether
// is taken off the screen by its shape instead.

#include "pinchrome/PinnedKeyWindow.h"

#include <QWidget>

#include <functional>

class QKeyEvent;
class QWheelEvent;

namespace tulvo {

class PinnedImagePanel final : public QWidget, public PinnedKeyWindow {
    Q_OBJECT

public:
    explicit PinnedImagePanel(bool translucent);

    PinnedContentKeyFocusGate& keyFocusGate() override { return m_gate; }
    // Takes the keyboard when the gate allows it.
    void activateIfAllowed();
    // Lets clicks, scrolls and drags through to whatever lies beneath.
    void setTransparentForInput(bool transparent);
    bool isTransparentForInput() const;
    // Whether any of the window reaches the screen. Where the desktop does not composite, a fully
    // transparent pin leaves the screen to what lies beneath it this way, as its shape.
    void setDrawnOnScreen(bool drawn);
    bool isDrawnOnScreen() const;
    // Places the content view, which fills the window. Its presses, keys and wheel turns pass the
    // window's own handlers first, as the window's input monitors.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

    // Each returns whether it handled the event; unhandled events go on as usual.
    std::function<bool(QKeyEvent&)> onKeyPressed;
    std::function<bool(QWheelEvent&)> onWheel;
    std::function<void()> onGeometryChanged;
    // The user pressed a mouse button in the window (the key-focus gate is lifted already).
    std::function<void()> onUserPress;
    // The window lost the keyboard.
    std::function<void()> onResignedKey;
    // The window is about to close (every way it can close passes here once).
    std::function<void()> onWillClose;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void userPressed();

    PinnedContentKeyFocusGate m_gate;
    QWidget* m_content = nullptr;
    bool m_closing = false;
};

} // namespace tulvo

#include "liveoverlayview/KeyableOverlayPanel.h"

#include <QApplication>
#include <QWindow>

namespace tulvo::liveoverlayview {

KeyableOverlayPanel::KeyableOverlayPanel(QWidget* parent)
    : QWidget(parent,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
}

void KeyableOverlayPanel::applyWindowFlag(Qt::WindowType flag, bool on)
{
    // QWidget::setWindowFlag hides a shown window; the native window's flag changes in place.
    if (QWindow* window = windowHandle()) {
        window->setFlag(flag, on);
        // Keep the widget's own copy in step without re-creating the window.
        if (on)
            overrideWindowFlags(windowFlags() | flag);
        else
            overrideWindowFlags(windowFlags() & ~flag);
        return;
    }
    setWindowFlag(flag, on);
}

void KeyableOverlayPanel::setAllowsKey(bool allowsKey)
{
    if (m_allowsKey == allowsKey) return;
    m_allowsKey = allowsKey;
    applyWindowFlag(Qt::WindowDoesNotAcceptFocus, !allowsKey);
}

void KeyableOverlayPanel::setMouseTransparent(bool transparent)
{
    applyWindowFlag(Qt::WindowTransparentForInput, transparent);
}

bool KeyableOverlayPanel::isMouseTransparent() const
{
    return windowFlags().testFlag(Qt::WindowTransparentForInput);
}

void KeyableOverlayPanel::resignKeyWithoutHiding()
{
    handOffKey(this);
}

void KeyableOverlayPanel::handOffKey(QWidget* window)
{
    if (window == nullptr || !window->isWindow() || !window->isActiveWindow()) return;
    if (QWidget* focused = QApplication::focusWidget(); focused != nullptr && focused->window() == window)
        focused->clearFocus();
}

} // namespace tulvo::liveoverlayview

#pragma once

// The window setup the windows of presentation mode share: frameless, above other windows, never
// taking the focus on their own and never activating the program when shown; translucent where a
// compositing manager runs.

#include <QWidget>

namespace tulvo::presentationview {

inline Qt::WindowFlags chromeWindowFlags()
{
    return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
           Qt::NoDropShadowWindowHint;
}

inline void prepareOverlayWindow(QWidget& window)
{
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.setAutoFillBackground(false);
}

} // namespace tulvo::presentationview

#include "pinchrome/PinnedChromeWindow.h"

#include <QWidget>

namespace tulvo::PinnedChromeWindow {

void prepare(QWidget& window, bool inputTransparent)
{
    Qt::WindowFlags flags =
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;
    if (inputTransparent) flags |= Qt::WindowTransparentForInput;
    window.setWindowFlags(flags);
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    // Never the active window, yet its buttons tell what they do.
    window.setAttribute(Qt::WA_AlwaysShowToolTips);
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.setFocusPolicy(Qt::NoFocus);
}

} // namespace tulvo::PinnedChromeWindow

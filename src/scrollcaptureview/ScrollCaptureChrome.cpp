#include "scrollcaptureview/ScrollCaptureChrome.h"

#include "settings/DesktopAppearance.h"
#include "ui/CaptureChromeWindow.h"
#include "ui/DesktopCompositing.h"
#include "ui/PanelTheme.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace tulvo::ScrollCaptureChrome {

std::vector<ScrollChromeScreen> qtScreens()
{
    std::vector<ScrollChromeScreen> screens;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary) screens.push_back({primary->geometry(), primary->availableGeometry()});
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary) screens.push_back({screen->geometry(), screen->availableGeometry()});
    }
    return screens;
}

QRectF visibleFrame(const QRectF& region, const std::vector<ScrollChromeScreen>& screens)
{
    for (const ScrollChromeScreen& screen : screens) {
        if (screen.frame.intersects(region)) return screen.available;
    }
    return region;
}

void prepareWindow(QWidget& window, bool inputTransparent)
{
    Qt::WindowFlags flags =
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;
    if (inputTransparent) flags |= Qt::WindowTransparentForInput;
    window.setWindowFlags(flags);
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    window.setFocusPolicy(Qt::NoFocus);
}

void applySharing(QWidget& window, const ScrollCaptureChromeDeps& deps)
{
    if (QWindow* handle = window.windowHandle()) {
        CaptureChromeWindow::applySharingType(*handle, deps.sharingType ? deps.sharingType()
                                                                        : CaptureSharingType::none);
    }
}

bool isDark(const ScrollCaptureChromeDeps& deps)
{
    return deps.appearance && deps.appearance->systemIsDark();
}

QColor runningColor(bool dark)
{
    return PanelTheme(dark).vividAccent();
}

QColor waitingColor(bool dark)
{
    // A little lighter on dark desktops.
    return dark ? colorFromHex(0xFF9F0A) : colorFromHex(0xFF9500);
}

bool composites(const ScrollCaptureChromeDeps& deps)
{
    return deps.compositing && deps.compositing->desktopComposites();
}

} // namespace tulvo::ScrollCaptureChrome

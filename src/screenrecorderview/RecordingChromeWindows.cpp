#include "screenrecorderview/RecordingChromeWindows.h"

#include "settings/SettingsService.h"
#include "ui/CaptureChromeWindow.h"

#include <QWindow>

namespace tulvo::RecordingChromeWindows {

Qt::WindowFlags flags()
{
    return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
           Qt::NoDropShadowWindowHint;
}

void prepare(QWidget& window, bool composites)
{
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    window.setAttribute(Qt::WA_TranslucentBackground, composites);
    window.setFocusPolicy(Qt::NoFocus);
}

CaptureSharingType sharingType(const SettingsService& settings)
{
    return CaptureProcessVisibility::settledChromeSharingType(settings.current());
}

void applySharingType(QWidget& window, CaptureSharingType type)
{
    if (QWindow* handle = window.windowHandle()) CaptureChromeWindow::applySharingType(*handle, type);
}

} // namespace tulvo::RecordingChromeWindows

#include "platform/x11/X11Permissions.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/XcbSupport.h"

#include <QDBusMessage>

#include <xcb/xtest.h>

#include <utility>

namespace tulvo {

X11Permissions::X11Permissions(std::shared_ptr<X11Connection> display, CaptureDeviceCheck captureDevices)
    : m_display(std::move(display)), m_captureDevices(std::move(captureDevices))
{
}

X11Permissions::X11Permissions(std::shared_ptr<X11Connection> display, QDBusConnection sessionBus)
    : m_display(std::move(display)), m_sessionBus(std::move(sessionBus))
{
}

bool X11Permissions::canPostSyntheticInput()
{
    if (!m_display || m_display->hasError()) return false;
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(m_display->get(), &xcb_test_id);
    return xtest && xtest->present;
}

bool X11Permissions::isTrustedAccessibilityClient()
{
    const QDBusConnection bus = m_sessionBus ? *m_sessionBus : QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    const QDBusMessage request =
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    const QDBusMessage reply = bus.call(request, QDBus::Block, kBusTimeoutMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    return !reply.arguments().constFirst().toString().isEmpty();
}

bool X11Permissions::hasScreenCaptureAccess()
{
    return true;
}

std::optional<PermissionObstacle> X11Permissions::obstacle(TulvoSystemPermission permission)
{
    if (permission != TulvoSystemPermission::screenRecording) return std::nullopt;
    if (!m_display || m_display->hasError()) return PermissionObstacle::noDisplay;
    if (isWaylandSession(QProcessEnvironment::systemEnvironment())) return PermissionObstacle::waylandSession;
    return std::nullopt;
}

bool X11Permissions::isWaylandSession(const QProcessEnvironment& environment)
{
    const QString sessionType = environment.value(QStringLiteral("XDG_SESSION_TYPE")).trimmed().toLower();
    if (sessionType == u"wayland") return true;
    if (sessionType == u"x11") return false;
    // No session type, or one that says nothing of the display server ("tty" under a remote login).
    return !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
}

bool X11Permissions::isCaptureDeviceAuthorized(CaptureDeviceKind kind)
{
    return m_captureDevices && m_captureDevices(kind);
}

bool X11Permissions::hasFullDiskAccess()
{
    return true;
}

// The desktop has no prompts for these; a missing ability is the desktop's setup, not a grant.
void X11Permissions::requestAccessibilityTrust() {}
void X11Permissions::requestSyntheticInputAccess() {}
void X11Permissions::requestScreenCaptureAccess() {}
void X11Permissions::requestCaptureDeviceAccess(CaptureDeviceKind) {}

std::optional<QUrl> X11Permissions::settingsAddress(TulvoSystemPermission)
{
    return std::nullopt;
}

void X11Permissions::openSettingsAddress(const QUrl&)
{
    // No address is ever formed here (see settingsAddress), so there is nothing to open; an address
    // from anywhere else is never opened.
}

} // namespace tulvo

#pragma once

// What the system permissions mean on an X11 desktop. There is no permission system to ask: an
// ability is granted when the desktop provides it.
//   - posting keystrokes: the X server offers the XTEST extension;
//   - reading other applications' elements: the accessibility (AT-SPI) bus answers its address on
//     the session bus;
//   - microphone and camera: a device of the kind exists, as the given check finds (the application
//     asks the multimedia module, loaded by the first look); without a check there is none;
//   - screen capture: always (any X client may read the screen); but without an X11 display, or in a
//     Wayland session (where an X client reads only the windows of other X clients, through
//     XWayland), capturing the screen cannot work, and the obstacle says which it is;
//   - full disk access: always (no folder of the user is closed to the user's own programs).
// The desktop shows no prompts, and none of its settings pages stands for one of these permissions,
// so there is nothing to request and no settings page to open.

#include "platform/SystemPermissionPlatform.h"

#include <QDBusConnection>
#include <QProcessEnvironment>

#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

class X11Connection;

class X11Permissions final : public SystemPermissionPlatform {
public:
    // Whether a device of a kind is there.
    using CaptureDeviceCheck = std::function<bool(CaptureDeviceKind)>;

    // Asks the X server of `display` (none: there is no display), the session bus and
    // `captureDevices`.
    explicit X11Permissions(std::shared_ptr<X11Connection> display = {},
                            CaptureDeviceCheck captureDevices = {});
    // The same on another bus in place of the session bus.
    X11Permissions(std::shared_ptr<X11Connection> display, QDBusConnection sessionBus);

    bool canPostSyntheticInput() override;
    bool isTrustedAccessibilityClient() override;
    bool hasScreenCaptureAccess() override;
    bool isCaptureDeviceAuthorized(CaptureDeviceKind kind) override;
    bool hasFullDiskAccess() override;

    void requestAccessibilityTrust() override;
    void requestSyntheticInputAccess() override;
    void requestScreenCaptureAccess() override;
    void requestCaptureDeviceAccess(CaptureDeviceKind kind) override;

    std::optional<QUrl> settingsAddress(TulvoSystemPermission permission) override;
    void openSettingsAddress(const QUrl& address) override;
    std::optional<PermissionObstacle> obstacle(TulvoSystemPermission permission) override;

    // Whether the desktop session is a Wayland one, from the session's environment
    // (XDG_SESSION_TYPE, else WAYLAND_DISPLAY).
    static bool isWaylandSession(const QProcessEnvironment& environment);

    // How long the accessibility bus may take to answer.
    static constexpr int kBusTimeoutMilliseconds = 3000;

private:
    std::shared_ptr<X11Connection> m_display;
    std::optional<QDBusConnection> m_sessionBus;
    CaptureDeviceCheck m_captureDevices;
};

} // namespace tulvo

#pragma once

// The permissions the features may need, and what the desktop says about them: whether each is
// granted, the prompts it offers and its settings pages. Each desktop backend implements
// SystemPermissionPlatform; the system area words and lists the permissions for people.

#include "core/NameTable.h"

#include <QUrl>

#include <optional>

namespace tulvo {

// In the order every list of permissions follows.
enum class TulvoSystemPermission { accessibility, screenRecording, microphone, camera, fullDiskAccess };

inline constexpr auto kTulvoSystemPermissionNames = makeNameTable<TulvoSystemPermission>({
    {TulvoSystemPermission::accessibility, u"accessibility"},
    {TulvoSystemPermission::screenRecording, u"screenRecording"},
    {TulvoSystemPermission::microphone, u"microphone"},
    {TulvoSystemPermission::camera, u"camera"},
    {TulvoSystemPermission::fullDiskAccess, u"fullDiskAccess"},
});
constexpr const auto& nameTable(std::type_identity<TulvoSystemPermission>)
{
    return kTulvoSystemPermissionNames;
}

enum class CaptureDeviceKind { audio, video };

// Why the desktop cannot give an ability at all, whatever the user allows.
enum class PermissionObstacle {
    // There is no X11 display to read or post to.
    noDisplay,
    // A Wayland session: only the windows of X11 programs (XWayland) can be read, not the screen.
    waylandSession,
};

inline constexpr auto kPermissionObstacleNames = makeNameTable<PermissionObstacle>({
    {PermissionObstacle::noDisplay, u"noDisplay"},
    {PermissionObstacle::waylandSession, u"waylandSession"},
});
constexpr const auto& nameTable(std::type_identity<PermissionObstacle>)
{
    return kPermissionObstacleNames;
}

// What the desktop says about the permissions and the prompts it offers. Main thread.
class SystemPermissionPlatform {
public:
    virtual ~SystemPermissionPlatform() = default;

    // Asked without showing any prompt.
    // Synthetic keyboard events can be posted into other applications.
    virtual bool canPostSyntheticInput() = 0;
    // Other applications' interface elements (the focused one) can be read.
    virtual bool isTrustedAccessibilityClient() = 0;
    virtual bool hasScreenCaptureAccess() = 0;
    // Recording from a device of the kind is authorised.
    virtual bool isCaptureDeviceAuthorized(CaptureDeviceKind kind) = 0;
    // Files in the user's protected folders can be read.
    virtual bool hasFullDiskAccess() = 0;

    // The desktop's own prompts, where it has them; none waits for the user's answer.
    virtual void requestAccessibilityTrust() = 0;
    virtual void requestSyntheticInputAccess() = 0;
    virtual void requestScreenCaptureAccess() = 0;
    virtual void requestCaptureDeviceAccess(CaptureDeviceKind kind) = 0;

    // The address of the desktop's settings page of a permission; none where the desktop has no
    // such page.
    virtual std::optional<QUrl> settingsAddress(TulvoSystemPermission permission) = 0;
    // Opens an address this platform formed.
    virtual void openSettingsAddress(const QUrl& address) = 0;

    // What keeps the ability from working here whatever is granted, where something does. None by
    // default.
    virtual std::optional<PermissionObstacle> obstacle(TulvoSystemPermission permission)
    {
        (void)permission;
        return std::nullopt;
    }

protected:
    SystemPermissionPlatform() = default;
    SystemPermissionPlatform(const SystemPermissionPlatform&) = default;
    SystemPermissionPlatform& operator=(const SystemPermissionPlatform&) = default;
};

} // namespace tulvo

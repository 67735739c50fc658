#pragma once

// Whether the program may read the screen, asked of the desktop before any capture that needs it.
//
// Callers follow one pattern: `if (!permission.ensureGranted()) return;` before anything starts, so a
// refusal starts nothing. An X11 desktop has no such permission (any client may read the screen):
// there it is always granted, and there is no prompt, no guidance to show and no settings page.
// Main thread.

namespace tulvo {

class SystemPermissionPlatform;

class ScreenRecordingPermission {
public:
    // `platform` must outlive the permission.
    explicit ScreenRecordingPermission(SystemPermissionPlatform& platform) : m_platform(platform) {}

    // Whether captures are allowed now; never prompts.
    bool isGranted() const;
    // Asks the desktop for the permission (its own prompt, where it has one) and answers whether it
    // is granted now.
    bool request();
    // True when granted; otherwise asks for the permission and answers false even when the request
    // granted it, so the capture the user asked for does not start behind a prompt they just
    // answered.
    bool ensureGranted();

private:
    SystemPermissionPlatform& m_platform;
};

} // namespace tulvo

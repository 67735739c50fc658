#pragma once

// The user's choice whether the program's own capture windows (cards, toasts, heads-up displays,
// toolbars, borders, countdowns) may appear in other programs' screenshots and screen recordings,
// kept as CaptureSharingSettings::visibleToOtherApps (off by default).
//
// The choice becomes the sharing type each capture window records when it is shown
// (CaptureChromeWindow::applySharingType). An X11 server has no way to keep a window out of another
// client's screen reads, so on X11 the sharing type changes nothing for other programs; the program's
// own window picking still honours it.

#include "system/CaptureSharingSettings.h"

namespace tulvo {

enum class CaptureSharingType {
    // Left out of other programs' captures.
    none,
    // Other programs may capture it.
    readOnly,
};

namespace CaptureProcessVisibility {

inline bool isEnabled(const CaptureSharingSettings& settings)
{
    return settings.visibleToOtherApps;
}

// The sharing type a capture window takes when it is shown: read-only when the user lets other
// programs see the capture windows, none otherwise.
inline CaptureSharingType settledChromeSharingType(const CaptureSharingSettings& settings)
{
    return isEnabled(settings) ? CaptureSharingType::readOnly : CaptureSharingType::none;
}

} // namespace CaptureProcessVisibility
} // namespace tulvo

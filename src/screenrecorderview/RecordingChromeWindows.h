#pragma once

// The window setup the windows of a screen recording share: frameless, above other windows, never
// taking the focus and never activating the program when shown, marked as capture chrome with the
// sharing type the settings give; see-through where the desktop composites. Main thread.

#include "settings/CaptureProcessVisibility.h"

#include <QWidget>

namespace tulvo {

class SettingsService;

namespace RecordingChromeWindows {

Qt::WindowFlags flags();
// Attributes of a chrome window: shown without activating, see-through when `composites`.
void prepare(QWidget& window, bool composites);
CaptureSharingType sharingType(const SettingsService& settings);
// Records the sharing type on the window's native window; call from showEvent.
void applySharingType(QWidget& window, CaptureSharingType type);

} // namespace RecordingChromeWindows

} // namespace tulvo

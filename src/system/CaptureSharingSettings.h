#pragma once

// How the program's screen capture shares the desktop with other programs: whether captures are left
// to the sibling product ("captureHandledBySiblingApp") and whether the program's own capture windows
// may show in other programs' captures ("captureProcessVisibleToOtherApps"). Both off unless set.

#include "settings/SettingsRecord.h"

#include <span>

namespace tulvo {

struct CaptureSharingSettings {
    // Captures are left to the sibling product.
    bool handledBySiblingApp = false;
    // The capture windows (card, toasts, toolbars) may show in other programs' captures.
    bool visibleToOtherApps = false;

    bool operator==(const CaptureSharingSettings&) const = default;
    static std::span<const StoredField<CaptureSharingSettings>> storedFields();
};

} // namespace tulvo

#pragma once

// The screenshot's choices and the capture card's: the delay of a delayed screenshot, whether the card
// is shown after a capture and where and for how long, the capture library's limit, whether the
// selection overlay snaps to interface elements and whether finished screenshots get a drop shadow.
// The delay, the card's seconds and the library limit are read only when an integer is stored, the
// card's switch only when a Boolean is; "screenshotElementSnap" is registered with the user defaults.

#include "settings/SettingsChoices.h"
#include "settings/SettingsRecord.h"

#include <cstdint>
#include <span>

namespace tulvo {

struct ScreenCaptureSettings {
    std::int64_t screenshotDelaySeconds = 5;
    // The capture card is shown after a capture, in this corner, for this many seconds.
    bool cardEnabled = true;
    CaptureCardCorner cardCorner = CaptureCardCorner::bottomRight;
    std::int64_t cardDismissSeconds = 10;
    // Limit of the capture library; 0 means unlimited.
    std::int64_t libraryLimit = 0;
    // The selection overlay snaps to interface elements.
    bool elementSnap = true;
    // Finished screenshots get a drop shadow.
    bool dropShadow = false;

    bool operator==(const ScreenCaptureSettings&) const = default;
    static std::span<const StoredField<ScreenCaptureSettings>> storedFields();
};

} // namespace tulvo

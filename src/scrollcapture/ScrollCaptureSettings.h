#pragma once

// How a scrolling capture starts: whether it scrolls by itself ("scrollCaptureAutoScroll", off unless
// set) and whether it always moves the pointer into the region before it scrolls
// ("scrollCaptureForcePointerWarp"; no page sets it).

#include "settings/SettingsRecord.h"

#include <span>

namespace tulvo {

struct ScrollCaptureSettings {
    bool autoScroll = false;
    bool forcePointerWarp = false;

    bool operator==(const ScrollCaptureSettings&) const = default;
    static std::span<const StoredField<ScrollCaptureSettings>> storedFields();
};

} // namespace tulvo

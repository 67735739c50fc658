#pragma once

// What every new pin starts with: its opacity and whether it draws a drop shadow. Kept under
// "pin.defaultOpacityPercent" (an integer, 100 when unset or not an integer, kept within 20 ... 100)
// and "pin.showsShadow" (true when unset or not a Boolean).

#include "settings/SettingsRecord.h"

#include <cstdint>
#include <span>

namespace tulvo {

struct PinSettings {
    // Below a fifth a new pin could hardly be found on screen.
    static constexpr std::int64_t kLowestOpacityPercent = 20;
    static constexpr std::int64_t kHighestOpacityPercent = 100;

    std::int64_t defaultOpacityPercent = kHighestOpacityPercent;
    bool showsShadow = true;

    // The opacity of a new pin, 0.2 ... 1.
    double defaultOpacity() const { return static_cast<double>(defaultOpacityPercent) / 100.0; }

    static std::int64_t clampedOpacityPercent(std::int64_t percent);

    bool operator==(const PinSettings&) const = default;
    static std::span<const StoredField<PinSettings>> storedFields();
};

} // namespace tulvo

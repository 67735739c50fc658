#pragma once

// Whether a copy that reached the history plays the copy sound (multimedia/CopySound.h). Kept under
// "playSoundOnCopy", a registered Boolean.

#include "settings/SettingsRecord.h"

#include <span>

namespace tulvo {

struct SoundSettings {
    bool playSoundOnCopy = false;

    bool operator==(const SoundSettings&) const = default;
    static std::span<const StoredField<SoundSettings>> storedFields();
};

} // namespace tulvo

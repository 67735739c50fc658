#pragma once

// The audio-only recording's settings: the input, the longest recording, the quality preset and
// whether the system's sound is recorded too.

#include "settings/SettingsChoices.h"
#include "settings/SettingsRecord.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>

namespace tulvo {

struct AudioRecordingSettings {
    // Absent means the default input.
    std::optional<QString> inputDeviceID;
    // 0 means no limit.
    std::int64_t maxMinutes = 0;
    AudioRecordingQuality quality = AudioRecordingQuality::standard;
    bool capturesSystemAudio = false;

    bool operator==(const AudioRecordingSettings&) const = default;
    static std::span<const StoredField<AudioRecordingSettings>> storedFields();
};

} // namespace tulvo

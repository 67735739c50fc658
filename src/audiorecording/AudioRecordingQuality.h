#pragma once

// The user's choice of sound quality for audio-only recordings, and the channels and AAC bit rate
// the writer encodes each source with.

#include "localization/Localizer.h"
// AudioRecordingQuality, the stored choice, is the settings' own.
#include "settings/SettingsChoices.h"

#include <QString>

namespace tulvo {

// Channels and AAC bit rate (bits per second) of the tracks of a raw audio recording.
struct AudioWriterQuality {
    int channels = 1;
    int bitrate = 128000;

    static const AudioWriterQuality voice;
    static const AudioWriterQuality standard;
    static const AudioWriterQuality high;

    bool operator==(const AudioWriterQuality&) const = default;
};

inline constexpr AudioWriterQuality AudioWriterQuality::voice{1, 64000};
inline constexpr AudioWriterQuality AudioWriterQuality::standard{1, 128000};
inline constexpr AudioWriterQuality AudioWriterQuality::high{2, 256000};

// The localization key of the quality's title ("audio.quality.voice", ...).
QString titleKey(AudioRecordingQuality quality);
// The quality's title in the interface language.
QString localizedName(AudioRecordingQuality quality, const Localizer& texts);
AudioWriterQuality writerQuality(AudioRecordingQuality quality);

} // namespace tulvo

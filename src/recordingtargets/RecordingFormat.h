#pragma once

// What a screen recording is delivered as: a movie or an animated image. The user's last choice is
// kept in the settings under "recording.format" as the format's raw name.

#include "core/NameTable.h"

#include <QString>

namespace tulvo {

struct RecordingSettings;
class SettingsService;

enum class RecordingFormat { mp4, gif };

inline constexpr auto kRecordingFormatNames =
    makeNameTable<RecordingFormat>({{RecordingFormat::mp4, u"mp4"}, {RecordingFormat::gif, u"gif"}});
constexpr const auto& nameTable(std::type_identity<RecordingFormat>)
{
    return kRecordingFormatNames;
}

namespace RecordingFormats {

// The settings key the preferred format is kept under.
inline constexpr char kDefaultsKey[] = "recording.format";

// The extension of the delivered file: the raw name.
QString fileExtension(RecordingFormat format);

// The preferred format: a GIF only when "gif" is stored; anything else (nothing, another text, "GIF")
// is a movie.
RecordingFormat loadPreferred(const RecordingSettings& settings);
// Keeps `format` as the preferred one. Main thread (as the settings service).
void savePreferred(RecordingFormat format, SettingsService& settings);

} // namespace RecordingFormats

} // namespace tulvo

#include "recordingtargets/RecordingFormat.h"

#include "recordingtargets/RecordingSettings.h"
#include "settings/SettingsService.h"

namespace tulvo::RecordingFormats {

QString fileExtension(RecordingFormat format)
{
    return rawName(format);
}

RecordingFormat loadPreferred(const RecordingSettings& settings)
{
    const std::optional<QString>& stored = settings.format;
    if (!stored) return RecordingFormat::mp4;
    return fromRaw<RecordingFormat>(*stored).value_or(RecordingFormat::mp4);
}

void savePreferred(RecordingFormat format, SettingsService& settings)
{
    settings.set(&RecordingSettings::format, fileExtension(format));
}

} // namespace tulvo::RecordingFormats

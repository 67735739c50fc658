#include "recordingtargets/RecordingFormat.h"

#include "settings/AppSettings.h"
#include "settings/SettingFields.h"
#include "settings/SettingsService.h"

namespace tulvo::RecordingFormats {

QString fileExtension(RecordingFormat format)
{
    return rawName(format);
}

RecordingFormat loadPreferred(const AppSettings& settings)
{
    const std::optional<QString>& stored = settings.recordingFormat;
    if (!stored) return RecordingFormat::mp4;
    return fromRaw<RecordingFormat>(*stored).value_or(RecordingFormat::mp4);
}

void savePreferred(RecordingFormat format, SettingsService& settings)
{
    settings.set(setting::recordingFormat, fileExtension(format));
}

} // namespace tulvo::RecordingFormats

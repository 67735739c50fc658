#include "audiorecording/AudioRecordingSettings.h"

#include "settings/StoredFieldKinds.h"

#include <vector>

namespace tulvo {

std::span<const StoredField<AudioRecordingSettings>> AudioRecordingSettings::storedFields()
{
    using namespace stored_field;
    using R = AudioRecordingSettings;
    static const std::vector<StoredField<R>> fields{
        field<OptionalText>(&R::inputDeviceID, "audioRecordingInputDeviceID"),
        field<Integer>(&R::maxMinutes, "audioRecordingMaxMinutes"),
        field<Choice>(&R::quality, "audioRecordingQuality"),
        field<Flag>(&R::capturesSystemAudio, "audioRecordingCapturesSystemAudio"),
    };
    return fields;
}

} // namespace tulvo

#include "recordingtargets/RecordingSettings.h"

#include "settings/StoredFieldKinds.h"

#include <algorithm>
#include <vector>

namespace tulvo {

namespace {

std::int64_t cameraSizeOnLoad(std::int64_t read, const std::int64_t&)
{
    return read > 0 ? std::max(RecordingSettings::kLowestCameraSize, read) : 0;
}

// A frame rate out of range (hand-edited, or written by another program) records at the nearest one
// the recorder offers, never at a rate that wrapped around on the way to the encoder.
std::int64_t frameRateOnLoad(std::int64_t read, const std::int64_t&)
{
    return std::clamp(read, RecordingSettings::kLowestFPS, RecordingSettings::kHighestFPS);
}

} // namespace

std::span<const StoredField<RecordingSettings>> RecordingSettings::storedFields()
{
    using namespace stored_field;
    using R = RecordingSettings;
    static const std::vector<StoredField<R>> fields{
        field<Integer, registered>(&R::fps, "recordingFPS", {.onLoad = frameRateOnLoad}),
        field<Integer, registered>(&R::gifFPS, "recordingGIFFPS"),
        field<Integer, registered>(&R::scale, "recordingScale"),
        field<Flag, registered>(&R::showsCursor, "recordingShowsCursor"),
        field<Integer, registered>(&R::countdown, "recordingCountdown"),
        field<Flag>(&R::capturesSystemAudio, "recordingCaptureSystemAudio"),
        field<Flag>(&R::capturesMic, "recordingCaptureMic"),
        field<Flag>(&R::cameraEnabled, "recordingCameraEnabled"),
        field<OptionalText>(&R::cameraDeviceID, "recordingCameraDeviceID"),
        field<ExactInteger>(&R::cameraSize, "recordingCameraSize", {.onLoad = cameraSizeOnLoad}),
        field<Choice>(&R::cameraShape, "recordingCameraShape"),
        field<Flag>(&R::cameraMirrored, "recordingCameraMirrored"),
        field<Choice>(&R::cameraBackground, "recordingCameraBackground"),
        field<Choice>(&R::cameraQuality, "recordingCameraQuality"),
        kept<OptionalText>(&R::format, "recording.format"),
        field<Choice, registered>(&R::drawModifier, "annotationDrawModifier"),
        // Read by the recording areas with their own defaults.
        kept<Flag>(&R::pinAfterGIF, "recording.pinAfterGIF"),
        kept<OptionalFlag>(&R::effectSpotlight, "recording.effects.spotlight"),
        kept<OptionalFlag>(&R::effectRipple, "recording.effects.ripple"),
        kept<OptionalFlag>(&R::effectKeyDisplay, "recording.effects.keyDisplay"),
        kept<OptionalFlag>(&R::effectDimSpotlight, "recording.effects.dimSpotlight"),
        kept<OptionalText>(&R::effectColor, "recording.effects.color"),
        kept<OptionalReal>(&R::cameraRelativeX, "recording.camera.relativeX"),
        kept<OptionalReal>(&R::cameraRelativeY, "recording.camera.relativeY"),
        kept<OptionalText>(&R::cameraBorder, "recording.camera.border"),
        kept<ExactFlag>(&R::cameraShadow, "recording.camera.shadow"),
        kept<Flag>(&R::cameraCenterStage, "recording.camera.centerStage"),
        stored_field::cameraFramings(&R::cameraFramings),
    };
    return fields;
}

} // namespace tulvo

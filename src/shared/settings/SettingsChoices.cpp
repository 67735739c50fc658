#include "shared/settings/SettingsChoices.h"

#include "shared/settings/RawNames.h"

namespace tulvo {

QString rawName(DoubleTapModifier modifier)
{
    switch (modifier) {
    case DoubleTapModifier::off: return QStringLiteral("off");
    case DoubleTapModifier::command: return QStringLiteral("command");
    case DoubleTapModifier::option: return QStringLiteral("option");
    case DoubleTapModifier::control: return QStringLiteral("control");
    }
    return {};
}

std::optional<DoubleTapModifier> doubleTapModifierFromRaw(QStringView raw)
{
    return raw_names::caseNamed(kAllDoubleTapModifiers, raw);
}

QString rawName(CaptureCardCorner corner)
{
    switch (corner) {
    case CaptureCardCorner::bottomRight: return QStringLiteral("bottomRight");
    case CaptureCardCorner::bottomLeft: return QStringLiteral("bottomLeft");
    case CaptureCardCorner::topRight: return QStringLiteral("topRight");
    case CaptureCardCorner::topLeft: return QStringLiteral("topLeft");
    }
    return {};
}

std::optional<CaptureCardCorner> captureCardCornerFromRaw(QStringView raw)
{
    return raw_names::caseNamed(kAllCaptureCardCorners, raw);
}

QString rawName(AudioRecordingQuality quality)
{
    switch (quality) {
    case AudioRecordingQuality::voice: return QStringLiteral("voice");
    case AudioRecordingQuality::standard: return QStringLiteral("standard");
    case AudioRecordingQuality::high: return QStringLiteral("high");
    }
    return {};
}

std::optional<AudioRecordingQuality> audioRecordingQualityFromRaw(QStringView raw)
{
    return raw_names::caseNamed(kAllAudioRecordingQualities, raw);
}

QString rawName(RecordingCameraShape shape)
{
    switch (shape) {
    case RecordingCameraShape::circle: return QStringLiteral("circle");
    case RecordingCameraShape::square: return QStringLiteral("square");
    case RecordingCameraShape::wide: return QStringLiteral("wide");
    case RecordingCameraShape::classic: return QStringLiteral("classic");
    }
    return {};
}

std::optional<RecordingCameraShape> recordingCameraShapeFromRaw(QStringView raw)
{
    return raw_names::caseNamed(kAllRecordingCameraShapes, raw);
}

QString rawName(RecordingCameraBackground background)
{
    switch (background) {
    case RecordingCameraBackground::none: return QStringLiteral("none");
    case RecordingCameraBackground::blur: return QStringLiteral("blur");
    case RecordingCameraBackground::remove: return QStringLiteral("remove");
    }
    return {};
}

std::optional<RecordingCameraBackground> recordingCameraBackgroundFromRaw(QStringView raw)
{
    return raw_names::caseNamed(kAllRecordingCameraBackgrounds, raw);
}

QString rawName(RecordingCameraQuality quality)
{
    switch (quality) {
    case RecordingCameraQuality::hd720: return QStringLiteral("hd720");
    case RecordingCameraQuality::hd1080: return QStringLiteral("hd1080");
    }
    return {};
}

std::optional<RecordingCameraQuality> recordingCameraQualityFromRaw(QStringView raw)
{
    return raw_names::caseNamed(kAllRecordingCameraQualities, raw);
}

} // namespace tulvo

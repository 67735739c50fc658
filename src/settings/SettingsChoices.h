#pragma once

// The small value types of the settings records that other areas define the meaning of: global
// shortcuts, modifier double-taps, the capture card's corner and the recording presets. Every
// enumeration is stored by its raw name; a raw name that names no case gives nothing.

#include "core/NameTable.h"

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>

namespace tulvo {

// A global shortcut: a virtual key code of the ANSI keyboard (9 is V, 35 is P, 19 is the digit 2) and
// modifier masks (Command 256, Shift 512, Option 2048, Control 4096). On Linux Command is Ctrl,
// Option is Alt and Control is Super.
struct GlobalHotkeyBinding {
    static constexpr std::uint32_t kCommand = 256;
    static constexpr std::uint32_t kShift = 512;
    static constexpr std::uint32_t kOption = 2048;
    static constexpr std::uint32_t kControl = 4096;

    std::uint32_t keyCode = 0;
    std::uint32_t carbonModifiers = 0;

    bool operator==(const GlobalHotkeyBinding&) const = default;
};

// The modifier key whose double tap (or hold, for drawing) triggers an action; `off` means none.
enum class DoubleTapModifier { off, command, option, control };
inline constexpr auto kDoubleTapModifierNames = makeNameTable<DoubleTapModifier>({
    {DoubleTapModifier::off, u"off"},
    {DoubleTapModifier::command, u"command"},
    {DoubleTapModifier::option, u"option"},
    {DoubleTapModifier::control, u"control"},
});
constexpr const auto& nameTable(std::type_identity<DoubleTapModifier>)
{
    return kDoubleTapModifierNames;
}
inline constexpr auto kAllDoubleTapModifiers = allCases<DoubleTapModifier>();

// The screen corner of the capture card.
enum class CaptureCardCorner { bottomRight, bottomLeft, topRight, topLeft };
inline constexpr auto kCaptureCardCornerNames = makeNameTable<CaptureCardCorner>({
    {CaptureCardCorner::bottomRight, u"bottomRight"},
    {CaptureCardCorner::bottomLeft, u"bottomLeft"},
    {CaptureCardCorner::topRight, u"topRight"},
    {CaptureCardCorner::topLeft, u"topLeft"},
});
constexpr const auto& nameTable(std::type_identity<CaptureCardCorner>)
{
    return kCaptureCardCornerNames;
}
inline constexpr auto kAllCaptureCardCorners = allCases<CaptureCardCorner>();

// The preset of audio-only recordings.
enum class AudioRecordingQuality { voice, standard, high };
inline constexpr auto kAudioRecordingQualityNames = makeNameTable<AudioRecordingQuality>({
    {AudioRecordingQuality::voice, u"voice"},
    {AudioRecordingQuality::standard, u"standard"},
    {AudioRecordingQuality::high, u"high"},
});
constexpr const auto& nameTable(std::type_identity<AudioRecordingQuality>)
{
    return kAudioRecordingQualityNames;
}
inline constexpr auto kAllAudioRecordingQualities = allCases<AudioRecordingQuality>();

// The shape of the camera bubble during recordings.
enum class RecordingCameraShape { circle, square, wide, classic };
inline constexpr auto kRecordingCameraShapeNames = makeNameTable<RecordingCameraShape>({
    {RecordingCameraShape::circle, u"circle"},
    {RecordingCameraShape::square, u"square"},
    {RecordingCameraShape::wide, u"wide"},
    {RecordingCameraShape::classic, u"classic"},
});
constexpr const auto& nameTable(std::type_identity<RecordingCameraShape>)
{
    return kRecordingCameraShapeNames;
}
inline constexpr auto kAllRecordingCameraShapes = allCases<RecordingCameraShape>();

// The treatment of the camera image's background.
enum class RecordingCameraBackground { none, blur, remove };
inline constexpr auto kRecordingCameraBackgroundNames = makeNameTable<RecordingCameraBackground>({
    {RecordingCameraBackground::none, u"none"},
    {RecordingCameraBackground::blur, u"blur"},
    {RecordingCameraBackground::remove, u"remove"},
});
constexpr const auto& nameTable(std::type_identity<RecordingCameraBackground>)
{
    return kRecordingCameraBackgroundNames;
}
inline constexpr auto kAllRecordingCameraBackgrounds = allCases<RecordingCameraBackground>();

// The capture resolution of the camera.
enum class RecordingCameraQuality { hd720, hd1080 };
inline constexpr auto kRecordingCameraQualityNames = makeNameTable<RecordingCameraQuality>({
    {RecordingCameraQuality::hd720, u"hd720"},
    {RecordingCameraQuality::hd1080, u"hd1080"},
});
constexpr const auto& nameTable(std::type_identity<RecordingCameraQuality>)
{
    return kRecordingCameraQualityNames;
}
inline constexpr auto kAllRecordingCameraQualities = allCases<RecordingCameraQuality>();

} // namespace tulvo

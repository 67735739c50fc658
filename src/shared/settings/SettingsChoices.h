#pragma once

// The small value types of the settings record that other areas define the meaning of: global
// shortcuts, modifier double-taps, the capture card's corner and the recording presets. Every
// enumeration is stored by its raw name; a raw name that names no case gives nothing.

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
inline constexpr std::array kAllDoubleTapModifiers{DoubleTapModifier::off, DoubleTapModifier::command,
                                                   DoubleTapModifier::option, DoubleTapModifier::control};
QString rawName(DoubleTapModifier modifier);
std::optional<DoubleTapModifier> doubleTapModifierFromRaw(QStringView raw);

// The screen corner of the capture card.
enum class CaptureCardCorner { bottomRight, bottomLeft, topRight, topLeft };
inline constexpr std::array kAllCaptureCardCorners{CaptureCardCorner::bottomRight,
                                                   CaptureCardCorner::bottomLeft, CaptureCardCorner::topRight,
                                                   CaptureCardCorner::topLeft};
QString rawName(CaptureCardCorner corner);
std::optional<CaptureCardCorner> captureCardCornerFromRaw(QStringView raw);

// The preset of audio-only recordings.
enum class AudioRecordingQuality { voice, standard, high };
inline constexpr std::array kAllAudioRecordingQualities{
    AudioRecordingQuality::voice, AudioRecordingQuality::standard, AudioRecordingQuality::high};
QString rawName(AudioRecordingQuality quality);
std::optional<AudioRecordingQuality> audioRecordingQualityFromRaw(QStringView raw);

// The shape of the camera bubble during recordings.
enum class RecordingCameraShape { circle, square, wide, classic };
inline constexpr std::array kAllRecordingCameraShapes{
    RecordingCameraShape::circle, RecordingCameraShape::square, RecordingCameraShape::wide,
    RecordingCameraShape::classic};
QString rawName(RecordingCameraShape shape);
std::optional<RecordingCameraShape> recordingCameraShapeFromRaw(QStringView raw);

// The treatment of the camera image's background.
enum class RecordingCameraBackground { none, blur, remove };
inline constexpr std::array kAllRecordingCameraBackgrounds{
    RecordingCameraBackground::none, RecordingCameraBackground::blur, RecordingCameraBackground::remove};
QString rawName(RecordingCameraBackground background);
std::optional<RecordingCameraBackground> recordingCameraBackgroundFromRaw(QStringView raw);

// The capture resolution of the camera.
enum class RecordingCameraQuality { hd720, hd1080 };
inline constexpr std::array kAllRecordingCameraQualities{RecordingCameraQuality::hd720,
                                                         RecordingCameraQuality::hd1080};
QString rawName(RecordingCameraQuality quality);
std::optional<RecordingCameraQuality> recordingCameraQualityFromRaw(QStringView raw);

} // namespace tulvo

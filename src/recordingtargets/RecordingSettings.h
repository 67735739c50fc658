#pragma once

// The screen recording's settings: the frame rates, scale, cursor, countdown and sound of a
// recording, the format last chosen, the GIF pin, the live effects, the modifier held to draw, and the
// camera bubble (on or off, camera, size, shape, mirror, background, quality, position, border,
// shadow, automatic framing and the framing remembered per camera).

#include "settings/SettingsChoices.h"
#include "settings/SettingsRecord.h"

#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <span>

namespace tulvo {

// The zoom and pan remembered for one camera, each component as stored; none: never stored. The
// recording area reads them with its defaults and ranges.
struct RecordingCameraStoredFraming {
    std::optional<double> zoom{};
    std::optional<double> panX{};
    std::optional<double> panY{};

    bool operator==(const RecordingCameraStoredFraming&) const = default;
};

struct RecordingSettings {
    // The bubble is never smaller than this when a size is chosen; 0 (or less) is the automatic size.
    static constexpr std::int64_t kLowestCameraSize = 72;
    // The frame rates a movie is recorded at: a stored rate outside them becomes the nearer one (the
    // highest is the highest the recorder offers).
    static constexpr std::int64_t kLowestFPS = 1;
    static constexpr std::int64_t kHighestFPS = 60;

    std::int64_t fps = 30;
    std::int64_t gifFPS = 10;
    // Pixel scale factor of recordings.
    std::int64_t scale = 2;
    bool showsCursor = true;
    // Seconds before a recording starts.
    std::int64_t countdown = 3;
    bool capturesSystemAudio = false;
    bool capturesMic = false;
    // The format last chosen, as stored ("mp4" or "gif"); none: never chosen. The recording area
    // reads it (any other text means a movie).
    std::optional<QString> format;
    // Modifier held to draw on the screen during a recording; off means none.
    DoubleTapModifier drawModifier = DoubleTapModifier::control;

    // The recording's own choices, each in the form it is stored in (the recording areas read them
    // with their defaults): the GIF pin, the effect switches and colour. None: never stored.
    bool pinAfterGIF = false;
    std::optional<bool> effectSpotlight;
    std::optional<bool> effectRipple;
    std::optional<bool> effectKeyDisplay;
    std::optional<bool> effectDimSpotlight;
    std::optional<QString> effectColor;

    // The camera bubble during recordings.
    bool cameraEnabled = false;
    // Absent means the default camera.
    std::optional<QString> cameraDeviceID;
    // 0 means the automatic size; a stored size is never below 72.
    std::int64_t cameraSize = 0;
    RecordingCameraShape cameraShape = RecordingCameraShape::circle;
    bool cameraMirrored = false;
    RecordingCameraBackground cameraBackground = RecordingCameraBackground::none;
    RecordingCameraQuality cameraQuality = RecordingCameraQuality::hd720;
    // The bubble's position (fractions, origin bottom left), border, shadow and automatic framing, each
    // in the form it is stored in. None: never stored.
    std::optional<double> cameraRelativeX;
    std::optional<double> cameraRelativeY;
    std::optional<QString> cameraBorder;
    bool cameraShadow = true;
    bool cameraCenterStage = false;
    // The bubble's zoom and pan per camera, by camera id ("systemDefault" for the default camera),
    // kept under "recording.camera.framing.<camera>.zoom", ".panX" and ".panY".
    std::map<QString, RecordingCameraStoredFraming> cameraFramings;

    bool operator==(const RecordingSettings&) const = default;
    static std::span<const StoredField<RecordingSettings>> storedFields();
};

} // namespace tulvo

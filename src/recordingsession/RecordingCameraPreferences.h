#pragma once

// The camera bubble's own stored choices, beside the camera fields of the recording's settings: where
// the bubble sits in the region, its border, shadow and automatic framing, and the zoom and pan of each
// camera. Kept in RecordingSettings under these keys; nothing is cached: every read looks at the
// service's current record and every write goes through the service at once.
//
//   key                                             read as                                    missing
//   recording.camera.relativeX / relativeY          the numbers as stored, not clamped;        (1, 0)
//                                                   a missing y reads as 0
//   recording.camera.border                         "none" → none, "accent" → accent,          white
//                                                   any other text → white
//   recording.camera.shadow                         a stored Boolean; anything else → true     true
//   recording.camera.centerStage                    Boolean                                    false
//   recording.camera.framing.<camera>.zoom          clamped to 1 ... 2.5                       see framing()
//   recording.camera.framing.<camera>.panX / panY   each clamped to -1 ... 1
//
// <camera> is the camera's id, or "systemDefault" for the default camera. Framings are written as
// given and clamped when read.
//
// Main thread (the settings service's).

#include "recordingsession/RecordingCameraOptions.h"

#include <QPointF>
#include <QString>

#include <optional>

namespace tulvo {

struct RecordingSettings;
class SettingsService;

class RecordingCameraPreferences {
public:
    // The zoom and pan remembered for one camera.
    struct Framing {
        double zoom = 1;
        QPointF pan{0, 0};
        bool operator==(const Framing&) const = default;
    };

    // Names the framing entries of the default camera.
    static constexpr auto kSystemDefaultCamera = "systemDefault";

    // `settings` must outlive the preferences.
    explicit RecordingCameraPreferences(SettingsService& settings);

    // The bubble's place in the region, 0 to 1 per axis, (0, 0) bottom left.
    QPointF position() const;
    void setPosition(QPointF position);

    RecordingCameraBorder border() const;
    void setBorder(RecordingCameraBorder border);

    bool shadow() const;
    void setShadow(bool shadow);

    bool centerStage() const;
    void setCenterStage(bool centerStage);

    // Zoom 1 and pan (0, 0) when no zoom is stored for the camera, whatever its pan entries hold.
    Framing framing(const std::optional<QString>& deviceID) const;
    void setFraming(const Framing& framing, const std::optional<QString>& deviceID);

    // The same reads over a record.
    static QPointF position(const RecordingSettings& settings);
    static RecordingCameraBorder border(const RecordingSettings& settings);
    static bool shadow(const RecordingSettings& settings);
    static bool centerStage(const RecordingSettings& settings);
    static Framing framing(const RecordingSettings& settings, const std::optional<QString>& deviceID);

    // The entry name of a camera's framing: its id, or "systemDefault".
    static QString framingEntry(const std::optional<QString>& deviceID);

private:
    SettingsService& m_settings;
};

} // namespace tulvo

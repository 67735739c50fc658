#include "recordingsession/RecordingCameraPreferences.h"

#include "recordingtargets/RecordingSettings.h"
#include "settings/SettingsService.h"

#include <algorithm>
#include <cmath>

namespace tulvo {

namespace {

// The bottom-right corner, until the user places the bubble.
constexpr QPointF kDefaultPosition{1, 0};

double clampedOrZero(double value, double lower, double upper)
{
    if (std::isnan(value)) return lower > 0 ? lower : 0;
    return std::clamp(value, lower, upper);
}

} // namespace

RecordingCameraPreferences::RecordingCameraPreferences(SettingsService& settings) : m_settings(settings) {}

QPointF RecordingCameraPreferences::position(const RecordingSettings& settings)
{
    if (!settings.cameraRelativeX) return kDefaultPosition;
    return {*settings.cameraRelativeX, settings.cameraRelativeY.value_or(0)};
}

RecordingCameraBorder RecordingCameraPreferences::border(const RecordingSettings& settings)
{
    const std::optional<QString>& stored = settings.cameraBorder;
    if (stored == u"none"_qs) return RecordingCameraBorder::none;
    if (stored == u"accent"_qs) return RecordingCameraBorder::accent;
    return RecordingCameraBorder::white;
}

bool RecordingCameraPreferences::shadow(const RecordingSettings& settings)
{
    return settings.cameraShadow;
}

bool RecordingCameraPreferences::centerStage(const RecordingSettings& settings)
{
    return settings.cameraCenterStage;
}

QString RecordingCameraPreferences::framingEntry(const std::optional<QString>& deviceID)
{
    return deviceID.value_or(QString::fromLatin1(kSystemDefaultCamera));
}

RecordingCameraPreferences::Framing
RecordingCameraPreferences::framing(const RecordingSettings& settings, const std::optional<QString>& deviceID)
{
    const auto found = settings.cameraFramings.find(framingEntry(deviceID));
    if (found == settings.cameraFramings.end() || !found->second.zoom) return {};
    const RecordingCameraStoredFraming& stored = found->second;
    return {.zoom = clampedOrZero(*stored.zoom, RecordingCameraOptions::minimumZoom,
                                  RecordingCameraOptions::maximumZoom),
            .pan = QPointF(clampedOrZero(stored.panX.value_or(0), -1, 1),
                           clampedOrZero(stored.panY.value_or(0), -1, 1))};
}

QPointF RecordingCameraPreferences::position() const
{
    return position(m_settings.current<RecordingSettings>());
}

void RecordingCameraPreferences::setPosition(QPointF position)
{
    m_settings.update<RecordingSettings>([position](RecordingSettings& settings) {
        settings.cameraRelativeX = position.x();
        settings.cameraRelativeY = position.y();
    });
}

RecordingCameraBorder RecordingCameraPreferences::border() const
{
    return border(m_settings.current<RecordingSettings>());
}

void RecordingCameraPreferences::setBorder(RecordingCameraBorder border)
{
    m_settings.set(&RecordingSettings::cameraBorder, rawName(border));
}

bool RecordingCameraPreferences::shadow() const
{
    return shadow(m_settings.current<RecordingSettings>());
}

void RecordingCameraPreferences::setShadow(bool shadow)
{
    m_settings.set(&RecordingSettings::cameraShadow, shadow);
}

bool RecordingCameraPreferences::centerStage() const
{
    return centerStage(m_settings.current<RecordingSettings>());
}

void RecordingCameraPreferences::setCenterStage(bool centerStage)
{
    m_settings.set(&RecordingSettings::cameraCenterStage, centerStage);
}

RecordingCameraPreferences::Framing
RecordingCameraPreferences::framing(const std::optional<QString>& deviceID) const
{
    return framing(m_settings.current<RecordingSettings>(), deviceID);
}

void RecordingCameraPreferences::setFraming(const Framing& framing, const std::optional<QString>& deviceID)
{
    m_settings.update<RecordingSettings>([&](RecordingSettings& settings) {
        settings.cameraFramings[framingEntry(deviceID)] = {
            .zoom = framing.zoom, .panX = framing.pan.x(), .panY = framing.pan.y()};
    });
}

} // namespace tulvo

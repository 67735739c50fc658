#include "recordingsession/RecordingArmedModel.h"

#include "capture/CaptureFeedback.h"
#include "recordingtargets/RecordingSettings.h"
#include "settings/SettingsService.h"

#include <algorithm>
#include <utility>

namespace tulvo {

RecordingArmedModel::RecordingArmedModel(Deps deps) : m_deps(std::move(deps))
{
    const RecordingSettings& settings = m_deps.settings.current<RecordingSettings>();
    m_format = RecordingFormats::loadPreferred(settings);
    m_pinAfterGIF = settings.pinAfterGIF;
    m_fps = settings.fps;
    m_gifFPS = settings.gifFPS;
    m_scale = settings.scale;
    m_showsCursor = settings.showsCursor;
    m_countdown = settings.countdown;
    m_systemAudio = settings.capturesSystemAudio;
    m_mic = settings.capturesMic;
    m_camera = settings.cameraEnabled;
    for (const Effect effect : m_deps.offered)
        m_effects[effect] = RecordingEffectsController::storedDefault(settings, effect);
    // Every offered switch ends up stored, an absent one as off.
    for (const Effect effect : m_deps.offered)
        if (!RecordingEffectsController::hasStoredDefault(settings, effect))
            RecordingEffectsController::setStoredDefault(m_deps.settings, effect, m_effects[effect]);
}

RecordingArmedModel::~RecordingArmedModel() = default;

bool RecordingArmedModel::effect(Effect effect) const
{
    const auto found = m_effects.find(effect);
    return found != m_effects.end() && found->second;
}

void RecordingArmedModel::setFormat(RecordingFormat format)
{
    m_format = format;
    RecordingFormats::savePreferred(format, m_deps.settings);
    changed.notify();
}

void RecordingArmedModel::setPinAfterGIF(bool on)
{
    m_pinAfterGIF = on;
    m_deps.settings.set(&RecordingSettings::pinAfterGIF, on);
    changed.notify();
}

void RecordingArmedModel::setFPS(std::int64_t fps)
{
    m_fps = fps;
    m_deps.settings.set(&RecordingSettings::fps, fps);
    changed.notify();
}

void RecordingArmedModel::setGIFFPS(std::int64_t fps)
{
    m_gifFPS = fps;
    m_deps.settings.set(&RecordingSettings::gifFPS, fps);
    changed.notify();
}

void RecordingArmedModel::setScale(std::int64_t scale)
{
    m_scale = scale;
    m_deps.settings.set(&RecordingSettings::scale, scale);
    changed.notify();
}

void RecordingArmedModel::setShowsCursor(bool on)
{
    m_showsCursor = on;
    m_deps.settings.set(&RecordingSettings::showsCursor, on);
    changed.notify();
}

void RecordingArmedModel::setCountdown(std::int64_t seconds)
{
    m_countdown = seconds;
    m_deps.settings.set(&RecordingSettings::countdown, seconds);
    changed.notify();
}

void RecordingArmedModel::setSystemAudio(bool on)
{
    m_systemAudio = on;
    m_deps.settings.set(&RecordingSettings::capturesSystemAudio, on);
    changed.notify();
}

void RecordingArmedModel::setMic(bool on)
{
    m_mic = on;
    m_deps.settings.set(&RecordingSettings::capturesMic, on);
    changed.notify();
}

void RecordingArmedModel::setCamera(bool on)
{
    m_camera = on;
    const std::uint64_t turn = ++m_cameraTurn;
    m_deps.settings.set(&RecordingSettings::cameraEnabled, on);
    changed.notify();
    if (!on) {
        if (onCameraChanged) onCameraChanged(false);
        return;
    }
    m_deps.camera.prepareCamera(m_lifetime.bind([this, turn](bool ready) {
        // The camera was turned off (or on again) while the answer was awaited: this answer is
        // stale, and a preview shown now would contradict the stored choice.
        if (turn != m_cameraTurn || !m_camera) return;
        if (ready) {
            if (onCameraChanged) onCameraChanged(true);
            return;
        }
        m_deps.feedback.beep();
        setCamera(false);
    }));
}

void RecordingArmedModel::setEffects(const Effects& effects)
{
    const Effects previous = m_effects;
    for (const auto& [effect, on] : effects) {
        if (std::ranges::find(m_deps.offered, effect) == m_deps.offered.end()) continue;
        m_effects[effect] = on;
    }
    storeEffects(previous);
    changed.notify();
    if (onEffectsChanged) onEffectsChanged();
}

void RecordingArmedModel::setEffect(Effect effect, bool on)
{
    Effects next = m_effects;
    next[effect] = on;
    setEffects(next);
}

void RecordingArmedModel::storeEffects(const Effects& previous)
{
    const SettingsService::FileBatch batch(m_deps.settings);
    for (const auto& [effect, on] : m_effects) {
        const auto old = previous.find(effect);
        if (old != previous.end() && old->second == on) continue;
        RecordingEffectsController::setStoredDefault(m_deps.settings, effect, on);
    }
}

} // namespace tulvo

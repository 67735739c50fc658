#pragma once

// The options of a screen recording that is armed but not started: the model behind the armed bar
// the selection overlay shows over the chosen region or window. Every change is written through at
// once to where the rest of the program reads it: the format and the GIF pin to "recording.format"
// and "recording.pinAfterGIF" (a full-screen recording started without the bar reads them too), each
// offered effect to its own "recording.effects.*" switch, everything else to its settings field.
// Whatever the model holds is what is stored, except while the camera's answer is awaited.
//
// The overlay makes one model per overlay, the first time it needs it, and sets the two callbacks:
// onCameraChanged (show or hide its camera preview) and onEffectsChanged (refresh its effects
// preview).
//
// Main thread only; the camera's answer and every callback arrive on it.

#include "core/Lifetime.h"
#include "core/Observers.h"
#include "recordingsession/RecordingEffectsController.h"
#include "recordingtargets/RecordingFormat.h"

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace tulvo {

class CaptureFeedback;
class SettingsService;

class RecordingArmedModel {
public:
    using Effect = RecordingEffectsController::Effect;
    using Effects = std::map<Effect, bool>;

    // Whether a camera can be used now: use allowed and a device present. The answer may come on a
    // later turn of the main loop, or never once the asker is gone.
    class CameraAccess {
    public:
        virtual ~CameraAccess() = default;
        virtual void prepareCamera(std::function<void(bool ready)> answer) = 0;

    protected:
        CameraAccess() = default;
        CameraAccess(const CameraAccess&) = default;
        CameraAccess& operator=(const CameraAccess&) = default;
    };

    // Everything given by reference must outlive the model.
    struct Deps {
        // An offered effect's switch that was never stored is stored at creation.
        SettingsService& settings;
        // The effects this build offers, in their order (RecordingEffectsController's offered list):
        // an effect not listed has no entry, and its switch is neither read nor written.
        std::vector<Effect> offered;
        CameraAccess& camera;
        // The beep when the camera cannot be used.
        CaptureFeedback& feedback;
    };

    // Reads the stored options; every offered effect's switch is then stored explicitly (an absent
    // one as off). Nothing is called.
    explicit RecordingArmedModel(Deps deps);
    ~RecordingArmedModel();
    RecordingArmedModel(const RecordingArmedModel&) = delete;
    RecordingArmedModel& operator=(const RecordingArmedModel&) = delete;

    RecordingFormat format() const { return m_format; }
    bool pinAfterGIF() const { return m_pinAfterGIF; }
    std::int64_t fps() const { return m_fps; }
    std::int64_t gifFPS() const { return m_gifFPS; }
    std::int64_t scale() const { return m_scale; }
    bool showsCursor() const { return m_showsCursor; }
    // Seconds.
    std::int64_t countdown() const { return m_countdown; }
    bool systemAudio() const { return m_systemAudio; }
    bool mic() const { return m_mic; }
    bool camera() const { return m_camera; }
    const Effects& effects() const { return m_effects; }
    // An effect's switch; one without an entry reads as off.
    bool effect(Effect effect) const;
    const std::vector<Effect>& offered() const { return m_deps.offered; }

    // Each stores the value (no limits of its own) and tells `changed`.
    void setFormat(RecordingFormat format);
    void setPinAfterGIF(bool on);
    void setFPS(std::int64_t fps);
    void setGIFFPS(std::int64_t fps);
    void setScale(std::int64_t scale);
    void setShowsCursor(bool on);
    void setCountdown(std::int64_t seconds);
    void setSystemAudio(bool on);
    void setMic(bool on);
    // Off: stored, then onCameraChanged(false) at once. On: stored, then the camera is asked for;
    // ready: onCameraChanged(true) (unless the camera was turned off meanwhile); not ready: the beep,
    // and the camera goes off again (stored off, onCameraChanged(false)).
    void setCamera(bool on);
    // Writes the switch of every entry that differs from the current one (entries for effects not
    // offered are dropped, missing ones are left alone), then calls onEffectsChanged once, also when
    // nothing changed.
    void setEffects(const Effects& effects);
    // One switch: setEffects with that entry changed.
    void setEffect(Effect effect, bool on);

    std::function<void(bool on)> onCameraChanged;
    std::function<void()> onEffectsChanged;
    // After every change of an option (the bar redraws).
    Observers<> changed;

private:
    void storeEffects(const Effects& previous);

    Deps m_deps;
    RecordingFormat m_format = RecordingFormat::mp4;
    bool m_pinAfterGIF = false;
    std::int64_t m_fps = 30;
    std::int64_t m_gifFPS = 10;
    std::int64_t m_scale = 2;
    bool m_showsCursor = true;
    std::int64_t m_countdown = 3;
    bool m_systemAudio = false;
    bool m_mic = false;
    bool m_camera = false;
    Effects m_effects;
    // Counts the camera's turns on and off: an answer for an older turn is dropped.
    std::uint64_t m_cameraTurn = 0;
    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo

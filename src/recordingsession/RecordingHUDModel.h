#pragma once

// What the heads-up display of a screen recording shows: the recorded time, the pause, whether live
// drawing, the effects and the camera bubble are on, a smoothed audio level, and a few things fixed
// for the session (format, whether the meter shows, the stop shortcut's text, the hold-to-draw key's
// symbol, whether a camera can be used). The session writes it; the bar redraws on `changed`.
//
// The level is a peak meter that falls back by 28 % a report: each report shows the louder of itself
// and the shown level × 0.72. Pausing drops the level to 0 at once; resuming leaves it there until
// the next report. Every write notifies, even one that changes nothing, as every level report must.
//
// Main thread only.

#include "recordingtargets/RecordingFormat.h"

#include <QObject>
#include <QSize>
#include <QString>

#include <optional>

namespace tulvo {

class Localizer;

class RecordingHUDModel final : public QObject {
    Q_OBJECT

public:
    // What a report keeps of the shown level.
    static constexpr double kLevelDecay = 0.72;

    struct Session {
        RecordingFormat format = RecordingFormat::mp4;
        // The key combination that stops the recording as shown to people ("Ctrl+Shift+2"); none.
        std::optional<QString> stopShortcutHint = std::nullopt;
        bool showsAudioMeter = false;
        // The symbol of the key held down to draw for a moment; none when that gesture is not offered.
        std::optional<QString> annotateHoldSymbol = std::nullopt;
        bool cameraAvailable = false;
        // Whether the camera bubble shows at the start; only when a camera is available.
        bool cameraOn = false;
        // The smaller size the movie is recorded at, when the display is too large to record as it is.
        std::optional<QSize> reducedPixels = std::nullopt;
        // The lower frame rate the frames are read at when the recording starts, when the machine
        // does not keep up with the setting's (it follows the machine later: setReducedFrameRate).
        std::optional<int> reducedFrameRate = std::nullopt;
    };

    // `texts` must outlive the model.
    RecordingHUDModel(const Localizer& texts, const Session& session, QObject* parent = nullptr);

    double elapsed() const { return m_elapsed; }
    void setElapsed(double seconds);
    bool isPaused() const { return m_isPaused; }
    // True also sets the level to 0.
    void setPaused(bool paused);
    bool isAnnotating() const { return m_isAnnotating; }
    void setAnnotating(bool on);
    // False while presentation mode holds the drawing.
    bool isAnnotateAvailable() const { return m_isAnnotateAvailable; }
    void setAnnotateAvailable(bool available);
    bool isEffectsOn() const { return m_isEffectsOn; }
    void setEffectsOn(bool on);
    bool isCameraOn() const { return m_isCameraOn; }
    void setCameraOn(bool on);
    // 0…1, linear.
    double audioLevel() const { return m_audioLevel; }
    // A sound source stopped by itself while recording: the bar says so until the session ends.
    bool isSoundLost() const { return m_isSoundLost; }
    void setSoundLost();

    // The lower frame rate the frames are read at now; none at the setting's.
    std::optional<int> reducedFrameRate() const { return m_reducedFrameRate; }
    void setReducedFrameRate(std::optional<int> framesPerSecond);

    // Folds one report of the engine (the largest absolute sample since the last one) into the level.
    void reportAudioLevel(float level);

    RecordingFormat format() const { return m_session.format; }
    bool showsAudioMeter() const { return m_session.showsAudioMeter; }
    const std::optional<QString>& stopShortcutHint() const { return m_session.stopShortcutHint; }
    const std::optional<QString>& annotateHoldSymbol() const { return m_session.annotateHoldSymbol; }
    bool cameraAvailable() const { return m_session.cameraAvailable; }
    // The format badge: "MP4", then "3840×2160" for a movie recorded smaller than the display and
    // the lower frame rate it is recorded at ("14 fps"), after a middle dot when both are told:
    // "MP4 3840×2160 · 14 fps".
    QString badgeText() const;

    // The drawing button's caption: why it is off while presentation mode draws, else "Draw", with
    // the hold-to-draw hint after a middle dot when that gesture is offered.
    QString annotateCaption() const;
    // The camera button's caption; the unavailable text in a session without a camera.
    QString cameraCaption() const;

Q_SIGNALS:
    void changed();

private:
    template <typename T> void assign(T& field, T value);

    const Localizer& m_texts;
    const Session m_session;
    double m_elapsed = 0;
    bool m_isPaused = false;
    bool m_isAnnotating = false;
    bool m_isAnnotateAvailable = true;
    bool m_isEffectsOn = false;
    bool m_isCameraOn = false;
    double m_audioLevel = 0;
    bool m_isSoundLost = false;
    std::optional<int> m_reducedFrameRate;
};

} // namespace tulvo

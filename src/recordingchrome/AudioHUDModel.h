#pragma once

// What the audio recording panel shows: the seconds on its clock, whether the recording is paused,
// the level of its meter, and the actions of its three buttons. The panel redraws on `changed`.
// Pausing also drops the level to 0; resuming leaves it there. Main thread.

#include <QObject>

#include <functional>

namespace tulvo {

class AudioHUDModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(double elapsed READ elapsed WRITE setElapsed NOTIFY changed)
    Q_PROPERTY(bool isPaused READ isPaused WRITE setPaused NOTIFY changed)
    Q_PROPERTY(double audioLevel READ audioLevel WRITE setAudioLevel NOTIFY changed)

public:
    explicit AudioHUDModel(QObject* parent = nullptr);

    double elapsed() const { return m_elapsed; }
    void setElapsed(double seconds);
    bool isPaused() const { return m_isPaused; }
    // True also sets the level to 0.
    void setPaused(bool paused);
    // 0...1.
    double audioLevel() const { return m_audioLevel; }
    void setAudioLevel(double level);

    // The buttons' actions; each does nothing until it is set. An empty function set here becomes
    // one that does nothing.
    void setActions(std::function<void()> onPause, std::function<void()> onStop,
                    std::function<void()> onDiscard);
    void pause() const { m_onPause(); }
    void stop() const { m_onStop(); }
    void discard() const { m_onDiscard(); }

Q_SIGNALS:
    void changed();

private:
    double m_elapsed = 0;
    bool m_isPaused = false;
    double m_audioLevel = 0;
    std::function<void()> m_onPause;
    std::function<void()> m_onStop;
    std::function<void()> m_onDiscard;
};

} // namespace tulvo

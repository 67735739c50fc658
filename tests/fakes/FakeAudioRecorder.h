#pragma once

// An audio-only recorder and its panel in memory, and a listener that keeps what a recorder
// reports. The recorder follows the recorder's rules (a start only from idle, pause and stop ignored
// while idle, each change of state told once) and keeps the question of a discard for the test to
// answer; the panel keeps what it was told.

#include "audiorecording/AudioRecorder.h"

#include <functional>
#include <optional>
#include <vector>

namespace tulvo {

class FakeAudioRecorder final : public AudioRecorder {
public:
    void setListener(Listener* value) override { listener = value; }
    State state() const override { return m_state; }
    void startRecording() override
    {
        ++starts;
        if (m_state != State::idle) return;
        if (failStartAtOnce) {
            if (listener) listener->recorderFailed(*failStartAtOnce);
            return;
        }
        lastFinishedValue.reset();
        setState(State::recording);
    }
    void stop(Ending ending) override
    {
        if (m_state == State::idle) return;
        stops.push_back(ending);
        setState(State::idle);
    }
    void togglePause() override
    {
        if (m_state == State::idle) return;
        ++pauseToggles;
        setState(m_state == State::recording ? State::paused : State::recording);
    }
    void confirmDiscard(std::function<void(bool discarded)> answered) override
    {
        if (m_state == State::idle) return;
        if (m_state == State::recording) togglePause();
        questions.push_back(std::move(answered));
    }
    std::optional<CaptureCardFinishedAudio> lastFinished() const override { return lastFinishedValue; }

    // Answers the oldest open question as the user would.
    void answer(bool discard)
    {
        auto answered = std::move(questions.front());
        questions.erase(questions.begin());
        if (discard) {
            stop(Ending::discard);
        } else if (m_state == State::paused) {
            togglePause();
        }
        if (answered) answered(discard);
    }
    void setState(State state)
    {
        if (state == m_state) return;
        m_state = state;
        if (listener) listener->recorderChanged(state);
    }

    Listener* listener = nullptr;
    int starts = 0;
    int pauseToggles = 0;
    std::vector<Ending> stops;
    std::vector<std::function<void(bool)>> questions;
    std::optional<CaptureCardFinishedAudio> lastFinishedValue;
    // A start that fails before it returns, with this description.
    std::optional<QString> failStartAtOnce;

private:
    State m_state = State::idle;
};

class AudioRecorderReports final : public AudioRecorder::Listener {
public:
    void recorderChanged(AudioRecorder::State state) override { states.push_back(state); }
    void recorderTicked(double seconds) override { ticks.push_back(seconds); }
    void recorderHeard(float level) override { levels.push_back(level); }
    void recorderFinished(const QUrl& file) override { finished.push_back(file); }
    void recorderFailed(const QString& description) override { failures.push_back(description); }

    std::vector<AudioRecorder::State> states;
    std::vector<double> ticks;
    std::vector<float> levels;
    std::vector<QUrl> finished;
    std::vector<QString> failures;
};

class FakeAudioRecordingDisplay final : public AudioRecordingDisplay {
public:
    void show(std::function<void()> pause, std::function<void()> stop, std::function<void()> discard) override
    {
        ++shows;
        visible = true;
        paused = false;
        elapsed = 0;
        level = 0;
        onPause = std::move(pause);
        onStop = std::move(stop);
        onDiscard = std::move(discard);
    }
    void close() override
    {
        if (visible) ++closes;
        visible = false;
    }
    void setPaused(bool value) override
    {
        paused = value;
        pausedHistory.push_back(value);
    }
    void update(double seconds) override { elapsed = seconds; }
    void report(float value) override { level = value; }

    int shows = 0;
    int closes = 0;
    bool visible = false;
    bool paused = false;
    std::vector<bool> pausedHistory;
    double elapsed = 0;
    float level = 0;
    std::function<void()> onPause;
    std::function<void()> onStop;
    std::function<void()> onDiscard;
};

} // namespace tulvo

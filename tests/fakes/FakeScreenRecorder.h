#pragma once

// A screen recorder in memory: it counts what it is asked and follows the recorder's one-button
// rules (idle toggles to counting down, counting down back to idle, recording or paused to stopping);
// the test sets any state it needs with setState, which tells onStateChange.

#include "capture/ScreenRecorder.h"

#include <vector>

namespace tulvo {

class FakeScreenRecorder final : public ScreenRecorder {
public:
    State state() const override { return m_state; }
    void toggle() override
    {
        ++toggles;
        switch (m_state) {
        case State::idle: setState(State::countingDown); break;
        case State::countingDown: setState(State::idle); break;
        case State::recording:
        case State::paused: setState(State::stopping); break;
        case State::starting:
        case State::stopping: break;
        }
    }
    void togglePause() override
    {
        ++pauseToggles;
        if (m_state == State::recording)
            setState(State::paused);
        else if (m_state == State::paused)
            setState(State::recording);
    }
    void beginFullScreen() override { ++fullScreenStarts; }
    void startFromPicker(const Pick& pick) override { picks.push_back(pick); }

    void setState(State state)
    {
        m_state = state;
        if (onStateChange) onStateChange();
    }

    int toggles = 0;
    int pauseToggles = 0;
    int fullScreenStarts = 0;
    std::vector<Pick> picks;

private:
    State m_state = State::idle;
};

} // namespace tulvo

#pragma once

// A screen recorder in memory: it counts what it is asked and keeps the session it was handed, which
// the test steps as the recorder would (run() takes it through the countdown, the engine's start
// and on to the state asked for); stop() and abortCountdown() step it as the recorder does.

#include "capture/ScreenRecorder.h"

#include <vector>

namespace tulvo {

class FakeScreenRecorder final : public ScreenRecorder {
public:
    using State = CaptureSession::State;

    void arm(Session& on, const Pick& pick) override
    {
        picks.push_back(pick);
        session = &on;
    }
    void armFullScreen(Session& on) override
    {
        ++fullScreenStarts;
        session = &on;
    }
    void abortCountdown() override
    {
        ++aborts;
        if (session) session->cancel();
    }
    void stop() override
    {
        ++stops;
        if (session) session->stop();
    }
    void togglePause() override { ++pauseToggles; }
    void release(Session& on) override
    {
        ++releases;
        if (session == &on) session = nullptr;
    }

    // Steps the armed session to `state` (countingDown, starting, capturing, paused or finishing).
    void run(State state)
    {
        if (!session) return;
        session->countDown();
        if (state == State::countingDown) return;
        session->launch();
        if (state == State::starting) return;
        session->record();
        if (state == State::paused) session->pause();
        if (state == State::finishing) session->stop();
    }

    Session* session = nullptr;
    std::vector<Pick> picks;
    int fullScreenStarts = 0;
    int aborts = 0;
    int stops = 0;
    int pauseToggles = 0;
    int releases = 0;
};

} // namespace tulvo

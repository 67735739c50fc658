#pragma once

// A recording's capture session in memory, as the capture coordinator runs it for the screen
// recorder: the steps go to a plain CaptureSession (so a step that does not fit is refused as it is
// in the program), and the test reads the states the recorder stepped through and what it handed
// back. open() starts a recording session as the coordinator does before it arms the recorder.

#include "capture/CaptureSession.h"
#include "capture/ScreenRecorder.h"

#include <QRectF>
#include <QUrl>

#include <utility>
#include <vector>

namespace tulvo {

class FakeRecordingSession final : public ScreenRecorder::Session {
public:
    using State = CaptureSession::State;

    // A recording session of `source`; a region or window one has its overlay up (selecting).
    bool open(CaptureSession::Source source = CaptureSession::Source::region)
    {
        if (!session.start(CaptureSession::Kind::recording, source).taken) return false;
        if (source != CaptureSession::Source::display) session.beginGrab();
        return true;
    }

    State recordingState() const override
    {
        if (session.kind() != CaptureSession::Kind::recording || !session.isRunning()) return State::idle;
        return session.state();
    }
    bool countDown() override { return step(session.countDown()); }
    bool launch() override { return step(session.launch()); }
    bool record() override { return step(session.record()); }
    bool pause() override { return step(session.pause()); }
    bool resume() override { return step(session.resume()); }
    bool stop() override { return step(session.stop()); }
    bool complete() override { return step(session.complete()); }
    bool cancel() override { return step(session.cancel()); }
    void ticked(double seconds) override { ticks.push_back(seconds); }
    void deliverFile(const QUrl& file) override { delivered.push_back(file); }
    void pinCapture(const QUrl& file, const QRectF& rect) override { pins.emplace_back(file, rect); }

    CaptureSession session;
    // The state after each step taken.
    std::vector<State> states;
    std::vector<double> ticks;
    std::vector<QUrl> delivered;
    std::vector<std::pair<QUrl, QRectF>> pins;

private:
    bool step(const CaptureSession::Step& step)
    {
        if (step.taken) states.push_back(session.state());
        return step.taken;
    }
};

} // namespace tulvo

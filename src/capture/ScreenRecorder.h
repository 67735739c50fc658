#pragma once

// The screen recorder as the capture coordinator drives it. A recording is a capture session of
// kind recording (CaptureSession): the coordinator opens it, has the target picked in the overlay or
// takes a whole display, and hands it to the recorder, which runs the countdown, the engine and the
// recording's own windows. The recorder keeps no state of its own: every step it takes (the
// countdown, the engine's start, recording, pause, resume, the stop, the end) is asked of the
// session, which answers whether it fits, and what the recording makes (its clock, its file, a pin
// of it) goes back through it. Declared here so that the capture coordinator needs nothing of the
// area that answers it (the recording session implements it).
//
// Coordinates: global ones are the desktop's logical pixels (root window space, y down). Main thread
// only: every call and every report.

#include "capture/CaptureSession.h"

#include <QRectF>
#include <QUrl>

#include <cstdint>
#include <optional>

namespace tulvo {

class ScreenRecorder {
public:
    // A region or window picked in the selection overlay's record mode and started from its armed
    // bar: where to record, the window when one was picked, and the options chosen on the bar.
    struct Pick {
        QRectF screenRect;
        std::optional<std::uint32_t> windowID;
        // An animated GIF rather than a movie.
        bool gif = false;
        // Pin the finished GIF over the recorded region.
        bool pinAfterGIF = false;

        bool operator==(const Pick&) const = default;
    };

    // The recording's capture session as the coordinator runs it for the recorder. Each step
    // answers whether the session took it; one that does not fit changes nothing.
    class Session {
    public:
        // The recording's state: idle when no recording session runs.
        virtual CaptureSession::State recordingState() const = 0;
        // The target is armed: the countdown runs.
        virtual bool countDown() = 0;
        // The engine is starting (after the countdown, or at once).
        virtual bool launch() = 0;
        // The engine has started: the recording runs.
        virtual bool record() = 0;
        virtual bool pause() = 0;
        virtual bool resume() = 0;
        // The recording stops; its delivery (or its throwing away) follows.
        virtual bool stop() = 0;
        // The stopped recording has been delivered.
        virtual bool complete() = 0;
        // Given up: an aborted countdown, a failed start, a recording thrown away or not delivered.
        virtual bool cancel() = 0;

        // The elapsed recorded seconds, every half second while the recording is on screen.
        virtual void ticked(double seconds) = 0;
        // A delivered file.
        virtual void deliverFile(const QUrl& file) = 0;
        // A delivered file to be pinned over the recorded rectangle.
        virtual void pinCapture(const QUrl& file, const QRectF& rect) = 0;

    protected:
        Session() = default;
        Session(const Session&) = default;
        Session& operator=(const Session&) = default;
        ~Session() = default;
    };

    virtual ~ScreenRecorder() = default;

    // Arms a recording of what the overlay picked, for `session` (selecting, or just opened for a
    // pick made in another mode's overlay). A pick that names no display the recorder can use is
    // refused with a beep and ends the session.
    virtual void arm(Session& session, const Pick& pick) = 0;
    // Arms a recording of the whole display under the pointer with the stored format and pin
    // option, for `session` (just opened, of a display).
    virtual void armFullScreen(Session& session) = 0;
    // Ends the countdown of the session's recording: nothing is recorded.
    virtual void abortCountdown() = 0;
    // Stops the recording (running, paused, or while its engine starts) and delivers it.
    virtual void stop() = 0;
    // Pauses a recording or resumes a paused one; nothing in any other state.
    virtual void togglePause() = 0;
    // The session is going (the coordinator with it, as the program quits): a recording under way
    // stops reporting to it and is finished and saved into the save folder as a stop would.
    virtual void release(Session& session) = 0;

protected:
    ScreenRecorder() = default;
    ScreenRecorder(const ScreenRecorder&) = default;
    ScreenRecorder& operator=(const ScreenRecorder&) = default;
};

} // namespace tulvo

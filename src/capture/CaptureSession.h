#pragma once

// One capture from the request to its end, as a plain value with no input or output: what kind of
// capture it is (a still image, a scrolling capture, a recording), what it takes (a region, a
// window, a display), where it stands, how many frames a lasting capture took, and whether the
// program's own chrome is off the screen. Every operation answers whether it was taken and what the
// driver must do with the chrome; an operation that does not fit the state changes nothing.
//
//   idle/done/cancelled --start--> preparing --beginGrab--> selecting (region, window)
//                                                       \-> capturing (display, still)
//   preparing/selecting --record--> capturing (scrolling: its target picked)
//   preparing/selecting --countDown--> countingDown --launch--> starting --record--> capturing
//                       \------------------launch-------------/                     (recording)
//   capturing --pause--> paused --resume--> capturing
//   selecting/capturing --finish--> finishing (a still result; also a lasting session's overlay
//                                              finished in a still mode)
//   starting/capturing/paused --stop--> finishing (lasting)
//   finishing --complete--> done                          any running state --cancel--> cancelled
//
// A still capture keeps the chrome hidden from its grab to its end: the picture is taken as the
// session opens and the frozen overlay covers the screen. A lasting capture hides the chrome while
// its target is picked in the frozen overlay; from then on it stays on screen with its chrome, which
// leaves the screen around each frame's grab only (a recording's engine grabs its frames itself, so
// its chrome stays). A start while a session runs is refused: the driver answers "busy".
//
// Used by one owner on one thread; copying is cheap.

#include <cstdint>

namespace tulvo {

class CaptureSession {
public:
    enum class Kind { still, scrolling, recording };
    enum class Source { region, window, display };
    enum class State {
        idle,
        preparing,
        selecting,
        // A recording's countdown, and its engine starting.
        countingDown,
        starting,
        capturing,
        paused,
        finishing,
        done,
        cancelled,
    };
    // What the driver does with the chrome after a step.
    enum class Chrome { keep, hide, show };

    struct Step {
        bool taken = false;
        Chrome chrome = Chrome::keep;

        bool operator==(const Step&) const = default;
    };

    // A new session: preparing (the countdown, the panel stepping aside). Refused while one runs.
    Step start(Kind kind, Source source);
    // The screen is about to be grabbed: the session's first picture (preparing) or a frame of a
    // lasting capture (capturing). Hides the chrome.
    Step beginGrab();
    // The grab has ended. A frame of a lasting capture counts and its chrome comes back; the first
    // picture leaves the chrome hidden while the user selects.
    Step endGrab();
    // A lasting capture runs, with its chrome on screen: a scrolling capture once its target is
    // picked (in the overlay, or before the session opened), a recording once its engine started.
    Step record();
    // A recording's target is chosen (in the overlay, or a whole display): its countdown runs, with
    // the chrome on screen.
    Step countDown();
    // A recording's engine is starting: after its countdown, or at once without one.
    Step launch();
    Step pause();
    Step resume();
    // A still capture has its result (selecting, or capturing for a display); a lasting session
    // whose overlay the user switched to a still mode ends with that capture's result (selecting).
    Step finish();
    // A lasting capture ends by the user's stop (a recording also while its engine starts).
    Step stop();
    // The result has been handed on.
    Step complete();
    // Given up (the user's cancel, a failed grab). Any running state.
    Step cancel();

    Kind kind() const { return m_kind; }
    Source source() const { return m_source; }
    State state() const { return m_state; }
    bool isRunning() const;
    bool isLasting() const { return m_kind != Kind::still; }
    bool isChromeHidden() const { return m_chromeHidden; }
    // A recording counting down, starting, running or paused: one the user can stop or abort.
    bool isRecording() const;
    // Frames a lasting capture has taken in this session.
    std::int64_t frames() const { return m_frames; }

private:
    Step moveTo(State state, Chrome chrome = Chrome::keep);
    // A recording's target is taken: `state` follows with the chrome back on screen.
    Step arm(State state);
    // Ends the session; the chrome comes back when it was hidden.
    Step end(State state);

    Kind m_kind = Kind::still;
    Source m_source = Source::region;
    State m_state = State::idle;
    bool m_chromeHidden = false;
    bool m_grabbing = false;
    std::int64_t m_frames = 0;
};

} // namespace tulvo

#pragma once

// One capture from the request to its end, as a plain value with no input or output: what kind of
// capture it is (a still image, a scrolling capture, a recording), what it takes (a region, a
// window, a display), where it stands, how many frames a lasting capture took, and whether the
// program's own chrome is off the screen. Every operation answers whether it was taken and what the
// driver must do with the chrome; an operation that does not fit the state changes nothing.
//
//   idle/done/cancelled --start--> preparing --beginGrab--> selecting (region, window)
//                                                       \-> capturing (display)
//   selecting --record--> capturing (lasting kinds)      capturing --pause--> paused --resume--> capturing
//   selecting/capturing --finish--> finishing (still)    capturing/paused --stop--> finishing (lasting)
//   finishing --complete--> done                          any running state --cancel--> cancelled
//
// A still capture keeps the chrome hidden from its grab to its end: the picture is taken as the
// session opens and the frozen overlay covers the screen. A lasting capture stays on screen with its
// chrome while it runs and hides it around each frame's grab only. A start while a session runs is
// refused: the driver answers "busy".
//
// Used by one owner on one thread; copying is cheap.

#include <cstdint>

namespace tulvo {

class CaptureSession {
public:
    enum class Kind { still, scrolling, recording };
    enum class Source { region, window, display };
    enum class State { idle, preparing, selecting, capturing, paused, finishing, done, cancelled };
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
    // The user chose what a lasting capture takes: it runs, with its chrome on screen.
    Step record();
    Step pause();
    Step resume();
    // A still capture has its result (selecting, or capturing for a display).
    Step finish();
    // A lasting capture ends by the user's stop.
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
    // Frames a lasting capture has taken in this session.
    std::int64_t frames() const { return m_frames; }

private:
    Step moveTo(State state, Chrome chrome = Chrome::keep);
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

#pragma once

// Runs the capture session (CaptureSession) of the program: one at a time, with the program's own
// chrome off the screen around every grab. The capture coordinator drives every capture through it:
// still captures, scrolling captures and recordings.
//
// A start while a session runs is answered, never dropped: the user hears "busy" in a toast, the
// capture log says so, and the caller gets false. A step that does not fit the session's state
// changes nothing and answers false.
//
// Main thread only.

#include "capture/CaptureSession.h"
#include "core/Lifetime.h"

#include <QString>

#include <functional>
#include <memory>

namespace tulvo {

class CaptureChrome;
class CaptureFeedback;
class Localizer;
class MainQueue;
class ScreenshotDiagnostics;

class CaptureSessionDriver {
public:
    // A window just taken off the screen may still show for a moment (the compositor's next frame,
    // the X server working through our requests): a grab waits this long after hiding one, unless
    // the window system tells sooner that the windows are gone; then it waits one frame of the
    // screen for what lay beneath to be drawn again. Whether they are gone is asked this often.
    static constexpr double kChromeSettleSeconds = 0.08;
    static constexpr double kRepaintSeconds = 0.017;
    static constexpr double kOffScreenPollSeconds = 0.004;
    // How long the busy answer shows.
    static constexpr double kBusyToastSeconds = 1.6;

    // Everything given by reference must outlive the driver.
    struct Deps {
        CaptureChrome& chrome;
        CaptureFeedback& feedback;
        ScreenshotDiagnostics& diagnostics;
        const Localizer& texts;
        std::shared_ptr<MainQueue> mainQueue;
    };

    explicit CaptureSessionDriver(Deps deps);
    // The chrome a running session hid comes back.
    ~CaptureSessionDriver();
    CaptureSessionDriver(const CaptureSessionDriver&) = delete;
    CaptureSessionDriver& operator=(const CaptureSessionDriver&) = delete;

    // Opens a session; while one runs, answers busy and returns false.
    bool start(CaptureSession::Kind kind, CaptureSession::Source source);
    // The busy answer of a refused start, for a capture refused by what runs it.
    void answerBusy(const QString& what);
    // Takes the chrome off the screen, then runs `grab`: before returning when none was on screen,
    // kRepaintSeconds after the chrome has told it is gone otherwise, kChromeSettleSeconds later at
    // the latest (never once the driver is gone). False, and `grab` never
    // runs, when the session cannot grab now.
    bool grab(std::function<void()> grab);
    // The grab has ended (a lasting capture's frame: its chrome comes back).
    bool grabbed();
    bool record();
    bool countDown();
    bool launch();
    bool pause();
    bool resume();
    bool finish();
    bool stop();
    bool complete();
    bool cancel();

    const CaptureSession& session() const { return m_session; }

private:
    // Carries out what a step asks of the chrome; true when hiding took a window off the screen.
    bool apply(const CaptureSession::Step& step);
    bool take(CaptureSession::Step (CaptureSession::*operation)());
    // Runs `grab` (once: the first of the settling time and this) one repaint after the chrome is
    // gone.
    void grabOnceOffScreen(std::shared_ptr<std::function<void()>> grab);

    Deps m_deps;
    CaptureSession m_session;
    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo

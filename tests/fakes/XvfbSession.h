#pragma once

// A private X display for tests: an Xvfb server on a free display number with the openbox window
// manager, and helpers to run X clients (xclip, xdotool, ...) against it.
//
// Starting a session sets DISPLAY in this process's environment (children inherit it); ending it
// stops both servers and restores DISPLAY. Each test process gets its own display, so tests may run
// in parallel. Starting one takes a while: the cases of a test suite share one (SuiteXvfbSession),
// which is reset between them.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

// A bare Xvfb on a free display number with `arguments` (the screen, extensions, ...), in a process
// group of its own that dies with this process; returns once it reports its display. Its process id
// and ":N", or a readable reason (nothing is left running then). The caller ends it.
struct StartedXvfb {
    pid_t pid = -1;
    QString display;
};
std::expected<StartedXvfb, QString> startXvfb(const QStringList& arguments, double timeoutSeconds);

class XvfbSession {
public:
    // Starts Xvfb (1280x800, 24 bits) and openbox and waits until both are ready; a readable
    // reason when either cannot be started in time.
    static std::expected<std::unique_ptr<XvfbSession>, QString> start(double timeoutSeconds = 30.0);

    ~XvfbSession();
    XvfbSession(const XvfbSession&) = delete;
    XvfbSession& operator=(const XvfbSession&) = delete;

    // ":N"
    QString display() const { return m_display; }

    // Brings the desktop back to how a fresh session starts, for the next test on it: nobody owns
    // the clipboard or the primary selection (xclip copies still serving them end), no client window
    // is left (the clients of those still there are disconnected by force) and none is active. The
    // reason when the desktop does not settle in time.
    std::expected<void, QString> reset(double timeoutSeconds = 20.0);

private:
    XvfbSession() = default;
    void stop();

    QString m_display;
    pid_t m_serverPid = -1;
    pid_t m_windowManagerPid = -1;
    std::optional<QByteArray> m_previousDisplay;
};

// One session for all the cases of a test suite. The first case that asks starts it; a failure to
// start is kept and given to every later case without trying again. Each case gets it reset. The
// fixture ends it in TearDownTestSuite:
//
//     static void TearDownTestSuite() { x11.end(); }
//     static inline SuiteXvfbSession x11;
//     void SetUp() override { auto s = x11.acquire(); ASSERT_TRUE(s) << s.error().toStdString(); ... }
class SuiteXvfbSession {
public:
    std::expected<XvfbSession*, QString> acquire();
    void end();

private:
    std::unique_ptr<XvfbSession> m_session;
    std::optional<QString> m_failure;
};

struct ChildRun {
    // False when the program could not be started or did not finish in time (it was killed).
    bool finished = false;
    int exitCode = -1;
    QByteArray output;
};

enum class ChildOutput {
    capture,
    // For programs that leave a background process holding their output open (xclip -i).
    discard,
};

// Runs a program with arguments, feeding it `input`, and waits for it with a deadline.
ChildRun runChild(const QString& program, const QStringList& arguments, const QByteArray& input = {},
                  double timeoutSeconds = 20.0, ChildOutput output = ChildOutput::capture);

// Polls `condition` until it holds or the deadline passes; the last answer of `condition`.
bool waitUntil(const std::function<bool()>& condition, double timeoutSeconds = 20.0);

// Has the window manager activate a window (an id as xdotool takes it) until `isActive` says it is:
// a window manager that has just started or is busy may drop a request, so it is asked again.
bool activateWindow(const QString& windowID, const std::function<bool()>& isActive,
                    double timeoutSeconds = 20.0);
// The same, until the window manager names the window as the active one (_NET_ACTIVE_WINDOW).
bool activateWindow(const QString& windowID, double timeoutSeconds = 20.0);

} // namespace tulvo

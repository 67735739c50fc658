#include "fakes/XvfbSession.h"

#include <QFile>
#include <QStandardPaths>

#include <xcb/res.h>
#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tulvo {

namespace xvfb_session_detail {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

constexpr auto kPollInterval = 20ms;
constexpr auto kStopGrace = 10s;

SteadyClock::time_point deadlineAfter(double seconds)
{
    return SteadyClock::now() +
           std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(seconds));
}

int millisecondsUntil(SteadyClock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

struct ChildPipes {
    int input = -1;  // child's stdin
    int output = -1; // child's stdout
};

// Starts `path` with `arguments`. The child joins process group `group` (0: a group of its own), dies
// with this process, reads stdin from `input` and writes stdout to `output` (-1: /dev/null); stderr
// always goes to /dev/null. `keepFd` stays open across exec. Everything the child needs is prepared
// before fork, so the child only calls async-signal-safe functions.
pid_t spawn(const QString& path, const QStringList& arguments, pid_t group, int input = -1, int output = -1,
            int keepFd = -1)
{
    std::vector<QByteArray> strings{QFile::encodeName(path)};
    for (const QString& argument : arguments)
        strings.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& string : strings)
        argv.push_back(string.data());
    argv.push_back(nullptr);

    const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devNull < 0) return -1;
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, group);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
        ::dup2(input >= 0 ? input : devNull, STDIN_FILENO);
        ::dup2(output >= 0 ? output : devNull, STDOUT_FILENO);
        ::dup2(devNull, STDERR_FILENO);
        if (keepFd >= 0) ::fcntl(keepFd, F_SETFD, 0);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(devNull);
    // Also set from here, so the group exists whichever process runs first.
    if (pid > 0) ::setpgid(pid, group == 0 ? pid : group);
    return pid;
}

bool acceptsConnections(const QString& displayNumber)
{
    const QByteArray path = "/tmp/.X11-unix/X" + displayNumber.toLatin1();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= qsizetype(sizeof(address.sun_path))) return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return connected;
}

bool hasExited(pid_t pid)
{
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == pid;
}

void ignoreBrokenPipes()
{
    static std::once_flag once;
    std::call_once(once, [] { ::signal(SIGPIPE, SIG_IGN); });
}

// A client connection that watches the root window's properties, for waiting on the window
// manager: each check reads the current state, and between checks the connection sleeps until the
// server reports a change.
class RootWatcher {
public:
    explicit RootWatcher(const QString& display)
        : m_conn(xcb_connect(display.toLatin1().constData(), nullptr))
    {
        if (xcb_connection_has_error(m_conn)) return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(m_conn, m_root, XCB_CW_EVENT_MASK, &mask);
    }
    ~RootWatcher() { xcb_disconnect(m_conn); }
    RootWatcher(const RootWatcher&) = delete;
    RootWatcher& operator=(const RootWatcher&) = delete;

    bool isConnected() const { return !xcb_connection_has_error(m_conn); }
    xcb_connection_t* connection() const { return m_conn; }
    xcb_window_t root() const { return m_root; }

    xcb_atom_t atom(const char* name) const
    {
        auto* reply = xcb_intern_atom_reply(
            m_conn, xcb_intern_atom(m_conn, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    bool hasRootProperty(xcb_atom_t property) const
    {
        auto* reply = xcb_get_property_reply(
            m_conn, xcb_get_property(m_conn, 0, m_root, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr);
        const bool set = reply && reply->type != XCB_ATOM_NONE;
        std::free(reply);
        return set;
    }

    // The 32-bit values of a root window property; empty when it is not set.
    // The process behind a window's client, as the server knows it (the X Resource extension).
    std::optional<pid_t> clientProcess(xcb_window_t window) const
    {
        const xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        xcb_generic_error_t* error = nullptr;
        xcb_res_query_client_ids_reply_t* reply =
            xcb_res_query_client_ids_reply(m_conn, xcb_res_query_client_ids(m_conn, 1, &spec), &error);
        std::free(error);
        std::optional<pid_t> pid;
        if (reply) {
            for (auto ids = xcb_res_query_client_ids_ids_iterator(reply); ids.rem > 0 && !pid;
                 xcb_res_client_id_value_next(&ids))
                if ((ids.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) &&
                    xcb_res_client_id_value_value_length(ids.data) >= 1)
                    pid = static_cast<pid_t>(*xcb_res_client_id_value_value(ids.data));
            std::free(reply);
        }
        return pid;
    }

    std::vector<uint32_t> rootProperty(xcb_atom_t property) const
    {
        auto* reply = xcb_get_property_reply(
            m_conn, xcb_get_property(m_conn, 0, m_root, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
            nullptr);
        std::vector<uint32_t> values;
        if (reply && reply->format == 32) {
            const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            values.assign(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return values;
    }

    xcb_window_t selectionOwner(xcb_atom_t selection) const
    {
        auto* reply =
            xcb_get_selection_owner_reply(m_conn, xcb_get_selection_owner(m_conn, selection), nullptr);
        const xcb_window_t owner = reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
        std::free(reply);
        return owner;
    }

    // Checks `condition` after each batch of events (property changes, errors of requests sent
    // without a reply) until it holds or the deadline passes.
    bool waitFor(const std::function<bool()>& condition, SteadyClock::time_point deadline)
    {
        while (isConnected()) {
            if (condition()) return true;
            bool queued = false;
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_conn)) {
                std::free(event);
                queued = true;
            }
            if (queued) continue;
            pollfd reader{xcb_get_file_descriptor(m_conn), POLLIN, 0};
            const int ready = ::poll(&reader, 1, millisecondsUntil(deadline));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) return condition();
        }
        return false;
    }

private:
    xcb_connection_t* m_conn;
    xcb_window_t m_root = XCB_WINDOW_NONE;
};

} // namespace xvfb_session_detail

std::expected<StartedXvfb, QString> startXvfb(const QStringList& arguments, double timeoutSeconds)
{
    using namespace xvfb_session_detail;
    const auto deadline = deadlineAfter(timeoutSeconds);
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) return std::unexpected(QStringLiteral("Xvfb is not installed"));

    // Xvfb picks a free display number and writes it to this pipe once it listens.
    int displayPipe[2];
    if (::pipe2(displayPipe, O_CLOEXEC) != 0) return std::unexpected(QStringLiteral("pipe failed"));
    const pid_t pid =
        spawn(xvfb, QStringList{QStringLiteral("-displayfd"), QString::number(displayPipe[1])} + arguments, 0,
              -1, -1, displayPipe[1]);
    ::close(displayPipe[1]);
    if (pid <= 0) {
        ::close(displayPipe[0]);
        return std::unexpected(QStringLiteral("Xvfb could not be started"));
    }

    QByteArray number;
    while (!number.endsWith('\n')) {
        pollfd reader{displayPipe[0], POLLIN, 0};
        if (::poll(&reader, 1, millisecondsUntil(deadline)) <= 0) break;
        char buffer[32];
        const ssize_t got = ::read(displayPipe[0], buffer, sizeof(buffer));
        if (got <= 0) break;
        number.append(buffer, got);
    }
    ::close(displayPipe[0]);
    number = number.trimmed();
    if (number.isEmpty()) {
        ::kill(-pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return std::unexpected(QStringLiteral("Xvfb did not report a display in time"));
    }
    return StartedXvfb{pid, QLatin1Char(':') + QString::fromLatin1(number)};
}

std::expected<std::unique_ptr<XvfbSession>, QString> XvfbSession::start(double timeoutSeconds)
{
    using namespace xvfb_session_detail;
    const auto deadline = deadlineAfter(timeoutSeconds);

    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (openbox.isEmpty()) return std::unexpected(QStringLiteral("openbox is not installed"));

    std::unique_ptr<XvfbSession> session(new XvfbSession);

    auto server = startXvfb({QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x800x24"),
                             QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")},
                            millisecondsUntil(deadline) / 1000.0);
    if (!server) return std::unexpected(server.error());
    session->m_serverPid = server->pid;
    session->m_display = server->display;
    const QByteArray number = server->display.mid(1).toLatin1();

    if (!waitUntil([&] { return acceptsConnections(QString::fromLatin1(number)); },
                   millisecondsUntil(deadline) / 1000.0))
        return std::unexpected(
            QStringLiteral("Xvfb does not accept connections on %1").arg(session->m_display));

    if (qEnvironmentVariableIsSet("DISPLAY")) session->m_previousDisplay = qgetenv("DISPLAY");
    qputenv("DISPLAY", session->m_display.toLatin1());

    // openbox takes the screen long before it handles requests (it loads its settings and theme
    // first); its startup command runs once it does, and marks the root window.
    const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
    if (xprop.isEmpty()) return std::unexpected(QStringLiteral("xprop is not installed"));
    RootWatcher watcher(session->m_display);
    const char* const readyName = "_TULVO_TEST_WM_READY";
    const xcb_atom_t ready = watcher.atom(readyName);
    session->m_windowManagerPid =
        spawn(openbox,
              {QStringLiteral("--startup"),
               QStringLiteral("%1 -root -f %2 8s -set %2 ready").arg(xprop, readyName)},
              session->m_serverPid);
    if (session->m_windowManagerPid <= 0)
        return std::unexpected(QStringLiteral("openbox could not be started"));
    const bool managed =
        watcher.isConnected() && watcher.waitFor([&] { return watcher.hasRootProperty(ready); }, deadline);
    if (!managed)
        return std::unexpected(QStringLiteral("openbox did not manage %1 in time").arg(session->m_display));
    return session;
}

XvfbSession::~XvfbSession()
{
    stop();
}

void XvfbSession::stop()
{
    using namespace xvfb_session_detail;
    if (m_serverPid > 0) {
        // The window manager shares the server's process group.
        ::kill(-m_serverPid, SIGTERM);
        std::vector<pid_t> children{m_serverPid};
        if (m_windowManagerPid > 0) children.push_back(m_windowManagerPid);
        const auto deadline = SteadyClock::now() + kStopGrace;
        std::erase_if(children, [&](pid_t pid) {
            while (SteadyClock::now() < deadline) {
                if (hasExited(pid)) return true;
                std::this_thread::sleep_for(kPollInterval);
            }
            return false;
        });
        if (!children.empty()) ::kill(-m_serverPid, SIGKILL);
        for (pid_t pid : children)
            ::waitpid(pid, nullptr, 0);
        m_serverPid = m_windowManagerPid = -1;
    }
    if (!m_display.isEmpty()) {
        if (m_previousDisplay)
            qputenv("DISPLAY", *m_previousDisplay);
        else
            qunsetenv("DISPLAY");
        m_display.clear();
    }
}

std::expected<void, QString> XvfbSession::reset(double timeoutSeconds)
{
    using namespace xvfb_session_detail;
    const auto deadline = deadlineAfter(timeoutSeconds);
    RootWatcher watcher(m_display);
    if (!watcher.isConnected()) return std::unexpected(QStringLiteral("cannot connect to %1").arg(m_display));
    xcb_connection_t* conn = watcher.connection();
    const xcb_atom_t clipboard = watcher.atom("CLIPBOARD");
    const xcb_atom_t clientList = watcher.atom("_NET_CLIENT_LIST");
    const xcb_atom_t activeWindow = watcher.atom("_NET_ACTIVE_WINDOW");

    for (const xcb_atom_t selection : {clipboard, xcb_atom_t(XCB_ATOM_PRIMARY)})
        xcb_set_selection_owner(conn, XCB_WINDOW_NONE, selection, XCB_CURRENT_TIME);
    // The windows of other programs. A window of this test program that the window manager still
    // lists (its destruction not yet seen under load) is left alone: killing its client would cut
    // the program's own connection to the display.
    const auto othersWindows = [&] {
        std::vector<uint32_t> others;
        for (const uint32_t window : watcher.rootProperty(clientList))
            if (watcher.clientProcess(window) != ::getpid()) others.push_back(window);
        return others;
    };
    // The clients of windows still listed are usually gone already (their windows go with them): the
    // errors for those come back as events and are dropped.
    for (const uint32_t window : othersWindows())
        xcb_kill_client(conn, window);
    xcb_flush(conn);

    // What is left over; empty once the desktop is as fresh.
    const auto leftOver = [&] {
        QStringList left;
        if (const auto clients = othersWindows(); !clients.empty())
            left << QStringLiteral("%1 client windows").arg(clients.size());
        if (watcher.selectionOwner(clipboard)) left << QStringLiteral("a clipboard owner");
        if (watcher.selectionOwner(XCB_ATOM_PRIMARY)) left << QStringLiteral("a primary selection owner");
        return left;
    };
    if (!watcher.waitFor([&] { return leftOver().isEmpty(); }, deadline))
        return std::unexpected(QStringLiteral("the desktop on %1 did not settle: %2 left")
                                   .arg(m_display, leftOver().join(u", ")));
    // openbox keeps naming the last active window after it is gone; a fresh desktop names none.
    xcb_delete_property(conn, watcher.root(), activeWindow);
    if (!watcher.waitFor([&] { return watcher.rootProperty(activeWindow).empty(); }, deadline))
        return std::unexpected(QStringLiteral("the active window on %1 is still named").arg(m_display));
    return {};
}

std::expected<XvfbSession*, QString> SuiteXvfbSession::acquire()
{
    if (m_failure) return std::unexpected(*m_failure);
    if (!m_session) {
        auto started = XvfbSession::start();
        if (!started) {
            m_failure = started.error();
            return std::unexpected(*m_failure);
        }
        m_session = std::move(*started);
        return m_session.get();
    }
    if (auto reset = m_session->reset(); !reset) return std::unexpected(reset.error());
    return m_session.get();
}

void SuiteXvfbSession::end()
{
    m_session.reset();
    m_failure.reset();
}

ChildRun runChild(const QString& program, const QStringList& arguments, const QByteArray& input,
                  double timeoutSeconds, ChildOutput output)
{
    using namespace xvfb_session_detail;
    ignoreBrokenPipes();
    const auto deadline = deadlineAfter(timeoutSeconds);

    const QString path = program.contains(u'/') ? program : QStandardPaths::findExecutable(program);
    if (path.isEmpty()) return {};

    int inputPipe[2];
    int outputPipe[2] = {-1, -1};
    if (::pipe2(inputPipe, O_CLOEXEC) != 0) return {};
    if (output == ChildOutput::capture && ::pipe2(outputPipe, O_CLOEXEC) != 0) {
        ::close(inputPipe[0]);
        ::close(inputPipe[1]);
        return {};
    }
    const pid_t pid = spawn(path, arguments, 0, inputPipe[0], outputPipe[1]);
    ::close(inputPipe[0]);
    if (outputPipe[1] >= 0) ::close(outputPipe[1]);
    int inputFd = inputPipe[1];
    int outputFd = outputPipe[0];
    if (pid <= 0) {
        ::close(inputFd);
        if (outputFd >= 0) ::close(outputFd);
        return {};
    }

    ChildRun run;
    qsizetype written = 0;
    if (input.isEmpty()) {
        ::close(inputFd);
        inputFd = -1;
    } else {
        ::fcntl(inputFd, F_SETFL, O_NONBLOCK);
    }
    if (outputFd >= 0) ::fcntl(outputFd, F_SETFL, O_NONBLOCK);

    int status = 0;
    bool exited = false;
    while (SteadyClock::now() < deadline) {
        std::vector<pollfd> fds;
        if (inputFd >= 0) fds.push_back({inputFd, POLLOUT, 0});
        if (outputFd >= 0) fds.push_back({outputFd, POLLIN, 0});
        if (fds.empty()) {
            // Nothing left to feed or read: wait for the exit.
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                exited = true;
                break;
            }
            std::this_thread::sleep_for(kPollInterval);
            continue;
        }
        ::poll(fds.data(), fds.size(), std::min(millisecondsUntil(deadline), 100));
        if (inputFd >= 0) {
            const ssize_t n = ::write(inputFd, input.constData() + written, size_t(input.size() - written));
            if (n > 0) written += n;
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) {
                ::close(inputFd);
                inputFd = -1;
            }
        }
        if (outputFd >= 0) {
            char buffer[65536];
            const ssize_t n = ::read(outputFd, buffer, sizeof(buffer));
            if (n > 0) run.output.append(buffer, n);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
                ::close(outputFd);
                outputFd = -1;
            }
        }
    }
    if (inputFd >= 0) ::close(inputFd);
    if (outputFd >= 0) ::close(outputFd);
    if (!exited) {
        if (::waitpid(pid, &status, WNOHANG) != pid) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return run;
        }
    }
    run.finished = true;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

bool waitUntil(const std::function<bool()>& condition, double timeoutSeconds)
{
    using namespace xvfb_session_detail;
    const auto deadline = deadlineAfter(timeoutSeconds);
    while (true) {
        if (condition()) return true;
        if (SteadyClock::now() >= deadline) return false;
        std::this_thread::sleep_for(kPollInterval);
    }
}

bool activateWindow(const QString& windowID, const std::function<bool()>& isActive, double timeoutSeconds)
{
    return waitUntil(
        [&] {
            if (isActive()) return true;
            runChild(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), windowID});
            return waitUntil(isActive, 1.0);
        },
        timeoutSeconds);
}

bool activateWindow(const QString& windowID, double timeoutSeconds)
{
    const auto isActive = [&] {
        const ChildRun run = runChild(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")});
        return run.finished && run.exitCode == 0 && run.output.trimmed() == windowID.toLatin1();
    };
    return activateWindow(windowID, isActive, timeoutSeconds);
}

} // namespace tulvo

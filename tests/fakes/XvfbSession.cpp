#include "fakes/XvfbSession.h"

#include <QFile>
#include <QStandardPaths>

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

} // namespace xvfb_session_detail

std::expected<std::unique_ptr<XvfbSession>, QString> XvfbSession::start(double timeoutSeconds)
{
    using namespace xvfb_session_detail;
    const auto deadline = deadlineAfter(timeoutSeconds);

    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (xvfb.isEmpty()) return std::unexpected(QStringLiteral("Xvfb is not installed"));
    if (openbox.isEmpty()) return std::unexpected(QStringLiteral("openbox is not installed"));

    std::unique_ptr<XvfbSession> session(new XvfbSession);

    // Xvfb picks a free display number and writes it to this pipe once it listens.
    int displayPipe[2];
    if (::pipe2(displayPipe, O_CLOEXEC) != 0) return std::unexpected(QStringLiteral("pipe failed"));
    session->serverPid_ =
        spawn(xvfb,
              {QStringLiteral("-displayfd"), QString::number(displayPipe[1]), QStringLiteral("-screen"),
               QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
               QStringLiteral("tcp"), QStringLiteral("-noreset")},
              0, -1, -1, displayPipe[1]);
    ::close(displayPipe[1]);
    if (session->serverPid_ <= 0) {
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
    if (number.isEmpty()) return std::unexpected(QStringLiteral("Xvfb did not report a display in time"));
    session->display_ = QLatin1Char(':') + QString::fromLatin1(number);

    if (!waitUntil([&] { return acceptsConnections(QString::fromLatin1(number)); },
                   millisecondsUntil(deadline) / 1000.0))
        return std::unexpected(
            QStringLiteral("Xvfb does not accept connections on %1").arg(session->display_));

    if (qEnvironmentVariableIsSet("DISPLAY")) session->previousDisplay_ = qgetenv("DISPLAY");
    qputenv("DISPLAY", session->display_.toLatin1());

    session->windowManagerPid_ = spawn(openbox, {}, session->serverPid_);
    if (session->windowManagerPid_ <= 0)
        return std::unexpected(QStringLiteral("openbox could not be started"));
    const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
    if (xprop.isEmpty()) return std::unexpected(QStringLiteral("xprop is not installed"));
    const bool managed = waitUntil(
        [&] {
            const ChildRun run =
                runChild(xprop, {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
            return run.finished && run.exitCode == 0 && run.output.contains("window id #");
        },
        millisecondsUntil(deadline) / 1000.0);
    if (!managed)
        return std::unexpected(QStringLiteral("openbox did not manage %1 in time").arg(session->display_));
    return session;
}

XvfbSession::~XvfbSession()
{
    stop();
}

void XvfbSession::stop()
{
    using namespace xvfb_session_detail;
    if (serverPid_ > 0) {
        // The window manager shares the server's process group.
        ::kill(-serverPid_, SIGTERM);
        std::vector<pid_t> children{serverPid_};
        if (windowManagerPid_ > 0) children.push_back(windowManagerPid_);
        const auto deadline = SteadyClock::now() + kStopGrace;
        std::erase_if(children, [&](pid_t pid) {
            while (SteadyClock::now() < deadline) {
                if (hasExited(pid)) return true;
                std::this_thread::sleep_for(kPollInterval);
            }
            return false;
        });
        if (!children.empty()) ::kill(-serverPid_, SIGKILL);
        for (pid_t pid : children)
            ::waitpid(pid, nullptr, 0);
        serverPid_ = windowManagerPid_ = -1;
    }
    if (!display_.isEmpty()) {
        if (previousDisplay_)
            qputenv("DISPLAY", *previousDisplay_);
        else
            qunsetenv("DISPLAY");
        display_.clear();
    }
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

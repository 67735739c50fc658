#include "fakes/PlainXvfb.h"

#include <QByteArray>
#include <QFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <vector>

namespace tulvo {

std::expected<std::unique_ptr<PlainXvfb>, QString>
PlainXvfb::start(const QString& screen, const QStringList& extraArguments, double timeoutSeconds)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) return std::unexpected(QStringLiteral("Xvfb is not installed"));

    // Xvfb picks a free display number and writes it to this pipe once it accepts connections.
    int displayPipe[2];
    if (::pipe2(displayPipe, O_CLOEXEC) != 0) return std::unexpected(QStringLiteral("pipe failed"));
    QStringList arguments{QStringLiteral("-displayfd"),
                          QString::number(displayPipe[1]),
                          QStringLiteral("-screen"),
                          QStringLiteral("0"),
                          screen,
                          QStringLiteral("-nolisten"),
                          QStringLiteral("tcp")};
    arguments << extraArguments;
    std::vector<QByteArray> strings{QFile::encodeName(xvfb)};
    for (const QString& argument : arguments)
        strings.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& string : strings)
        argv.push_back(string.data());
    argv.push_back(nullptr);
    const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devNull < 0) {
        ::close(displayPipe[0]);
        ::close(displayPipe[1]);
        return std::unexpected(QStringLiteral("/dev/null cannot be opened"));
    }

    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
        ::dup2(devNull, STDIN_FILENO);
        ::dup2(devNull, STDOUT_FILENO);
        ::dup2(devNull, STDERR_FILENO);
        ::fcntl(displayPipe[1], F_SETFD, 0);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(devNull);
    ::close(displayPipe[1]);
    if (pid < 0) {
        ::close(displayPipe[0]);
        return std::unexpected(QStringLiteral("Xvfb could not be started"));
    }
    std::unique_ptr<PlainXvfb> server(new PlainXvfb);
    server->m_pid = pid;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    QByteArray number;
    while (!number.endsWith('\n')) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd reader{displayPipe[0], POLLIN, 0};
        if (left.count() <= 0 || ::poll(&reader, 1, int(left.count())) <= 0) break;
        char buffer[32];
        const ssize_t got = ::read(displayPipe[0], buffer, sizeof(buffer));
        if (got <= 0) break;
        number.append(buffer, got);
    }
    ::close(displayPipe[0]);
    number = number.trimmed();
    if (number.isEmpty()) return std::unexpected(QStringLiteral("Xvfb did not report a display in time"));
    server->m_display = QLatin1Char(':') + QString::fromLatin1(number);
    return server;
}

PlainXvfb::~PlainXvfb()
{
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
}

} // namespace tulvo

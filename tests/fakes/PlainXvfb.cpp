#include "fakes/PlainXvfb.h"

#include "fakes/XvfbSession.h"

#include <signal.h>
#include <sys/wait.h>

namespace tulvo {

std::expected<std::unique_ptr<PlainXvfb>, QString>
PlainXvfb::start(const QString& screen, const QStringList& extraArguments, double timeoutSeconds)
{
    auto started = startXvfb(QStringList{QStringLiteral("-screen"), QStringLiteral("0"), screen,
                                         QStringLiteral("-nolisten"), QStringLiteral("tcp")} +
                                 extraArguments,
                             timeoutSeconds);
    if (!started) return std::unexpected(started.error());
    std::unique_ptr<PlainXvfb> server(new PlainXvfb);
    server->m_pid = started->pid;
    server->m_display = started->display;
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

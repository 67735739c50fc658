#include "diagnostics/QuitOnSignal.h"

#include "diagnostics/LaunchDiagnosticsInternal.h"

#include <QSocketNotifier>

#include <array>

#include <fcntl.h>
#include <unistd.h>

namespace tulvo::quit_on_signal_detail {

// One pipe for the life of the process, never closed: a signal handler that read the write end just
// before an object went away still writes into this pipe and nowhere else.
const std::array<int, 2>& processPipe()
{
    static const std::array<int, 2> ends = [] {
        std::array<int, 2> made{-1, -1};
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) made = {fds[0], fds[1]};
        return made;
    }();
    return ends;
}

// Whether bytes were waiting.
bool drainPipe(int fd)
{
    char bytes[16];
    bool any = false;
    while (::read(fd, bytes, sizeof bytes) > 0)
        any = true;
    return any;
}

} // namespace tulvo::quit_on_signal_detail

namespace tulvo {

QuitOnSignal::QuitOnSignal(std::function<void()> onQuit, QObject* parent)
    : QObject(parent), m_onQuit(std::move(onQuit))
{
    const auto& ends = quit_on_signal_detail::processPipe();
    if (ends[0] < 0) return;
    m_readFD = ends[0];
    m_writeFD = ends[1];
    // A wake-up meant for an earlier object is not a request to this one.
    quit_on_signal_detail::drainPipe(m_readFD);
    m_notifier = new QSocketNotifier(m_readFD, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitOnSignal::drain);
    launch_detail::g_quitPipeFD.store(m_writeFD);
}

QuitOnSignal::~QuitOnSignal()
{
    if (m_writeFD >= 0) launch_detail::g_quitPipeFD.store(-1);
    delete m_notifier;
}

void QuitOnSignal::drain()
{
    if (quit_on_signal_detail::drainPipe(m_readFD) && m_onQuit) m_onQuit();
}

} // namespace tulvo

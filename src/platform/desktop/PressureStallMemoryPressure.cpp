#include "platform/desktop/PressureStallMemoryPressure.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tulvo {

struct PressureStallMemoryPressure::State {
    int fd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    std::map<std::uint64_t, std::function<void()>> observers;
    std::uint64_t nextID = 0;

    void notify()
    {
        // A handler may end its own or another subscription: call a copy.
        std::vector<std::function<void()>> handlers;
        handlers.reserve(observers.size());
        for (const auto& [id, handler] : observers)
            handlers.push_back(handler);
        for (const auto& handler : handlers)
            if (handler) handler();
    }
};

QByteArray PressureStallMemoryPressure::triggerLine()
{
    // The kernel wants the terminating NUL as part of the write.
    QByteArray line = "some " + QByteArray::number(static_cast<qlonglong>(kStallMicroseconds)) + ' ' +
                      QByteArray::number(static_cast<qlonglong>(kWindowMicroseconds));
    line.append('\0');
    return line;
}

PressureStallMemoryPressure::PressureStallMemoryPressure(QString path) : m_state(std::make_shared<State>())
{
    const QByteArray encoded = path.toLocal8Bit();
    const int fd = ::open(encoded.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return;
    const QByteArray line = triggerLine();
    ssize_t written = -1;
    do {
        written = ::write(fd, line.constData(), static_cast<size_t>(line.size()));
    } while (written < 0 && errno == EINTR);
    if (written != line.size()) {
        ::close(fd);
        return;
    }
    m_state->fd = fd;
    // The kernel signals a crossed threshold as priority data (POLLPRI).
    m_state->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Exception);
    std::weak_ptr<State> weak = m_state;
    QObject::connect(m_state->notifier.get(), &QSocketNotifier::activated, [weak] {
        if (const auto state = weak.lock()) state->notify();
    });
}

PressureStallMemoryPressure::~PressureStallMemoryPressure()
{
    m_state->notifier.reset();
    if (m_state->fd >= 0) ::close(m_state->fd);
    m_state->fd = -1;
    m_state->observers.clear();
}

bool PressureStallMemoryPressure::isAvailable() const
{
    return m_state->fd >= 0;
}

Subscription PressureStallMemoryPressure::observe(std::function<void()> onPressure)
{
    const std::uint64_t id = m_state->nextID++;
    m_state->observers.emplace(id, std::move(onPressure));
    return Subscription([weak = std::weak_ptr<State>(m_state), id] {
        if (const auto state = weak.lock()) state->observers.erase(id);
    });
}

} // namespace tulvo

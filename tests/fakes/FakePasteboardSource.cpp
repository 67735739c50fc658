#include "fakes/FakePasteboardSource.h"

#include <utility>

namespace tulvo {

FakePasteboardSource::FakePasteboardSource(int changeCount) : m_changeCount(changeCount)
{
    m_snapshot.changeCount = changeCount;
}

int FakePasteboardSource::changeCount() const
{
    std::lock_guard lock(m_mutex);
    ++m_changeCountQueries;
    return m_changeCount;
}

RawPasteboard FakePasteboardSource::read()
{
    std::shared_ptr<ReadGate> gate;
    RawPasteboard snapshot;
    {
        std::lock_guard lock(m_mutex);
        gate = m_gate;
        snapshot = m_snapshot;
    }
    if (gate) gate->pass();
    std::lock_guard lock(m_mutex);
    ++m_reads;
    return snapshot;
}

ContentRead FakePasteboardSource::readContent()
{
    ContentRead read{this->read(), {}};
    std::shared_ptr<ReadGate> gate;
    {
        std::lock_guard lock(m_mutex);
        gate = m_attributionGate;
    }
    if (gate) read.attribute = [gate](RawPasteboard&) { gate->pass(); };
    return read;
}

std::optional<ContentRead> FakePasteboardSource::readContent(int changeCount)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_kept.find(changeCount);
    if (found == m_kept.end()) return std::nullopt;
    return ContentRead{found->second, {}};
}

void FakePasteboardSource::setKeepsCopies(bool keeps)
{
    std::lock_guard lock(m_mutex);
    m_keepsCopies = keeps;
}

Subscription FakePasteboardSource::observeChanges(std::function<void()> onChange)
{
    {
        std::lock_guard lock(m_mutex);
        // As a clipboard that cannot report its changes.
        if (!m_sendsChangeEvents) return {};
    }
    return m_observers.add(std::move(onChange));
}

void FakePasteboardSource::setSendsChangeEvents(bool sends)
{
    std::lock_guard lock(m_mutex);
    m_sendsChangeEvents = sends;
}

void FakePasteboardSource::setChangeCount(int changeCount)
{
    bool announce = false;
    {
        std::lock_guard lock(m_mutex);
        announce = m_sendsChangeEvents && changeCount != m_changeCount;
        m_changeCount = changeCount;
    }
    if (announce) m_observers.notify();
}

void FakePasteboardSource::setSnapshot(RawPasteboard snapshot)
{
    std::lock_guard lock(m_mutex);
    m_snapshot = std::move(snapshot);
}

int FakePasteboardSource::copy(RawPasteboard snapshot)
{
    int count = 0;
    bool announce = false;
    {
        std::lock_guard lock(m_mutex);
        count = ++m_changeCount;
        m_snapshot = std::move(snapshot);
        m_snapshot.changeCount = count;
        if (m_keepsCopies) m_kept[count] = m_snapshot;
        announce = m_sendsChangeEvents;
    }
    if (announce) m_observers.notify();
    return count;
}

void FakePasteboardSource::setReadGate(std::shared_ptr<ReadGate> gate)
{
    std::lock_guard lock(m_mutex);
    m_gate = std::move(gate);
}

int FakePasteboardSource::readCount() const
{
    std::lock_guard lock(m_mutex);
    return m_reads;
}

int FakePasteboardSource::changeCountQueries() const
{
    std::lock_guard lock(m_mutex);
    return m_changeCountQueries;
}

std::size_t FakePasteboardSource::observerCount() const
{
    return m_observers.count();
}

void FakePasteboardSource::setAttributionGate(std::shared_ptr<ReadGate> gate)
{
    std::lock_guard lock(m_mutex);
    m_attributionGate = std::move(gate);
}

} // namespace tulvo

#include "fakes/FakePasteboard.h"

namespace tulvo {

int FakePasteboard::changeCount() const
{
    std::lock_guard guard(m_mutex);
    return m_changeCount;
}

std::vector<std::vector<QString>> FakePasteboard::itemTypes()
{
    std::shared_ptr<ReadGate> gate;
    {
        std::lock_guard guard(m_mutex);
        gate = m_gate;
    }
    if (gate) gate->pass();
    std::lock_guard guard(m_mutex);
    std::vector<std::vector<QString>> types;
    for (const auto& item : m_items) {
        auto& itemTypes = types.emplace_back();
        for (const auto& rep : item)
            itemTypes.push_back(rep.uti);
    }
    return types;
}

std::optional<QByteArray> FakePasteboard::data(std::size_t item, const QString& uti)
{
    std::lock_guard guard(m_mutex);
    ++m_dataRequests;
    if (item >= m_items.size() || m_undeliverable.contains(uti)) return std::nullopt;
    for (const auto& rep : m_items[item])
        if (rep.uti == uti) return rep.data;
    return std::nullopt;
}

std::optional<int> FakePasteboard::write(const std::vector<Item>& items,
                                         const std::function<void(int changeCount)>& beforeVisible)
{
    int next = 0;
    bool announce = false;
    {
        std::lock_guard guard(m_mutex);
        if (!m_writable) return std::nullopt;
        next = m_changeCount + 1;
        if (beforeVisible) beforeVisible(next);
        m_items = items;
        m_changeCount = next;
        ++m_writes;
        announce = m_sendsChangeEvents;
    }
    if (announce) m_observers.notify();
    return next;
}

bool FakePasteboard::isGeneral() const
{
    std::lock_guard guard(m_mutex);
    return m_general;
}

void FakePasteboard::setGeneral(bool general)
{
    std::lock_guard guard(m_mutex);
    m_general = general;
}

Subscription FakePasteboard::observeChanges(std::function<void()> onChange)
{
    {
        std::lock_guard lock(m_mutex);
        // As a clipboard that cannot report its changes.
        if (!m_sendsChangeEvents) return {};
    }
    return m_observers.add(std::move(onChange));
}

Subscription FakePasteboard::observeServedReads(std::function<void(int changeCount)> onServed)
{
    return m_servedReads.add([this, onServed = std::move(onServed)] { onServed(m_servedCount.load()); });
}

void FakePasteboard::serveRead()
{
    m_servedCount = changeCount();
    m_servedReads.notify();
}

std::optional<CopyOrigin> FakePasteboard::copyOrigin(int changeCount) const
{
    std::lock_guard guard(m_mutex);
    const auto found = m_origins.constFind(changeCount);
    if (found == m_origins.constEnd()) return std::nullopt;
    return *found;
}

void FakePasteboard::setItems(std::vector<Item> items)
{
    bool announce = false;
    {
        std::lock_guard guard(m_mutex);
        m_items = std::move(items);
        ++m_changeCount;
        if (m_keepsCopies) m_kept.insert(m_changeCount, m_items);
        announce = m_sendsChangeEvents;
    }
    if (announce) m_observers.notify();
}

std::optional<std::vector<FakePasteboard::Item>> FakePasteboard::keptItems(int changeCount)
{
    std::lock_guard guard(m_mutex);
    const auto found = m_kept.constFind(changeCount);
    if (found == m_kept.cend()) return std::nullopt;
    return *found;
}

void FakePasteboard::setKeepsCopies(bool keeps)
{
    std::lock_guard guard(m_mutex);
    m_keepsCopies = keeps;
}

void FakePasteboard::setCopyOrigin(int changeCount, CopyOrigin origin)
{
    std::lock_guard guard(m_mutex);
    m_origins.insert(changeCount, origin);
}

void FakePasteboard::setSendsChangeEvents(bool sends)
{
    std::lock_guard guard(m_mutex);
    m_sendsChangeEvents = sends;
}

void FakePasteboard::setUndeliverable(QSet<QString> types)
{
    std::lock_guard guard(m_mutex);
    m_undeliverable = std::move(types);
}

void FakePasteboard::setWritable(bool writable)
{
    std::lock_guard guard(m_mutex);
    m_writable = writable;
}

std::vector<GeneralPasteboard::Item> FakePasteboard::items() const
{
    std::lock_guard guard(m_mutex);
    return m_items;
}

int FakePasteboard::dataRequests() const
{
    std::lock_guard guard(m_mutex);
    return m_dataRequests;
}

void FakePasteboard::setReadGate(std::shared_ptr<ReadGate> gate)
{
    std::lock_guard guard(m_mutex);
    m_gate = std::move(gate);
}

int FakePasteboard::writes() const
{
    std::lock_guard guard(m_mutex);
    return m_writes;
}

} // namespace tulvo

#include "platform/x11/OwnKeyEvents.h"

#include <algorithm>

namespace tulvo {

OwnKeyEvents::SubscriberID OwnKeyEvents::subscribe()
{
    std::lock_guard guard(m_mutex);
    const SubscriberID subscriber = m_nextSubscriber++;
    m_pending[subscriber];
    return subscriber;
}

void OwnKeyEvents::unsubscribe(SubscriberID subscriber)
{
    std::lock_guard guard(m_mutex);
    m_pending.erase(subscriber);
}

void OwnKeyEvents::notePosted(std::uint8_t xKeyCode, bool isPress, Note note, double now)
{
    std::lock_guard guard(m_mutex);
    for (auto& [subscriber, entries] : m_pending) {
        // Notes go in in time order, so the expired ones are at the front.
        while (!entries.empty() && entries.front().expires <= now)
            entries.pop_front();
        entries.push_back({xKeyCode, isPress, note, now + kLifetimeSeconds});
    }
}

std::optional<OwnKeyEvents::Note> OwnKeyEvents::take(SubscriberID subscriber, std::uint8_t xKeyCode,
                                                     bool isPress, double now)
{
    std::lock_guard guard(m_mutex);
    const auto found = m_pending.find(subscriber);
    if (found == m_pending.end()) return std::nullopt;
    auto& entries = found->second;
    while (!entries.empty() && entries.front().expires <= now)
        entries.pop_front();
    const auto match = std::ranges::find_if(
        entries, [&](const Entry& entry) { return entry.xKeyCode == xKeyCode && entry.isPress == isPress; });
    if (match == entries.end()) return std::nullopt;
    const Note note = match->note;
    entries.erase(match);
    return note;
}

} // namespace tulvo

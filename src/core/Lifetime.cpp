#include "core/Lifetime.h"

#include <algorithm>

namespace tulvo {

Lifetime::Lifetime() : m_state(std::make_shared<State>()) {}

Lifetime::~Lifetime()
{
    end();
}

void Lifetime::end()
{
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock lock(m_state->mutex);
    m_state->ended = true;
    // Calls under way on this thread (the owner ends from inside its own work) cannot be waited for.
    m_state->left.wait(lock, [&] {
        return std::ranges::all_of(m_state->running, [&](std::thread::id id) { return id == self; });
    });
}

bool Lifetime::hasEnded() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->ended;
}

Lifetime::Entry::Entry(std::shared_ptr<State> state) : m_state(std::move(state))
{
    std::lock_guard lock(m_state->mutex);
    if (m_state->ended) return;
    m_state->running.push_back(std::this_thread::get_id());
    m_entered = true;
}

Lifetime::Entry::~Entry()
{
    if (!m_entered) return;
    {
        std::lock_guard lock(m_state->mutex);
        const auto found = std::ranges::find(m_state->running, std::this_thread::get_id());
        if (found != m_state->running.end()) m_state->running.erase(found);
    }
    m_state->left.notify_all();
}

} // namespace tulvo

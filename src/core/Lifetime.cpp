#include "core/Lifetime.h"

#include <algorithm>

namespace tulvo {

Lifetime::Lifetime() : state_(std::make_shared<State>()) {}

Lifetime::~Lifetime()
{
    end();
}

void Lifetime::end()
{
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock lock(state_->mutex);
    state_->ended = true;
    // Calls under way on this thread (the owner ends from inside its own work) cannot be waited for.
    state_->left.wait(lock, [&] {
        return std::ranges::all_of(state_->running, [&](std::thread::id id) { return id == self; });
    });
}

bool Lifetime::hasEnded() const
{
    std::lock_guard lock(state_->mutex);
    return state_->ended;
}

Lifetime::Entry::Entry(std::shared_ptr<State> state) : state_(std::move(state))
{
    std::lock_guard lock(state_->mutex);
    if (state_->ended) return;
    state_->running.push_back(std::this_thread::get_id());
    entered_ = true;
}

Lifetime::Entry::~Entry()
{
    if (!entered_) return;
    {
        std::lock_guard lock(state_->mutex);
        const auto found = std::ranges::find(state_->running, std::this_thread::get_id());
        if (found != state_->running.end()) state_->running.erase(found);
    }
    state_->left.notify_all();
}

} // namespace tulvo

#include "settings/SettingsService.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace tulvo {

struct SettingsService::Shared {
    SettingsStore* store;
    std::map<std::type_index, std::unique_ptr<GroupState>> groups;
    std::uint64_t nextID = 1;
    // The commits of updates made during the round in progress, already edited and checked, waiting
    // for its end.
    std::deque<std::function<void()>> pending;
    bool delivering = false;
    // False once the service is gone: a round in progress stops after the subscriber that ended it.
    bool alive = true;
};

SettingsService::SettingsService(SettingsStore& store) : m_shared(std::make_shared<Shared>())
{
    m_shared->store = &store;
}

SettingsService::~SettingsService()
{
    m_shared->alive = false;
    m_shared->pending.clear();
    for (const auto& [type, group] : m_shared->groups)
        group->forget();
}

SettingsService::GroupState* SettingsService::findGroup(std::type_index type) const
{
    const auto found = m_shared->groups.find(type);
    return found == m_shared->groups.end() ? nullptr : found->second.get();
}

SettingsService::GroupState& SettingsService::addGroup(std::type_index type,
                                                       std::unique_ptr<GroupState> state) const
{
    return *m_shared->groups.emplace(type, std::move(state)).first->second;
}

SettingsStore& SettingsService::store() const
{
    return *m_shared->store;
}

std::uint64_t SettingsService::nextObserverID()
{
    return m_shared->nextID++;
}

SettingsStore& SettingsService::storeOf(Shared& shared)
{
    return *shared.store;
}

bool SettingsService::isAlive(const Shared& shared)
{
    return shared.alive;
}

void SettingsService::deliver(std::function<void()> commit)
{
    // Held here so that a subscriber that ends the service does not pull the state from under the loop.
    const std::shared_ptr<Shared> shared = m_shared;
    shared->pending.push_back(std::move(commit));
    if (shared->delivering) return;
    shared->delivering = true;
    while (shared->alive && !shared->pending.empty()) {
        const std::function<void()> next = std::move(shared->pending.front());
        shared->pending.pop_front();
        next();
    }
    shared->delivering = false;
}

SettingsService::FileBatch::FileBatch(SettingsService& service)
    : m_batch(service.m_shared->store->userDefaults())
{
}

} // namespace tulvo

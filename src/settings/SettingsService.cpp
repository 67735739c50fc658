#include "settings/SettingsService.h"

#include "diagnostics/TulvoLog.h"

#include <QStringList>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tulvo {

namespace {

constexpr std::size_t kGroupCount = allCases<SettingsGroup>().size();

std::size_t indexOf(SettingsGroup group)
{
    return static_cast<std::size_t>(group);
}

// The rows of the fields table, sorted by group once.
const std::array<std::vector<SettingsStore::Field>, kGroupCount>& groupTables()
{
    static const auto tables = [] {
        std::array<std::vector<SettingsStore::Field>, kGroupCount> result;
        for (const SettingsStore::Field& field : SettingsStore::fields())
            result[indexOf(field.group)].push_back(field);
        return result;
    }();
    return tables;
}

} // namespace

struct SettingsService::Shared {
    struct Observation {
        std::uint64_t id;
        SettingsGroup group;
        Observer observer;
    };

    SettingsStore* store;
    AppSettings current;
    // The record as the updates waiting for the end of the round leave it.
    AppSettings latest;
    std::vector<Observation> observations;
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
    m_shared->current = store.load();
    m_shared->latest = m_shared->current;
}

SettingsService::~SettingsService()
{
    m_shared->alive = false;
    m_shared->pending.clear();
    m_shared->observations.clear();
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

const AppSettings& SettingsService::current() const
{
    return m_shared->current;
}

std::span<const SettingsStore::Field> SettingsService::descriptors(SettingsGroup group)
{
    return groupTables()[indexOf(group)];
}

Subscription SettingsService::subscribe(SettingsGroup group, Observer observer)
{
    const std::uint64_t id = m_shared->nextID++;
    m_shared->observations.push_back({id, group, std::move(observer)});
    return Subscription([weak = std::weak_ptr<Shared>(m_shared), id] {
        if (const std::shared_ptr<Shared> shared = weak.lock())
            std::erase_if(shared->observations,
                          [id](const Shared::Observation& each) { return each.id == id; });
    });
}

void SettingsService::update(SettingsGroup group, Edit edit)
{
    // The edit runs now, over the record as the updates already waiting will leave it, so that what
    // it refers to need not outlive the call.
    std::optional<AppSettings> next = prepared(m_shared->latest, group, edit);
    if (!next) return;
    m_shared->latest = *next;
    deliver([shared = m_shared.get(), record = std::move(*next)] { commit(*shared, record); });
}

std::optional<AppSettings> SettingsService::prepared(const AppSettings& base, SettingsGroup group,
                                                     const Edit& edit)
{
    AppSettings next = base;
    if (edit) edit(next);
    QStringList foreign;
    for (const SettingsStore::Field& field : SettingsStore::fields())
        if (field.group != group && !field.equal(base, next)) foreign << QLatin1String(field.name);
    if (!foreign.isEmpty()) {
        TulvoLog::plain(QStringLiteral("[Tulvo][Settings] refused an edit of the group ") + rawName(group) +
                        QStringLiteral(" that changes fields of other groups: ") + foreign.join(u", "));
        Q_ASSERT_X(false, "SettingsService::update", "an edit changes fields of another group");
        return std::nullopt;
    }
    for (const SettingsStore::Field& field : descriptors(group))
        field.clamp(next);
    return next;
}

void SettingsService::commit(Shared& shared, AppSettings next)
{
    if (next == shared.current) return;
    std::array<bool, kGroupCount> changed{};
    for (const SettingsStore::Field& field : SettingsStore::fields())
        if (!field.equal(shared.current, next)) changed[indexOf(field.group)] = true;

    const AppSettings previous = std::exchange(shared.current, std::move(next));
    shared.store->save(shared.current);
    // What every subscriber of this round is handed, whatever they queue meanwhile.
    const AppSettings current = shared.current;
    for (const SettingsGroup each : allCases<SettingsGroup>()) {
        if (!changed[indexOf(each)]) continue;
        std::vector<std::uint64_t> ids;
        for (const Shared::Observation& observation : shared.observations)
            if (observation.group == each) ids.push_back(observation.id);
        for (const std::uint64_t id : ids) {
            if (!shared.alive) return;
            // Ended meanwhile: nothing more reaches it.
            const auto found = std::ranges::find(shared.observations, id, &Shared::Observation::id);
            if (found == shared.observations.end()) continue;
            // A copy: the subscriber may end its own subscription while it runs.
            const Observer observer = found->observer;
            observer(previous, current);
        }
    }
}

} // namespace tulvo

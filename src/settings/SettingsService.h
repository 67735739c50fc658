#pragma once

// The current settings of the running program: one record per area (SettingsRecord.h), each loaded
// through the settings store when it is first asked for. The application makes one service at launch
// and hands it to every area that follows or changes settings. An area writes only its own record
// through set() or update() and follows the records it needs through subscribe().
//
// Each change is kept within range (the rows' clamp), saved whole through the store, and then handed,
// as (previous, current), to the record's subscribers in order of subscription. An edit that changes
// nothing saves nothing and tells nobody.
//
// Re-entrancy. An update made while subscribers are being told (from inside one of them) is queued:
// its edit runs at once (over the record as the updates queued before it leave it), but the result
// becomes current, is saved and is announced only after the current round, in the order asked for.
// So within one round every subscriber sees the same record, and current() does not change under it.
//
// Main thread only.

#include "core/Subscription.h"
#include "settings/SettingsRecord.h"
#include "settings/SettingsStore.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

namespace tulvo {

class SettingsService {
public:
    // Over `store`, which must outlive the service. Loading a record is not a change: nobody is told.
    explicit SettingsService(SettingsStore& store);
    ~SettingsService();

    SettingsService(const SettingsService&) = delete;
    SettingsService& operator=(const SettingsService&) = delete;

    // Holds back the writing of the settings file while it lives: changes still become current and
    // are told at once, and the file is written once, with the latest values, when the outermost
    // batch ends. For a burst of changes of one gesture. Must not outlive the service.
    class FileBatch {
    public:
        explicit FileBatch(SettingsService& service);
        FileBatch(const FileBatch&) = delete;
        FileBatch& operator=(const FileBatch&) = delete;

    private:
        UserDefaults::Batch m_batch;
    };

    // An area's own record (see SettingsRecord.h), loaded through the store when it is first asked
    // for. The reference stays valid for the service's life and always shows the current record.
    template <SettingsRecord R> const R& current() const { return group<R>().current; }

    // Applies `edit` to a copy of the area's current record: kept within range, saved and told to the
    // subscribers of the record (see the top).
    template <SettingsRecord R> void update(std::function<void(R&)> edit)
    {
        const std::shared_ptr<Shared> keep = m_shared;
        Group<R>& state = group<R>();
        R next = state.latest;
        edit(next);
        for (const StoredField<R>& field : R::storedFields())
            field.clamp(next);
        state.latest = next;
        deliver([shared = m_shared.get(), &state, next = std::move(next)] { commit(*shared, state, next); });
    }

    // Sets one field of an area's record, like update<R>().
    template <SettingsRecord R, typename T> void set(T R::*member, std::type_identity_t<T> value)
    {
        update<R>([member, &value](R& record) { record.*member = std::move(value); });
    }

    // Calls `observer` with (previous, current) after every later change of the area's record, until
    // the subscription ends. A subscription may outlive the service.
    template <SettingsRecord R>
    [[nodiscard]] Subscription subscribe(std::function<void(const R& previous, const R& current)> observer)
    {
        Group<R>& state = group<R>();
        const std::uint64_t id = nextObserverID();
        state.observers.push_back({id, std::move(observer)});
        return Subscription([weak = std::weak_ptr<Shared>(m_shared), &state, id] {
            if (weak.lock()) std::erase_if(state.observers, [id](const auto& each) { return each.first == id; });
        });
    }

private:
    struct Shared;

    // The state of one area's record; owned by the shared state, so it lives as long as any
    // subscription can reach it.
    struct GroupState {
        virtual ~GroupState() = default;
        // Drops every observer: the service is going.
        virtual void forget() = 0;
    };
    template <typename R> struct Group final : GroupState {
        R current;
        // The record as the updates waiting for the end of the round leave it.
        R latest;
        std::vector<std::pair<std::uint64_t, std::function<void(const R&, const R&)>>> observers;
        void forget() override { observers.clear(); }
    };

    template <typename R> Group<R>& group() const
    {
        if (GroupState* found = findGroup(typeid(R))) return static_cast<Group<R>&>(*found);
        auto made = std::make_unique<Group<R>>();
        made->current = store().template load<R>();
        made->latest = made->current;
        return static_cast<Group<R>&>(addGroup(typeid(R), std::move(made)));
    }

    // Makes `next` current, saves it and tells the record's subscribers.
    template <typename R> static void commit(Shared& shared, Group<R>& state, const R& next)
    {
        if (next == state.current) return;
        const R previous = std::exchange(state.current, next);
        storeOf(shared).save(state.current);
        // What every subscriber of this round is handed, whatever they queue meanwhile.
        const R current = state.current;
        std::vector<std::uint64_t> ids;
        for (const auto& [id, observer] : state.observers)
            ids.push_back(id);
        for (const std::uint64_t id : ids) {
            if (!isAlive(shared)) return;
            const auto found =
                std::ranges::find_if(state.observers, [id](const auto& each) { return each.first == id; });
            // Ended meanwhile: nothing more reaches it.
            if (found == state.observers.end()) continue;
            // A copy: the subscriber may end its own subscription while it runs.
            const auto observer = found->second;
            observer(previous, current);
        }
    }

    GroupState* findGroup(std::type_index type) const;
    GroupState& addGroup(std::type_index type, std::unique_ptr<GroupState> state) const;
    SettingsStore& store() const;
    static SettingsStore& storeOf(Shared& shared);
    static bool isAlive(const Shared& shared);
    std::uint64_t nextObserverID();
    // Runs `commit` now, or after the round in progress when subscribers are being told.
    void deliver(std::function<void()> commit);

    std::shared_ptr<Shared> m_shared;
};

} // namespace tulvo

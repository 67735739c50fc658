#pragma once

// The one current settings record of the running program. The application makes one at launch
// (loading the record through the settings store) and hands it to every area that follows or
// changes settings.
//
// Groups. Every field belongs to one group (its descriptor in SettingFields.h says which); an area
// writes only its own group through set() or update() and follows the groups it needs through
// subscribe(). An edit that changes a field of another group than the one it names is a programming
// error: it is logged, stops debug builds, and is refused in release builds (nothing is saved,
// nobody is told).
//
// Each accepted change is kept within range (SettingsStore::Field::clamp), saved whole through the
// store, and then handed, as (previous, current), to the subscribers of every group whose fields
// changed, group by group in the order of SettingsGroup and within a group in order of subscription.
// An edit that changes nothing saves nothing and tells nobody.
//
// Re-entrancy. An update made while subscribers are being told (from inside one of them) is queued:
// its edit runs at once (over the record as the updates queued before it leave it), but the result
// becomes current, is saved and is announced only after the current round, in the order asked for.
// So within one round every subscriber sees the same record, and current() does not change under it.
//
// Main thread only.

#include "core/Subscription.h"
#include "settings/AppSettings.h"
#include "settings/SettingFields.h"
#include "settings/SettingsGroup.h"
#include "settings/SettingsStore.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>

namespace tulvo {

class SettingsService {
public:
    using Edit = std::function<void(AppSettings&)>;
    using Observer = std::function<void(const AppSettings& previous, const AppSettings& current)>;

    // Loads the record through `store`, which must outlive the service. Loading is not a change:
    // nobody is told.
    explicit SettingsService(SettingsStore& store);
    ~SettingsService();

    SettingsService(const SettingsService&) = delete;
    SettingsService& operator=(const SettingsService&) = delete;

    // The record in effect. The reference stays valid for the service's life and always shows the
    // current record.
    const AppSettings& current() const;

    // Applies `edit` to a copy of the current record, on behalf of `group` (see the top).
    void update(SettingsGroup group, Edit edit);

    // Sets the field `setting` describes to `value`, on behalf of the field's group: the same checks,
    // clamp, save and telling as update().
    template <typename T> void set(const Setting<T>& setting, std::type_identity_t<T> value)
    {
        update(setting.group,
               [&setting, &value](AppSettings& settings) { settings.*setting.member = std::move(value); });
    }

    // Calls `observer` after every later change of a field of `group`, until the subscription ends.
    // A subscription may outlive the service.
    [[nodiscard]] Subscription subscribe(SettingsGroup group, Observer observer);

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

    // The fields of `group`, in the record's order: the rows of its descriptor table.
    static std::span<const SettingsStore::Field> descriptors(SettingsGroup group);

private:
    struct Shared;
    // The edited record, checked and kept within range; none when the edit was refused.
    static std::optional<AppSettings> prepared(const AppSettings& base, SettingsGroup group,
                                               const Edit& edit);
    // Makes `next` current, saves it and tells the subscribers of every group that changed.
    static void commit(Shared& shared, AppSettings next);

    std::shared_ptr<Shared> m_shared;
};

} // namespace tulvo

#pragma once

// The small shared values that travel beside the clips, as this device keeps them: the user's
// categories, the one retention policy every device follows, the registry of the devices that take
// part. Each value lives in the store's sync_meta
// ("category-" + id, "syncedPolicy", "deviceRegistry", as JSON); a change made here is queued as a
// record change of the history zone while the engine runs, and only kept locally while it does not.
// What arrives from the cloud comes through SyncAuxRecordHandling: a fetched policy wins only when it
// is strictly newer, a fetched device entry always replaces the stored one, and the application hears
// of received categories and policies through the callbacks.
//
// Threads: the callback setters may be called from any thread; everything else runs on the sync
// queue (the engine's actor). The callbacks are called there too, and hop to the GUI themselves.
// Store failures are ignored throughout: a value that cannot be read counts as absent.

#include "core/Clock.h"
#include "sync/SyncAuxRecordHandling.h"
#include "sync/SyncDriverState.h"
#include "sync/SyncEngine.h"
#include "syncdata/ClipSyncStoring.h"

#include <QString>

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace tulvo {

class SyncRegistry final : public SyncAuxRecordHandling {
public:
    static constexpr auto kPolicyKey = u"syncedPolicy";
    static constexpr auto kDeviceRegistryKey = u"deviceRegistry";

    struct Deps {
        ClipSyncStoring& store;
        const Clock& clock;
        QString deviceName; // this device's name in its registry entry
        QString appVersion;
        // Whether the engine runs, and how record changes reach its driver (only called while it runs).
        std::function<bool()> isRunning;
        std::function<void(std::vector<PendingRecordZoneChange>)> addPendingChanges;
    };

    // The store and the clock must outlive the registry.
    explicit SyncRegistry(Deps deps);

    // --- Any thread ---

    void setOnPolicyChanged(std::function<void(SyncedPolicy)> callback);
    void setOnCategoryChanged(std::function<void(SyncedCategory)> callback);
    void setOnCategoryDeleted(std::function<void(QString)> callback);

    // --- Sync queue ---

    // This device's id once the engine resolved it ("unassigned" before).
    void setDeviceID(const QString& id) { m_deviceID = id; }
    const QString& deviceID() const { return m_deviceID; }

    // Keeps each category and, while running, queues a save of each in one call. Every category given
    // is sent again, changed or not. An empty list touches nothing.
    void publishCategories(const std::vector<SyncedCategory>& categories);
    void deleteCategory(const QString& id);
    std::optional<SyncedCategory> storedCategory(const QString& id);

    std::optional<SyncedPolicy> currentPolicy();
    // The local settings as the shared policy, dated now; not announced to the application.
    void publishPolicy(const QString& retentionAgeRaw, const QString& retentionCountRaw);
    // A policy from the cloud, kept and announced only when strictly newer than the stored one.
    void handleFetchedPolicy(const SyncedPolicy& policy);

    // The registry, newest sighting first (the stored order among equal times).
    std::vector<SyncDeviceInfo> knownDevices();
    std::optional<QString> deviceName(const QString& id);
    // Each fetched entry replaces any stored one of the same device, older or not.
    void mergeDeviceRegistry(const std::vector<SyncDeviceInfo>& devices);
    // Drops the device's entries from the registry.
    void removeDevice(const QString& id);
    // Queues the save of this device's record (its content is made when the batch is built).
    void registerOwnDevice();

    // --- SyncAuxRecordHandling (sync queue) ---

    void applyFetchedAuxRecords(const std::vector<SyncAuxRecord>& records) override;
    void applyDeletedCategories(const std::vector<QString>& categoryIDs) override;
    void auxRecordsSaved(const std::vector<SyncAuxRecord>& records) override;
    bool resolveAuxConflict(const SyncAuxRecord& serverCopy) override;
    std::optional<SyncedCategory> categoryToSend(const QString& categoryID) override;
    std::optional<SyncedPolicy> policyToSend() override;
    SyncDeviceInfo localDeviceToSend() override;

private:
    void storeCategory(const SyncedCategory& category);
    void storePolicy(const SyncedPolicy& policy);
    void storeDevices(const std::vector<SyncDeviceInfo>& devices);
    void queue(std::vector<PendingRecordZoneChange> changes);
    void announcePolicy(const SyncedPolicy& policy);
    void announceCategory(const SyncedCategory& category);

    Deps m_deps;
    QString m_deviceID = QStringLiteral("unassigned");

    mutable std::mutex m_callbackMutex;
    std::function<void(SyncedPolicy)> m_onPolicyChanged;
    std::function<void(SyncedCategory)> m_onCategoryChanged;
    std::function<void(QString)> m_onCategoryDeleted;
};

// The stored forms (compact JSON), for the registry and its tests. A value that is not one gives
// none (a device list: none unless every entry reads).
QByteArray syncMetaJson(const SyncedCategory& category);
QByteArray syncMetaJson(const SyncedPolicy& policy);
QByteArray syncMetaJson(const std::vector<SyncDeviceInfo>& devices);
std::optional<SyncedCategory> syncedCategoryFromJson(const QByteArray& json);
std::optional<SyncedPolicy> syncedPolicyFromJson(const QByteArray& json);
std::optional<std::vector<SyncDeviceInfo>> deviceRegistryFromJson(const QByteArray& json);

} // namespace tulvo

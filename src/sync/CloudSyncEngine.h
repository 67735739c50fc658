#pragma once

// The sync engine of a build with a sync server: it keeps this device's history, categories, retention
// policy, snippet folders and device entry in step with the account's other devices through the
// cloud database, every record sealed under the account's sync key.
//
// Lifecycle. start() resolves this device's id (kept in the store's sync_meta as "deviceID"), connects
// to the configured server, reads the account's sync key from the secret service, adopts the server
// identity (a different server or account than last time drops the cloud state of the history, so
// everything goes out again), and builds the sync driver over the stored driver state, the change
// handler and the asset pipeline. It then installs the store's change callbacks, starts the poll, the
// network monitor and the listener for other devices' changes, sweeps old tombstones, removes the
// cloud assets of long-deleted clips, queues what waits and fetches what changed. A start without a
// configured server stops with "no-server", without a usable key with "no-key", with a server that
// cannot be reached with "unreachable" (and tries again once the network or the server is back), and
// with a store failure with "start-failed". stop(reason) undoes all of it and keeps the device id and
// the last texts. eraseCloudDataAndStop() deletes the history zone and the assets zone with every
// record and original in them, drops the driver state and the device registry, resets the history's
// sync identity and stops with "erase".
//
// Threads. The engine is an actor on a serial queue of its own ("app.tulvo.sync") on the background
// executor: every public call returns at once and its work runs there, in call order, with every
// store and cloud call. Answers (`done`) and the application's callbacks are called on that queue
// and hop to the GUI themselves; status() and currentDeviceID() read a copy kept under a lock. The
// listener for other devices' changes blocks on a connection of its own, so it runs on a thread of
// its own rather than holding one of the executor's.
//
// Debug lines: with TULVO_SYNC_DEBUG set to exactly "1", the engine writes "[TulvoSync] " lines to the
// "tulvo.sync" log category (counts, names and codes; never values or keys).

#include "core/Lifetime.h"
#include "core/SerialQueue.h"
#include "core/StoreFailure.h"
#include "sync/SyncEngine.h"
#include "syncdata/CloudDatabase.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

namespace tulvo {

class AssetPipeline;
class AssetsOnDemand;
class BackgroundExecutor;
class ClipSyncStoring;
class Clock;
class NetworkReachability;
class SecretStore;
class SyncChangeHandler;
class SyncDriver;
class SyncRegistry;
class SyncScheduler;
class SyncSnippetFolderStoring;

// Announcements of other devices' changes (PostgreSQL's LISTEN/NOTIFY on the account's channel).
class CloudChangeWaiting {
public:
    virtual ~CloudChangeWaiting() = default;
    // Waits until another device changed a zone (their names), the stop token fires (operationCancelled)
    // or `timeout` passed (an empty list). Connects first when needed; a zero timeout only connects and
    // collects what already came. Blocks; called from one thread at a time.
    virtual CloudResult<std::vector<QString>> waitForChanges(std::stop_token stop,
                                                             std::chrono::milliseconds timeout) = 0;

protected:
    CloudChangeWaiting() = default;
    CloudChangeWaiting(const CloudChangeWaiting&) = default;
    CloudChangeWaiting& operator=(const CloudChangeWaiting&) = default;
};

// The store's change callbacks (the store class itself is below this area; the application adapts it).
class SyncStoreChangeSource {
public:
    virtual ~SyncStoreChangeSource() = default;
    // A clip changed in a way sync sends; an empty function removes the callback. Called after the
    // store's commit, on any thread.
    virtual void setOnLocalMutation(std::function<void()> callback) = 0;
    // A snippet folder was made, renamed, moved or deleted.
    virtual void setOnSnippetFolderMutation(std::function<void()> callback) = 0;

protected:
    SyncStoreChangeSource() = default;
    SyncStoreChangeSource(const SyncStoreChangeSource&) = default;
    SyncStoreChangeSource& operator=(const SyncStoreChangeSource&) = default;
};

// One connection to the configured sync server.
struct SyncCloudConnection {
    std::unique_ptr<CloudDatabase> database;
    // A second connection that hears of other devices' changes; none: the poll alone brings them.
    std::unique_ptr<CloudChangeWaiting> changes;
    // The secret service's account of this server's sync key (SyncServerSettings::keyAccount).
    QString keyAccount;
};

// Connects to the server the settings name as they are now; none while no complete server is set. Called
// on the sync queue at every start (and for forgetting a device while stopped); it may block.
using CloudDatabaseFactory = std::function<std::optional<SyncCloudConnection>()>;

class CloudSyncEngine final : public SyncEngine {
public:
    static constexpr auto kQueueLabel = "app.tulvo.sync";
    // Stop reasons besides the application's "gated-off".
    static constexpr auto kStopNoServer = u"no-server";
    static constexpr auto kStopNoKey = u"no-key";
    static constexpr auto kStopUnreachable = u"unreachable";
    static constexpr auto kStopStartFailed = u"start-failed";
    static constexpr auto kStopErase = u"erase";
    // Keys of sync_meta.
    static constexpr auto kDeviceIDKey = u"deviceID";
    static constexpr auto kEnvironmentKey = u"cloudEnvironment";
    // Tombstones older than this are removed at start and once a day.
    static constexpr double kTombstoneAgeSeconds = 2'592'000; // 30 days
    // Every this many polls (about once a day) the tombstones are swept.
    static constexpr std::int64_t kTombstoneSweepPolls = 48;
    // How long one wait for other devices' changes lasts before it starts again.
    static constexpr std::chrono::milliseconds kChangeWaitSlice{60'000};
    // A listening connection that broke is made again this often, so that the server's return is
    // noticed within seconds.
    static constexpr double kListenRetrySeconds = 5.0;

    // Every reference must outlive the engine.
    struct Deps {
        ClipSyncStoring& store;
        SyncSnippetFolderStoring& snippetFolders;
        SyncStoreChangeSource& storeChanges;
        CloudDatabaseFactory connect;
        std::shared_ptr<SecretStore> secrets;
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<NetworkReachability> network;
        BackgroundExecutor& executor;
        QString deviceName; // this device's name in the registry
        QString appVersion;
    };

    explicit CloudSyncEngine(Deps deps);
    // Stops, waits for the work under way and lets the rest go unrun. Never from the sync queue.
    ~CloudSyncEngine() override;

    CloudSyncEngine(const CloudSyncEngine&) = delete;
    CloudSyncEngine& operator=(const CloudSyncEngine&) = delete;

    // --- SyncEngine ---

    bool isAvailable() const override { return true; }
    void start() override;
    void stop(const QString& reason) override;
    void syncNow() override;
    void configureAssets(std::int64_t thresholdMB, std::int64_t prefetchMB,
                         std::int64_t fileThresholdMB) override;

    void setOnPolicyChanged(std::function<void(SyncedPolicy)> callback) override;
    void setOnCategoryChanged(std::function<void(SyncedCategory)> callback) override;
    void setOnCategoryDeleted(std::function<void(QString)> callback) override;
    void setOnAssetUploadProgress(std::function<void(std::int64_t, std::optional<double>)> callback) override;
    void setOnStatusChanged(std::function<void()> callback) override;

    void publishCategories(std::vector<SyncedCategory> categories) override;
    void deleteCategory(const QString& id) override;
    void currentPolicy(std::function<void(std::optional<SyncedPolicy>)> done) override;
    void publishPolicy(const QString& retentionAgeRaw, const QString& retentionCountRaw) override;

    Status status() const override;
    QString currentDeviceID() const override;
    void knownDevices(std::function<void(std::vector<SyncDeviceInfo>)> done) override;
    void eraseCloudDataAndStop() override;
    void forgetDevice(const QString& id) override;

    void assetDownloadable(std::int64_t clipID, std::function<void(bool)> done) override;
    void downloadAssetForItem(std::int64_t clipID, std::function<void(double)> progress,
                              std::function<void(bool)> done) override;
    void uploadOriginalNow(std::int64_t clipID, std::function<void(double)> progress,
                           std::function<void(bool)> done) override;

    // --- For tests ---

    // The configured asset limits in bytes, read on the sync queue.
    void assetLimits(std::function<void(std::int64_t image, std::int64_t prefetch, std::int64_t file)> done);
    // Runs `work` on the sync queue after everything asked so far.
    void afterQueued(std::function<void()> work);

private:
    class DriverDelegate;
    struct Running;

    void post(std::function<void()> work);
    bool running() const { return m_running != nullptr; }

    void startOnQueue();
    // Why a start failed: the status, and the error text when there is one.
    void failStart(QStringView reason, std::optional<QString> error);
    void stopOnQueue(const QString& reason);
    // Takes everything of the running engine down; its objects go in a later queue item, so a stop
    // asked from inside a driver call leaves the driver alive until that call is over.
    void retire();
    void eraseOnQueue();
    void forgetDeviceOnQueue(const QString& id);

    void syncNowOnQueue();
    void queuePendingChangesAndSend();
    void poll(std::int64_t tick);
    void wake();
    void sweepTombstones();
    void uploadAssets();
    std::stop_token transferStopToken() const;
    void deleteAssets(const std::vector<QString>& recordNames);

    void startListening(CloudChangeWaiting& changes);
    void stopListening();
    void listen(CloudChangeWaiting& changes, std::stop_token stop, std::uint64_t serial);

    // The resolved device id, from the store or newly made.
    StoreResult<QString> resolveDeviceID();
    // Keeps `environment` as the one synced against; another one before drops the history's cloud state.
    StoreResult<void> adoptCloudEnvironment(const QString& environment);

    void updateStatus(const std::function<void(Status&)>& change);
    void setLastError(const QString& text);
    void noteDriverOutcome(const std::optional<CloudError>& error, QStringView what);

    Deps m_deps;
    SerialQueue m_queue;

    // Sync queue only.
    std::unique_ptr<Running> m_running;
    bool m_wantsRunning = false;
    bool m_startedOnce = false;
    bool m_startErrorShown = false;
    std::uint64_t m_listenSerial = 0;
    std::jthread m_listener;

    std::unique_ptr<SyncRegistry> m_registry;
    std::unique_ptr<AssetsOnDemand> m_assets;
    std::unique_ptr<SyncScheduler> m_scheduler;

    // Guards the members below it.
    mutable std::mutex m_statusMutex;
    // The running driver, so that a stop (or the engine's end) from another thread stops it at once.
    SyncDriver* m_liveDriver = nullptr;
    // Ends the upload rounds under way.
    std::stop_source m_transferStop;
    // The cloud the start under way is connecting to, so that the engine's end abandons the attempt
    // instead of waiting for a server that does not answer; and whether the end has begun.
    CloudDatabase* m_connecting = nullptr;
    bool m_ending = false;
    Status m_status;
    QString m_deviceID = QStringLiteral("unassigned");
    std::function<void()> m_onStatusChanged;

    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo

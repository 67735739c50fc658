#include "sync/CloudSyncEngine.h"

#include "core/Clock.h"
#include "core/SecretStore.h"
#include "sync/AssetPipeline.h"
#include "sync/AssetsOnDemand.h"
#include "sync/AuxRecordMapper.h"
#include "sync/NetworkReachability.h"
#include "sync/SyncChangeHandler.h"
#include "sync/SyncConfig.h"
#include "sync/SyncDriver.h"
#include "sync/SyncRegistry.h"
#include "sync/SyncScheduler.h"
#include "syncdata/ClipSyncStoring.h"
#include "syncdata/SyncKey.h"

#include <QLoggingCategory>
#include <QStringDecoder>
#include <QUuid>

#include <utility>

namespace tulvo {

namespace {
// Unique inner name: the library is built as a unity build.
namespace cloud_sync_engine_impl {

Q_LOGGING_CATEGORY(cloudSyncEngineLog, "tulvo.sync")

// The debug switch is looked up at every line, so it can be turned on in a running session's
// environment; the line is only built when it is on.
template <typename Build> void engineDebugLine(Build&& build)
{
    if (qgetenv("TULVO_SYNC_DEBUG") != "1") return;
    qCInfo(cloudSyncEngineLog).noquote() << QStringLiteral("[TulvoSync] ") + QString(build());
}

QString engineHistoryZone()
{
    return SyncConfig::historyZoneName.toString();
}

QString engineAssetsZone()
{
    return SyncConfig::assetsZoneName.toString();
}

QString metaKey(const char16_t* name)
{
    return QString::fromUtf16(name);
}

// Failures of reaching the server, as opposed to the server refusing something.
bool isServerUnreachable(CloudErrorCode code)
{
    return code == CloudErrorCode::networkUnavailable || code == CloudErrorCode::networkFailure ||
           code == CloudErrorCode::serviceUnavailable;
}

bool isEngineZoneGone(CloudErrorCode code)
{
    return code == CloudErrorCode::userDeletedZone || code == CloudErrorCode::zoneNotFound;
}

// UTF-8 text; none for bytes that are not (or are empty).
std::optional<QString> engineUtf8Text(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(bytes);
    if (decoder.hasError() || text.isEmpty()) return std::nullopt;
    return text;
}

} // namespace cloud_sync_engine_impl
} // namespace

using namespace cloud_sync_engine_impl;

// What exists exactly while the engine runs. Members go in reverse order: the driver first (it calls
// the delegate and the database), the connection last.
struct CloudSyncEngine::Running {
    SyncCloudConnection connection;
    std::unique_ptr<SyncChangeHandler> handler;
    std::unique_ptr<DriverDelegate> delegate;
    std::unique_ptr<AssetPipeline> pipeline;
    std::unique_ptr<SyncDriver> driver;
};

// Hands the driver's calls to the change handler, noting on the way whether the server could be reached.
class CloudSyncEngine::DriverDelegate final : public SyncDriverDelegate {
public:
    DriverDelegate(CloudSyncEngine& engine, SyncChangeHandler& handler) : m_engine(engine), m_handler(handler)
    {
    }

    SyncEventHandling handleEvent(const SyncDriverEvent& event) override
    {
        if (const auto* fetched = std::get_if<SyncDidFetchChangesEvent>(&event))
            m_engine.noteDriverOutcome(fetched->error, u"fetch");
        else if (const auto* sent = std::get_if<SyncDidSendChangesEvent>(&event))
            m_engine.noteDriverOutcome(sent->error, u"send");
        return m_handler.handleEvent(event);
    }

    SyncDriverBatch
    nextRecordZoneChangeBatch(const std::vector<PendingRecordZoneChange>& pendingChanges) override
    {
        return m_handler.nextRecordZoneChangeBatch(pendingChanges);
    }

    SyncDriverFetchOptions nextFetchChangesOptions() override { return m_handler.nextFetchChangesOptions(); }

private:
    CloudSyncEngine& m_engine;
    SyncChangeHandler& m_handler;
};

CloudSyncEngine::CloudSyncEngine(Deps deps) : m_deps(std::move(deps)), m_queue(m_deps.executor, kQueueLabel)
{
    m_status.state = State::idle;
    m_registry = std::make_unique<SyncRegistry>(SyncRegistry::Deps{
        .store = m_deps.store,
        .clock = *m_deps.clock,
        .deviceName = m_deps.deviceName,
        .appVersion = m_deps.appVersion,
        .isRunning = [this] { return running(); },
        .addPendingChanges =
            [this](std::vector<PendingRecordZoneChange> changes) {
                if (m_running) m_running->driver->addPendingRecordZoneChanges(std::move(changes));
            },
    });
    m_assets = std::make_unique<AssetsOnDemand>(AssetsOnDemand::Deps{
        .store = m_deps.store,
        .queue = m_queue,
        .setLastError = [this](const QString& text) { setLastError(text); },
        .debugLine = [](const QString& text) { engineDebugLine([&] { return text; }); },
    });
    m_scheduler =
        std::make_unique<SyncScheduler>(*m_deps.clock, m_queue,
                                        SyncScheduler::Actions{
                                            .queuePendingChanges = [this] { queuePendingChangesAndSend(); },
                                            .poll = [this](std::int64_t tick) { poll(tick); },
                                            .wake = [this] { wake(); },
                                        });
}

CloudSyncEngine::~CloudSyncEngine()
{
    // Work queued behind us ends quickly: the driver calls nothing more and transfers stop at their
    // next chunk.
    {
        std::lock_guard lock(m_statusMutex);
        if (m_liveDriver) m_liveDriver->stop();
        m_transferStop.request_stop();
        m_ending = true;
        if (m_connecting) m_connecting->abandon();
    }
    m_assets->cancelTransfers();
    m_scheduler->stop();
    // Our queued items become no-ops and one under way is waited for: from here on nothing of ours
    // changes what runs.
    m_lifetime.end();
    if (m_deps.network) m_deps.network->stopMonitoring();
    stopListening();
    m_deps.storeChanges.setOnLocalMutation({});
    m_deps.storeChanges.setOnSnippetFolderMutation({});
    // The driver first, waiting for its call under way (which may reach the handler, the registry and
    // the assets), then the assets' own work (which may use the pipeline), then the rest.
    if (m_running) {
        m_running->driver.reset();
        m_running->handler->attach(nullptr);
    }
    m_assets.reset();
    m_running.reset();
    m_scheduler.reset();
}

void CloudSyncEngine::post(std::function<void()> work)
{
    m_queue.async(m_lifetime, std::move(work));
}

// --- Status ---

void CloudSyncEngine::updateStatus(const std::function<void(Status&)>& change)
{
    std::function<void()> callback;
    {
        std::lock_guard lock(m_statusMutex);
        change(m_status);
        callback = m_onStatusChanged;
    }
    if (callback) callback();
}

void CloudSyncEngine::setLastError(const QString& text)
{
    updateStatus([&](Status& status) { status.lastError = text; });
}

SyncEngine::Status CloudSyncEngine::status() const
{
    std::lock_guard lock(m_statusMutex);
    return m_status;
}

QString CloudSyncEngine::currentDeviceID() const
{
    std::lock_guard lock(m_statusMutex);
    return m_deviceID;
}

void CloudSyncEngine::setOnStatusChanged(std::function<void()> callback)
{
    std::lock_guard lock(m_statusMutex);
    m_onStatusChanged = std::move(callback);
}

void CloudSyncEngine::noteDriverOutcome(const std::optional<CloudError>& error, QStringView what)
{
    if (!error) {
        // Back after the server could not be reached: what waited meanwhile goes out now, not with
        // the next change or poll.
        if (m_scheduler->serverReached()) post([this] { queuePendingChangesAndSend(); });
        return;
    }
    engineDebugLine([&] { return QStringLiteral("syncNow: %1 threw %2").arg(what, error->message); });
    if (isServerUnreachable(error->code)) m_scheduler->serverUnreachable();
}

// --- Lifecycle ---

void CloudSyncEngine::start()
{
    {
        std::lock_guard lock(m_statusMutex);
        m_transferStop = std::stop_source();
    }
    post([this] {
        m_wantsRunning = true;
        startOnQueue();
    });
}

void CloudSyncEngine::stop(const QString& reason)
{
    // What waits behind the stop needs not run first: the driver starts no further call and the
    // transfer under way ends at its next chunk.
    {
        std::lock_guard lock(m_statusMutex);
        if (m_liveDriver) m_liveDriver->stop();
        m_transferStop.request_stop();
    }
    m_assets->cancelTransfers();
    m_scheduler->stop();
    post([this, reason] {
        m_wantsRunning = false;
        stopOnQueue(reason);
    });
}

void CloudSyncEngine::failStart(QStringView reason, std::optional<QString> error)
{
    m_startErrorShown = error.has_value();
    updateStatus([&](Status& status) {
        status.state = State::stopped;
        status.stopReason = reason.toString();
        if (error) status.lastError = *error;
    });
}

StoreResult<QString> CloudSyncEngine::resolveDeviceID()
{
    const auto stored = m_deps.store.syncMeta(metaKey(kDeviceIDKey));
    if (!stored) return std::unexpected(stored.error());
    if (*stored)
        if (auto text = engineUtf8Text(**stored)) return *text;
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (auto saved = m_deps.store.setSyncMeta(metaKey(kDeviceIDKey), id.toUtf8()); !saved)
        return std::unexpected(saved.error());
    return id;
}

StoreResult<void> CloudSyncEngine::adoptCloudEnvironment(const QString& environment)
{
    const auto stored = m_deps.store.syncMeta(metaKey(kEnvironmentKey));
    if (!stored) return std::unexpected(stored.error());
    if (*stored) {
        if (const auto previous = engineUtf8Text(**stored)) {
            if (*previous == environment) return {};
            engineDebugLine([&] {
                return QStringLiteral(
                           "environment changed %1 → %2: forgetting change tags, re-sending all rows")
                    .arg(*previous, environment);
            });
            if (auto forgot = m_deps.store.forgetCloudStateForEnvironmentChange(m_registry->deviceID());
                !forgot)
                return forgot;
            if (auto removed =
                    m_deps.store.setSyncMeta(SyncChangeHandler::engineStateKey.toString(), std::nullopt);
                !removed)
                return removed;
        }
    }
    return m_deps.store.setSyncMeta(metaKey(kEnvironmentKey), environment.toUtf8());
}

void CloudSyncEngine::startOnQueue()
{
    if (m_running) return;

    std::optional<SyncCloudConnection> connection;
    if (m_deps.connect) connection = m_deps.connect();
    if (!connection || !connection->database) {
        failStart(kStopNoServer, std::nullopt);
        return;
    }

    const auto deviceID = resolveDeviceID();
    if (!deviceID) {
        failStart(kStopStartFailed, deviceID.error().description());
        return;
    }
    m_registry->setDeviceID(*deviceID);
    {
        std::lock_guard lock(m_statusMutex);
        m_deviceID = *deviceID;
    }

    if (!m_deps.secrets) {
        failStart(kStopNoKey, QStringLiteral("sync-key: no secret service"));
        return;
    }
    const auto storedKey = m_deps.secrets->read(connection->keyAccount);
    if (!storedKey) {
        failStart(kStopNoKey, QStringLiteral("sync-key: ") + storedKey.error());
        return;
    }
    const std::optional<SyncKey> syncKey = *storedKey ? SyncKey::fromStoredText(**storedKey) : std::nullopt;
    if (!syncKey) {
        failStart(kStopNoKey, QStringLiteral("sync-key: no usable sync key for this server"));
        return;
    }

    // The first call connects: the engine's end abandons it rather than waiting for the server.
    {
        std::lock_guard lock(m_statusMutex);
        if (m_ending) return;
        m_connecting = connection->database.get();
    }
    engineDebugLine([] { return QStringLiteral("start: connecting to the server"); });
    const auto identity = connection->database->accountIdentity();
    {
        std::lock_guard lock(m_statusMutex);
        m_connecting = nullptr;
        if (m_ending) return;
    }
    if (!identity) {
        const QString text = QStringLiteral("connect: ") + identity.error().message;
        engineDebugLine([&] { return QStringLiteral("start: ") + text; });
        if (isServerUnreachable(identity.error().code)) {
            failStart(kStopUnreachable, text);
            // Tried again when the network comes back, and after a while in any case.
            if (m_deps.network)
                m_deps.network->startMonitoring(
                    m_lifetime.bind([this](bool usable) { m_scheduler->networkChanged(usable); }));
            m_scheduler->serverUnreachable();
        } else {
            failStart(kStopStartFailed, text);
        }
        return;
    }
    if (auto adopted = adoptCloudEnvironment(identity->account + u'@' + identity->server); !adopted) {
        failStart(kStopStartFailed, adopted.error().description());
        return;
    }
    const auto storedState = m_deps.store.syncMeta(SyncChangeHandler::engineStateKey.toString());
    if (!storedState) {
        failStart(kStopStartFailed, storedState.error().description());
        return;
    }
    // A state that does not read starts the driver afresh: everything is fetched from the beginning.
    SyncDriverState state =
        *storedState ? SyncDriverState::fromJson(QString::fromUtf8(**storedState)).state : SyncDriverState{};

    auto run = std::make_unique<Running>();
    run->connection = std::move(*connection);
    Running* const current = run.get();
    auto whileCurrent = [this, current](auto work) {
        return [this, current, work = std::move(work)](auto&&... arguments) {
            if (m_running.get() == current) work(std::forward<decltype(arguments)>(arguments)...);
        };
    };
    SyncChangeHandler::Callbacks callbacks{
        .onRemoteChangesApplied = {},
        .onError = [this](const QString& text) { setLastError(text); },
        .onNotice =
            [this](const QString& text) { updateStatus([&](Status& status) { status.lastNotice = text; }); },
        .onSynced = [this](TimePoint at) { updateStatus([&](Status& status) { status.lastSyncAt = at; }); },
        .onStopRequested =
            [this, current](const QString& reason) {
                post([this, current, reason] {
                    if (m_running.get() != current) return;
                    m_wantsRunning = false;
                    stopOnQueue(reason);
                });
            },
        .onUploadAssets = whileCurrent([this] { uploadAssets(); }),
        .onDeleteAssets = whileCurrent([this](const std::vector<QString>& names) { deleteAssets(names); }),
        .onPrefetchAssets = whileCurrent([this] { m_assets->prefetchAssets(); }),
    };
    run->handler = std::make_unique<SyncChangeHandler>(SyncChangeHandler::Deps{
        .store = m_deps.store,
        .folders = m_deps.snippetFolders,
        .aux = *m_registry,
        .clock = *m_deps.clock,
        .key = *syncKey,
        .deviceID = *deviceID,
        .callbacks = std::move(callbacks),
    });
    run->delegate = std::make_unique<DriverDelegate>(*this, *run->handler);
    run->pipeline = std::make_unique<AssetPipeline>(
        m_deps.store, *run->connection.database, *syncKey,
        [this](const QString& text) { setLastError(text); }, m_assets->assetUploadProgressHandler());
    run->driver = std::make_unique<SyncDriver>(m_queue, *m_deps.clock, *run->connection.database,
                                               *run->delegate, std::move(state));
    run->handler->attach(run->driver.get());
    m_running = std::move(run);
    m_startedOnce = true;
    {
        std::lock_guard lock(m_statusMutex);
        m_liveDriver = m_running->driver.get();
    }
    m_assets->attachPipeline(m_running->pipeline.get());
    m_running->driver->addPendingDatabaseChanges({PendingDatabaseChange::save(engineHistoryZone())});

    m_deps.storeChanges.setOnLocalMutation(m_lifetime.bind([this] { m_scheduler->localMutation(); }));
    m_deps.storeChanges.setOnSnippetFolderMutation(m_lifetime.bind([this] {
        post([this] {
            if (m_running) m_running->handler->queueSnippetFolderChanges();
        });
    }));

    const bool clearStartError = std::exchange(m_startErrorShown, false);
    updateStatus([&](Status& status) {
        status.state = State::running;
        status.stopReason.clear();
        if (clearStartError) status.lastError.reset();
    });

    m_registry->registerOwnDevice();
    m_scheduler->serverReached();
    m_scheduler->start();
    if (m_deps.network)
        m_deps.network->startMonitoring(
            m_lifetime.bind([this](bool usable) { m_scheduler->networkChanged(usable); }));
    if (m_running->connection.changes) startListening(*m_running->connection.changes);

    sweepTombstones();
    m_assets->reclaimDeletedAssets();
    m_running->handler->queuePendingChanges();
    m_running->handler->backfillSnippetFolders(false);
    // What the other devices did meanwhile.
    m_running->driver->fetchChanges();
}

void CloudSyncEngine::stopOnQueue(const QString& reason)
{
    m_scheduler->stop();
    if (m_deps.network) m_deps.network->stopMonitoring();
    stopListening();
    m_deps.storeChanges.setOnLocalMutation({});
    m_deps.storeChanges.setOnSnippetFolderMutation({});
    retire();
    updateStatus([&](Status& status) {
        status.state = State::stopped;
        status.stopReason = reason;
    });
}

void CloudSyncEngine::retire()
{
    if (!m_running) return;
    m_assets->attachPipeline(nullptr);
    {
        std::lock_guard lock(m_statusMutex);
        m_liveDriver = nullptr;
    }
    m_running->driver->stop();
    m_running->handler->clearInFlight();
    m_running->handler->attach(nullptr);
    // Not bound to the lifetime: the objects go even when the engine goes first.
    m_queue.async([retired = std::shared_ptr<Running>(std::move(m_running))] {});
}

void CloudSyncEngine::eraseCloudDataAndStop()
{
    post([this] { eraseOnQueue(); });
}

void CloudSyncEngine::eraseOnQueue()
{
    if (!m_running) return;
    CloudDatabase& database = *m_running->connection.database;
    QStringList failures;
    // The originals go with the records: an erase leaves nothing of the history in the cloud.
    for (const QString& zone : {engineHistoryZone(), engineAssetsZone()}) {
        const auto deleted = database.deleteZone(zone);
        if (!deleted && !isEngineZoneGone(deleted.error().code))
            failures << zone + QStringLiteral(": ") + deleted.error().message;
    }
    (void)m_deps.store.setSyncMeta(SyncChangeHandler::engineStateKey.toString(), std::nullopt);
    (void)m_deps.store.setSyncMeta(metaKey(SyncRegistry::kDeviceRegistryKey), std::nullopt);
    (void)m_deps.store.resetSyncIdentity();
    m_wantsRunning = false;
    stopOnQueue(QString::fromUtf16(kStopErase));
    if (!failures.isEmpty()) setLastError(QStringLiteral("erase: ") + failures.join(u"; "));
}

void CloudSyncEngine::forgetDevice(const QString& id)
{
    post([this, id] { forgetDeviceOnQueue(id); });
}

void CloudSyncEngine::forgetDeviceOnQueue(const QString& id)
{
    if (id == m_registry->deviceID()) return;
    // The record goes straight to the server, so it goes while sync is off too; never before this
    // process has synced once.
    if (m_startedOnce) {
        std::optional<SyncCloudConnection> fresh;
        CloudDatabase* database = m_running ? m_running->connection.database.get() : nullptr;
        if (!database && m_deps.connect) {
            fresh = m_deps.connect();
            if (fresh) database = fresh->database.get();
        }
        if (database)
            (void)database->modifyRecords(
                {}, {{engineHistoryZone(), AuxRecordMapper::devicePrefix.toString() + id}},
                CloudSavePolicy::allKeys);
    }
    m_registry->removeDevice(id);
    updateStatus([](Status&) {});
}

// --- Scheduling ---

void CloudSyncEngine::syncNow()
{
    post([this] { syncNowOnQueue(); });
}

void CloudSyncEngine::syncNowOnQueue()
{
    if (!m_running) return;
    Running* const current = m_running.get();
    current->handler->queuePendingChanges();
    engineDebugLine([] { return QStringLiteral("syncNow: fetching…"); });
    current->driver->fetchChanges();
    // The driver's fetch is queued: the send and the rest follow it.
    post([this, current] {
        if (m_running.get() != current) return;
        engineDebugLine([&] {
            return QStringLiteral("syncNow: sending… (pending=%1)")
                .arg(current->driver->state().pendingRecordZoneChanges().size());
        });
        current->driver->sendChanges();
        post([this, current] {
            if (m_running.get() != current) return;
            engineDebugLine([] { return QStringLiteral("syncNow: done"); });
            updateStatus([&](Status& status) { status.lastSyncAt = m_deps.clock->now(); });
            uploadAssets();
            m_assets->prefetchAssets();
        });
    });
}

void CloudSyncEngine::queuePendingChangesAndSend()
{
    if (!m_running) return;
    m_running->handler->queuePendingChanges();
    m_running->driver->sendChanges();
}

void CloudSyncEngine::poll(std::int64_t tick)
{
    if (!m_running) return;
    syncNowOnQueue();
    m_assets->reclaimDeletedAssets();
    if (tick % kTombstoneSweepPolls == 0) sweepTombstones();
}

void CloudSyncEngine::wake()
{
    if (m_running) {
        syncNowOnQueue();
        return;
    }
    const bool unreachable = status().stopReason == QStringView(kStopUnreachable);
    if (m_wantsRunning && unreachable) startOnQueue();
}

void CloudSyncEngine::sweepTombstones()
{
    const auto removed = m_deps.store.reclaimSyncTombstones(kTombstoneAgeSeconds);
    if (removed && *removed > 0 && m_running) m_running->handler->queuePendingChanges();
}

std::stop_token CloudSyncEngine::transferStopToken() const
{
    std::lock_guard lock(m_statusMutex);
    return m_transferStop.get_token();
}

void CloudSyncEngine::uploadAssets()
{
    if (!m_running) return;
    Running* const current = m_running.get();
    // Two items: the files' round does not wait for every image, and other work runs in between.
    post([this, current] {
        if (m_running.get() == current)
            current->pipeline->uploadPending(m_assets->assetThresholdBytes(), transferStopToken());
    });
    post([this, current] {
        if (m_running.get() == current)
            current->pipeline->uploadPendingFiles(m_assets->fileThresholdBytes(), transferStopToken());
    });
}

void CloudSyncEngine::deleteAssets(const std::vector<QString>& recordNames)
{
    if (!m_running || recordNames.empty()) return;
    Running* const current = m_running.get();
    post([this, current, recordNames] {
        if (m_running.get() == current) current->pipeline->deleteAssets(recordNames);
    });
}

// --- Other devices' announcements ---

void CloudSyncEngine::startListening(CloudChangeWaiting& changes)
{
    stopListening();
    const std::uint64_t serial = ++m_listenSerial;
    m_listener =
        std::jthread([this, &changes, serial](std::stop_token stop) { listen(changes, stop, serial); });
}

void CloudSyncEngine::stopListening()
{
    if (!m_listener.joinable()) return;
    m_listener.request_stop();
    m_listener.join();
}

void CloudSyncEngine::listen(CloudChangeWaiting& changes, std::stop_token stop, std::uint64_t serial)
{
    auto fetch = [this, serial] {
        post([this, serial] {
            if (!m_running || serial != m_listenSerial) return;
            engineDebugLine([] { return QStringLiteral("wake: another device changed the history"); });
            m_running->driver->fetchChanges();
        });
    };
    auto reconnected = [this, serial] {
        post([this, serial] {
            if (!m_running || serial != m_listenSerial) return;
            engineDebugLine([] { return QStringLiteral("wake: the server answers again"); });
            syncNowOnQueue();
        });
    };
    // While the listener's connection was down nothing was announced, and what changed here may not
    // have gone out: once it is back, one round brings what was missed and sends what waited.
    bool missed = false;
    while (!stop.stop_requested()) {
        const auto announced =
            changes.waitForChanges(stop, missed ? std::chrono::milliseconds(0) : kChangeWaitSlice);
        if (stop.stop_requested()) return;
        if (announced) {
            if (missed)
                reconnected();
            else if (!announced->empty())
                fetch();
            missed = false;
            continue;
        }
        missed = true;
        engineDebugLine([&] { return QStringLiteral("listen: %1").arg(announced.error().message); });
        if (!m_deps.clock->sleep(kListenRetrySeconds, stop)) return;
    }
}

// --- Categories, policy, devices ---

void CloudSyncEngine::setOnPolicyChanged(std::function<void(SyncedPolicy)> callback)
{
    m_registry->setOnPolicyChanged(std::move(callback));
}

void CloudSyncEngine::setOnCategoryChanged(std::function<void(SyncedCategory)> callback)
{
    m_registry->setOnCategoryChanged(std::move(callback));
}

void CloudSyncEngine::setOnCategoryDeleted(std::function<void(QString)> callback)
{
    m_registry->setOnCategoryDeleted(std::move(callback));
}

void CloudSyncEngine::publishCategories(std::vector<SyncedCategory> categories)
{
    post([this, categories = std::move(categories)] { m_registry->publishCategories(categories); });
}

void CloudSyncEngine::deleteCategory(const QString& id)
{
    post([this, id] { m_registry->deleteCategory(id); });
}

void CloudSyncEngine::currentPolicy(std::function<void(std::optional<SyncedPolicy>)> done)
{
    post([this, done = std::move(done)] { done(m_registry->currentPolicy()); });
}

void CloudSyncEngine::publishPolicy(const QString& retentionAgeRaw, const QString& retentionCountRaw)
{
    post([this, retentionAgeRaw, retentionCountRaw] {
        m_registry->publishPolicy(retentionAgeRaw, retentionCountRaw);
    });
}

void CloudSyncEngine::knownDevices(std::function<void(std::vector<SyncDeviceInfo>)> done)
{
    post([this, done = std::move(done)] { done(m_registry->knownDevices()); });
}

// --- Originals ---

void CloudSyncEngine::configureAssets(std::int64_t thresholdMB, std::int64_t prefetchMB,
                                      std::int64_t fileThresholdMB)
{
    post([this, thresholdMB, prefetchMB, fileThresholdMB] {
        m_assets->configureAssets(thresholdMB, prefetchMB, fileThresholdMB);
    });
}

void CloudSyncEngine::setOnAssetUploadProgress(
    std::function<void(std::int64_t, std::optional<double>)> callback)
{
    m_assets->setOnAssetUploadProgress(std::move(callback));
}

void CloudSyncEngine::assetDownloadable(std::int64_t clipID, std::function<void(bool)> done)
{
    m_assets->canDownload(clipID, std::move(done));
}

void CloudSyncEngine::downloadAssetForItem(std::int64_t clipID, std::function<void(double)> progress,
                                           std::function<void(bool)> done)
{
    m_assets->downloadOriginal(clipID, std::move(progress), std::move(done));
}

void CloudSyncEngine::uploadOriginalNow(std::int64_t clipID, std::function<void(double)> progress,
                                        std::function<void(bool)> done)
{
    m_assets->uploadOriginal(clipID, std::move(progress), std::move(done));
}

// --- For tests ---

void CloudSyncEngine::assetLimits(std::function<void(std::int64_t, std::int64_t, std::int64_t)> done)
{
    post([this, done = std::move(done)] {
        done(m_assets->assetThresholdBytes(), m_assets->assetPrefetchBytes(), m_assets->fileThresholdBytes());
    });
}

void CloudSyncEngine::afterQueued(std::function<void()> work)
{
    post(std::move(work));
}

} // namespace tulvo

#pragma once

// The sync driver's delegate: everything between the cloud's records and this device's history.
//
// - Fetched pages are applied to the store: clips merged, snippet folders kept, categories, the
//   policy and devices handed to their keeper, deletions applied. A page is answered applyFailed when
//   its clips could not be applied, so the driver keeps the zone's token and brings the page again;
//   the cloud's change tags of its clip records are kept only once the clips are applied, so a clip
//   never goes out on top of a server version it has not merged.
// - Sent changes are settled: confirmed clips become clean, every saved record's change tag is kept,
//   confirmed deletions leave the deletion queue, and refused saves are resolved by their error (a
//   changed server record is merged and sent again, a missing zone is made again and everything is
//   sent again, a full quota is reported and left until the next change).
// - Batches are built from the pending changes, every record on top of its stored change tag when it
//   has one; a pending save whose data is gone is dropped from the driver's list.
// - The driver's state is kept in the store under "engineState" after every change.
//
// Threads: made and owned by the engine; every call (the delegate's and the engine's below) comes on
// the sync queue, one at a time. The callbacks run there too, from inside a driver call: they must not
// destroy the driver or wait for the sync queue.

#include "core/ClipItem.h"
#include "sync/SyncAuxRecordHandling.h"
#include "sync/SyncDriverDelegate.h"
#include "syncdata/ClipSyncStoring.h"
#include "syncdata/SyncKey.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace tulvo {

class Clock;
class SyncDriver;

class SyncChangeHandler final : public SyncDriverDelegate {
public:
    // The store's key of the driver's persisted state (SyncDriverState::toJson as UTF-8).
    static constexpr QStringView engineStateKey = u"engineState";
    // At most this many waiting clips are read for one batch, most recently used first.
    static constexpr int snapshotLimit = 400;
    // At most this many records go in one request; the driver asks again for the rest.
    static constexpr std::size_t maxChangesPerBatch = 200;
    // The engine's stop reason after the account signed out or changed.
    static constexpr QStringView accountChangeStopReason = u"account-change";

    // What the engine follows; each may be left empty.
    struct Callbacks {
        // A fetched page was applied; the report of its clips.
        std::function<void(const SyncApplyReport&)> onRemoteChangesApplied;
        // Something the status shows as the last error: "apply-fetch: …", "quota-exceeded", "save: <code>".
        std::function<void(const QString&)> onError;
        // "abbreviation-conflict: a, b".
        std::function<void(const QString&)> onNotice;
        // Changes went through in either direction, at that time.
        std::function<void(TimePoint)> onSynced;
        // The account signed out or changed: the engine stops with this reason (later, not from inside
        // the call).
        std::function<void(const QString& reason)> onStopRequested;
        // Clips were confirmed: their originals may go up now.
        std::function<void()> onUploadAssets;
        // These clips' records are gone from the cloud: so must their originals be.
        std::function<void(const std::vector<QString>& recordNames)> onDeleteAssets;
        // New or merged clips came in: originals within the budget may come down.
        std::function<void()> onPrefetchAssets;
    };

    struct Deps {
        ClipSyncStoring& store;
        SyncSnippetFolderStoring& folders;
        SyncAuxRecordHandling& aux;
        const Clock& clock;
        SyncKey key;      // the account's sync key
        QString deviceID; // this device
        Callbacks callbacks;
    };

    explicit SyncChangeHandler(Deps deps);

    // The driver whose delegate this is, once it exists; none before it is destroyed. A driver is
    // attached after a stop requested by an account change starts keeping its state again.
    void attach(SyncDriver* driver);

    // --- The engine's operations ---

    // Every waiting clip and queued record deletion becomes a pending change of the driver. Nothing
    // while no driver is attached.
    void queuePendingChanges();
    // Saves and deletions of these snippet folders' records become pending changes.
    void enqueueSnippetFolders(const std::vector<QString>& saves, const std::vector<QString>& deletes);
    // The folder changes the store collected since the last call become pending changes.
    void queueSnippetFolderChanges();
    // The store's folder changes and every folder without a cloud record become pending changes; with
    // `forgetCloudRecords`, every folder's stored change tag is dropped first (each goes out as new).
    void backfillSnippetFolders(bool forgetCloudRecords);
    // The snapshots handed to batches are forgotten (the engine stopped).
    void clearInFlight();

    // --- SyncDriverDelegate ---

    SyncEventHandling handleEvent(const SyncDriverEvent& event) override;
    SyncDriverBatch
    nextRecordZoneChangeBatch(const std::vector<PendingRecordZoneChange>& pendingChanges) override;
    SyncDriverFetchOptions nextFetchChangesOptions() override;

    // A record's system fields as stored (its address, type and change tag: no values), and back;
    // none for bytes that are not such a record.
    static QByteArray archivedSystemFields(const CloudRecord& record);
    static std::optional<CloudRecord> recordFromSystemFields(const QByteArray& bytes);

private:
    void storeState(const SyncStateUpdateEvent& event);
    void handleAccountChange(const SyncAccountChangeEvent& event);
    SyncEventHandling applyFetched(const SyncFetchedRecordZoneChangesEvent& event);
    void noteDatabaseChanges(const SyncSentDatabaseChangesEvent& event);
    void handleSent(const SyncSentRecordZoneChangesEvent& event);
    // One refused save; sets the flags the settlement acts on once all are handled.
    void settleFailedSave(const SyncFailedRecordSave& failure, bool& resend, bool& zoneRecreated);
    void resolveConflict(const CloudRecord& serverRecord);

    void addPending(std::vector<PendingRecordZoneChange> changes);
    void reportError(const QString& text) const;

    ClipSyncStoring& m_store;
    SyncSnippetFolderStoring& m_folders;
    SyncAuxRecordHandling& m_aux;
    const Clock& m_clock;
    SyncKey m_key;
    QString m_deviceID;
    Callbacks m_callbacks;

    SyncDriver* m_driver = nullptr;
    // The snapshot last handed to a batch, by record name, until its save is settled.
    std::map<QString, SyncItemSnapshot> m_inFlight;
    // After an account change the driver's state belongs to no account: it is not kept.
    bool m_keepsState = true;
    // The history zone could not be made in this send: records refused for a missing zone wait.
    bool m_zoneSaveFailed = false;
};

} // namespace tulvo

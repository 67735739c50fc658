#include "sync/SyncChangeHandler.h"

#include "core/Clock.h"
#include "sync/AuxRecordMapper.h"
#include "sync/RecordMapper.h"
#include "sync/SyncConfig.h"
#include "sync/SyncDriver.h"

#include <QLoggingCategory>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <string>
#include <utility>

namespace tulvo {

namespace {
namespace change_handler_impl {

Q_LOGGING_CATEGORY(changeHandlerLog, "tulvo.sync.changes")

// Debug lines are written only while TULVO_SYNC_DEBUG is exactly "1", looked up at each line so it can
// be turned on in a running session's environment. They hold counts, names and codes, never values.
template <typename Build> void debugLine(Build&& build)
{
    if (qgetenv("TULVO_SYNC_DEBUG") != "1") return;
    qCInfo(changeHandlerLog).noquote() << QStringLiteral("[TulvoSync] ") + QString(build());
}

QString historyZone()
{
    return SyncConfig::historyZoneName.toString();
}

bool isAuxName(const QString& name)
{
    return name.startsWith(AuxRecordMapper::snippetFolderPrefix) ||
           name.startsWith(AuxRecordMapper::categoryPrefix) ||
           name.startsWith(AuxRecordMapper::devicePrefix) || name == AuxRecordMapper::policyRecordName;
}

QString folderRecordName(const QString& id)
{
    return AuxRecordMapper::snippetFolderPrefix.toString() + id;
}

// The category, policy or device a record holds; none for a record of another kind or unreadable.
std::optional<SyncAuxRecord> auxRecordOf(const CloudRecord& record, const SyncKey& key)
{
    if (record.recordType == AuxRecordMapper::categoryRecordType) {
        if (auto category = AuxRecordMapper::category(record, key)) return SyncAuxRecord(*category);
    } else if (record.recordType == AuxRecordMapper::policyRecordType) {
        if (auto policy = AuxRecordMapper::policy(record, key)) return SyncAuxRecord(*policy);
    } else if (record.recordType == AuxRecordMapper::deviceRecordType) {
        if (auto device = AuxRecordMapper::deviceInfo(record, key)) return SyncAuxRecord(*device);
    }
    return std::nullopt;
}

std::string utf8(const QString& text)
{
    return text.toStdString();
}

QString text(const nlohmann::json& json, const char* key)
{
    const auto found = json.find(key);
    if (found == json.end() || !found->is_string()) return {};
    return QString::fromStdString(found->get<std::string>());
}

} // namespace change_handler_impl
} // namespace

using namespace change_handler_impl;

SyncChangeHandler::SyncChangeHandler(Deps deps)
    : m_store(deps.store), m_folders(deps.folders), m_aux(deps.aux), m_clock(deps.clock),
      m_key(std::move(deps.key)), m_deviceID(std::move(deps.deviceID)), m_callbacks(std::move(deps.callbacks))
{
}

void SyncChangeHandler::attach(SyncDriver* driver)
{
    m_driver = driver;
    if (driver) {
        m_keepsState = true;
        m_zoneSaveFailed = false;
    }
}

// --- The engine's operations ---

void SyncChangeHandler::queuePendingChanges()
{
    if (!m_driver) return;
    const auto snapshots = m_store.pendingSyncBatch(snapshotLimit, m_deviceID);
    const auto deletions = m_store.pendingSyncDeletions();
    const std::size_t dirty = snapshots ? snapshots->size() : 0;
    const std::size_t deletes = deletions ? deletions->size() : 0;
    debugLine([&] {
        // The first few record names, enough to follow one clip through the log.
        QStringList names;
        if (snapshots)
            for (std::size_t i = 0; i < std::min<std::size_t>(snapshots->size(), 5); ++i)
                names.append(u'"' + (*snapshots)[i].syncUUID + u'"');
        return QStringLiteral("queue: dirty=%1 deletions=%2 uuids=[%3]")
            .arg(dirty)
            .arg(deletes)
            .arg(names.join(u", "));
    });
    std::vector<PendingRecordZoneChange> changes;
    if (snapshots)
        for (const SyncItemSnapshot& snapshot : *snapshots)
            changes.push_back(PendingRecordZoneChange::save(historyZone(), snapshot.syncUUID));
    if (deletions)
        for (const QString& name : *deletions)
            changes.push_back(PendingRecordZoneChange::deletion(historyZone(), name));
    addPending(std::move(changes));
}

void SyncChangeHandler::enqueueSnippetFolders(const std::vector<QString>& saves,
                                              const std::vector<QString>& deletes)
{
    std::vector<PendingRecordZoneChange> changes;
    for (const QString& id : saves)
        changes.push_back(PendingRecordZoneChange::save(historyZone(), folderRecordName(id)));
    for (const QString& id : deletes)
        changes.push_back(PendingRecordZoneChange::deletion(historyZone(), folderRecordName(id)));
    addPending(std::move(changes));
}

void SyncChangeHandler::queueSnippetFolderChanges()
{
    if (!m_driver) return;
    // Taken only while they can be queued: the store keeps no copy once they are handed over.
    if (const auto changes = m_folders.takeSnippetFolderSyncChanges())
        enqueueSnippetFolders(changes->saves, changes->deletes);
}

void SyncChangeHandler::backfillSnippetFolders(bool forgetCloudRecords)
{
    if (!m_driver) return;
    if (forgetCloudRecords) {
        if (const auto folders = m_folders.snippetFolders()) {
            std::vector<QString> names;
            for (const SnippetFolder& folder : *folders)
                names.push_back(folderRecordName(folder.id));
            (void)m_store.deleteCKSystemFields(names);
        }
    }
    queueSnippetFolderChanges();
    if (const auto missing = m_folders.snippetFolderIDs(AuxRecordMapper::snippetFolderPrefix.toString()))
        enqueueSnippetFolders(*missing, {});
}

void SyncChangeHandler::clearInFlight()
{
    m_inFlight.clear();
}

void SyncChangeHandler::addPending(std::vector<PendingRecordZoneChange> changes)
{
    if (!m_driver || changes.empty()) return;
    m_driver->addPendingRecordZoneChanges(std::move(changes));
}

void SyncChangeHandler::reportError(const QString& text) const
{
    if (m_callbacks.onError) m_callbacks.onError(text);
}

// --- Events ---

SyncEventHandling SyncChangeHandler::handleEvent(const SyncDriverEvent& event)
{
    debugLine([&] {
        const std::size_t pending = m_driver ? m_driver->state().pendingRecordZoneChanges().size() : 0;
        return QStringLiteral("event: %1 pending=%2").arg(syncDriverEventName(event)).arg(pending);
    });
    if (const auto* update = std::get_if<SyncStateUpdateEvent>(&event)) {
        storeState(*update);
    } else if (const auto* account = std::get_if<SyncAccountChangeEvent>(&event)) {
        handleAccountChange(*account);
    } else if (const auto* fetched = std::get_if<SyncFetchedRecordZoneChangesEvent>(&event)) {
        return applyFetched(*fetched);
    } else if (const auto* zones = std::get_if<SyncSentDatabaseChangesEvent>(&event)) {
        noteDatabaseChanges(*zones);
    } else if (const auto* sent = std::get_if<SyncSentRecordZoneChangesEvent>(&event)) {
        handleSent(*sent);
    } else if (std::holds_alternative<SyncWillSendChangesEvent>(event)) {
        m_zoneSaveFailed = false;
    }
    return SyncEventHandling::handled;
}

void SyncChangeHandler::storeState(const SyncStateUpdateEvent& event)
{
    if (!m_keepsState) return;
    (void)m_store.setSyncMeta(engineStateKey.toString(), event.stateSerialization.toUtf8());
}

void SyncChangeHandler::handleAccountChange(const SyncAccountChangeEvent& event)
{
    (void)m_store.setSyncMeta(engineStateKey.toString(), std::nullopt);
    switch (event.changeType) {
    case SyncAccountChangeEvent::ChangeType::signIn:
        queuePendingChanges();
        backfillSnippetFolders(true);
        break;
    case SyncAccountChangeEvent::ChangeType::signOut:
    case SyncAccountChangeEvent::ChangeType::switchAccounts:
        // The next start begins from a fresh state: the one the driver still holds is not written back.
        m_keepsState = false;
        if (m_callbacks.onStopRequested) m_callbacks.onStopRequested(accountChangeStopReason.toString());
        break;
    }
}

SyncEventHandling SyncChangeHandler::applyFetched(const SyncFetchedRecordZoneChangesEvent& event)
{
    std::vector<ClipSyncStoring::RecordSystemFields> otherFields;
    std::vector<ClipSyncStoring::RecordSystemFields> clipFields;
    std::vector<SyncItemSnapshot> snapshots;
    std::vector<SyncAuxRecord> auxRecords;
    std::size_t devices = 0;
    for (const CloudRecord& record : event.modifications) {
        const ClipSyncStoring::RecordSystemFields fields{record.recordName, archivedSystemFields(record)};
        if (record.recordType == RecordMapper::recordType) {
            clipFields.push_back(fields);
            if (auto snapshot = RecordMapper::snapshot(record, m_key))
                snapshots.push_back(std::move(*snapshot));
            continue;
        }
        otherFields.push_back(fields);
        if (record.recordType == AuxRecordMapper::snippetFolderRecordType) {
            if (auto folder = AuxRecordMapper::snippetFolder(record, m_key))
                (void)m_folders.applyRemoteSnippetFolder(*folder);
        } else if (auto aux = auxRecordOf(record, m_key)) {
            devices += std::holds_alternative<SyncDeviceInfo>(*aux) ? 1 : 0;
            auxRecords.push_back(std::move(*aux));
        }
    }
    if (!auxRecords.empty()) m_aux.applyFetchedAuxRecords(auxRecords);
    (void)m_store.saveCKSystemFields(otherFields);
    debugLine([&] {
        return QStringLiteral("fetched: clipMods=%1 devices=%2 dels=%3")
            .arg(snapshots.size())
            .arg(devices)
            .arg(event.deletions.size());
    });

    std::vector<QString> clipDeletions;
    std::vector<QString> otherDeletions;
    std::vector<QString> deletedCategories;
    for (const CloudDeletion& deletion : event.deletions) {
        if (deletion.recordType == RecordMapper::recordType) {
            clipDeletions.push_back(deletion.recordName);
            continue;
        }
        otherDeletions.push_back(deletion.recordName);
        if (deletion.recordType == AuxRecordMapper::categoryRecordType &&
            deletion.recordName.startsWith(AuxRecordMapper::categoryPrefix)) {
            deletedCategories.push_back(deletion.recordName.mid(AuxRecordMapper::categoryPrefix.size()));
        } else if (deletion.recordType == AuxRecordMapper::snippetFolderRecordType &&
                   deletion.recordName.startsWith(AuxRecordMapper::snippetFolderPrefix)) {
            (void)m_folders.applyRemoteSnippetFolderDeletion(
                deletion.recordName.mid(AuxRecordMapper::snippetFolderPrefix.size()));
        }
    }
    if (!deletedCategories.empty()) m_aux.applyDeletedCategories(deletedCategories);
    (void)m_store.deleteCKSystemFields(otherDeletions);

    const auto report = m_store.applyRemoteChanges(snapshots, m_deviceID);
    StoreResult<void> deleted = report ? m_store.applyRemoteDeletions(clipDeletions) : StoreResult<void>{};
    if (!report || !deleted) {
        // Nothing of the page's clips is taken: their change tags are not kept either (a local change
        // sent on top of them would overwrite what was not merged), and the driver keeps the zone's
        // token so the next fetch brings the page again.
        const StoreFailure& failure = !report ? report.error() : deleted.error();
        reportError(QStringLiteral("apply-fetch: ") + failure.description());
        return SyncEventHandling::applyFailed;
    }
    (void)m_store.saveCKSystemFields(clipFields);
    (void)m_store.deleteCKSystemFields(clipDeletions);

    if (m_callbacks.onSynced) m_callbacks.onSynced(m_clock.now());
    if (!report->abbreviationConflicts.empty() && m_callbacks.onNotice) {
        QStringList conflicts;
        for (const QString& abbreviation : report->abbreviationConflicts)
            conflicts << abbreviation;
        m_callbacks.onNotice(QStringLiteral("abbreviation-conflict: ") +
                             conflicts.join(QStringLiteral(", ")));
    }
    if (report->merged > 0 || report->deduplicated > 0 || !report->abbreviationConflicts.empty())
        queuePendingChanges();
    if ((report->inserted > 0 || report->merged > 0) && m_callbacks.onPrefetchAssets)
        m_callbacks.onPrefetchAssets();
    if (m_callbacks.onRemoteChangesApplied) m_callbacks.onRemoteChangesApplied(*report);
    return SyncEventHandling::handled;
}

void SyncChangeHandler::noteDatabaseChanges(const SyncSentDatabaseChangesEvent& event)
{
    for (const SyncFailedZoneChange& failed : event.failedZoneChanges) {
        if (failed.change.kind != PendingDatabaseChange::Kind::saveZone ||
            failed.change.zone != historyZone())
            continue;
        m_zoneSaveFailed = true;
        reportError(QStringLiteral("save-zone: %1").arg(failed.error.number()));
    }
}

// --- Settlement of what was sent ---

void SyncChangeHandler::handleSent(const SyncSentRecordZoneChangesEvent& event)
{
    std::vector<SyncItemSnapshot> confirmed;
    for (const CloudRecord& record : event.savedRecords)
        if (const auto found = m_inFlight.find(record.recordName); found != m_inFlight.end())
            confirmed.push_back(found->second);
    (void)m_store.confirmSynced(confirmed);

    std::vector<ClipSyncStoring::RecordSystemFields> fields;
    std::vector<SyncAuxRecord> savedAux;
    for (const CloudRecord& record : event.savedRecords) {
        m_inFlight.erase(record.recordName);
        fields.push_back({record.recordName, archivedSystemFields(record)});
        if (auto aux = auxRecordOf(record, m_key)) savedAux.push_back(std::move(*aux));
    }
    (void)m_store.saveCKSystemFields(fields);
    if (!savedAux.empty()) m_aux.auxRecordsSaved(savedAux);

    debugLine([&] {
        return QStringLiteral("sent: saved=%1 confirmed=%2 failedSaves=%3 failedDeletes=%4")
            .arg(event.savedRecords.size())
            .arg(confirmed.size())
            .arg(event.failedRecordSaves.size())
            .arg(event.failedRecordDeletes.size());
    });
    for (const SyncFailedRecordSave& failure : event.failedRecordSaves)
        debugLine([&] {
            return QStringLiteral("save-FAILED: %1 code=%2 %3")
                .arg(failure.record.recordName)
                .arg(failure.error.number())
                .arg(failure.error.message);
        });

    std::vector<QString> deleted;
    std::vector<QString> deletedClips;
    for (const CloudRecordID& id : event.deletedRecordIDs) {
        deleted.push_back(id.recordName);
        if (!isAuxName(id.recordName)) deletedClips.push_back(id.recordName);
    }
    (void)m_store.confirmSyncDeletions(deleted);
    // A deleted record's change tag is of no further use.
    (void)m_store.deleteCKSystemFields(deleted);
    if (!deletedClips.empty() && m_callbacks.onDeleteAssets) m_callbacks.onDeleteAssets(deletedClips);

    if (!confirmed.empty() || !deleted.empty()) {
        if (m_callbacks.onSynced) m_callbacks.onSynced(m_clock.now());
        // Rows changed while their records were in flight are still waiting, and go out again.
        queuePendingChanges();
        if (!confirmed.empty() && m_callbacks.onUploadAssets) m_callbacks.onUploadAssets();
    }

    bool resend = false;
    bool zoneRecreated = false;
    for (const SyncFailedRecordSave& failure : event.failedRecordSaves)
        settleFailedSave(failure, resend, zoneRecreated);
    if (zoneRecreated) backfillSnippetFolders(true);
    if (resend) queuePendingChanges();

    std::vector<QString> unknown;
    for (const SyncFailedRecordDelete& failure : event.failedRecordDeletes)
        if (failure.error.code == CloudErrorCode::unknownItem) unknown.push_back(failure.recordID.recordName);
    // Already gone is what was asked; any other failure stays in the deletion queue for the next round.
    (void)m_store.confirmSyncDeletions(unknown);
}

void SyncChangeHandler::settleFailedSave(const SyncFailedRecordSave& failure, bool& resend,
                                         bool& zoneRecreated)
{
    const CloudRecord& record = failure.record;
    switch (failure.error.code) {
    case CloudErrorCode::unknownItem:
        // The server lost the record: it goes out as a new one.
        (void)m_store.deleteCKSystemFields({record.recordName});
        if (record.recordType == RecordMapper::recordType) resend = true;
        return;
    case CloudErrorCode::serverRecordChanged:
        if (failure.error.serverRecord) resolveConflict(*failure.error.serverRecord);
        queuePendingChanges();
        return;
    case CloudErrorCode::quotaExceeded:
        // The row stays waiting; it goes again with the next change rather than at once, which would
        // only meet the full quota again.
        reportError(QStringLiteral("quota-exceeded"));
        return;
    case CloudErrorCode::zoneNotFound:
    case CloudErrorCode::userDeletedZone:
        if (m_zoneSaveFailed) {
            // The zone could not be made in this send: asking again at once would go round for ever.
            reportError(QStringLiteral("save: %1").arg(failure.error.number()));
            return;
        }
        if (m_driver) m_driver->addPendingDatabaseChanges({PendingDatabaseChange::save(historyZone())});
        // The zone's records went with it: this one goes out as new. Clips and folders are queued again
        // below; a category, the policy or the device entry would otherwise be lost here.
        (void)m_store.deleteCKSystemFields({record.recordName});
        if (record.recordType != RecordMapper::recordType)
            addPending({PendingRecordZoneChange::save(historyZone(), record.recordName)});
        queuePendingChanges();
        zoneRecreated = true;
        return;
    default: reportError(QStringLiteral("save: %1").arg(failure.error.number())); return;
    }
}

void SyncChangeHandler::resolveConflict(const CloudRecord& serverRecord)
{
    // From now on the record is built on the server's version.
    (void)m_store.saveCKSystemFields({{serverRecord.recordName, archivedSystemFields(serverRecord)}});
    if (serverRecord.recordType == RecordMapper::recordType) {
        // The store merges the server's version by the field clocks; a row with changes the server
        // lacks stays waiting and goes out again.
        if (auto snapshot = RecordMapper::snapshot(serverRecord, m_key))
            (void)m_store.applyRemoteChanges({*snapshot}, m_deviceID);
        return;
    }
    const PendingRecordZoneChange resave =
        PendingRecordZoneChange::save(historyZone(), serverRecord.recordName);
    if (serverRecord.recordType == AuxRecordMapper::snippetFolderRecordType) {
        const auto server = AuxRecordMapper::snippetFolder(serverRecord, m_key);
        if (!server) return;
        (void)m_folders.applyRemoteSnippetFolder(*server);
        const auto kept = m_folders.snippetFolder(server->id);
        if (kept && *kept && ((*kept)->name != server->name || (*kept)->sortOrder != server->sortOrder))
            addPending({resave});
        return;
    }
    if (const auto aux = auxRecordOf(serverRecord, m_key); aux && m_aux.resolveAuxConflict(*aux))
        addPending({resave});
}

// --- Batches ---

SyncDriverFetchOptions SyncChangeHandler::nextFetchChangesOptions()
{
    // Every zone but the originals', which the asset pipeline reads itself.
    return {{historyZone()}};
}

SyncDriverBatch
SyncChangeHandler::nextRecordZoneChangeBatch(const std::vector<PendingRecordZoneChange>& pendingChanges)
{
    std::vector<PendingRecordZoneChange> inScope;
    std::vector<PendingRecordZoneChange> unavailable;
    for (const PendingRecordZoneChange& change : pendingChanges)
        (change.id.zone == historyZone() ? inScope : unavailable).push_back(change);
    debugLine([&] {
        const std::size_t total = m_driver ? m_driver->state().pendingRecordZoneChanges().size() : 0;
        return QStringLiteral("batch: pendingInScope=%1 totalPending=%2").arg(inScope.size()).arg(total);
    });
    SyncDriverBatch batch;
    if (inScope.empty()) {
        if (m_driver && !unavailable.empty()) m_driver->removePendingRecordZoneChanges(unavailable);
        return batch;
    }

    std::vector<QString> saveNames;
    bool savesClips = false;
    for (const PendingRecordZoneChange& change : inScope) {
        if (change.kind != PendingRecordZoneChange::Kind::saveRecord) continue;
        saveNames.push_back(change.id.recordName);
        savesClips |= !isAuxName(change.id.recordName);
    }

    // The clips' content is read only when a clip is to be sent (a save of the policy may wait for
    // a long time, and every send asks again).
    std::map<QString, SyncItemSnapshot> snapshots;
    if (savesClips)
        if (auto read = m_store.pendingSyncBatch(snapshotLimit, m_deviceID))
            for (SyncItemSnapshot& snapshot : *read) {
                m_inFlight[snapshot.syncUUID] = snapshot;
                snapshots.emplace(snapshot.syncUUID, std::move(snapshot));
            }
    std::map<QString, QByteArray> systemFields;
    if (auto read = m_store.ckSystemFields(saveNames)) systemFields = std::move(*read);

    const QString deviceRecordName = AuxRecordMapper::devicePrefix.toString() + m_deviceID;
    std::optional<std::optional<SyncedPolicy>> policy; // read once, when asked for
    for (const PendingRecordZoneChange& change : inScope) {
        if (batch.recordsToSave.size() + batch.recordIDsToDelete.size() >= maxChangesPerBatch) break;
        if (change.kind == PendingRecordZoneChange::Kind::deleteRecord) {
            batch.recordIDsToDelete.push_back(change.id);
            continue;
        }
        const QString& name = change.id.recordName;
        std::optional<CloudRecord> base;
        if (const auto found = systemFields.find(name); found != systemFields.end())
            base = recordFromSystemFields(found->second);
        // Fields stored under this name for another zone or kind cannot be built on.
        auto baseOf = [&](QStringView type) -> std::optional<CloudRecord> {
            if (base && base->recordType == type && base->zone == historyZone()) return base;
            return std::nullopt;
        };
        if (name.startsWith(AuxRecordMapper::snippetFolderPrefix)) {
            const auto folder =
                m_folders.snippetFolder(name.mid(AuxRecordMapper::snippetFolderPrefix.size()));
            if (!folder || !*folder) {
                unavailable.push_back(change);
                continue;
            }
            batch.recordsToSave.push_back(AuxRecordMapper::record(
                **folder, historyZone(), baseOf(AuxRecordMapper::snippetFolderRecordType), m_key));
        } else if (name.startsWith(AuxRecordMapper::categoryPrefix)) {
            const auto category = m_aux.categoryToSend(name.mid(AuxRecordMapper::categoryPrefix.size()));
            if (!category) {
                unavailable.push_back(change);
                continue;
            }
            batch.recordsToSave.push_back(AuxRecordMapper::record(
                *category, historyZone(), baseOf(AuxRecordMapper::categoryRecordType), m_key));
        } else if (name == AuxRecordMapper::policyRecordName) {
            if (!policy) policy = m_aux.policyToSend();
            // Without a policy the save waits until there is one.
            if (!*policy) continue;
            batch.recordsToSave.push_back(AuxRecordMapper::record(
                **policy, historyZone(), baseOf(AuxRecordMapper::policyRecordType), m_key));
        } else if (name == deviceRecordName) {
            batch.recordsToSave.push_back(AuxRecordMapper::record(
                m_aux.localDeviceToSend(), historyZone(), baseOf(AuxRecordMapper::deviceRecordType), m_key));
        } else if (const auto snapshot = snapshots.find(name); snapshot != snapshots.end()) {
            CloudRecord record = baseOf(RecordMapper::recordType).value_or(RecordMapper::newRecord(name));
            RecordMapper::populate(record, snapshot->second, m_key);
            batch.recordsToSave.push_back(std::move(record));
        } else {
            // Gone, no longer waiting, another device's entry, or beyond this read's snapshots.
            unavailable.push_back(change);
        }
    }
    if (m_driver && !unavailable.empty()) m_driver->removePendingRecordZoneChanges(unavailable);
    return batch;
}

// --- System fields ---

QByteArray SyncChangeHandler::archivedSystemFields(const CloudRecord& record)
{
    const nlohmann::ordered_json json = {
        {"zone", utf8(record.zone)},
        {"recordType", utf8(record.recordType)},
        {"recordName", utf8(record.recordName)},
        {"changeTag", record.changeTag.toBase64().toStdString()},
    };
    return QByteArray::fromStdString(json.dump());
}

std::optional<CloudRecord> SyncChangeHandler::recordFromSystemFields(const QByteArray& bytes)
{
    const nlohmann::json json =
        nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (!json.is_object()) return std::nullopt;
    CloudRecord record;
    record.zone = text(json, "zone");
    record.recordType = text(json, "recordType");
    record.recordName = text(json, "recordName");
    const auto tag = QByteArray::fromBase64Encoding(text(json, "changeTag").toLatin1(),
                                                    QByteArray::AbortOnBase64DecodingErrors);
    if (record.zone.isEmpty() || record.recordType.isEmpty() || record.recordName.isEmpty() || !tag)
        return std::nullopt;
    record.changeTag = *tag;
    return record;
}

} // namespace tulvo

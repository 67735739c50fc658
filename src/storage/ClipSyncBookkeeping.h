#pragma once

// Private to the storage library: the clip store's sync bookkeeping. Every local change flags its
// rows for upload (and, for edits, advances the clock of the field group it changed) inside its own
// write transaction; the cloud system fields of uploaded records are kept by record name. Rows are
// read as sync snapshots in one place.

#include "core/ClipStore.h"
#include "core/SyncClocks.h"
#include "storage/Database.h"
#include "syncdata/SyncItemSnapshot.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace tulvo::clipstore {

// Inside a write transaction: flags the rows for upload and, with a group, sets that group's clock
// to `at`. An empty list does nothing; unknown ids change nothing.
db::Result<void> markSyncDirty(db::Connection& connection, const ClipStore::ClipIDs& ids,
                               std::optional<SyncFieldGroup> clockGroup, double at);

// A clip_item row read with "SELECT *" as the snapshot sync sees, without its representations or
// thumbnail; a row made here names `deviceID` as its origin.
SyncItemSnapshot snapshotOfRow(const db::Row& row, const QString& deviceID, bool contentComplete);

// Upserts (record name, system fields) pairs into sync_ckrecord in one transaction.
StoreResult<void> saveCKSystemFields(db::Pool& pool,
                                     const std::vector<std::pair<QString, QByteArray>>& fields);
// Deletes the sync_ckrecord rows of those record names in one transaction.
StoreResult<void> deleteCKSystemFields(db::Pool& pool, const std::vector<QString>& recordNames);

} // namespace tulvo::clipstore

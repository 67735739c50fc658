#pragma once

// The side of the sync engine that the driver calls: it applies what was fetched, settles what was
// sent and builds the records to send. Every call comes on the sync queue, one at a time; from inside
// a call the delegate may add or remove the driver's pending changes (those calls then take effect at
// once).

#include "sync/SyncDriverEvent.h"
#include "sync/SyncDriverState.h"
#include "syncdata/CloudDatabase.h"

#include <QString>

#include <vector>

namespace tulvo {

// How the delegate took an event. Only a fetched page's answer changes anything: a page that was not
// applied keeps its zone's token where it was, so the next fetch brings the same changes again.
enum class SyncEventHandling { handled, applyFailed };

// The records to send next, built from some of the pending changes.
struct SyncDriverBatch {
    std::vector<CloudRecord> recordsToSave;
    std::vector<CloudRecordID> recordIDsToDelete;
    // The delegate asks that a zone's changes succeed or fail together. The cloud has no such request
    // (each record succeeds or fails alone), so the driver sends each zone's changes of such a batch
    // in a request of their own and reports every record's result.
    bool atomicByZone = false;

    bool empty() const { return recordsToSave.empty() && recordIDsToDelete.empty(); }
    bool operator==(const SyncDriverBatch&) const = default;
};

// Which zones a fetch reads, in order.
struct SyncDriverFetchOptions {
    std::vector<QString> zones;

    bool operator==(const SyncDriverFetchOptions&) const = default;
};

class SyncDriverDelegate {
public:
    virtual ~SyncDriverDelegate() = default;

    virtual SyncEventHandling handleEvent(const SyncDriverEvent& event) = 0;

    // The next batch to send, from `pendingChanges` (those of the state not yet tried in this send, in
    // order). An empty batch ends the send. A pending change the delegate cannot supply it removes
    // with SyncDriver::removePendingRecordZoneChanges.
    virtual SyncDriverBatch
    nextRecordZoneChangeBatch(const std::vector<PendingRecordZoneChange>& pendingChanges) = 0;

    // The zones to fetch. The cloud cannot list an account's zones, so the delegate names them.
    virtual SyncDriverFetchOptions nextFetchChangesOptions() = 0;

protected:
    SyncDriverDelegate() = default;
    SyncDriverDelegate(const SyncDriverDelegate&) = default;
    SyncDriverDelegate& operator=(const SyncDriverDelegate&) = default;
};

} // namespace tulvo

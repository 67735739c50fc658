#pragma once

// What the sync driver tells its delegate, one event at a time, on the sync queue.

#include "sync/SyncDriverState.h"
#include "syncdata/CloudDatabase.h"

#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace tulvo {

// The driver's state changed; `stateSerialization` is its JSON text (SyncDriverState::toJson), to be
// kept for the next driver.
struct SyncStateUpdateEvent {
    QString stateSerialization;

    bool operator==(const SyncStateUpdateEvent&) const = default;
};

// The cloud's account is not the one the state was made for.
struct SyncAccountChangeEvent {
    enum class ChangeType {
        signIn,         // an account now answers where none was known
        signOut,        // the known account no longer answers (no valid login)
        switchAccounts, // another account, or another server, answers
    };

    ChangeType changeType = ChangeType::signIn;
    std::optional<CloudAccountIdentity> previousAccount;
    std::optional<CloudAccountIdentity> currentAccount;

    bool operator==(const SyncAccountChangeEvent&) const = default;
};

// Zones the state knew that are gone from the server (deleted on this or another device).
struct SyncFetchedDatabaseChangesEvent {
    std::vector<QString> deletedZones;

    bool operator==(const SyncFetchedDatabaseChangesEvent&) const = default;
};

// One page of a zone's changes. Its token is kept only once the delegate has applied the page.
struct SyncFetchedRecordZoneChangesEvent {
    QString zone;
    std::vector<CloudRecord> modifications;
    std::vector<CloudDeletion> deletions;

    bool operator==(const SyncFetchedRecordZoneChangesEvent&) const = default;
};

struct SyncFailedZoneChange {
    PendingDatabaseChange change;
    CloudError error;

    bool operator==(const SyncFailedZoneChange&) const = default;
};

struct SyncSentDatabaseChangesEvent {
    std::vector<QString> savedZones;
    std::vector<SyncFailedZoneChange> failedZoneChanges;
    std::vector<QString> deletedZones;

    bool operator==(const SyncSentDatabaseChangesEvent&) const = default;
};

struct SyncFailedRecordSave {
    CloudRecord record; // as sent
    CloudError error;   // with serverRecordChanged, `error.serverRecord` holds the server's copy

    bool operator==(const SyncFailedRecordSave&) const = default;
};

struct SyncFailedRecordDelete {
    CloudRecordID recordID;
    CloudError error;

    bool operator==(const SyncFailedRecordDelete&) const = default;
};

struct SyncSentRecordZoneChangesEvent {
    std::vector<CloudRecord> savedRecords; // as saved, with their new change tags
    std::vector<SyncFailedRecordSave> failedRecordSaves;
    std::vector<CloudRecordID> deletedRecordIDs;
    std::vector<SyncFailedRecordDelete> failedRecordDeletes;

    bool operator==(const SyncSentRecordZoneChangesEvent&) const = default;
};

struct SyncWillFetchChangesEvent {
    bool operator==(const SyncWillFetchChangesEvent&) const = default;
};

// The fetch is over; `error` is why it ended early (the server could not be reached, ...).
struct SyncDidFetchChangesEvent {
    std::optional<CloudError> error;

    bool operator==(const SyncDidFetchChangesEvent&) const = default;
};

struct SyncWillSendChangesEvent {
    bool operator==(const SyncWillSendChangesEvent&) const = default;
};

// The send is over; `error` is why it ended early. The changes it did not send are still pending.
struct SyncDidSendChangesEvent {
    std::optional<CloudError> error;

    bool operator==(const SyncDidSendChangesEvent&) const = default;
};

using SyncDriverEvent =
    std::variant<SyncStateUpdateEvent, SyncAccountChangeEvent, SyncFetchedDatabaseChangesEvent,
                 SyncFetchedRecordZoneChangesEvent, SyncSentDatabaseChangesEvent,
                 SyncSentRecordZoneChangesEvent, SyncWillFetchChangesEvent, SyncDidFetchChangesEvent,
                 SyncWillSendChangesEvent, SyncDidSendChangesEvent>;

// The event's name for the debug log: "stateUpdate", "accountChange", "fetchedDatabaseChanges", ...
QString syncDriverEventName(const SyncDriverEvent& event);

} // namespace tulvo

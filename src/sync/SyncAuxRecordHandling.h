#pragma once

// Where the change handler (sync/SyncChangeHandler.h) takes the small records that travel beside the
// clips, so that it never decides what they mean:
//
// - SyncAuxRecordHandling: categories, the retention policy and the device registry. The engine's
//   registry keeps them (their sync_meta values, the callbacks the application follows) and gives
//   the ones to send.
// - SyncSnippetFolderStoring: the clip store's snippet folders as the sync sees them (the store's own
//   class is below this area; the application and the tests adapt it).
//
// Every call comes on the sync queue, one at a time, from inside a sync driver's delegate call.
// None of them fails towards the caller: a store failure is the implementation's to swallow.

#include "core/SnippetFolder.h"
#include "core/StoreFailure.h"
#include "sync/SyncEngine.h"

#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace tulvo {

// One category, policy or device record, read from the cloud or about to be sent.
using SyncAuxRecord = std::variant<SyncedCategory, SyncedPolicy, SyncDeviceInfo>;

class SyncAuxRecordHandling {
public:
    virtual ~SyncAuxRecordHandling() = default;

    // --- Fetched ---

    // The readable category, policy and device records of one fetched page, in the page's order. A
    // category is stored under its record name and announced; the policy is adopted only when it is
    // newer than the stored one (and then announced); devices join the registry (an entry replacing
    // the one with the same device id).
    virtual void applyFetchedAuxRecords(const std::vector<SyncAuxRecord>& records) = 0;
    // Category records deleted in the cloud, by category id (the record name without "category-"),
    // in order: each stored value goes and the deletion is announced.
    virtual void applyDeletedCategories(const std::vector<QString>& categoryIDs) = 0;

    // --- Sent ---

    // The cloud saved these records (their system fields are already kept by the handler).
    virtual void auxRecordsSaved(const std::vector<SyncAuxRecord>& records) = 0;
    // A save was refused because the cloud's copy had changed; `serverCopy` is that copy. The
    // handler has already adopted the server's system fields. The registry keeps whichever copy is
    // newer (and announces a change it takes); true when the local copy won and must be sent again.
    virtual bool resolveAuxConflict(const SyncAuxRecord& serverCopy) = 0;

    // --- To send ---

    // The stored category with that id; none when it is gone (its pending save is then dropped).
    virtual std::optional<SyncedCategory> categoryToSend(const QString& categoryID) = 0;
    // The stored policy; none while there is none (its pending save then waits).
    virtual std::optional<SyncedPolicy> policyToSend() = 0;
    // This device's entry, seen now.
    virtual SyncDeviceInfo localDeviceToSend() = 0;

protected:
    SyncAuxRecordHandling() = default;
    SyncAuxRecordHandling(const SyncAuxRecordHandling&) = default;
    SyncAuxRecordHandling& operator=(const SyncAuxRecordHandling&) = default;
};

class SyncSnippetFolderStoring {
public:
    // The folder ids whose records wait to be saved, and those whose records wait to be deleted.
    struct FolderChanges {
        std::vector<QString> saves;
        std::vector<QString> deletes;

        bool operator==(const FolderChanges&) const = default;
    };

    virtual ~SyncSnippetFolderStoring() = default;

    virtual StoreResult<std::vector<SnippetFolder>> snippetFolders() = 0;
    virtual StoreResult<std::optional<SnippetFolder>> snippetFolder(const QString& id) = 0;
    // A folder from the cloud: the store keeps whichever copy is newer.
    virtual StoreResult<void> applyRemoteSnippetFolder(const SnippetFolder& folder) = 0;
    virtual StoreResult<void> applyRemoteSnippetFolderDeletion(const QString& id) = 0;
    // Hands over the folder changes made here since the last call.
    virtual StoreResult<FolderChanges> takeSnippetFolderSyncChanges() = 0;
    // Folders with no cloud system fields stored under `recordNamePrefix` + id.
    virtual StoreResult<std::vector<QString>>
    snippetFolderIDs(const QString& missingCloudRecordWithPrefix) = 0;

protected:
    SyncSnippetFolderStoring() = default;
    SyncSnippetFolderStoring(const SyncSnippetFolderStoring&) = default;
    SyncSnippetFolderStoring& operator=(const SyncSnippetFolderStoring&) = default;
};

} // namespace tulvo

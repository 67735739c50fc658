#pragma once

// The history's store as the sync engine sees it: its snippet folders and its change callbacks. The
// engine asks for them through interfaces of its own; the application and the tests hand it these.
//
// Every call goes straight to the store, which is thread-safe; the engine makes them on its queue.

#include "sync/CloudSyncEngine.h"
#include "sync/SyncAuxRecordHandling.h"

namespace tulvo {

class ClipStoreSQLite;

class StoreSnippetFolderSync final : public SyncSnippetFolderStoring {
public:
    // `store` must outlive the adapter.
    explicit StoreSnippetFolderSync(ClipStoreSQLite& store) : m_store(store) {}

    StoreResult<std::vector<SnippetFolder>> snippetFolders() override;
    StoreResult<std::optional<SnippetFolder>> snippetFolder(const QString& id) override;
    StoreResult<void> applyRemoteSnippetFolder(const SnippetFolder& folder) override;
    StoreResult<void> applyRemoteSnippetFolderDeletion(const QString& id) override;
    StoreResult<FolderChanges> takeSnippetFolderSyncChanges() override;
    StoreResult<std::vector<QString>> snippetFolderIDs(const QString& missingCloudRecordWithPrefix) override;

private:
    ClipStoreSQLite& m_store;
};

class StoreSyncChangeSource final : public SyncStoreChangeSource {
public:
    // `store` must outlive the adapter.
    explicit StoreSyncChangeSource(ClipStoreSQLite& store) : m_store(store) {}

    void setOnLocalMutation(std::function<void()> callback) override;
    void setOnSnippetFolderMutation(std::function<void()> callback) override;

private:
    ClipStoreSQLite& m_store;
};

} // namespace tulvo

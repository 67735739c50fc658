#include "sync/SyncStoreAdapters.h"

#include "storage/ClipStoreSQLite.h"

#include <utility>

namespace tulvo {

StoreResult<std::vector<SnippetFolder>> StoreSnippetFolderSync::snippetFolders()
{
    return m_store.snippetFolders();
}

StoreResult<std::optional<SnippetFolder>> StoreSnippetFolderSync::snippetFolder(const QString& id)
{
    return m_store.snippetFolder(id);
}

StoreResult<void> StoreSnippetFolderSync::applyRemoteSnippetFolder(const SnippetFolder& folder)
{
    return m_store.applyRemoteSnippetFolder(folder);
}

StoreResult<void> StoreSnippetFolderSync::applyRemoteSnippetFolderDeletion(const QString& id)
{
    return m_store.applyRemoteSnippetFolderDeletion(id);
}

StoreResult<SyncSnippetFolderStoring::FolderChanges> StoreSnippetFolderSync::takeSnippetFolderSyncChanges()
{
    auto changes = m_store.takeSnippetFolderSyncChanges();
    if (!changes) return std::unexpected(changes.error());
    return FolderChanges{std::move(changes->saves), std::move(changes->deletes)};
}

StoreResult<std::vector<QString>>
StoreSnippetFolderSync::snippetFolderIDs(const QString& missingCloudRecordWithPrefix)
{
    return m_store.snippetFolderIDs(missingCloudRecordWithPrefix);
}

void StoreSyncChangeSource::setOnLocalMutation(std::function<void()> callback)
{
    m_store.setOnLocalMutation(std::move(callback));
}

void StoreSyncChangeSource::setOnSnippetFolderMutation(std::function<void()> callback)
{
    m_store.setOnSnippetFolderMutation(std::move(callback));
}

} // namespace tulvo

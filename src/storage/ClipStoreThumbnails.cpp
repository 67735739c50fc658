// Thumbnails made after their clip is stored: the file is written as a new clip's is, then the row
// names it. The history's observers re-read on the commit, so views show the thumbnail at once.

#include "storage/ClipRows.h"
#include "storage/ClipStoreSQLite.h"
#include "storage/StoreFileGuard.h"
#include "storage/StoreTransaction.h"

namespace tulvo {

StoreResult<void> ClipStoreSQLite::setThumbnail(ClipID id, const QString& contentHash, const QByteArray& png)
{
    // The file is written inside the transaction; no row refers to it until the commit.
    auto uncommittedFiles = storefiles::holdUncommittedFiles();
    // A thumbnail is derived on each device and never synced: the row is not flagged for upload.
    return clipstore::writeTransaction<void>(*m_writer, [&](db::Connection& connection) -> StoreResult<void> {
        // The content is checked too: a clip whose content was replaced meanwhile keeps the
        // thumbnail of its new content, or none.
        auto live = connection.fetchOne(
            "SELECT id FROM clip_item WHERE id = ? AND content_hash = ? AND deleted_at IS NULL",
            {id, contentHash});
        if (!live) return clipstore::databaseFailure(live.error());
        if (!*live) return std::unexpected(StoreFailure::of(ClipStoreError::notFound));
        auto path = clipstore::writeThumbnail(m_thumbsDirectory, contentHash, png);
        if (!path) return std::unexpected(path.error());
        auto updated = connection.execute("UPDATE clip_item SET thumb_path = ? WHERE id = ?", {*path, id});
        if (!updated) return clipstore::databaseFailure(updated.error());
        return {};
    });
}

} // namespace tulvo

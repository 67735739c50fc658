// Keeping the history within the retention policy, and deleting files no row refers to any more.
//
// Snippets and manually filed clips are never pruned; soft-deleted clips are neither counted nor
// pruned. Pruning leaves the files of pruned clips to the next reclaim.

#include "storage/ClipIdStatements.h"
#include "storage/ClipStoreSQLite.h"
#include "storage/StoreFileGuard.h"
#include "storage/StoreTransaction.h"

#include "core/AttachmentStoring.h"
#include "core/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace tulvo {

namespace {
namespace pruning {

// Beside the thumbnail folder: the downloaded content of synced clips, one entry per content hash.
constexpr auto syncedFilesFolderName = "SyncedFiles";

struct References {
    QSet<QString> attachmentPaths;
    QSet<QString> thumbPaths;
    QSet<QString> contentHashes;
};

db::Result<QSet<QString>> readTexts(db::Connection& connection, std::string_view sql)
{
    auto rows = connection.fetchAll(sql);
    if (!rows) return std::unexpected(rows.error());
    QSet<QString> texts;
    texts.reserve(static_cast<qsizetype>(rows->size()));
    for (const db::Row& row : *rows)
        texts.insert(row.text(0));
    return texts;
}

// A folder's entries, hidden ones left out: those are never ours to delete.
QFileInfoList visibleEntries(const QString& folder)
{
    const QDir dir(folder);
    if (!dir.exists()) return {};
    return dir.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
}

// Deletes one entry: a folder with its content, a link without what it points to.
bool removeEntry(const QFileInfo& entry)
{
    if (entry.isDir() && !entry.isSymLink()) return QDir(entry.filePath()).removeRecursively();
    return QFile::remove(entry.filePath());
}

// Deletes every thumbnail no row refers to. A row refers to its thumbnail by full path; the file
// name (the content hash) is compared too, so a row whose path reaches the same folder another way
// still keeps its thumbnail.
std::int64_t sweepThumbs(const QString& thumbsDirectory, const QSet<QString>& keeping)
{
    QSet<QString> keptNames;
    keptNames.reserve(keeping.size());
    for (const QString& path : keeping)
        keptNames.insert(QFileInfo(path).fileName());
    std::int64_t deleted = 0;
    for (const QFileInfo& entry : visibleEntries(thumbsDirectory)) {
        if (keeping.contains(entry.filePath()) || keptNames.contains(entry.fileName())) continue;
        if (removeEntry(entry)) ++deleted;
    }
    return deleted;
}

// Deletes every downloaded entry whose content hash no row has.
std::int64_t sweepSyncedFiles(const QString& thumbsDirectory, const QSet<QString>& contentHashes)
{
    const QString folder = QFileInfo(thumbsDirectory).dir().filePath(QLatin1String(syncedFilesFolderName));
    std::int64_t deleted = 0;
    for (const QFileInfo& entry : visibleEntries(folder)) {
        if (contentHashes.contains(entry.fileName())) continue;
        if (removeEntry(entry)) ++deleted;
    }
    return deleted;
}

} // namespace pruning
} // namespace

StoreResult<void> ClipStoreSQLite::pruneHistory(const RetentionPolicy& policy)
{
    const std::optional<std::int64_t> countCap = policy.limit();
    const std::optional<double> ageCap = policy.seconds();
    if (!countCap && !ageCap) return {};
    const double now = m_clock->now();

    return clipstore::writeLocally(*this, *m_writer, [&](db::Connection& connection) -> StoreResult<void> {
        // Age first: the count cap then counts only what the age cap left.
        if (ageCap) {
            const double cutoff = now - *ageCap;
            std::string queue(clipsql::queuePendingDeletePrefix);
            queue +=
                "is_snippet = 0 AND manual_category_id IS NULL AND deleted_at IS NULL AND created_at < ?)";
            if (auto queued = connection.execute(queue, {cutoff}); !queued)
                return clipstore::databaseFailure(queued.error());
            auto deleted = connection.execute("DELETE FROM clip_item\n"
                                              "WHERE is_snippet = 0\n"
                                              "  AND manual_category_id IS NULL\n"
                                              "  AND deleted_at IS NULL\n"
                                              "  AND created_at < ?",
                                              {cutoff});
            if (!deleted) return clipstore::databaseFailure(deleted.error());
        }
        if (countCap) {
            auto rows = connection.fetchAll("SELECT id\n"
                                            "FROM clip_item\n"
                                            "WHERE is_snippet = 0\n"
                                            "  AND manual_category_id IS NULL\n"
                                            "  AND deleted_at IS NULL\n"
                                            "ORDER BY last_used_at DESC, id DESC\n"
                                            "LIMIT -1 OFFSET ?",
                                            {*countCap});
            if (!rows) return clipstore::databaseFailure(rows.error());
            ClipIDs beyond;
            beyond.reserve(rows->size());
            for (const db::Row& row : *rows)
                beyond.push_back(row.int64(0));
            auto status =
                clipsql::forEachIdChunk(beyond, [&](std::span<const ClipID> chunk) -> db::Result<void> {
                    db::Arguments arguments;
                    clipsql::appendIds(arguments, chunk);
                    std::string queue(clipsql::queuePendingDeletePrefix);
                    queue += clipsql::idListStatement("id IN (", chunk.size());
                    queue += ')';
                    if (auto queued = connection.execute(queue, arguments); !queued) return queued;
                    return connection.execute(
                        clipsql::idListStatement("DELETE FROM clip_item WHERE id IN (", chunk.size()),
                        arguments);
                });
            if (!status) return clipstore::databaseFailure(status.error());
        }
        return {};
    });
}

StoreResult<std::int64_t> ClipStoreSQLite::reclaimOrphans()
{
    // Operations that wrote files for rows they have not committed yet finish first, and none
    // starts writing until the sweeps are done.
    const auto guard = storefiles::lockForReclaim();

    auto references = clipstore::readTransaction<pruning::References>(
        *m_writer, [](db::Connection& connection) -> StoreResult<pruning::References> {
            pruning::References references;
            auto files = pruning::readTexts(
                connection, "SELECT DISTINCT file_path FROM clip_rep WHERE file_path IS NOT NULL");
            if (!files) return clipstore::databaseFailure(files.error());
            auto thumbs = pruning::readTexts(
                connection, "SELECT DISTINCT thumb_path FROM clip_item WHERE thumb_path IS NOT NULL");
            if (!thumbs) return clipstore::databaseFailure(thumbs.error());
            auto hashes = pruning::readTexts(connection, "SELECT DISTINCT content_hash FROM clip_item");
            if (!hashes) return clipstore::databaseFailure(hashes.error());
            references.attachmentPaths = std::move(*files);
            references.thumbPaths = std::move(*thumbs);
            references.contentHashes = std::move(*hashes);
            return references;
        });
    if (!references) return std::unexpected(references.error());

    std::int64_t deleted = 0;
    if (m_attachments) {
        // A failing attachment sweep deletes nothing we can count; the other folders still go.
        if (auto swept = m_attachments->sweepOrphans(references->attachmentPaths)) deleted += *swept;
    }
    deleted += pruning::sweepThumbs(m_thumbsDirectory, references->thumbPaths);
    deleted += pruning::sweepSyncedFiles(m_thumbsDirectory, references->contentHashes);
    return deleted;
}

} // namespace tulvo

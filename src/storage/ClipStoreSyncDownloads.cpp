// Originals downloaded from the cloud, stored where the rest of the program expects a clip's
// content: a file clip's file (or its unpacked archive) in a folder of its own under "SyncedFiles"
// with a file-URL representation pointing there, an image as ordinary representations. Also which
// images are worth fetching ahead, and the cap on what downloaded originals may take.
//
// Names that arrive from the cloud (a file's name, an archive's entries) never leave the clip's
// folder: a file name must be a plain name, and the archive's unpacking refuses absolute paths,
// parent references, links out of the folder and devices.

#include "storage/ClipIdStatements.h"
#include "storage/ClipRows.h"
#include "storage/ClipStoreSQLite.h"
#include "storage/FileArchive.h"
#include "storage/PrivateFiles.h"
#include "storage/PrivateTempDir.h"
#include "storage/StorageDiagnostics.h"
#include "storage/StoreFileGuard.h"
#include "storage/StoreTransaction.h"

#include "core/FileWriting.h"
#include "core/UTI.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>

#include <cerrno>

namespace tulvo {

namespace {
// Unique inner name: the library is built as a unity build.
namespace sync_downloads_impl {

using ClipID = ClipStore::ClipID;

constexpr auto kSyncedFilesFolderName = QLatin1StringView("SyncedFiles");
constexpr auto kDefaultFileName = QLatin1StringView("file");
constexpr auto kDownloadPrefix = QLatin1StringView("tulvo-download-");
constexpr auto kArchiveSuffix = QLatin1StringView(".aar");

constexpr std::string_view kContentHash = "SELECT content_hash FROM clip_item WHERE id = ?";
constexpr std::string_view kRepresentationCount = "SELECT COUNT(*) FROM clip_rep WHERE item_id = ?";
constexpr std::string_view kInsertFileURL =
    "INSERT INTO clip_rep (item_id, uti, inline, file_path, byte_size, is_canonical)\n"
    "VALUES (?,?,?,NULL,?,0)";

constexpr std::string_view kPrefetchCandidates =
    "SELECT id FROM clip_item i\n"
    "WHERE i.kind = ? AND i.sync_asset_state = 1 AND i.deleted_at IS NULL AND i.byte_size <= ?\n"
    "  AND NOT EXISTS (SELECT 1 FROM clip_rep r WHERE r.item_id = i.id)\n"
    "ORDER BY i.last_used_at DESC, i.id DESC\n"
    "LIMIT ?";

constexpr std::string_view kCacheEntries =
    "SELECT i.id, i.content_hash, i.kind, i.last_used_at, COALESCE(SUM(r.byte_size), 0) AS rep_bytes\n"
    "FROM clip_item i JOIN clip_rep r ON r.item_id = i.id\n"
    "WHERE i.origin_device IS NOT NULL AND i.sync_asset_state = 1 AND i.kind IN (?, ?)\n"
    "GROUP BY i.id\n"
    "ORDER BY i.last_used_at ASC, i.id ASC";

const QString& imageKind()
{
    static const QString kind = QStringLiteral("image");
    return kind;
}

const QString& fileKind()
{
    static const QString kind = QStringLiteral("fileURL");
    return kind;
}

StoreFailure invalidName(const char* what)
{
    return StoreFailure::file(EINVAL, QString::fromLatin1(what));
}

// A name that stays one entry of the folder it is joined to: not empty, not "." or "..", and no
// separator or NUL in it.
bool isPlainName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QChar(u'\0'));
}

// The UTF-8 bytes of the file URL a representation names the downloaded file by.
QByteArray fileURLBytes(const QString& path)
{
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded();
}

// The clip's folder name: its content hash, or a fresh id when the clip has no row.
StoreResult<QString> clipFolderName(db::Pool& pool, ClipID id)
{
    auto hash = clipstore::readTransaction<std::optional<QString>>(
        pool, [&](db::Connection& c) -> StoreResult<std::optional<QString>> {
            auto row = c.fetchOne(kContentHash, {id});
            if (!row) return clipstore::databaseFailure(row.error());
            if (!*row) return std::optional<QString>();
            return std::optional<QString>((*row)->text(0));
        });
    if (!hash) return std::unexpected(hash.error());
    if (!*hash) return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // A hash that came with a record from elsewhere must not lead out of "SyncedFiles".
    if (!isPlainName(**hash))
        return std::unexpected(invalidName("the clip's content hash is no plain file name"));
    return **hash;
}

StoreResult<void> makeFolder(const QString& path)
{
    if (!QDir().mkpath(path)) {
        const int code = errno != 0 ? errno : EIO;
        return std::unexpected(
            StoreFailure::file(code, QStringLiteral("could not create the download folder")));
    }
    return {};
}

// Inside a write transaction: adds one file-URL representation per path unless the clip has
// representations already.
StoreResult<void> addFileRepresentations(db::Connection& c, ClipID id, const QStringList& paths)
{
    auto count = c.fetchOne(kRepresentationCount, {id});
    if (!count) return clipstore::databaseFailure(count.error());
    if (*count && (*count)->int64(0) > 0) return {};
    for (const QString& path : paths) {
        const QByteArray url = fileURLBytes(path);
        auto inserted =
            c.execute(kInsertFileURL, {id, UTI::fileURL, url, static_cast<std::int64_t>(url.size())});
        if (!inserted) return clipstore::databaseFailure(inserted.error());
    }
    return {};
}

// The sum of the sizes of a folder's top-level files; folders and links count nothing.
std::int64_t topLevelFileBytes(const QString& folder)
{
    std::int64_t total = 0;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.isFile() && !entry.isSymLink()) total += entry.size();
    }
    return total;
}

struct CacheEntry {
    ClipID id = 0;
    QString contentHash;
    bool isFile = false;
    std::int64_t bytes = 0;
};

// Beside the thumbnail folder, as the orphan sweep finds it.
QString syncedFilesDirectory(const QString& thumbsDirectory)
{
    return QFileInfo(thumbsDirectory).dir().filePath(kSyncedFilesFolderName);
}

} // namespace sync_downloads_impl
} // namespace

StoreResult<void> ClipStoreSQLite::storeDownloadedFile(ClipID id, const QString& filename,
                                                       const QByteArray& data)
{
    namespace impl = sync_downloads_impl;
    const QString name = filename.isEmpty() ? QString(impl::kDefaultFileName) : filename;
    // The name comes from the cloud record: only a plain name, never a path.
    if (!impl::isPlainName(name))
        return std::unexpected(impl::invalidName("the downloaded file's name is no plain file name"));

    auto folderName = impl::clipFolderName(*m_writer, id);
    if (!folderName) return std::unexpected(folderName.error());
    const QString folder = QDir(impl::syncedFilesDirectory(m_thumbsDirectory)).filePath(*folderName);
    if (auto made = impl::makeFolder(folder); !made) return made;

    const QString path = QDir(folder).filePath(name);
    if (auto written = FileWriting::replace(path, data, PrivateFiles::kFileMode); !written) {
        return std::unexpected(StoreFailure::file(
            EIO, QStringLiteral("could not write the downloaded file: %1").arg(written.error().reason)));
    }
    return clipstore::writeTransaction<void>(
        *m_writer, [&](db::Connection& c) { return impl::addFileRepresentations(c, id, {path}); });
}

StoreResult<void> ClipStoreSQLite::storeDownloadedArchive(ClipID id, const QByteArray& data)
{
    namespace impl = sync_downloads_impl;
    auto folderName = impl::clipFolderName(*m_writer, id);
    if (!folderName) return std::unexpected(folderName.error());
    const QString folder = QDir(impl::syncedFilesDirectory(m_thumbsDirectory)).filePath(*folderName);
    // A second download replaces what the first unpacked.
    QDir(folder).removeRecursively();
    if (auto made = impl::makeFolder(folder); !made) return made;

    // The archive is unpacked from a file in a private temporary folder, removed on every way out.
    auto work = PrivateTempDir::create(QString(impl::kDownloadPrefix));
    if (!work)
        return std::unexpected(
            StoreFailure::file(work.error(), QStringLiteral("could not make a temporary folder")));
    const QString archivePath =
        QDir(work->path())
            .filePath(impl::kDownloadPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
                      impl::kArchiveSuffix);
    if (auto written = FileWriting::replace(archivePath, data, PrivateFiles::kFileMode); !written) {
        return std::unexpected(StoreFailure::file(
            EIO, QStringLiteral("could not write the downloaded archive: %1").arg(written.error().reason)));
    }
    if (!FileArchive::extract(archivePath, folder)) {
        // Nothing half unpacked stays behind: no row refers to it.
        QDir(folder).removeRecursively();
        StorageDiagnostics::log(
            [&] { return QStringLiteral("archive extraction refused for clip %1").arg(id); });
        return std::unexpected(StoreFailure::file(EINVAL, QStringLiteral("archive extraction failed")));
    }
    work->remove();

    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    if (entries.isEmpty()) return {};
    QStringList paths;
    for (const QFileInfo& entry : entries)
        paths << entry.absoluteFilePath();
    return clipstore::writeTransaction<void>(
        *m_writer, [&](db::Connection& c) { return impl::addFileRepresentations(c, id, paths); });
}

StoreResult<void> ClipStoreSQLite::storeDownloadedAsset(ClipID id, const QString& uti, const QByteArray& data)
{
    namespace impl = sync_downloads_impl;
    // Attachment files written here are not referenced by a committed row until the commit.
    auto uncommittedFiles = storefiles::holdUncommittedFiles();
    auto prepared = clipstore::prepareRepresentations(m_attachments.get(), {Representation{uti, data}});
    if (!prepared) return std::unexpected(prepared.error());
    return clipstore::writeTransaction<void>(*m_writer, [&](db::Connection& c) -> StoreResult<void> {
        auto count = c.fetchOne(impl::kRepresentationCount, {id});
        if (!count) return clipstore::databaseFailure(count.error());
        if (*count && (*count)->int64(0) > 0) return {};
        if (auto inserted = clipstore::insertRepresentations(c, id, *prepared); !inserted)
            return clipstore::databaseFailure(inserted.error());
        return {};
    });
}

StoreResult<ClipStore::ClipIDs> ClipStoreSQLite::assetPrefetchCandidates(int limit, std::int64_t maxBytes)
{
    namespace impl = sync_downloads_impl;
    if (limit <= 0) return ClipIDs{};
    return clipstore::readTransaction<ClipIDs>(*m_writer, [&](db::Connection& c) -> StoreResult<ClipIDs> {
        auto rows = c.fetchAll(impl::kPrefetchCandidates, {impl::imageKind(), maxBytes, std::int64_t{limit}});
        if (!rows) return clipstore::databaseFailure(rows.error());
        ClipIDs ids;
        ids.reserve(rows->size());
        for (const db::Row& row : *rows)
            ids.push_back(row.int64(0));
        return ids;
    });
}

StoreResult<void> ClipStoreSQLite::pruneDownloadedAssetCache(std::int64_t capBytes)
{
    namespace impl = sync_downloads_impl;
    using Entries = std::vector<impl::CacheEntry>;
    const QDir syncedFiles(impl::syncedFilesDirectory(m_thumbsDirectory));

    auto entries =
        clipstore::readTransaction<Entries>(*m_writer, [&](db::Connection& c) -> StoreResult<Entries> {
            auto rows = c.fetchAll(impl::kCacheEntries, {impl::imageKind(), impl::fileKind()});
            if (!rows) return clipstore::databaseFailure(rows.error());
            Entries found;
            found.reserve(rows->size());
            for (const db::Row& row : *rows)
                found.push_back({row.int64(0), row.text(1), row.text(2) == impl::fileKind(), row.int64(4)});
            return found;
        });
    if (!entries) return std::unexpected(entries.error());

    // A file clip takes what its folder holds on disk, an image what its representations hold.
    std::int64_t total = 0;
    for (impl::CacheEntry& entry : *entries) {
        if (entry.isFile) {
            entry.bytes = impl::isPlainName(entry.contentHash)
                              ? impl::topLevelFileBytes(syncedFiles.filePath(entry.contentHash))
                              : 0;
        }
        total += entry.bytes;
    }
    if (total <= capBytes) return {};

    Entries evicted;
    for (const impl::CacheEntry& entry : *entries) {
        if (total <= capBytes) break;
        evicted.push_back(entry);
        total -= entry.bytes;
    }

    auto removed = clipstore::writeTransaction<void>(*m_writer, [&](db::Connection& c) -> StoreResult<void> {
        for (const impl::CacheEntry& entry : evicted) {
            if (auto deleted = c.execute("DELETE FROM clip_rep WHERE item_id = ?", {entry.id}); !deleted)
                return clipstore::databaseFailure(deleted.error());
        }
        return {};
    });
    if (!removed) return removed;

    for (const impl::CacheEntry& entry : evicted) {
        if (entry.isFile && impl::isPlainName(entry.contentHash))
            QDir(syncedFiles.filePath(entry.contentHash)).removeRecursively();
    }
    (void)reclaimOrphans();
    return {};
}

} // namespace tulvo

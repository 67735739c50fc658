#include "storage/ClipStoreSQLite.h"

#include "core/AttachmentStoring.h"
#include "core/Clock.h"
#include "core/PlainText.h"
#include "storage/AttachmentStore.h"
#include "storage/ClipIdStatements.h"
#include "storage/ClipRows.h"
#include "storage/PrivateTempDir.h"
#include "storage/StoreFileGuard.h"
#include "storage/StoreTransaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tulvo {

namespace {
// Unique inner name: the library is built as a unity build.
namespace clip_store_ingest_impl {

constexpr std::string_view kFindLiveByHash =
    "SELECT * FROM clip_item WHERE content_hash = ? AND deleted_at IS NULL";

constexpr std::string_view kTouchRepeat =
    "UPDATE clip_item SET last_used_at = ?, updated_at = ?, sync_state = 1 WHERE id = ?";

// Every new clip row, captured, imported or added as a snippet. The second value of is_snippet
// decides the snippet order: a snippet goes after every snippet, a clip has none.
constexpr std::string_view kInsertClip =
    "INSERT INTO clip_item\n"
    "  (kind, subkind, source_bundle, source_name, preview, custom_title, plain_text,\n"
    "   content_hash, thumb_path, byte_size, is_snippet, snippet_order, created_at, updated_at, "
    "last_used_at, deleted_at, sync_state)\n"
    "VALUES (?,?,?,?,?,?,?,?,?,?,?,\n"
    "        CASE WHEN ? THEN\n"
    "          (SELECT COALESCE(MAX(snippet_order), -1) + 1 FROM clip_item WHERE is_snippet = 1)\n"
    "        END,\n"
    "        ?,?,?,NULL,1)";

constexpr std::string_view kInsertRepresentation =
    "INSERT INTO clip_rep (item_id, uti, inline, file_path, byte_size, is_canonical)\n"
    "VALUES (?,?,?,?,?,0)";

constexpr auto kThumbnailSuffix = QLatin1StringView(".png");

// The thumbnail's file name. A content hash is 64 hexadecimal digits when made here; one that
// arrives from elsewhere (an archive) and is no plain file name must not lead the write out of the
// thumbnail folder, so such a hash is named by its own digest instead.
QString thumbnailFileName(const QString& contentHash)
{
    const bool plainName = !contentHash.isEmpty() && contentHash != QLatin1String(".") &&
                           contentHash != QLatin1String("..") && !contentHash.contains(QLatin1Char('/')) &&
                           !contentHash.contains(QChar(u'\0'));
    const QString stem = plainName ? contentHash : AttachmentStore::hash(contentHash.toUtf8());
    return stem + kThumbnailSuffix;
}

StoreFailure fileFailure(int code, const char* what)
{
    return StoreFailure::file(
        code, QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(code))));
}

// Writes the whole file beside its target, then renames it into place: no reader sees a partial file.
StoreResult<void> writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    const QFileInfo target(path);
    QByteArray pattern = QFile::encodeName(target.absolutePath() + QStringLiteral("/.tulvo-write-XXXXXX"));
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return std::unexpected(fileFailure(errno, "thumbnail write failed"));

    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR) continue;
            const int code = errno;
            ::close(fd);
            ::unlink(pattern.constData());
            return std::unexpected(fileFailure(code, "thumbnail write failed"));
        }
        data += written;
        left -= written;
    }
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(pattern.constData());
        return std::unexpected(fileFailure(code, "thumbnail write failed"));
    }
    if (::rename(pattern.constData(), QFile::encodeName(path).constData()) != 0) {
        const int code = errno;
        ::unlink(pattern.constData());
        return std::unexpected(fileFailure(code, "thumbnail write failed"));
    }
    return {};
}

} // namespace clip_store_ingest_impl
} // namespace

ClipStoreSQLite::ClipStoreSQLite(std::shared_ptr<db::Pool> writer, std::shared_ptr<const Clock> clock,
                                 std::optional<QString> thumbsDirectory,
                                 std::shared_ptr<AttachmentStoring> attachments,
                                 std::shared_ptr<FileBookmarkStore> fileBookmarks)
    : m_writer(std::move(writer)), m_clock(std::move(clock)), m_attachments(std::move(attachments)),
      m_fileBookmarks(std::move(fileBookmarks))
{
    if (thumbsDirectory) {
        m_thumbsDirectory = *thumbsDirectory;
        // A failure surfaces later, when a thumbnail write into the missing folder fails.
        QDir().mkpath(m_thumbsDirectory);
    } else if (auto folder = PrivateTempDir::create(QString::fromLatin1(temporaryThumbsPrefix))) {
        // Removed with the store: nothing outlives a store that was given no folder of its own.
        m_temporaryThumbs = std::make_unique<PrivateTempDir>(std::move(*folder));
        m_thumbsDirectory = m_temporaryThumbs->path();
    }
}

ClipStoreSQLite::~ClipStoreSQLite() = default;

void ClipStoreSQLite::setOnLocalMutation(Callback callback)
{
    std::lock_guard lock(m_callbackMutex);
    m_onLocalMutation = std::move(callback);
}

void ClipStoreSQLite::notifyLocalMutation() const
{
    invokeCallback(m_onLocalMutation);
}

void ClipStoreSQLite::setOnSnippetFolderMutation(Callback callback)
{
    std::lock_guard lock(m_callbackMutex);
    m_onSnippetFolderMutation = std::move(callback);
}

void ClipStoreSQLite::notifySnippetFolderMutation() const
{
    invokeCallback(m_onSnippetFolderMutation);
}

void ClipStoreSQLite::invokeCallback(const Callback& slot) const
{
    // Called outside the lock, so a callback may install callbacks itself.
    Callback callback;
    {
        std::lock_guard lock(m_callbackMutex);
        callback = slot;
    }
    if (callback) callback();
}

namespace clipstore {

StoreResult<void> writeLocally(const ClipStoreSQLite& store, db::Pool& pool, const StoreBody<void>& body)
{
    auto result = writeTransaction<void>(pool, body);
    if (result) store.notifyLocalMutation();
    return result;
}

StoreResult<std::vector<StoredRepresentation>>
prepareRepresentations(AttachmentStoring* attachments, const std::vector<Representation>& representations)
{
    std::vector<StoredRepresentation> stored;
    stored.reserve(representations.size());
    for (const Representation& representation : representations) {
        const std::int64_t size = representation.byteSize();
        if (size <= ClipStoreSQLite::inlineLimit || !attachments) {
            stored.push_back({representation.uti, representation.data, std::nullopt, size});
            continue;
        }
        auto path = attachments->put(representation.data, AttachmentStore::hash(representation.data));
        if (!path) return std::unexpected(path.error());
        stored.push_back({representation.uti, std::nullopt, *path, size});
    }
    return stored;
}

StoreResult<std::optional<QString>> writeThumbnail(const QString& thumbsDirectory, const CapturedClip& clip)
{
    if (!clip.thumbnailPNG) return std::optional<QString>();
    auto path = writeThumbnail(thumbsDirectory, clip.contentHash, *clip.thumbnailPNG);
    if (!path) return std::unexpected(path.error());
    return std::optional<QString>(std::move(*path));
}

StoreResult<QString> writeThumbnail(const QString& thumbsDirectory, const QString& contentHash,
                                    const QByteArray& png)
{
    namespace impl = clip_store_ingest_impl;
    // Without a folder (no private temporary folder could be made) a relative path would land in
    // the working folder.
    if (thumbsDirectory.isEmpty()) {
        return std::unexpected(impl::fileFailure(ENOENT, "thumbnail write failed"));
    }
    const QString path = QDir(thumbsDirectory).absoluteFilePath(impl::thumbnailFileName(contentHash));
    // Named by content: an existing file already holds these bytes.
    if (!QFileInfo::exists(path)) {
        if (auto written = impl::writeFileAtomically(path, png); !written) {
            return std::unexpected(written.error());
        }
    }
    return path;
}

StoreResult<ClipItem> readItemRow(db::Connection& connection, ClipID id)
{
    const std::string sql = "SELECT " + std::string(itemColumns) + " FROM clip_item WHERE id = ?";
    auto row = connection.fetchOne(sql, {id});
    if (!row) return databaseFailure(row.error());
    if (!*row)
        return databaseFailure(db::Error{SQLITE_NOTFOUND, QStringLiteral("clip row %1 is missing").arg(id)});
    auto item = mapClipItem(**row);
    if (!item) return databaseFailure(item.error());
    return *item;
}

db::Result<void> insertRepresentations(db::Connection& connection, ClipID itemID,
                                       const std::vector<StoredRepresentation>& representations)
{
    for (const StoredRepresentation& representation : representations) {
        db::Value inlineData = nullptr;
        if (representation.inlineData) inlineData = *representation.inlineData;
        auto inserted =
            connection.execute(clip_store_ingest_impl::kInsertRepresentation,
                               {itemID, representation.uti, inlineData,
                                clipsql::textOrNull(representation.filePath), representation.byteSize});
        if (!inserted) return inserted;
    }
    return {};
}

StoreResult<ClipItem> insertClip(db::Connection& connection, const QString& thumbsDirectory,
                                 const CapturedClip& clip, const NewClipRow& row,
                                 const std::vector<StoredRepresentation>& representations)
{
    auto thumbPath = writeThumbnail(thumbsDirectory, clip);
    if (!thumbPath) return std::unexpected(thumbPath.error());
    std::optional<QString> plainText;
    if (clip.plainText)
        plainText = StoragePolicy::truncateToByteLimit(*clip.plainText, ClipStoreSQLite::plainTextLimit);
    std::optional<QString> bundle;
    std::optional<QString> name;
    if (clip.source) {
        bundle = clip.source->bundleID;
        name = clip.source->name;
    }
    const std::int64_t isSnippet = row.isSnippet ? 1 : 0;
    auto inserted = connection.execute(clip_store_ingest_impl::kInsertClip,
                                       {rawName(clip.kind), rawName(clip.subkind),
                                        clipsql::textOrNull(bundle), clipsql::textOrNull(name), clip.preview,
                                        clipsql::textOrNull(row.customTitle), clipsql::textOrNull(plainText),
                                        clip.contentHash, clipsql::textOrNull(*thumbPath), clip.totalBytes,
                                        isSnippet, isSnippet, row.createdAt, row.updatedAt, row.lastUsedAt});
    if (!inserted) return databaseFailure(inserted.error());
    const ClipID id = connection.lastInsertRowID();
    if (auto reps = insertRepresentations(connection, id, representations); !reps)
        return databaseFailure(reps.error());
    return readItemRow(connection, id);
}

} // namespace clipstore

StoreResult<ClipItem> ClipStoreSQLite::ingest(const CapturedClip& clip)
{
    namespace impl = clip_store_ingest_impl;
    const double capturedAt = clip.capturedAt;

    // Files written from here on are not referenced by a committed row until the commit.
    auto filesGuard = storefiles::holdUncommittedFiles();
    auto prepared = clipstore::prepareRepresentations(m_attachments.get(), clip.representations);
    if (!prepared) return std::unexpected(prepared.error());

    auto stored = clipstore::writeTransaction<ClipItem>(
        *m_writer, [&](db::Connection& connection) -> StoreResult<ClipItem> {
            auto existing = connection.fetchOne(impl::kFindLiveByHash, {clip.contentHash});
            if (!existing) return clipstore::databaseFailure(existing.error());
            if (*existing) {
                // A repeat copy only becomes the most recently used.
                const ClipID id = (*existing)->int64((*existing)->indexOf(u"id"));
                if (auto touched = connection.execute(impl::kTouchRepeat, {capturedAt, capturedAt, id});
                    !touched) {
                    return clipstore::databaseFailure(touched.error());
                }
                return clipstore::readItemRow(connection, id);
            }

            return clipstore::insertClip(connection, m_thumbsDirectory, clip,
                                         {.customTitle = std::nullopt,
                                          .isSnippet = false,
                                          .createdAt = capturedAt,
                                          .updatedAt = capturedAt,
                                          .lastUsedAt = capturedAt},
                                         *prepared);
        });
    filesGuard.unlock();
    if (!stored) return stored;
    notifyLocalMutation();
    return stored;
}

} // namespace tulvo

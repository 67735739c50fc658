// The originals of image and file clips on their way to the cloud: which clips are due, in which
// order, with which bytes; the upload a user asks for; and each clip's asset state (0 pending,
// 1 uploaded, 9 undecryptable here).
//
// An image's bytes come from the row or the attachment store, a file clip's from the user's file.
// One representation that cannot be read never holds up the others: it is left out, the clip's next
// image representation is tried, and the queue goes on with the next clip.

#include "storage/ClipIdStatements.h"
#include "storage/ClipStoreSQLite.h"
#include "storage/FileArchive.h"
#include "storage/FileBookmarkStore.h"
#include "storage/StorageDiagnostics.h"
#include "storage/StoreTransaction.h"

#include "core/AttachmentStoring.h"
#include "core/FileURLPathDecoder.h"
#include "core/UTI.h"
#include "syncdata/SyncAssetCrypto.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <map>
#include <utility>

namespace tulvo {

namespace {
// Unique inner name: the library is built as a unity build.
namespace sync_assets_impl {

using ClipID = ClipStore::ClipID;

constexpr auto kImageKind = QLatin1StringView("image");
constexpr auto kFileKind = QLatin1StringView("fileURL");
constexpr auto kRecordingSubkind = QLatin1StringView("recording");

// Files and folders packed into one archive on request may add up to this much.
constexpr std::int64_t kArchiveInputCap = 2147483648; // 2 GiB

// One row per image representation of a clip that is due, largest first within each clip.
constexpr std::string_view kImageRows =
    "SELECT i.id AS item_id, i.sync_uuid, i.sync_asset_key, r.uti, r.inline, r.file_path, r.byte_size\n"
    "FROM clip_item i JOIN clip_rep r ON r.item_id = i.id\n"
    "WHERE i.kind = ? AND i.sync_asset_state = 0 AND i.sync_uuid IS NOT NULL\n"
    "  AND i.sync_asset_key IS NOT NULL AND i.sync_state = 0 AND i.sync_excluded = 0\n"
    "  AND i.deleted_at IS NULL AND r.byte_size <= ?\n"
    "ORDER BY i.last_used_at DESC, r.byte_size DESC";

constexpr std::string_view kFileClips =
    "SELECT id, sync_uuid, sync_asset_key FROM clip_item\n"
    "WHERE kind = ? AND (subkind IS NULL OR subkind != ?) AND sync_asset_state = 0\n"
    "  AND sync_uuid IS NOT NULL AND sync_state = 0 AND sync_excluded = 0 AND deleted_at IS NULL\n"
    "ORDER BY last_used_at DESC";

constexpr std::string_view kRepresentations = "SELECT uti, inline, file_path FROM clip_rep WHERE item_id = ?";
constexpr std::string_view kRepresentationsLargestFirst =
    "SELECT uti, inline, file_path FROM clip_rep WHERE item_id = ? ORDER BY byte_size DESC";
constexpr std::string_view kStoreAssetBytes = "UPDATE clip_item SET sync_asset_bytes = ? WHERE id = ?";
constexpr std::string_view kStoreAssetKey = "UPDATE clip_item SET sync_asset_key = ? WHERE id = ?";

// One image representation an upload can be made of.
struct ImageSource {
    QString uti;
    std::optional<QByteArray> inlineData;
    std::optional<QString> attachmentPath;
};

struct ImageCandidate {
    ClipID itemID = 0;
    QString recordName;
    QByteArray assetKey;
    std::vector<ImageSource> sources; // in the order they are tried
};

struct FileCandidate {
    ClipID itemID = 0;
    QString recordName;
    QByteArray assetKey;
    QString path;
};

// What the upload on request found inside its transaction.
struct Prepared {
    QString recordName;
    QByteArray assetKey;
    bool isFile = false;
    std::optional<ImageSource> image;
    std::vector<QString> paths;
};

// Ends a file access on every way out of a scope.
class AccessScope {
public:
    AccessScope() = default;
    AccessScope(const AccessScope&) = delete;
    AccessScope& operator=(const AccessScope&) = delete;
    ~AccessScope() { end(); }

    void open(FileBookmarkStore::ScopedFileAccess access)
    {
        end();
        m_access = std::move(access);
        m_open = true;
    }
    void end()
    {
        if (m_open) m_access.stop();
        m_access = {};
        m_open = false;
    }
    const FileBookmarkStore::ScopedFileAccess* get() const { return m_open ? &m_access : nullptr; }

private:
    // A plain member with a flag rather than an optional: GCC 12's optimiser takes the optional's
    // vectors for uninitialised on its move (a false -Wmaybe-uninitialized in Release builds).
    FileBookmarkStore::ScopedFileAccess m_access;
    bool m_open = false;
};

// The paths a file clip's representations name (only those kept in the row can name any).
db::Result<std::vector<QString>> namedPaths(db::Connection& connection, ClipID id)
{
    auto rows = connection.fetchAll(kRepresentations, {id});
    if (!rows) return std::unexpected(rows.error());
    std::vector<Representation> representations;
    for (const db::Row& row : *rows) {
        if (row.isNull(1)) continue;
        representations.push_back({row.text(0), row.blob(1)});
    }
    return FileURLPathDecoder::paths(representations);
}

// The clip's asset key, made and stored when it has none.
db::Result<QByteArray> ensureAssetKey(db::Connection& connection, ClipID id,
                                      const std::optional<QByteArray>& stored)
{
    if (stored && !stored->isEmpty()) return *stored;
    const QByteArray key = SyncAssetCrypto::makeKey();
    if (auto written = connection.execute(kStoreAssetKey, {key, id}); !written)
        return std::unexpected(written.error());
    return key;
}

std::optional<QByteArray> readWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return bytes;
}

// The bytes of one image representation. Nothing when it has none here; an attachment that
// cannot be read is the attachment store's failure.
StoreResult<std::optional<QByteArray>> imageBytes(AttachmentStoring* attachments, const ImageSource& source)
{
    if (source.inlineData) return source.inlineData;
    if (!source.attachmentPath || !attachments) return std::optional<QByteArray>();
    auto read = attachments->read(*source.attachmentPath);
    if (!read) return std::unexpected(read.error());
    return std::optional<QByteArray>(std::move(*read));
}

void logUnreadableRepresentation(ClipID id, const StoreFailure& failure)
{
    StorageDiagnostics::log([&] {
        return QStringLiteral("asset upload left out an unreadable representation of clip %1: %2")
            .arg(id)
            .arg(failure.description());
    });
}

} // namespace sync_assets_impl
} // namespace

StoreResult<std::vector<ClipSyncStoring::SyncAssetUpload>>
ClipStoreSQLite::pendingAssetUploads(int limit, std::int64_t thresholdBytes)
{
    namespace impl = sync_assets_impl;
    using Candidates = std::vector<impl::ImageCandidate>;
    if (limit <= 0) return std::vector<SyncAssetUpload>{};

    // Every due clip with its image representations, most recently used clip first. The walk below
    // needs more than `limit` clips only when some cannot be read.
    auto candidates =
        clipstore::readTransaction<Candidates>(*m_writer, [&](db::Connection& c) -> StoreResult<Candidates> {
            auto rows = c.fetchAll(impl::kImageRows, {QString(impl::kImageKind), thresholdBytes});
            if (!rows) return clipstore::databaseFailure(rows.error());
            Candidates found;
            std::map<ClipID, std::size_t> positions;
            for (const db::Row& row : *rows) {
                const QString uti = row.text(3);
                if (!UTI::isImage(uti)) continue;
                const ClipID id = row.int64(0);
                auto [at, added] = positions.try_emplace(id, found.size());
                if (added) found.push_back({id, row.text(1), row.blob(2), {}});
                found[at->second].sources.push_back({uti, row.optionalBlob(4), row.optionalText(5)});
            }
            return found;
        });
    if (!candidates) return std::unexpected(candidates.error());

    std::vector<SyncAssetUpload> uploads;
    for (const impl::ImageCandidate& candidate : *candidates) {
        if (std::cmp_greater_equal(uploads.size(), limit)) break;
        for (const impl::ImageSource& source : candidate.sources) {
            auto bytes = impl::imageBytes(m_attachments.get(), source);
            if (!bytes) {
                impl::logUnreadableRepresentation(candidate.itemID, bytes.error());
                continue;
            }
            if (!*bytes) continue;
            uploads.push_back({candidate.itemID, candidate.recordName, candidate.assetKey, source.uti,
                               std::move(**bytes), std::nullopt, false});
            break;
        }
    }
    return uploads;
}

StoreResult<std::vector<ClipSyncStoring::SyncAssetUpload>>
ClipStoreSQLite::pendingFileAssetUploads(int limit, std::int64_t thresholdBytes)
{
    namespace impl = sync_assets_impl;
    using Candidates = std::vector<impl::FileCandidate>;
    if (limit <= 0) return std::vector<SyncAssetUpload>{};

    // Sizes and keys of the batch commit together with its selection; no file is read in here.
    auto taken =
        clipstore::writeTransaction<Candidates>(*m_writer, [&](db::Connection& c) -> StoreResult<Candidates> {
            auto clips =
                c.fetchAll(impl::kFileClips, {QString(impl::kFileKind), QString(impl::kRecordingSubkind)});
            if (!clips) return clipstore::databaseFailure(clips.error());
            Candidates chosen;
            for (const db::Row& clip : *clips) {
                const ClipID id = clip.int64(0);
                auto paths = impl::namedPaths(c, id);
                if (!paths) return clipstore::databaseFailure(paths.error());
                if (paths->size() != 1) continue;
                QString path = paths->front();

                impl::AccessScope access;
                if (m_fileBookmarks) {
                    access.open(m_fileBookmarks->beginAccess({path}, c));
                    if (const auto* opened = access.get(); opened && !opened->entries.empty())
                        path = opened->entries.front().url.toLocalFile();
                }
                const QFileInfo info(path);
                if (!info.exists() || info.isDir()) continue;
                const std::int64_t size = info.size();
                if (size > thresholdBytes) continue;

                if (auto stored = c.execute(impl::kStoreAssetBytes, {size, id}); !stored)
                    return clipstore::databaseFailure(stored.error());
                auto key = impl::ensureAssetKey(c, id, clip.optionalBlob(2));
                if (!key) return clipstore::databaseFailure(key.error());
                chosen.push_back({id, clip.text(1), *key, path});
                if (std::cmp_greater_equal(chosen.size(), limit)) break;
            }
            return chosen;
        });
    if (!taken) return std::unexpected(taken.error());

    std::vector<SyncAssetUpload> uploads;
    for (const impl::FileCandidate& candidate : *taken) {
        impl::AccessScope access;
        if (m_fileBookmarks) access.open(m_fileBookmarks->beginAccess({candidate.path}));
        auto bytes = impl::readWholeFile(candidate.path);
        if (!bytes) continue;
        uploads.push_back({candidate.itemID, candidate.recordName, candidate.assetKey, UTI::fileURL,
                           std::move(*bytes), QFileInfo(candidate.path).fileName(), false});
    }
    return uploads;
}

StoreResult<std::optional<ClipSyncStoring::SyncAssetUpload>> ClipStoreSQLite::manualAssetUpload(ClipID id)
{
    namespace impl = sync_assets_impl;
    using Outcome = std::optional<impl::Prepared>;
    using Upload = std::optional<SyncAssetUpload>;

    auto prepared =
        clipstore::writeTransaction<Outcome>(*m_writer, [&](db::Connection& c) -> StoreResult<Outcome> {
            auto row = c.fetchOne("SELECT * FROM clip_item WHERE id = ?", {id});
            if (!row) return clipstore::databaseFailure(row.error());
            if (!*row) return Outcome();
            const db::Row& clip = **row;
            const auto column = [&clip](QStringView name) { return clip.indexOf(name); };
            const int stateColumn = column(u"sync_asset_state");
            if (!clip.isNull(column(u"deleted_at")) || clip.int64(column(u"sync_excluded")) != 0 ||
                clip.isNull(column(u"sync_uuid")) ||
                (!clip.isNull(stateColumn) && clip.int64(stateColumn) != 0))
                return Outcome();

            impl::Prepared found;
            found.recordName = clip.text(column(u"sync_uuid"));
            // A key made here stays even when nothing can be uploaded.
            auto key = impl::ensureAssetKey(c, id, clip.optionalBlob(column(u"sync_asset_key")));
            if (!key) return clipstore::databaseFailure(key.error());
            found.assetKey = *key;

            const QString kind = clip.text(column(u"kind"));
            if (kind == impl::kImageKind) {
                auto reps = c.fetchAll(impl::kRepresentationsLargestFirst, {id});
                if (!reps) return clipstore::databaseFailure(reps.error());
                for (const db::Row& rep : *reps) {
                    if (!UTI::isImage(rep.text(0))) continue;
                    found.image = impl::ImageSource{rep.text(0), rep.optionalBlob(1), rep.optionalText(2)};
                    break;
                }
                if (!found.image) return Outcome();
                return Outcome(std::move(found));
            }
            if (kind == impl::kFileKind) {
                auto paths = impl::namedPaths(c, id);
                if (!paths) return clipstore::databaseFailure(paths.error());
                if (paths->empty()) return Outcome();
                found.isFile = true;
                found.paths = std::move(*paths);
                return Outcome(std::move(found));
            }
            return Outcome();
        });
    if (!prepared) return std::unexpected(prepared.error());
    if (!*prepared) return Upload();
    const impl::Prepared& clip = **prepared;

    if (!clip.isFile) {
        auto bytes = impl::imageBytes(m_attachments.get(), *clip.image);
        if (!bytes) return std::unexpected(bytes.error());
        if (!*bytes) return Upload();
        return Upload(SyncAssetUpload{id, clip.recordName, clip.assetKey, clip.image->uti, std::move(**bytes),
                                      std::nullopt, false});
    }

    // The files are read with their access open; the access ends on every way out.
    impl::AccessScope access;
    std::vector<QString> resolved = clip.paths;
    if (m_fileBookmarks) {
        access.open(m_fileBookmarks->beginAccess(clip.paths));
        if (const auto* opened = access.get(); opened && opened->entries.size() == clip.paths.size()) {
            for (std::size_t i = 0; i < resolved.size(); ++i)
                resolved[i] = opened->entries[i].url.toLocalFile();
        }
    }
    QStringList existing;
    for (const QString& path : resolved) {
        if (QFileInfo::exists(path)) existing << path;
    }
    if (existing.isEmpty()) return Upload();

    const auto recordBytes = [&](std::int64_t size) {
        // The count only feeds the cloud size estimate: a failure to note it is not the upload's.
        (void)m_writer->write<void>([&](db::Connection& c) {
            return c.execute(impl::kStoreAssetBytes, {size, id});
        });
    };

    if (existing.size() == 1 && !QFileInfo(existing.front()).isDir()) {
        auto bytes = impl::readWholeFile(existing.front());
        if (!bytes) return Upload();
        recordBytes(bytes->size());
        return Upload(SyncAssetUpload{id, clip.recordName, clip.assetKey, UTI::fileURL, std::move(*bytes),
                                      QFileInfo(existing.front()).fileName(), false});
    }

    if (!FileArchive::totalSize(existing, impl::kArchiveInputCap)) return Upload();
    const std::optional<QString> archivePath = FileArchive::archive(existing);
    if (!archivePath) return Upload();
    const QString workFolder = QFileInfo(*archivePath).absolutePath();
    auto bytes = impl::readWholeFile(*archivePath);
    QDir(workFolder).removeRecursively();
    if (!bytes) return Upload();
    recordBytes(bytes->size());
    const QString filename = existing.size() == 1 ? QFileInfo(existing.front()).fileName()
                                                  : QStringLiteral("%1 items").arg(existing.size());
    return Upload(
        SyncAssetUpload{id, clip.recordName, clip.assetKey, UTI::fileURL, std::move(*bytes), filename, true});
}

StoreResult<void> ClipStoreSQLite::markAssetsUploaded(const ClipIDs& itemIDs)
{
    if (itemIDs.empty()) return {};
    // The record carries the asset state, so it goes out again; the clocks stay as they are.
    return clipstore::writeLocally(*this, *m_writer, [&](db::Connection& c) -> StoreResult<void> {
        auto status = clipsql::forEachIdChunk(itemIDs, [&](std::span<const ClipID> chunk) {
            db::Arguments arguments;
            clipsql::appendIds(arguments, chunk);
            return c.execute(
                clipsql::idListStatement(
                    "UPDATE clip_item SET sync_asset_state = 1, sync_state = 1 WHERE id IN (", chunk.size()),
                arguments);
        });
        if (!status) return clipstore::databaseFailure(status.error());
        return {};
    });
}

void ClipStoreSQLite::markAssetUndecryptable(ClipID id)
{
    // A failure leaves the state as it was; the next download tries again.
    (void)m_writer->write<void>([&](db::Connection& c) {
        return c.execute("UPDATE clip_item SET sync_asset_state = 9 WHERE id = ?", {id});
    });
}

void ClipStoreSQLite::restoreAssetAvailable(ClipID id)
{
    (void)m_writer->write<void>([&](db::Connection& c) {
        return c.execute("UPDATE clip_item SET sync_asset_state = 1 WHERE id = ? AND sync_asset_state = 9",
                         {id});
    });
}

StoreResult<std::optional<ClipSyncStoring::SyncAssetHandle>> ClipStoreSQLite::assetHandle(ClipID id)
{
    using Handle = std::optional<SyncAssetHandle>;
    return clipstore::readTransaction<Handle>(*m_writer, [&](db::Connection& c) -> StoreResult<Handle> {
        auto row =
            c.fetchOne("SELECT sync_uuid, sync_asset_key, sync_asset_state, kind,\n"
                       "       (SELECT COUNT(*) FROM clip_rep WHERE item_id = clip_item.id) AS rep_count\n"
                       "FROM clip_item WHERE id = ?",
                       {id});
        if (!row) return clipstore::databaseFailure(row.error());
        if (!*row || (*row)->isNull(0) || (*row)->isNull(1)) return Handle();
        const db::Row& found = **row;
        return Handle(SyncAssetHandle{found.text(0), found.blob(1),
                                      static_cast<int>(found.optionalInt64(2).value_or(0)),
                                      found.int64(4) > 0, found.text(3)});
    });
}

} // namespace tulvo

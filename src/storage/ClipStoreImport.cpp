#include "storage/ClipStoreSQLite.h"

#include "storage/ClipIdStatements.h"

#include "core/Clock.h"
#include "core/PlainText.h"
#include "core/TextRules.h"
#include "storage/StoreFileGuard.h"

namespace tulvo {

namespace {
// Unique inner name: the library is built as a unity build.
namespace clip_store_import_impl {

constexpr std::string_view kFindLiveByHash =
    "SELECT id FROM clip_item WHERE content_hash = ? AND deleted_at IS NULL";

// The snippet lands after every snippet, soft-deleted ones included.
constexpr std::string_view kInsertSnippet =
    "INSERT INTO clip_item\n"
    "  (kind, subkind, source_bundle, source_name, preview, custom_title, plain_text,\n"
    "   content_hash, thumb_path, byte_size, is_snippet, snippet_order, created_at, updated_at, "
    "last_used_at, "
    "deleted_at, sync_state)\n"
    "VALUES (?,?,?,?,?,?,?,?,?,?,1,\n"
    "        (SELECT COALESCE(MAX(snippet_order), -1) + 1 FROM clip_item WHERE is_snippet = 1),\n"
    "        ?,?,?,NULL,1)";

constexpr std::string_view kInsertClip =
    "INSERT INTO clip_item\n"
    "  (kind, subkind, source_bundle, source_name, preview, custom_title, plain_text,\n"
    "   content_hash, thumb_path, byte_size, is_snippet, created_at, updated_at, last_used_at, deleted_at, "
    "sync_state)\n"
    "VALUES (?,?,?,?,?,?,?,?,?,?,0,?,?,?,NULL,1)";

} // namespace clip_store_import_impl
} // namespace

StoreResult<ImportOutcome> ClipStoreSQLite::importHistory(const CapturedClip& clip, TimePoint createdAt,
                                                          TimePoint lastUsedAt, bool isSnippet,
                                                          const std::optional<QString>& customTitle)
{
    namespace impl = clip_store_import_impl;
    const double now = clock_->now();
    std::optional<QString> plainText;
    if (clip.plainText) plainText = StoragePolicy::truncateToByteLimit(*clip.plainText, plainTextLimit);
    std::optional<QString> title;
    if (customTitle) {
        QString trimmed = text::trimmedWhitespaceAndNewlines(*customTitle);
        if (!trimmed.isEmpty()) title = std::move(trimmed);
    }

    // Files written from here on are not referenced by a committed row until the commit.
    auto filesGuard = storefiles::holdUncommittedFiles();
    auto prepared = prepareRepresentations(clip.representations);
    if (!prepared) return std::unexpected(prepared.error());

    auto outcome =
        writeTransaction<ImportOutcome>([&](db::Connection& connection) -> StoreResult<ImportOutcome> {
            auto existing = connection.fetchOne(impl::kFindLiveByHash, {clip.contentHash});
            if (!existing) return std::unexpected(toStoreFailure(existing.error()));
            // The live clip keeps its times, title and snippet state.
            if (*existing) return ImportOutcome::skippedDuplicate();

            auto thumbPath = writeThumbnail(clip);
            if (!thumbPath) return std::unexpected(thumbPath.error());
            std::optional<QString> bundle;
            std::optional<QString> name;
            if (clip.source) {
                bundle = clip.source->bundleID;
                name = clip.source->name;
            }
            const db::Arguments arguments{rawName(clip.kind),
                                          rawName(clip.subkind),
                                          clipsql::textOrNull(bundle),
                                          clipsql::textOrNull(name),
                                          clip.preview,
                                          clipsql::textOrNull(title),
                                          clipsql::textOrNull(plainText),
                                          clip.contentHash,
                                          clipsql::textOrNull(*thumbPath),
                                          clip.totalBytes,
                                          createdAt,
                                          now,
                                          lastUsedAt};
            auto inserted =
                connection.execute(isSnippet ? impl::kInsertSnippet : impl::kInsertClip, arguments);
            if (!inserted) return std::unexpected(toStoreFailure(inserted.error()));
            const ClipID id = connection.lastInsertRowID();
            if (auto reps = insertRepresentations(connection, id, *prepared); !reps) {
                return std::unexpected(toStoreFailure(reps.error()));
            }
            auto item = readItemRow(connection, id);
            if (!item) return std::unexpected(toStoreFailure(item.error()));
            return ImportOutcome::inserted(std::move(*item));
        });
    filesGuard.unlock();
    if (!outcome) return outcome;
    if (outcome->insertedClip()) notifyLocalMutation();
    return outcome;
}

} // namespace tulvo

// Snippets and their abbreviations, replacing a clip's content in place, recording a clip's use and
// storing text recognition results.

#include "storage/ClipIdStatements.h"
#include "storage/ClipRows.h"
#include "storage/ClipStoreSQLite.h"
#include "storage/ClipSyncBookkeeping.h"
#include "storage/StoreFileGuard.h"
#include "storage/StoreTransaction.h"

#include "core/Clock.h"
#include "core/PlainText.h"
#include "core/TextExpansion.h"
#include "core/TextRules.h"

namespace tulvo {

namespace {
namespace snippets {

// The title as stored: trimmed, and none when nothing is left.
std::optional<QString> storedTitle(const std::optional<QString>& title)
{
    if (!title) return std::nullopt;
    QString trimmed = text::trimmedWhitespaceAndNewlines(*title);
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

std::optional<QString> storedPlainText(const std::optional<QString>& plainText)
{
    if (!plainText) return std::nullopt;
    return StoragePolicy::truncateToByteLimit(*plainText, ClipStoreSQLite::plainTextLimit);
}

} // namespace snippets
} // namespace

namespace {
// The abbreviations of every live snippet with expansion enabled. Conflicts are decided in memory
// rather than in SQL: SQLite's LOWER folds ASCII letters only and LIKE would read "%" and "_" in an
// abbreviation as wildcards. The comparison is the one the abbreviation editors apply, so the store
// never accepts what an editor would refuse.
StoreResult<std::vector<TextExpansionTrigger>> enabledTriggers(db::Connection& connection)
{
    auto others = connection.fetchAll("SELECT id, snippet_abbreviation FROM clip_item\n"
                                      "WHERE snippet_abbreviation IS NOT NULL\n"
                                      "  AND snippet_expansion_enabled = 1\n"
                                      "  AND is_snippet = 1\n"
                                      "  AND deleted_at IS NULL");
    if (!others) return clipstore::databaseFailure(others.error());
    std::vector<TextExpansionTrigger> triggers;
    triggers.reserve(others->size());
    for (const db::Row& other : *others)
        triggers.push_back({other.int64(0), other.text(1)});
    return triggers;
}
} // namespace

StoreResult<ClipItem>
ClipStoreSQLite::addSnippetRow(db::Connection& connection, const CapturedClip& clip,
                               const std::optional<QString>& customTitle,
                               const std::vector<clipstore::StoredRepresentation>& stored)
{
    const double t = clip.capturedAt;
    auto existing = connection.fetchOne(
        "SELECT id, is_snippet FROM clip_item WHERE content_hash = ? AND deleted_at IS NULL",
        {clip.contentHash});
    if (!existing) return clipstore::databaseFailure(existing.error());

    if (*existing) {
        // The equal live clip becomes (or stays) the snippet; its content stays as stored.
        const ClipID id = (*existing)->int64(0);
        const bool wasSnippet = (*existing)->int64(1) != 0;
        db::Result<void> status;
        if (wasSnippet) {
            status = connection.execute("UPDATE clip_item SET last_used_at = ?, updated_at = ? WHERE id = ?",
                                        {t, t, id});
        } else {
            status = connection.execute("UPDATE clip_item\n"
                                        "SET is_snippet = 1,\n"
                                        "    snippet_order = (SELECT COALESCE(MAX(snippet_order), -1) + 1\n"
                                        "                 FROM clip_item WHERE is_snippet = 1 AND id != ?),\n"
                                        "    snippet_folder_id = NULL,\n"
                                        "    last_used_at = ?, updated_at = ?\n"
                                        "WHERE id = ?",
                                        {id, t, t, id});
        }
        if (!status) return clipstore::databaseFailure(status.error());
        if (customTitle) {
            status =
                connection.execute("UPDATE clip_item SET custom_title = ? WHERE id = ?", {*customTitle, id});
            if (!status) return clipstore::databaseFailure(status.error());
        }
        const std::optional<SyncFieldGroup> clock =
            (customTitle || !wasSnippet) ? std::optional(SyncFieldGroup::metadata) : std::nullopt;
        if (auto marked = clipstore::markSyncDirty(connection, {id}, clock, t); !marked)
            return clipstore::databaseFailure(marked.error());
        return clipstore::readItemRow(connection, id);
    }

    return clipstore::insertClip(
        connection, m_thumbsDirectory, clip,
        {.customTitle = customTitle, .isSnippet = true, .createdAt = t, .updatedAt = t, .lastUsedAt = t},
        stored);
}

StoreResult<ClipItem> ClipStoreSQLite::addSnippet(const CapturedClip& clip,
                                                  const std::optional<QString>& title)
{
    const std::optional<QString> customTitle = snippets::storedTitle(title);

    // Attachments are written before the transaction and the thumbnail inside it: keep the reclaim
    // off them until the row that refers to them is committed.
    auto uncommittedFiles = storefiles::holdUncommittedFiles();
    auto stored = clipstore::prepareRepresentations(m_attachments.get(), clip.representations);
    if (!stored) return std::unexpected(stored.error());

    auto result = clipstore::writeTransaction<ClipItem>(
        *m_writer, [&](db::Connection& connection) -> StoreResult<ClipItem> {
            return addSnippetRow(connection, clip, customTitle, *stored);
        });
    uncommittedFiles.unlock();
    if (!result) return result;
    notifyLocalMutation();
    return result;
}

StoreResult<std::int64_t> ClipStoreSQLite::addSnippets(const std::vector<SnippetToAdd>& batch)
{
    if (batch.empty()) return 0;
    const double now = m_clock->now();

    // Every attachment first, outside the transaction; an entry whose attachment fails is left out.
    auto uncommittedFiles = storefiles::holdUncommittedFiles();
    std::vector<std::optional<std::vector<clipstore::StoredRepresentation>>> prepared;
    prepared.reserve(batch.size());
    for (const SnippetToAdd& snippet : batch) {
        auto stored = clipstore::prepareRepresentations(m_attachments.get(), snippet.clip.representations);
        prepared.push_back(stored ? std::optional(std::move(*stored)) : std::nullopt);
    }

    auto added = clipstore::writeTransaction<std::int64_t>(
        *m_writer, [&](db::Connection& connection) -> StoreResult<std::int64_t> {
            std::int64_t count = 0;
            // The live abbreviations, read once for the batch and added to as it goes.
            std::optional<TextExpansionConflictIndex> liveAbbreviations;
            for (std::size_t index = 0; index < batch.size(); ++index) {
                if (!prepared[index]) continue;
                const SnippetToAdd& snippet = batch[index];
                auto item = addSnippetRow(connection, snippet.clip, snippets::storedTitle(snippet.title),
                                          *prepared[index]);
                if (!item) return std::unexpected(item.error());
                if (snippet.folderID) {
                    if (auto moved = moveSnippetsToFolder(connection, {item->id}, snippet.folderID, now);
                        !moved)
                        return std::unexpected(moved.error());
                }
                if (snippet.abbreviation) {
                    if (!liveAbbreviations) {
                        auto read = enabledTriggers(connection);
                        if (!read) return std::unexpected(read.error());
                        liveAbbreviations.emplace(*read);
                    }
                    auto set = setTextExpansionRow(connection, item->id, snippet.abbreviation,
                                                   snippet.expansionEnabled, now, &*liveAbbreviations);
                    // A refused abbreviation leaves the snippet without it; the database's failure
                    // ends the batch.
                    if (!set && !std::holds_alternative<ClipStoreError>(set.error().value))
                        return std::unexpected(set.error());
                }
                ++count;
            }
            return count;
        });
    uncommittedFiles.unlock();
    if (!added) return added;
    if (*added > 0) notifyLocalMutation();
    return added;
}

StoreResult<void> ClipStoreSQLite::setTextExpansionRow(db::Connection& connection, ClipID id,
                                                       const std::optional<QString>& abbreviation,
                                                       bool enabled, double now,
                                                       TextExpansionConflictIndex* liveAbbreviations)
{
    std::optional<QString> stored;
    if (abbreviation) {
        QString trimmed = text::trimmedWhitespaceAndNewlines(*abbreviation);
        if (!trimmed.isEmpty()) stored = std::move(trimmed);
    }
    const bool effectivelyEnabled = enabled && stored.has_value();

    auto row =
        connection.fetchOne("SELECT id, is_snippet FROM clip_item WHERE id = ? AND deleted_at IS NULL", {id});
    if (!row) return clipstore::databaseFailure(row.error());
    if (!*row) return std::unexpected(StoreFailure::of(ClipStoreError::notFound));

    if (effectivelyEnabled) {
        if ((*row)->int64(1) == 0) return std::unexpected(StoreFailure::of(ClipStoreError::notSnippet));
        bool conflicts = false;
        if (liveAbbreviations) {
            conflicts = liveAbbreviations->conflicts(*stored, id);
        } else {
            auto others = enabledTriggers(connection);
            if (!others) return std::unexpected(others.error());
            conflicts = TextExpansionConflict::conflicting(*stored, id, *others).has_value();
        }
        if (conflicts) return std::unexpected(StoreFailure::of(ClipStoreError::duplicateSnippetAbbreviation));
    }

    auto status =
        connection.execute("UPDATE clip_item\n"
                           "SET snippet_abbreviation = ?, snippet_expansion_enabled = ?, "
                           "updated_at = ?\n"
                           "WHERE id = ?",
                           {clipsql::textOrNull(stored), std::int64_t{effectivelyEnabled ? 1 : 0}, now, id});
    if (!status) return clipstore::databaseFailure(status.error());
    if (auto marked = clipstore::markSyncDirty(connection, {id}, SyncFieldGroup::metadata, now); !marked)
        return clipstore::databaseFailure(marked.error());
    // The index stands for the rows: this clip's abbreviation replaces what it had.
    if (liveAbbreviations) liveAbbreviations->set(id, effectivelyEnabled ? stored : std::nullopt);
    return {};
}

StoreResult<void> ClipStoreSQLite::setTextExpansion(ClipID id, const std::optional<QString>& abbreviation,
                                                    bool enabled)
{
    const double now = m_clock->now();
    return clipstore::writeLocally(*this, *m_writer, [&](db::Connection& connection) -> StoreResult<void> {
        return setTextExpansionRow(connection, id, abbreviation, enabled, now, nullptr);
    });
}

StoreResult<std::vector<TextExpansionTrigger>> ClipStoreSQLite::textExpansionTriggers()
{
    return clipstore::readTransaction<std::vector<TextExpansionTrigger>>(
        *m_writer, [](db::Connection& connection) -> StoreResult<std::vector<TextExpansionTrigger>> {
            auto rows = connection.fetchAll("SELECT id, snippet_abbreviation\n"
                                            "FROM clip_item\n"
                                            "WHERE snippet_expansion_enabled = 1\n"
                                            "  AND snippet_abbreviation IS NOT NULL\n"
                                            "  AND is_snippet = 1\n"
                                            "  AND deleted_at IS NULL\n"
                                            "ORDER BY (snippet_order IS NULL), snippet_order ASC, "
                                            "last_used_at DESC, id DESC");
            if (!rows) return clipstore::databaseFailure(rows.error());
            std::vector<TextExpansionTrigger> triggers;
            triggers.reserve(rows->size());
            for (const db::Row& row : *rows) {
                QString abbreviation = row.text(1);
                if (abbreviation.isEmpty()) continue;
                triggers.push_back({row.int64(0), std::move(abbreviation)});
            }
            return triggers;
        });
}

StoreResult<ClipItem> ClipStoreSQLite::replaceContent(ClipID id, const CapturedClip& clip)
{
    const double t = clip.capturedAt;
    const std::optional<QString> plainText = snippets::storedPlainText(clip.plainText);

    auto uncommittedFiles = storefiles::holdUncommittedFiles();
    auto stored = clipstore::prepareRepresentations(m_attachments.get(), clip.representations);
    if (!stored) return std::unexpected(stored.error());

    auto result = clipstore::writeTransaction<ClipItem>(
        *m_writer, [&](db::Connection& connection) -> StoreResult<ClipItem> {
            auto live =
                connection.fetchOne("SELECT id FROM clip_item WHERE id = ? AND deleted_at IS NULL", {id});
            if (!live) return clipstore::databaseFailure(live.error());
            if (!*live) return std::unexpected(StoreFailure::of(ClipStoreError::notFound));

            auto duplicate = connection.fetchOne(
                "SELECT id FROM clip_item WHERE content_hash = ? AND deleted_at IS NULL AND id != ?",
                {clip.contentHash, id});
            if (!duplicate) return clipstore::databaseFailure(duplicate.error());
            if (*duplicate) return std::unexpected(StoreFailure::of(ClipStoreError::duplicateContent));

            auto thumbPath = clipstore::writeThumbnail(m_thumbsDirectory, clip);
            if (!thumbPath) return std::unexpected(thumbPath.error());

            // The recognised text belonged to the old content: the clip waits for recognition again.
            auto status = connection.execute(
                "UPDATE clip_item\n"
                "SET kind = ?, subkind = ?, preview = ?, plain_text = ?, content_hash = ?,\n"
                "    thumb_path = ?, byte_size = ?, updated_at = ?, ocr_text = NULL, ocr_status = 0\n"
                "WHERE id = ?",
                {rawName(clip.kind), rawName(clip.subkind), clip.preview, clipsql::textOrNull(plainText),
                 clip.contentHash, clipsql::textOrNull(*thumbPath), clip.totalBytes, t, id});
            if (!status) return clipstore::databaseFailure(status.error());
            status = connection.execute("DELETE FROM clip_rep WHERE item_id = ?", {id});
            if (!status) return clipstore::databaseFailure(status.error());
            if (auto reps = clipstore::insertRepresentations(connection, id, *stored); !reps)
                return clipstore::databaseFailure(reps.error());
            if (auto marked = clipstore::markSyncDirty(connection, {id}, SyncFieldGroup::content, t); !marked)
                return clipstore::databaseFailure(marked.error());
            return clipstore::readItemRow(connection, id);
        });
    uncommittedFiles.unlock();
    if (!result) return result;

    // The old thumbnail and attachments go once nothing refers to them; the edit stands either way.
    (void)reclaimOrphans();
    notifyLocalMutation();
    return result;
}

StoreResult<void> ClipStoreSQLite::touchAndPromote(ClipID id)
{
    const double now = m_clock->now();
    return clipstore::writeLocally(*this, *m_writer, [&](db::Connection& connection) -> StoreResult<void> {
        auto status = connection.execute(
            "UPDATE clip_item SET last_used_at = ?, sync_state = 1 WHERE id = ? AND deleted_at IS NULL",
            {now, id});
        if (!status) return clipstore::databaseFailure(status.error());
        return {};
    });
}

StoreResult<ClipStore::ClipIDs> ClipStoreSQLite::imageClipsNeedingOCR(int limit)
{
    if (limit < 1) return ClipIDs{};
    return clipstore::readTransaction<ClipIDs>(
        *m_writer, [&](db::Connection& connection) -> StoreResult<ClipIDs> {
            // Image clips without representation rows (synced ones not downloaded yet) have nothing to
            // recognise.
            auto rows = connection.fetchAll(
                "SELECT id FROM clip_item\n"
                "WHERE kind = ? AND ocr_status = ? AND deleted_at IS NULL\n"
                "  AND EXISTS (SELECT 1 FROM clip_rep WHERE item_id = clip_item.id)\n"
                "ORDER BY last_used_at DESC, id DESC\n"
                "LIMIT ?",
                {QStringLiteral("image"), std::int64_t{rawValue(OCRStatus::pending)}, std::int64_t{limit}});
            if (!rows) return clipstore::databaseFailure(rows.error());
            ClipIDs ids;
            ids.reserve(rows->size());
            for (const db::Row& row : *rows)
                ids.push_back(row.int64(0));
            return ids;
        });
}

StoreResult<void> ClipStoreSQLite::setOCRResult(ClipID id, const std::optional<QString>& text,
                                                OCRStatus status)
{
    std::optional<QString> stored;
    if (text) stored = StoragePolicy::truncateToByteLimit(*text, StoragePolicy::ocrTextIndexLimit);
    const double now = m_clock->now();
    return clipstore::writeLocally(*this, *m_writer, [&](db::Connection& connection) -> StoreResult<void> {
        auto updated = connection.execute(
            "UPDATE clip_item SET ocr_text = ?, ocr_status = ?, updated_at = ?, sync_state = 1 WHERE id = ?",
            {clipsql::textOrNull(stored), std::int64_t{rawValue(status)}, now, id});
        if (!updated) return clipstore::databaseFailure(updated.error());
        return {};
    });
}

} // namespace tulvo

// Edits of one clip's user-facing attributes: the snippet flag and order, the manual category and
// the custom title. None of them checks that the clip exists: unknown ids change nothing.

#include "storage/ClipIdStatements.h"
#include "storage/ClipStoreSQLite.h"
#include "storage/ClipSyncBookkeeping.h"
#include "storage/StoreTransaction.h"

#include "core/Clock.h"
#include "core/TextRules.h"

namespace tulvo {

StoreResult<void> ClipStoreSQLite::setSnippet(ClipID id, bool isSnippet)
{
    const double now = m_clock->now();
    return clipstore::writeLocally(*this, *m_writer, [&](db::Connection& connection) -> StoreResult<void> {
        db::Result<void> status;
        if (isSnippet) {
            // The clip goes to the end of the order. A clip that becomes a snippet lands outside any
            // folder even when its row still names one from an earlier time; CASE sees the row as it
            // was before the update.
            status = connection.execute(
                "UPDATE clip_item\n"
                "SET is_snippet = 1,\n"
                "    snippet_order = (SELECT COALESCE(MAX(snippet_order), -1) + 1\n"
                "                 FROM clip_item WHERE is_snippet = 1 AND id != ?),\n"
                "    -- Newly starred lands in Ungrouped, even if a stale folder id\n"
                "    -- lingers (an un-star from a client predating folders keeps it).\n"
                "    snippet_folder_id = CASE WHEN is_snippet = 1 THEN snippet_folder_id END\n"
                "WHERE id = ?",
                {id, id});
        } else {
            status = connection.execute("UPDATE clip_item\n"
                                        "SET is_snippet = 0, snippet_order = NULL, "
                                        "snippet_expansion_enabled = 0, snippet_folder_id = NULL\n"
                                        "WHERE id = ?",
                                        {id});
        }
        if (!status) return clipstore::databaseFailure(status.error());
        if (auto marked = clipstore::markSyncDirty(connection, {id}, SyncFieldGroup::metadata, now); !marked)
            return clipstore::databaseFailure(marked.error());
        return {};
    });
}

StoreResult<void> ClipStoreSQLite::setSnippetOrder(const ClipIDs& ids)
{
    if (ids.empty()) return {};
    const double now = m_clock->now();
    return clipstore::writeLocally(*this, *m_writer, [&](db::Connection& connection) -> StoreResult<void> {
        for (std::size_t position = 0; position < ids.size(); ++position) {
            auto status = connection.execute("UPDATE clip_item SET snippet_order = ? WHERE id = ?",
                                             {static_cast<std::int64_t>(position), ids[position]});
            if (!status) return clipstore::databaseFailure(status.error());
        }
        if (auto marked = clipstore::markSyncDirty(connection, ids, SyncFieldGroup::metadata, now); !marked)
            return clipstore::databaseFailure(marked.error());
        return {};
    });
}

StoreResult<void> ClipStoreSQLite::setManualCategory(const ClipIDs& ids,
                                                     const std::optional<QString>& categoryID)
{
    if (ids.empty()) return {};
    const double now = m_clock->now();
    return clipstore::writeLocally(*this, *m_writer, [&](db::Connection& connection) -> StoreResult<void> {
        auto status = clipsql::forEachIdChunk(ids, [&](std::span<const ClipID> chunk) {
            db::Arguments arguments{clipsql::textOrNull(categoryID)};
            clipsql::appendIds(arguments, chunk);
            return connection.execute(
                clipsql::idListStatement("UPDATE clip_item SET manual_category_id = ? WHERE id IN (",
                                         chunk.size()),
                arguments);
        });
        if (!status) return clipstore::databaseFailure(status.error());
        if (auto marked = clipstore::markSyncDirty(connection, ids, SyncFieldGroup::metadata, now); !marked)
            return clipstore::databaseFailure(marked.error());
        return {};
    });
}

StoreResult<void> ClipStoreSQLite::clearManualCategory(const QString& categoryID)
{
    const double now = m_clock->now();
    auto result =
        clipstore::writeTransaction<void>(*m_writer, [&](db::Connection& connection) -> StoreResult<void> {
            // Soft-deleted clips lose the category too: restoring one must not bring it back.
            auto rows =
                connection.fetchAll("SELECT id FROM clip_item WHERE manual_category_id = ?", {categoryID});
            if (!rows) return clipstore::databaseFailure(rows.error());
            if (rows->empty()) return {};
            ClipIDs ids;
            ids.reserve(rows->size());
            for (const db::Row& row : *rows)
                ids.push_back(row.int64(0));
            auto status = connection.execute(
                "UPDATE clip_item SET manual_category_id = NULL WHERE manual_category_id = ?", {categoryID});
            if (!status) return clipstore::databaseFailure(status.error());
            if (auto marked = clipstore::markSyncDirty(connection, ids, SyncFieldGroup::metadata, now);
                !marked)
                return clipstore::databaseFailure(marked.error());
            return {};
        });
    if (!result) return result;
    // Called even when no clip had the category.
    notifyLocalMutation();
    return {};
}

StoreResult<void> ClipStoreSQLite::setCustomTitle(ClipID id, const std::optional<QString>& title)
{
    const double now = m_clock->now();
    std::optional<QString> stored;
    if (title) {
        QString trimmed = text::trimmedWhitespaceAndNewlines(*title);
        if (!trimmed.isEmpty()) stored = std::move(trimmed);
    }
    auto result =
        clipstore::writeTransaction<void>(*m_writer, [&](db::Connection& connection) -> StoreResult<void> {
            auto status =
                connection.execute("UPDATE clip_item SET custom_title = ?, updated_at = ? WHERE id = ?",
                                   {clipsql::textOrNull(stored), now, id});
            if (!status) return clipstore::databaseFailure(status.error());
            if (auto marked = clipstore::markSyncDirty(connection, {id}, SyncFieldGroup::metadata, now);
                !marked)
                return clipstore::databaseFailure(marked.error());
            return {};
        });
    if (!result) return result;
    notifyLocalMutation();
    return {};
}

} // namespace tulvo

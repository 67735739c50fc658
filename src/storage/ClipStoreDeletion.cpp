// Removing clips: soft deletion and its undo, removal for good, and clearing the history whole or
// by rule. A removal for good first queues the cloud record of every removed row, in the same
// transaction, so the sync side can delete it later.

#include "storage/ClipIdStatements.h"
#include "storage/ClipRows.h"
#include "storage/ClipStoreSQLite.h"
#include "storage/ClipSyncBookkeeping.h"
#include "storage/StorageDiagnostics.h"
#include "storage/StoreTransaction.h"

#include "core/Clock.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>

namespace tulvo {

namespace {
namespace deletion {

// A live row already holds the content (or the enabled abbreviation) of the row being restored.
bool isUniqueViolation(const db::Error& error)
{
    return error.code == SQLITE_CONSTRAINT_UNIQUE || error.code == SQLITE_CONSTRAINT;
}

db::Result<void> setDeletedAt(db::Connection& connection, std::span<const ClipStore::ClipID> ids,
                              std::optional<double> deletedAt)
{
    db::Arguments arguments;
    if (deletedAt) arguments.emplace_back(*deletedAt);
    clipsql::appendIds(arguments, ids);
    const std::string_view prefix = deletedAt ? "UPDATE clip_item SET deleted_at = ? WHERE id IN ("
                                              : "UPDATE clip_item SET deleted_at = NULL WHERE id IN (";
    return connection.execute(clipsql::idListStatement(prefix, ids.size()), arguments);
}

// Clears the deletion time of every row it can. A row whose content (or enabled abbreviation) a
// live clip has taken in the meantime stays deleted and is added to `notRestored`; the others are
// restored. Any other error is passed on.
db::Result<void> restoreRows(db::Connection& connection, std::span<const ClipStore::ClipID> ids,
                             ClipStore::ClipIDs& notRestored)
{
    auto whole = setDeletedAt(connection, ids, std::nullopt);
    if (whole || !isUniqueViolation(whole.error())) return whole;
    // The failed statement changed nothing; the transaction goes on. Try the rows one by one, in
    // the given order, so the first of two rows with the same content wins.
    for (const ClipStore::ClipID id : ids) {
        auto single = setDeletedAt(connection, std::span(&id, 1), std::nullopt);
        if (single) continue;
        if (!isUniqueViolation(single.error())) return single;
        notRestored.push_back(id);
    }
    return {};
}

QString idListText(const ClipStore::ClipIDs& ids)
{
    QString text;
    for (const ClipStore::ClipID id : ids) {
        if (!text.isEmpty()) text += QLatin1Char(',');
        text += QString::number(id);
    }
    return text;
}

// Queues the cloud records of the rows `condition` selects, then deletes those rows.
db::Result<void> removeWhere(db::Connection& connection, const std::string& condition,
                             const db::Arguments& arguments)
{
    std::string queue(clipsql::queuePendingDeletePrefix);
    queue += condition;
    queue += ')';
    if (auto queued = connection.execute(queue, arguments); !queued) return queued;
    return connection.execute("DELETE FROM clip_item WHERE " + condition, arguments);
}

} // namespace deletion
} // namespace

StoreResult<void> ClipStoreSQLite::softDelete(const ClipIDs& ids)
{
    if (ids.empty()) return {};
    const double now = m_clock->now();
    return clipstore::writeLocally(*this, *m_writer, [&](db::Connection& connection) -> StoreResult<void> {
        auto status = clipsql::forEachIdChunk(ids, [&](std::span<const ClipID> chunk) {
            return deletion::setDeletedAt(connection, chunk, now);
        });
        if (!status) return clipstore::databaseFailure(status.error());
        if (auto marked = clipstore::markSyncDirty(connection, ids, SyncFieldGroup::lifecycle, now); !marked)
            return clipstore::databaseFailure(marked.error());
        return {};
    });
}

StoreResult<ClipStore::ClipIDs> ClipStoreSQLite::restore(const ClipIDs& ids)
{
    if (ids.empty()) return ClipIDs{};
    const double now = m_clock->now();
    ClipIDs notRestored;
    auto result =
        clipstore::writeTransaction<void>(*m_writer, [&](db::Connection& connection) -> StoreResult<void> {
            notRestored.clear();
            auto status = clipsql::forEachIdChunk(ids, [&](std::span<const ClipID> chunk) {
                return deletion::restoreRows(connection, chunk, notRestored);
            });
            if (!status) return clipstore::databaseFailure(status.error());
            ClipIDs restored;
            restored.reserve(ids.size());
            for (const ClipID id : ids) {
                if (std::find(notRestored.begin(), notRestored.end(), id) == notRestored.end())
                    restored.push_back(id);
            }
            if (auto marked = clipstore::markSyncDirty(connection, restored, SyncFieldGroup::lifecycle, now);
                !marked)
                return clipstore::databaseFailure(marked.error());
            return {};
        });
    if (!result) return std::unexpected(result.error());
    if (!notRestored.empty()) {
        StorageDiagnostics::log([&] {
            return QStringLiteral("restore kept deleted ids=[%1]: a live clip has the same content or "
                                  "abbreviation")
                .arg(deletion::idListText(notRestored));
        });
    }
    notifyLocalMutation();
    return notRestored;
}

StoreResult<void> ClipStoreSQLite::hardDelete(const ClipIDs& ids)
{
    if (ids.empty()) return {};
    auto result =
        clipstore::writeTransaction<void>(*m_writer, [&](db::Connection& connection) -> StoreResult<void> {
            auto status = clipsql::forEachIdChunk(ids, [&](std::span<const ClipID> chunk) {
                db::Arguments arguments;
                clipsql::appendIds(arguments, chunk);
                return deletion::removeWhere(connection, clipsql::idListStatement("id IN (", chunk.size()),
                                             arguments);
            });
            if (!status) return clipstore::databaseFailure(status.error());
            return {};
        });
    if (!result) return result;
    (void)reclaimOrphans();
    notifyLocalMutation();
    return {};
}

StoreResult<void> ClipStoreSQLite::clearAll(bool keepingSnippets)
{
    auto result =
        clipstore::writeTransaction<void>(*m_writer, [&](db::Connection& connection) -> StoreResult<void> {
            std::string queue(clipsql::queuePendingDeletePrefix);
            queue += keepingSnippets ? "is_snippet = 0 AND manual_category_id IS NULL" : "1 = 1";
            queue += ')';
            if (auto queued = connection.execute(queue); !queued)
                return clipstore::databaseFailure(queued.error());
            auto deleted = connection.execute(
                keepingSnippets ? "DELETE FROM clip_item WHERE is_snippet = 0 AND manual_category_id "
                                  "IS NULL"
                                : "DELETE FROM clip_item");
            if (!deleted) return clipstore::databaseFailure(deleted.error());
            return {};
        });
    if (!result) return result;
    (void)reclaimOrphans();
    notifyLocalMutation();
    return {};
}

StoreResult<void> ClipStoreSQLite::clearMatching(const std::optional<CategoryRule>& rule,
                                                 bool keepingSnippets)
{
    const double now = m_clock->now();
    const double todayStart = clipstore::startOfDay(now);

    std::vector<std::string> conditions;
    db::Arguments arguments;
    if (rule) {
        if (auto compiled = PageQuery::compileCategory(*rule, todayStart, now)) {
            conditions.push_back(std::move(compiled->sql));
            arguments = std::move(compiled->arguments);
        }
    }
    if (keepingSnippets) {
        conditions.emplace_back("is_snippet = 0");
        // Clearing a manual category deletes that category's clips.
        const bool namesManualCategory =
            rule && std::ranges::any_of(rule->predicates, [](const CategoryPredicate& predicate) {
                return predicate.as<CategoryPredicate::ManualCategory>() != nullptr;
            });
        if (!namesManualCategory) conditions.emplace_back("manual_category_id IS NULL");
    }
    std::string where;
    for (const std::string& condition : conditions) {
        if (!where.empty()) where += " AND ";
        where += condition;
    }
    if (where.empty()) where = "1 = 1";

    auto result =
        clipstore::writeTransaction<void>(*m_writer, [&](db::Connection& connection) -> StoreResult<void> {
            if (auto status = deletion::removeWhere(connection, where, arguments); !status)
                return clipstore::databaseFailure(status.error());
            return {};
        });
    if (!result) return result;
    (void)reclaimOrphans();
    notifyLocalMutation();
    return {};
}

} // namespace tulvo

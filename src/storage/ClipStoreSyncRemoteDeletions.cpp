// Records deleted in the cloud. A clip deleted here already goes for good; a live clip is never
// removed by another device's deletion: it only loses its record name, so it is sent again as a new
// record.

#include "storage/ClipStoreSQLite.h"
#include "storage/StoreTransaction.h"

namespace tulvo {

StoreResult<void> ClipStoreSQLite::applyRemoteDeletions(const std::vector<QString>& recordNames)
{
    if (recordNames.empty()) return {};
    auto applied = clipstore::writeTransaction<void>(*m_writer, [&](db::Connection& c) -> StoreResult<void> {
        for (const QString& name : recordNames) {
            auto row = c.fetchOne("SELECT id, deleted_at FROM clip_item WHERE sync_uuid = ?", {name});
            if (!row) return clipstore::databaseFailure(row.error());
            if (!*row) continue;
            const ClipID id = (*row)->int64(0);
            // The representations go with the row (the schema's cascade).
            auto changed =
                (*row)->isNull(1)
                    ? c.execute("UPDATE clip_item SET sync_uuid = NULL, sync_state = 1 WHERE id = ?", {id})
                    : c.execute("DELETE FROM clip_item WHERE id = ?", {id});
            if (!changed) return clipstore::databaseFailure(changed.error());
        }
        return {};
    });
    if (!applied) return applied;
    (void)reclaimOrphans();
    return {};
}

} // namespace tulvo

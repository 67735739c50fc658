#include "storage/ClipStoreSQLite.h"

#include <algorithm>
#include <string>

namespace tulvo {

namespace ckrecord_detail {
namespace {

constexpr std::string_view kUpsert =
    "INSERT INTO sync_ckrecord (record_name, system_fields) VALUES (?, ?)\n"
    "ON CONFLICT(record_name) DO UPDATE SET system_fields = excluded.system_fields";
constexpr std::string_view kDeletePrefix = "DELETE FROM sync_ckrecord WHERE record_name IN (";
// Keeps each statement well under SQLite's limit on bound arguments.
constexpr std::size_t kDeleteBatchSize = 500;

} // namespace
} // namespace ckrecord_detail

StoreResult<void>
ClipStoreSQLite::saveCKSystemFields(const std::vector<std::pair<QString, QByteArray>>& fields)
{
    if (fields.empty()) return {};
    return writeTransaction<void>([&](db::Connection& c) -> StoreResult<void> {
        for (const auto& [recordName, systemFields] : fields) {
            if (auto done = c.execute(ckrecord_detail::kUpsert, {recordName, systemFields}); !done) {
                return std::unexpected(toStoreFailure(done.error()));
            }
        }
        return {};
    });
}

StoreResult<void> ClipStoreSQLite::deleteCKSystemFields(const std::vector<QString>& recordNames)
{
    if (recordNames.empty()) return {};
    return writeTransaction<void>([&](db::Connection& c) -> StoreResult<void> {
        for (std::size_t start = 0; start < recordNames.size(); start += ckrecord_detail::kDeleteBatchSize) {
            const std::size_t end = std::min(recordNames.size(), start + ckrecord_detail::kDeleteBatchSize);
            std::string sql(ckrecord_detail::kDeletePrefix);
            db::Arguments arguments;
            arguments.reserve(end - start);
            for (std::size_t i = start; i < end; ++i) {
                sql += i == start ? "?" : ",?";
                arguments.emplace_back(recordNames[i]);
            }
            sql += ")";
            if (auto done = c.execute(sql, arguments); !done)
                return std::unexpected(toStoreFailure(done.error()));
        }
        return {};
    });
}

} // namespace tulvo

#pragma once

// Small pieces the store's edit, deletion and pruning statements share: "?" lists over clip ids,
// splitting long id lists below SQLite's bound-parameter limit, and the queue of cloud records to
// delete.

#include "storage/Database.h"

#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tulvo::clipsql {

// Long id lists are bound in statements of at most this many ids, all inside the caller's
// transaction. Well below SQLite's smallest default limit of bound parameters (999).
inline constexpr std::size_t maxIdsPerStatement = 500;

// Queues the cloud record of every row the following condition selects; always followed by a
// condition and ")".
inline constexpr std::string_view queuePendingDeletePrefix =
    "INSERT OR IGNORE INTO sync_pending_delete (record_name)\n"
    "SELECT sync_uuid FROM clip_item WHERE sync_uuid IS NOT NULL AND (";

// "?,?,?" for n ids.
inline std::string idPlaceholders(std::size_t count)
{
    std::string text;
    text.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) text += ',';
        text += '?';
    }
    return text;
}

// `prefix` + one "?" per id + ")".
inline std::string idListStatement(std::string_view prefix, std::size_t count)
{
    std::string sql(prefix);
    sql += idPlaceholders(count);
    sql += ')';
    return sql;
}

inline void appendIds(db::Arguments& arguments, std::span<const std::int64_t> ids)
{
    for (const std::int64_t id : ids)
        arguments.emplace_back(id);
}

inline db::Value textOrNull(const std::optional<QString>& text)
{
    if (text) return *text;
    return nullptr;
}

// Calls `body` with consecutive slices of `ids`, in order, each at most `chunk` long; stops at the
// first error.
template <typename Body>
db::Result<void> forEachIdChunk(std::span<const std::int64_t> ids, Body&& body,
                                std::size_t chunk = maxIdsPerStatement)
{
    for (std::size_t start = 0; start < ids.size(); start += chunk) {
        const std::size_t length = std::min(chunk, ids.size() - start);
        if (auto status = body(ids.subspan(start, length)); !status) return status;
    }
    return {};
}

} // namespace tulvo::clipsql

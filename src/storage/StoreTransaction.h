#pragma once

// Private to the clip store's implementation files: how a store operation turns the database layer's
// errors into store failures and runs its body in one transaction of the pool.

#include "core/ClipStore.h"
#include "storage/Database.h"

#include <expected>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace tulvo {

class ClipStoreSQLite;

namespace clipstore {

// A database error as the store reports it, ready to return from a store operation.
inline std::unexpected<StoreFailure> databaseFailure(const db::Error& error)
{
    return std::unexpected(StoreFailure::database(error.code, error.message));
}

// The body of a store transaction: it may fail with any StoreFailure, not only a database error.
template <typename T> using StoreBody = std::function<StoreResult<T>(db::Connection&)>;

namespace detail {

// Carries a non-database failure out of a pool transaction so the pool rolls back.
template <typename T, typename Run> StoreResult<T> runStoreTransaction(Run&& run, const StoreBody<T>& body)
{
    std::optional<StoreFailure> failure;
    auto wrapped = [&](db::Connection& connection) -> db::Result<T> {
        auto result = body(connection);
        if (result) {
            if constexpr (std::is_void_v<T>) {
                return {};
            } else {
                return std::move(*result);
            }
        }
        failure = std::move(result.error());
        // Any error rolls back; the real failure is returned below.
        return std::unexpected(db::Error{1, QStringLiteral("transaction abandoned")});
    };
    auto outcome = run(std::function<db::Result<T>(db::Connection&)>(wrapped));
    if (failure) return std::unexpected(std::move(*failure));
    if (!outcome) return databaseFailure(outcome.error());
    if constexpr (std::is_void_v<T>) {
        return {};
    } else {
        return std::move(*outcome);
    }
}

} // namespace detail

// A write transaction on the pool's writer: a store error or file failure of the body rolls the
// transaction back and comes out unchanged, like a database error.
template <typename T> StoreResult<T> writeTransaction(db::Pool& pool, const StoreBody<T>& body)
{
    return detail::runStoreTransaction<T>(
        [&pool](const std::function<db::Result<T>(db::Connection&)>& wrapped) {
            return pool.write<T>(wrapped);
        },
        body);
}

// The same for a read transaction on a reader.
template <typename T> StoreResult<T> readTransaction(db::Pool& pool, const StoreBody<T>& body)
{
    return detail::runStoreTransaction<T>(
        [&pool](const std::function<db::Result<T>(db::Connection&)>& wrapped) {
            return pool.read<T>(wrapped);
        },
        body);
}

// A write transaction of clips changed on this device: after the commit the store's local-mutation
// callback runs.
StoreResult<void> writeLocally(const ClipStoreSQLite& store, db::Pool& pool, const StoreBody<void>& body);

} // namespace clipstore
} // namespace tulvo

#pragma once

// Why the history refused a write, in the few causes a person can act on: the disk is full, the
// database is damaged, a file or folder of the history cannot be written, or the history belongs to
// a newer version of the program and is kept read-only. Everything else is `other`.
//
// The cause is read from a StoreFailure's lower layer: its SQLite result code (the primary code, so
// every extended code of a family counts) or its errno. The store's own typed errors are `other`.

#include "core/ClipStore.h"
#include "core/NameTable.h"

namespace tulvo {

enum class StoreFailureCause { diskFull, damaged, readOnly, newerVersion, other };

inline constexpr auto kStoreFailureCauseNames = makeNameTable<StoreFailureCause>({
    {StoreFailureCause::diskFull, u"diskFull"},
    {StoreFailureCause::damaged, u"damaged"},
    {StoreFailureCause::readOnly, u"readOnly"},
    {StoreFailureCause::newerVersion, u"newerVersion"},
    {StoreFailureCause::other, u"other"},
});
constexpr const auto& nameTable(std::type_identity<StoreFailureCause>)
{
    return kStoreFailureCauseNames;
}

// SQLite's primary result codes the causes are read from. They are part of SQLite's stable C
// interface; the storage tests compare them with sqlite3.h.
namespace sqlite_code {
inline constexpr int permission = 3;    // SQLITE_PERM
inline constexpr int readOnly = 8;      // SQLITE_READONLY
inline constexpr int corrupt = 11;      // SQLITE_CORRUPT
inline constexpr int full = 13;         // SQLITE_FULL
inline constexpr int cannotOpen = 14;   // SQLITE_CANTOPEN
inline constexpr int notADatabase = 26; // SQLITE_NOTADB
} // namespace sqlite_code

// The code with which the database layer refuses every write to a history that a newer version of
// the program wrote: an extended code of SQLITE_READONLY of the program's own (SQLite's own
// extended codes stay far below it), so whoever reads only the primary code still sees "read-only".
inline constexpr int kNewerVersionCode = sqlite_code::readOnly | (0x100 << 8);

StoreFailureCause causeOf(const StoreFailure& failure);

// Whether the cause can go away while the program runs (space freed, a mode changed back, a file
// repaired): false only for a history of a newer version, which this program never writes.
constexpr bool mayHeal(StoreFailureCause cause)
{
    return cause != StoreFailureCause::newerVersion;
}

} // namespace tulvo

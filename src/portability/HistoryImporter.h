#pragma once

// Adds the clips of a history archive file (sealed or not) to the history as new clips with the
// times, snippet settings and snippet folders the archive records. Clips the history already holds
// are skipped: the store decides by content hash, and that hash is computed here from the imported
// bytes, never taken from the archive (a crafted archive could otherwise collide with a real clip,
// and skip it or stand in for it).
//
// An archive is checked whole before anything is stored: the manifest must decode by
// HistoryManifest's rules, name entries only in the store's own naming form (names are looked up
// inside the archive, never turned into paths), and no entry may declare more than its cap. A
// refused archive leaves the history as it was. Once the items are being stored every item is
// counted once: inserted, skipped as a duplicate, or failed (its payload entry would not extract, or
// none of its representations is left). An entry that names a payload the archive lacks drops that
// representation only.
//
// A sealed file is opened into a private 0700 folder (HistoryArchiveCrypto::decryptToPrivateCopy) that is
// removed on every path. The manifest is read as a stream, twice (check, then store), within the
// manifest's caps, so the manifest takes the memory of one item whatever the archive's size.
//
// The clips are stored in batches (HistoryImportLimits::batchItems, one transaction each), so that
// memory holds one batch and the store is not asked for a transaction per clip.
//
// The import runs synchronously on the calling thread (a background thread); progress is reported
// on that thread as (0, n) before the first item and (i, n) after each item's batch is stored. A
// stop request ends it at the next batch; the clips stored before stay.

#include "core/ClipStore.h"
#include "portability/HistoryArchiveFailure.h"
#include "portability/HistoryManifestReader.h"

#include <QString>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace tulvo {

// Caps against archives that inflate far beyond their size, checked against the sizes the
// archive declares before anything is stored and against the bytes as they are inflated. The
// manifest's caps (HistoryManifestReader::Limits) keep the import's memory within a fixed bound
// plus one clip's payloads, whatever the archive holds.
struct HistoryImportLimits {
    // One payload or thumbnail: the most a single clip of ours holds (a file clip's packed files).
    std::int64_t maxEntryBytes = std::int64_t{2} * 1024 * 1024 * 1024;
    // Every entry of the archive together.
    std::int64_t maxTotalBytes = std::int64_t{64} * 1024 * 1024 * 1024;
    // The manifest: 512 MB, one value 4 MB, one clip's record 16 MB, 32 levels, 1,000,000 clips.
    std::int64_t maxManifestBytes = HistoryManifestReader::Limits{}.maxManifestBytes;
    std::int64_t maxManifestValueBytes = HistoryManifestReader::Limits{}.maxValueBytes;
    std::int64_t maxManifestItemBytes = HistoryManifestReader::Limits{}.maxItemBytes;
    int maxManifestDepth = HistoryManifestReader::Limits{}.maxDepth;
    std::int64_t maxItems = HistoryManifestReader::Limits{}.maxItems;
    // The clips are stored in batches of this many, or fewer once their payloads reach batchBytes.
    std::int64_t batchItems = 500;
    std::int64_t batchBytes = std::int64_t{64} * 1024 * 1024;
};

class HistoryImporter {
public:
    struct Summary {
        std::int64_t inserted = 0; // stored as new clips
        std::int64_t skipped = 0;  // the history already held them
        std::int64_t failed = 0;   // could not be rebuilt or stored
        bool operator==(const Summary&) const = default;
    };

    using Progress = std::function<void(std::int64_t done, std::int64_t total)>;

    using Limits = HistoryImportLimits;

    explicit HistoryImporter(std::shared_ptr<ClipStore> store, Limits limits = {});

    // Whether the file is sealed with a password (its first bytes are the sealed form's magic).
    static bool isEncryptedArchive(const QString& path);

    // Errors: passwordRequired (sealed, no or empty password), wrongPassword (the password does
    // not open it, or the sealed content was altered), malformedManifest (a damaged sealed file or
    // manifest, a version above ours, a name or size the checks refuse), archiveUnavailable (not a
    // ZIP archive), missingManifest; manifestTooLarge, manifestItemTooLarge, manifestTooDeep and
    // tooManyItems for a manifest over a cap; a ZIP reader failure on the manifest as Zip; Cancelled.
    std::expected<Summary, HistoryArchiveFailure> importFrom(const QString& path,
                                                             const std::optional<QString>& password,
                                                             const Progress& progress = {},
                                                             std::stop_token stop = {}) const;

private:
    std::shared_ptr<ClipStore> m_store;
    Limits m_limits;
};

} // namespace tulvo

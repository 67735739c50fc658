#pragma once

// Keeping the history in shape: statistics for the cleanup page, clearing and pruning by rule,
// reclaiming files no clip refers to, and the derived data made after a capture (thumbnails,
// recognised text).
//
// Every call is synchronous and safe to make from any thread.

#include "core/CategoryRule.h"
#include "core/ClipItem.h"
#include "core/RetentionPolicy.h"
#include "core/StoreFailure.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tulvo {

// The count and total stored size of the live clips a rule selects.
struct ClipStoreStats {
    std::int64_t count = 0;
    std::int64_t byteSize = 0; // 0 when there are none

    bool operator==(const ClipStoreStats&) const = default;
};

class HistoryMaintenance {
public:
    using ClipID = std::int64_t;
    using ClipIDs = std::vector<ClipID>;

    virtual ~HistoryMaintenance() = default;

    virtual StoreResult<ClipStoreStats> stats(const std::optional<CategoryRule>& rule) = 0;
    // The largest live clips, largest first.
    virtual StoreResult<std::vector<ClipItem>> largestClips(int limit,
                                                            const std::optional<CategoryRule>& rule) = 0;
    // The whole history, or all but snippets and manually filed clips.
    virtual StoreResult<void> clearAll(bool keepingSnippets) = 0;
    virtual StoreResult<void> clearMatching(const std::optional<CategoryRule>& rule,
                                            bool keepingSnippets) = 0;
    // Removes what the policy no longer keeps.
    virtual StoreResult<void> pruneHistory(const RetentionPolicy& policy) = 0;
    // Deletes files no clip refers to any more; returns how many.
    virtual StoreResult<std::int64_t> reclaimOrphans() = 0;
    // Live image clips whose text recognition is still pending.
    virtual StoreResult<ClipIDs> imageClipsNeedingOCR(int limit) = 0;
    virtual StoreResult<void> setOCRResult(ClipID id, const std::optional<QString>& text,
                                           OCRStatus status) = 0;
    // Gives the live clip with that id and content hash its thumbnail (PNG bytes), kept as a new
    // clip's is; observers see the change. notFound when no live clip has both (it was deleted, or
    // its content replaced, while the thumbnail was being made).
    virtual StoreResult<void> setThumbnail(ClipID id, const QString& contentHash, const QByteArray& png) = 0;

protected:
    HistoryMaintenance() = default;
    HistoryMaintenance(const HistoryMaintenance&) = default;
    HistoryMaintenance& operator=(const HistoryMaintenance&) = default;
};

} // namespace tulvo

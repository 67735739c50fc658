#pragma once

// Changing clips one by one: storing captures and archive items, replacing content, titles and
// manual categories, promotion after a paste, and deletion with undo.
//
// Every call is synchronous and safe to make from any thread. An empty id list asks for nothing
// to happen.

#include "core/ClipItem.h"
#include "core/StoreFailure.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace tulvo {

// The result of importing one clip from an archive.
struct ImportOutcome {
    // Stored as a new clip, returned as stored.
    struct Inserted {
        ClipItem clip;
        bool operator==(const Inserted&) const = default;
    };
    // A live clip with the same content already exists; nothing changed.
    struct SkippedDuplicate {
        bool operator==(const SkippedDuplicate&) const = default;
    };

    std::variant<Inserted, SkippedDuplicate> value;

    bool operator==(const ImportOutcome&) const = default;

    static ImportOutcome inserted(ClipItem clip) { return {Inserted{std::move(clip)}}; }
    static ImportOutcome skippedDuplicate() { return {SkippedDuplicate{}}; }

    // The stored clip of an insertion; null for a skipped duplicate.
    const ClipItem* insertedClip() const;
};

// One clip of a batch that importHistoryBatch stores, with what importHistory takes beside it.
struct HistoryImportClip {
    CapturedClip clip;
    TimePoint createdAt = 0;
    TimePoint lastUsedAt = 0;
    bool isSnippet = false;
    std::optional<QString> customTitle;
};

class HistoryEditing {
public:
    using ClipID = std::int64_t;
    using ClipIDs = std::vector<ClipID>;

    virtual ~HistoryEditing() = default;

    // Stores a captured clip; a live clip with the same content is used again and becomes the most
    // recently used. Returns the clip as stored.
    virtual StoreResult<ClipItem> ingest(const CapturedClip& clip) = 0;
    // Replaces a live clip's content in place; notFound or duplicateContent.
    virtual StoreResult<ClipItem> replaceContent(ClipID id, const CapturedClip& clip) = 0;
    // Stores a clip from an archive with its own times, or reports a skipped duplicate.
    virtual StoreResult<ImportOutcome> importHistory(const CapturedClip& clip, TimePoint createdAt,
                                                     TimePoint lastUsedAt, bool isSnippet,
                                                     const std::optional<QString>& customTitle) = 0;
    // Stores each clip in order as importHistory would, in as few transactions as the store can; one
    // outcome per clip, a failure of one clip leaving the others as they are.
    virtual std::vector<StoreResult<ImportOutcome>>
    importHistoryBatch(const std::vector<HistoryImportClip>& clips)
    {
        std::vector<StoreResult<ImportOutcome>> outcomes;
        outcomes.reserve(clips.size());
        for (const HistoryImportClip& clip : clips)
            outcomes.push_back(
                importHistory(clip.clip, clip.createdAt, clip.lastUsedAt, clip.isSnippet, clip.customTitle));
        return outcomes;
    }
    virtual StoreResult<void> setCustomTitle(ClipID id, const std::optional<QString>& title) = 0;
    // Files the clips under a category, or removes them from any.
    virtual StoreResult<void> setManualCategory(const ClipIDs& ids,
                                                const std::optional<QString>& categoryID) = 0;
    virtual StoreResult<void> clearManualCategory(const QString& categoryID) = 0;
    // Makes the clip the most recently used (after a paste).
    virtual StoreResult<void> touchAndPromote(ClipID id) = 0;
    virtual StoreResult<void> softDelete(const ClipIDs& ids) = 0;
    // Undoes soft deletions. A clip whose content (or enabled abbreviation) a live clip holds again
    // stays deleted; its id comes back in the result, the others are restored.
    virtual StoreResult<ClipIDs> restore(const ClipIDs& ids) = 0;
    virtual StoreResult<void> hardDelete(const ClipIDs& ids) = 0;

protected:
    HistoryEditing() = default;
    HistoryEditing(const HistoryEditing&) = default;
    HistoryEditing& operator=(const HistoryEditing&) = default;
};

} // namespace tulvo

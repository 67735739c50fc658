#pragma once

// Private to the clip store's implementation files: the building blocks its operations share for
// reading and writing clip rows, their representations and thumbnails, and pages of clips.

#include "core/ClipStore.h"
#include "storage/Database.h"
#include "storage/PageQuery.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tulvo {

class AttachmentStoring;

namespace clipstore {

using ClipID = ClipStore::ClipID;

// The clip columns every item read selects (no plain_text, no sync columns).
inline constexpr std::string_view itemColumns =
    "clip_item.id, clip_item.kind, clip_item.subkind, clip_item.source_bundle, clip_item.source_name,\n"
    "clip_item.preview, clip_item.custom_title, clip_item.ocr_text, clip_item.content_hash, "
    "clip_item.thumb_path, clip_item.byte_size,\n"
    "clip_item.is_snippet, clip_item.manual_category_id, clip_item.snippet_folder_id, "
    "clip_item.snippet_abbreviation, clip_item.snippet_expansion_enabled,\n"
    "clip_item.created_at, clip_item.updated_at, clip_item.last_used_at";

// A representation ready for its clip_rep row: exactly one of inlineData and filePath is set.
struct StoredRepresentation {
    QString uti;
    std::optional<QByteArray> inlineData;
    std::optional<QString> filePath; // relative to the attachment store
    std::int64_t byteSize = 0;

    bool operator==(const StoredRepresentation&) const = default;
};

// Representations in the same order, those above the store's inline limit put into the attachment
// store (outside any transaction); without an attachment store every one stays inline. The
// attachment store's failure ends the whole preparation.
StoreResult<std::vector<StoredRepresentation>>
prepareRepresentations(AttachmentStoring* attachments, const std::vector<Representation>& representations);

// Inside a write transaction: the clip's thumbnail file (content hash + ".png" in the thumbnail
// folder), written atomically unless it exists already. Its absolute path, or none for a clip
// without thumbnail bytes; a failed write is a file failure.
StoreResult<std::optional<QString>> writeThumbnail(const QString& thumbsDirectory, const CapturedClip& clip);
// The same for thumbnail bytes made apart from a captured clip; the absolute path.
StoreResult<QString> writeThumbnail(const QString& thumbsDirectory, const QString& contentHash,
                                    const QByteArray& png);

// Inside a transaction: the clip row with that id, live or not.
StoreResult<ClipItem> readItemRow(db::Connection& connection, ClipID id);

// Inside a write transaction: inserts the clip_rep rows of a clip, in order.
db::Result<void> insertRepresentations(db::Connection& connection, ClipID itemID,
                                       const std::vector<StoredRepresentation>& representations);

// What a new clip row holds beside the captured clip's own content.
struct NewClipRow {
    std::optional<QString> customTitle;
    // A snippet goes after every snippet, soft-deleted ones included.
    bool isSnippet = false;
    double createdAt = 0;
    double updatedAt = 0;
    double lastUsedAt = 0;
};

// Inside a write transaction: writes the clip's thumbnail into `thumbsDirectory`, then inserts a live
// clip row flagged for upload, its plain text cut to the store's limit, and its representations in
// order. Returns the clip as stored.
StoreResult<ClipItem> insertClip(db::Connection& connection, const QString& thumbsDirectory,
                                 const CapturedClip& clip, const NewClipRow& row,
                                 const std::vector<StoredRepresentation>& representations);

// Runs the page statement and builds the page: items in row order with colour previews resolved,
// and a next cursor when the page is full. Used by page() and by every refresh of observe().
db::Result<ClipPage> fetchPage(db::Connection& connection, const PageQuery::Statement& statement, int limit);

// Start of the local calendar day that contains `now`, in seconds since 1970.
double startOfDay(TimePoint now);

} // namespace clipstore
} // namespace tulvo

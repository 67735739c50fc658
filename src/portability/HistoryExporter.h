#pragma once

// Writes a selection of the history into one history archive file (HistoryManifest's format),
// optionally sealed with a password (HistoryArchiveCrypto).
//
// The clips are read page by page, most recently used first. Payloads over HistoryManifest's inline
// limit and thumbnails go into the archive as entries named by their digest, each distinct one once,
// as they are met; nothing of them is kept afterwards. The manifest's items are written one by one to
// a private temporary file and copied into the archive as its last entry, so memory does not grow
// with the history.
//
// The destination is touched only after everything succeeded: the archive (or its sealed form) is
// written to a temporary file next to the destination, made 0600, and renamed over it at the end. A
// plain archive that is to be sealed is written into a private 0700 folder first. Every temporary
// file is removed on every path, failure and cancellation included.
//
// The export runs synchronously on the calling thread (a background thread: it blocks on the store,
// the disk and the key derivation). The progress callback is called on that thread.

#include "core/ClipStore.h"
#include "portability/HistoryArchiveFailure.h"
#include "portability/HistoryExportFilter.h"

#include <QString>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace tulvo {

class HistoryExporter {
public:
    struct Summary {
        std::int64_t itemCount = 0; // records written to the manifest
        bool operator==(const Summary&) const = default;
    };

    // (clips done, total); the total is counted once at the start, so clips added meanwhile may
    // take the count past it.
    using Progress = std::function<void(std::int64_t done, std::int64_t total)>;

    // The display limit of the plain text written for each clip.
    static constexpr std::int64_t plainTextLimit = 8192;
    // A thumbnail file larger than this is left out of the archive.
    static constexpr std::int64_t maxThumbnailBytes = 64 * 1024 * 1024;

    HistoryExporter(std::shared_ptr<ClipStore> store, int pageSize);

    // Writes the archive to `destination`, replacing a file there. An absent or empty password
    // writes a plain archive. Stops at the next clip (or chunk while sealing) once `stop` is
    // triggered, with Cancelled, leaving the destination as it was.
    std::expected<Summary, HistoryArchiveFailure> exportTo(const QString& destination,
                                                           const HistoryExportFilter& filter,
                                                           const std::optional<QString>& password,
                                                           const Progress& progress = {},
                                                           std::stop_token stop = {}) const;

private:
    std::shared_ptr<ClipStore> m_store;
    int m_pageSize;
};

} // namespace tulvo

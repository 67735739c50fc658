#pragma once

// The directory that keeps large representations as content-addressed files. Paths are relative
// to that directory; they are what the store records for a representation kept as a file.

#include "core/ClipStore.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <cstdint>

namespace tulvo {

class AttachmentStoring {
public:
    virtual ~AttachmentStoring() = default;

    // Keeps the bytes under their hash (lower-case hexadecimal SHA-256); an existing file for that
    // hash is used again. Returns the relative path.
    virtual StoreResult<QString> put(const QByteArray& bytes, const QString& hash) = 0;
    // The whole file.
    virtual StoreResult<QByteArray> read(const QString& path) = 0;
    // At most `maxBytes` from the start.
    virtual StoreResult<QByteArray> readPrefix(const QString& path, std::int64_t maxBytes) = 0;
    // At most `maxBytes` from the offset.
    virtual StoreResult<QByteArray> readRange(const QString& path, std::int64_t offset,
                                              std::int64_t maxBytes) = 0;
    // The file is no longer needed.
    virtual StoreResult<void> release(const QString& path) = 0;
    // Deletes every file not in `keeping`; returns how many were deleted.
    virtual StoreResult<std::int64_t> sweepOrphans(const QSet<QString>& keeping) = 0;

protected:
    AttachmentStoring() = default;
    AttachmentStoring(const AttachmentStoring&) = default;
    AttachmentStoring& operator=(const AttachmentStoring&) = default;
};

} // namespace tulvo

#pragma once

// Large representation payloads as plain files named by the SHA-256 of their bytes, in buckets named
// by the hash's first two hexadecimal digits: "<root>/ab/ab12...". The folder is the only index.
//
// A relative path ("ab/ab12...", 64 lower-case hexadecimal digits) is an attachment's identity
// outside the store. Only paths of exactly that form are accepted: anything else fails with EINVAL
// before any file is touched, so a bad value in the database can never read or delete something
// else. Failures are StoreFailure::file(errno, message); a message holds at most the relative path.
//
// No mutable state and no locks: every operation may run on any thread, several at once.

#include "core/AttachmentStoring.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>

namespace tulvo {

class AttachmentStore final : public AttachmentStoring {
public:
    // Creates the root folder (and missing parents) unless it exists; an existing one is used as is.
    static StoreResult<std::shared_ptr<AttachmentStore>> open(const QString& rootDirectory);

    // Lower-case hexadecimal SHA-256 of the bytes, 64 characters.
    static QString hash(const QByteArray& bytes);

    // True for the store's own relative paths: two hexadecimal digits, "/", and a 64-digit lower-case
    // hexadecimal hash that starts with those two digits.
    static bool isRelativePath(QStringView path);

    const QString& rootDirectory() const { return m_rootDirectory; }

    // Writes atomically (a temporary file beside the final name, then renamed); an existing file of
    // that name is kept untouched, equal names meaning equal content. The hash must be 64 lower-case
    // hexadecimal digits.
    StoreResult<QString> put(const QByteArray& bytes, const QString& hash) override;
    // A path with nothing on disk fails with ENOENT and the message "missing file <path>".
    StoreResult<QByteArray> read(const QString& path) override;
    StoreResult<QByteArray> readPrefix(const QString& path, std::int64_t maxBytes) override;
    // An offset of 0 or less reads from the start; a negative count, or an offset at or past the
    // end, gives empty bytes.
    StoreResult<QByteArray> readRange(const QString& path, std::int64_t offset,
                                      std::int64_t maxBytes) override;
    // Removes the file; a file that is not there, or cannot be removed, is not an error. Empty
    // buckets stay.
    StoreResult<void> release(const QString& path) override;
    // Removes every regular, non-hidden file below the root whose relative path is not in `keeping`
    // (exact comparison); hidden items, folders and symbolic links stay. Returns how many went.
    StoreResult<std::int64_t> sweepOrphans(const QSet<QString>& keeping) override;

private:
    explicit AttachmentStore(QString rootDirectory);

    QString resolved(const QString& relativePath) const;

    QString m_rootDirectory;
};

} // namespace tulvo

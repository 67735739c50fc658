#pragma once

// Writing whole files so that a failure never leaves a short file behind. The bytes go to a hidden
// file beside the destination first, are flushed to the disk and checked (a full disk or a quota
// shows up there, not in the first write), and only then take the destination's name. A rename
// replaces whatever name stands there, a symbolic link included: a link is replaced itself, never
// written through, so a link planted in a shared folder cannot turn a save into a write elsewhere.

#include <QByteArray>
#include <QString>

#include <expected>
#include <functional>
#include <optional>

class QIODevice;

namespace tulvo::FileWriting {

// Puts the bytes into the opened hidden file; the number of bytes written, or -1 (as
// QIODevice::write). The default is the file's own write; tests hand in one that fails.
using Write = std::function<qint64(QIODevice& file, const QByteArray& bytes)>;

// Why a write failed, in the system's words ("No space left on device").
struct Failure {
    QString reason;
};

// Writes all of `bytes` into a new hidden file of `folder` named after `fileName`
// (".<fileName>.<random>"), flushed to the disk. Its mode is `mode` when given, else that of any new
// file of the user (0666 less the umask). The hidden file's path; on failure nothing is left behind.
std::expected<QString, Failure> writeHidden(const QString& folder, const QString& fileName,
                                            const QByteArray& bytes, std::optional<unsigned> mode = {},
                                            const Write& write = {});

// Replaces the file at `path` (or makes it) with `bytes`, by way of a hidden file in the same folder.
// The mode is `mode` when given; else a regular file standing there keeps its mode, and a new file
// gets that of any new file of the user. On failure what stood at `path` is left as it was; a name
// another user holds in a shared folder (a link planted in /tmp) cannot be replaced and is refused.
std::expected<void, Failure> replace(const QString& path, const QByteArray& bytes,
                                     std::optional<unsigned> mode = {}, const Write& write = {});

} // namespace tulvo::FileWriting

#pragma once

// Where captures go on disk: the size from which a screenshot is kept as a file rather than inside
// the history, the screenshot file name, and writing a screenshot into the capture folder.

#include "product/BuildTarget.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <optional>

class QIODevice;

namespace tulvo::CaptureOutputPolicy {

// PNG data of this size or more (20 MiB) is saved as a file.
inline constexpr std::int64_t pngFileThreshold = 20971520;

// "<Product> Screenshot yyyy-MM-dd at HH.mm.ss.<ext>", the time in the local time zone on a
// 24-hour clock, e.g. "Tulvo Screenshot 2024-05-01 at 09.30.12.png". Unique only to the second.
QString screenshotFilename(const QDateTime& date, const BuildTarget& target, const QString& ext);

// The folder captures are saved in: the running product's folder inside the user's Pictures
// folder (the desktop's Pictures folder, else "Pictures" in the home folder). Not created here.
QString captureFolder();

// Puts the bytes into the opened temporary file; the number of bytes written, or -1 (as
// QIODevice::write). The default is the file's own write; tests hand in one that fails.
using FileWrite = std::function<qint64(QIODevice& file, const QByteArray& bytes)>;

// Writes the PNG atomically (a temporary file that then replaces the destination) into the capture
// folder, creating the folder when missing, under the screenshot file name. A file of the same name
// is replaced. The file's URL, or nothing when the folder cannot be made or the write fails; a
// failed write leaves the folder as it was.
std::optional<QUrl> writePNGToDisk(const QByteArray& png, const QDateTime& date, const BuildTarget& target,
                                   const FileWrite& write = {});

} // namespace tulvo::CaptureOutputPolicy

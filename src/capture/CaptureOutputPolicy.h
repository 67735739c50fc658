#pragma once

// Where captures go on disk: the size from which a screenshot is kept as a file rather than inside
// the history, the screenshot file name, and writing a screenshot into the capture save folder.

#include "capture/CaptureSaveFolder.h"
#include "core/FileWriting.h"
#include "product/BuildTarget.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <expected>
#include <optional>
#include <utility>

namespace tulvo {
class SettingsService;
}

namespace tulvo::CaptureOutputPolicy {

// PNG data of this size or more (20 MiB) is saved as a file.
inline constexpr std::int64_t pngFileThreshold = 20971520;

// Names tried after the plain one before a save gives up: " (2)" up to " (kMaxNumberedNames)".
inline constexpr int kMaxNumberedNames = 999;

// "<Product> Screenshot yyyy-MM-dd at HH.mm.ss.<ext>", the time in the local time zone on a
// 24-hour clock, e.g. "Tulvo Screenshot 2024-05-01 at 09.30.12.png". Unique only to the second.
QString screenshotFilename(const QDateTime& date, const BuildTarget& target, const QString& ext);

// The name a save falls back on when `fileName` is taken: " (n)" before the extension, e.g.
// "Tulvo Screenshot 2024-05-01 at 09.30.12 (2).png". n = 1 gives the name itself.
QString numberedFilename(const QString& fileName, int number);

// The product's folder inside the user's Pictures folder, created when missing.
std::expected<QUrl, CaptureFolderError> picturesFolder(const BuildTarget& target);

// Runs `body` with the capture save folder as the user chose it in `settings` (the default folder
// when the choice cannot be used), inside the folder's access; see CaptureSaveFolder::withFolder.
template <typename Body> auto withCaptureFolder(SettingsService& settings, Body&& body)
{
    return CaptureSaveFolder::captures().withFolder(settings, std::forward<Body>(body));
}

// Puts the bytes into the opened temporary file (see FileWriting::Write).
using FileWrite = FileWriting::Write;

// Writes the PNG into the save folder (opened through `folder` with the chosen folder's `bookmark`,
// none: the default folder) under the screenshot file name; a stale bookmark's renewal goes to
// `renewedBookmark` when given. The bytes go to a temporary file in the
// folder first, which then takes the name without replacing anything: when a file of that name is
// there already (two shots within one second), the next free numbered name is used. The file's URL,
// or nothing when the folder cannot be opened or the write fails; a failed write leaves the folder
// as it was. The access to the folder is ended in every case.
std::optional<QUrl> writePNGToDisk(const QByteArray& png, const QDateTime& date, const BuildTarget& target,
                                   const CaptureSaveFolder& folder, const std::optional<QByteArray>& bookmark,
                                   const FileWrite& write = {},
                                   std::optional<QByteArray>* renewedBookmark = nullptr);

} // namespace tulvo::CaptureOutputPolicy

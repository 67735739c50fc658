#pragma once

// Where the recording pipeline puts its files: temporary ones in a folder only the user can enter,
// under fresh UUID names and created exclusively; delivered ones under a temporary name beside the
// destination, moved to the destination's name only once complete, and never over an existing file.

#include "recording/RecordingError.h"

#include <QString>

#include <expected>

namespace tulvo {

// The folder "tulvo-recording" (mode 0700, made when missing) under `base`; an error when it exists but
// is not a folder of this user that only this user can enter.
std::expected<QString, RecordingError> privateFolder(const QString& base);
// privateFolder() under $XDG_RUNTIME_DIR when it is set, else under the user's cache folder.
std::expected<QString, RecordingError> privateTemporaryFolder();

// `folder`/<fresh UUID>.`extension`.
QString uniqueFilePath(const QString& folder, const QString& extension);

// Creates `path` for writing (mode 0600), failing when anything exists there; the descriptor, or -1.
int createExclusively(const QString& path);

// Gives the complete file `temporaryPath` the name `destination`, or when that is taken "name 2.ext",
// "name 3.ext", ... in the same folder, never replacing a file; answers the name given.
std::expected<QString, RecordingError> publishWithoutReplacing(const QString& temporaryPath,
                                                               const QString& destination);

} // namespace tulvo

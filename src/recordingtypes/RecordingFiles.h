#pragma once

// Where the recording pipeline puts its files: temporary ones in a folder only the user can enter,
// under fresh UUID names and created exclusively; delivered ones under a temporary name beside the
// destination, moved to the destination's name only once complete, and never over an existing file.

#include "recordingtypes/RecordingError.h"

#include <QString>

#include <expected>

#include <sys/types.h>

namespace tulvo {

// The folder "tulvo-recording" (mode 0700, made when missing) under `base`; an error when it exists but
// is not a folder of this user that only this user can enter.
std::expected<QString, RecordingError> privateFolder(const QString& base);
// What privateFolder does with a folder of this user that others can enter too.
enum class LooseFolder { refuse, tighten };
// The folder `name` (mode 0700, made when missing) under `base`; an error when it is not a real folder
// of this user (a link, a file, another user's), and when others can enter it unless `loose` says to
// take their access away.
std::expected<QString, RecordingError> privateFolder(const QString& base, const QString& name,
                                                     LooseFolder loose);
// Nothing when `folder` is a real folder of this user that only this user can enter (not a link to
// one, whatever it points at); otherwise why not, the folder left as it is.
std::expected<void, RecordingError> checkPrivateFolder(const QString& folder);
// Where private temporary folders go: $XDG_RUNTIME_DIR when it names a folder, else the user's cache
// folder.
QString temporaryBase();
// Where a screen recording's working movie grows: the user's cache folder, on a disk of the home
// folder. Not $XDG_RUNTIME_DIR, a small tmpfs that a long recording fills, whose contents end with
// the session: a movie cut off there could not be found again at the next start.
QString workingMovieBase();
// privateFolder() under temporaryBase().
std::expected<QString, RecordingError> privateTemporaryFolder();

// `folder`/<fresh UUID>.`extension`.
QString uniqueFilePath(const QString& folder, const QString& extension);
// A fresh hidden name (".<UUID>.part") in the folder of `destination`, for writing a file that takes
// the destination's name once complete.
QString temporarySiblingPath(const QString& destination);

// Creates `path` for reading and writing (with `mode`, the process's umask applying), failing when
// anything exists there, a link included; the descriptor, or -1 with errno set.
int createExclusively(const QString& path, mode_t mode = 0600);

// `fileName` with " <number>" before its extension (the part after the last dot, not a leading one),
// e.g. "Tulvo Recording 2025-03-03 at 14.05.09 2.mp4"; number 1 gives the name itself.
QString numberedFileName(const QString& fileName, int number);

// Makes a new, empty file (with `mode`) in `folder` named `fileName`, else under the first free
// numbered name up to `lastNumber`, without ever opening or replacing what is there; its path. An
// error when `fileName` is not a plain file name, when every name is taken, or when the folder refuses
// the file (the system's reason).
std::expected<QString, RecordingError> createFreeFile(const QString& folder, const QString& fileName,
                                                      int lastNumber, mode_t mode);

// Gives the complete file `temporaryPath` the name `destination`, or when that is taken "name 2.ext",
// "name 3.ext", ... in the same folder, never replacing a file; answers the name given.
std::expected<QString, RecordingError> publishWithoutReplacing(const QString& temporaryPath,
                                                               const QString& destination);

} // namespace tulvo

#pragma once

// Rewraps a finished recording as an MPEG-4 file without encoding it again, with its index at the
// front so that players can start before the whole file is read.

#include "recordingtypes/RecordingError.h"

#include <QString>

#include <expected>

namespace tulvo::MovieRemuxer {

// Writes the picture and sound tracks of the movie at `from` into an MPEG-4 file at `to`. The file is
// written under a temporary name in `to`'s folder and given its name only when complete; an existing
// file is never replaced: the movie then takes the first free name of "name 2.mp4", "name 3.mp4", ...
// Answers the path written. The source is not changed. A source that cannot be read as a movie is
// `writerSetupFailed`; a failure while writing is `writerFailed`, and leaves nothing behind.
std::expected<QString, RecordingError> remuxToMP4(const QString& from, const QString& to);

} // namespace tulvo::MovieRemuxer

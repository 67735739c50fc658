#pragma once

// The factory the engine makes its movie writer (moviewriter/MovieWriter.h) with, one per recording.
// The application links the writer's loaded-module form, the tests the FFmpeg library itself; this
// code is the same for both.

#include "recordingtypes/MovieWriting.h"

namespace tulvo {

// Makes a MovieWriter at the setup's path. The engine hands over a file it has just reserved, empty,
// in its private folder, while the writer creates its file exclusively: the reservation is given up
// first (only when it is still an empty regular file of this user's; anything else at the path is an
// error and stays untouched).
MovieWriterFactory movieWriterFactory();

} // namespace tulvo

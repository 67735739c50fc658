#pragma once

// The movie writer and the remuxer over FFmpeg are a module of their own (core/ModuleLoader.h):
// FFmpeg's encoders are mapped when the first recording starts, not at launch. The application's
// build answers MovieWriter::create and MovieRemuxer::remuxToMP4 through the module
// (LoadedMovieWriter.cpp); the tests link the FFmpeg library itself.
//
// The module's one entry point, `tulvo_moviewriter_functions`, gives the table below.

#include "moviewriter/MovieWriter.h"
#include "recordingtypes/RecordingError.h"

#include <QString>

#include <expected>
#include <memory>

namespace tulvo::moviewriter_module {

inline constexpr char name[] = "tulvo-moviewriter";
inline constexpr char entry[] = "tulvo_moviewriter_functions";

struct Functions {
    std::expected<std::unique_ptr<MovieWriter>, RecordingError> (*createWriter)(const QString& path,
                                                                                int width, int height,
                                                                                int fps, bool hasSystemAudio,
                                                                                bool hasMicrophone);
    std::expected<QString, RecordingError> (*remuxToMP4)(const QString& from, const QString& to);
};

using Entry = const Functions* (*)();

} // namespace tulvo::moviewriter_module

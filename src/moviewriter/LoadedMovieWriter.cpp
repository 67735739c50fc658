// The movie writer and the remuxer as the application has them: through the movie writing module,
// loaded by the first call (MovieWriterModule.h). Without the module no movie can be set up; the
// loader has logged why.

#include "core/ModuleLoader.h"
#include "moviewriter/MovieRemuxer.h"
#include "moviewriter/MovieWriter.h"
#include "moviewriter/MovieWriterModule.h"

namespace tulvo::loaded_moviewriter_detail {

// The module's functions, or null. Both are static functions that any thread may call, so they share
// one loader for the process.
const moviewriter_module::Functions* functions()
{
    return processModuleFunctions<moviewriter_module::Functions>(moviewriter_module::name,
                                                                 moviewriter_module::entry);
}

} // namespace tulvo::loaded_moviewriter_detail

namespace tulvo {

using loaded_moviewriter_detail::functions;

std::expected<std::unique_ptr<MovieWriter>, RecordingError> MovieWriter::create(const QString& path,
                                                                                int width, int height,
                                                                                int fps, bool hasSystemAudio,
                                                                                bool hasMicrophone)
{
    const auto* module = functions();
    if (!module)
        return std::unexpected(RecordingError{RecordingError::Kind::writerSetupFailed, std::nullopt});
    return module->createWriter(path, width, height, fps, hasSystemAudio, hasMicrophone);
}

std::expected<QString, RecordingError> MovieRemuxer::remuxToMP4(const QString& from, const QString& to)
{
    const auto* module = functions();
    if (!module)
        return std::unexpected(RecordingError{RecordingError::Kind::writerSetupFailed, std::nullopt});
    return module->remuxToMP4(from, to);
}

} // namespace tulvo

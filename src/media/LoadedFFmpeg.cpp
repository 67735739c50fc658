// The media decoders as the application has them: through the FFmpeg module, loaded by the first
// call (FFmpegModule.h). Without the module every file reads as one the decoders cannot read; the
// loader has logged why.

#include "core/ModuleLoader.h"
#include "media/AudioWaveform.h"
#include "media/FFmpegModule.h"
#include "media/VideoThumbnailMaker.h"

namespace tulvo::loaded_ffmpeg_detail {

// The module's functions, or null. These decoders are static functions that any thread may call, so
// they share the one loader of the process; the dynamic linker keeps one copy of a module per
// process in any case.
const ffmpeg_module::Functions* functions()
{
    return processModuleFunctions<ffmpeg_module::Functions>(ffmpeg_module::name, ffmpeg_module::entry);
}

} // namespace tulvo::loaded_ffmpeg_detail

namespace tulvo {

using loaded_ffmpeg_detail::functions;

std::optional<QImage> VideoThumbnailMaker::firstFrame(const QString& path, int maxPixel)
{
    const auto* module = functions();
    return module ? module->firstFrame(path, maxPixel) : std::nullopt;
}

std::optional<QByteArray> VideoThumbnailMaker::firstFramePNG(const QString& path, int maxPixel)
{
    const auto* module = functions();
    return module ? module->firstFramePNG(path, maxPixel) : std::nullopt;
}

std::optional<double> VideoThumbnailMaker::durationSeconds(const QString& path)
{
    const auto* module = functions();
    return module ? module->durationSeconds(path) : std::nullopt;
}

std::expected<std::optional<std::vector<float>>, WaveformError>
AudioWaveformLoader::waveform(const QString& path, const CancellationCheck& isCancelled)
{
    const auto* module = functions();
    if (!module) return std::unexpected(WaveformError::unreadable);
    return module->waveform(path, isCancelled);
}

} // namespace tulvo

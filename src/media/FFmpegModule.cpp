// The media decoding module's entry point (FFmpegModule.h).

#include "media/FFmpegModule.h"
#include "media/VideoThumbnailMaker.h"

#include <QtGlobal>

#include <type_traits>

extern "C" Q_DECL_EXPORT const tulvo::ffmpeg_module::Functions* tulvo_ffmpeg_functions()
{
    static_assert(std::is_same_v<decltype(&tulvo_ffmpeg_functions), tulvo::ffmpeg_module::Entry>);
    static const tulvo::ffmpeg_module::Functions functions{
        &tulvo::VideoThumbnailMaker::firstFrame,
        &tulvo::VideoThumbnailMaker::firstFramePNG,
        &tulvo::VideoThumbnailMaker::durationSeconds,
        &tulvo::AudioWaveformLoader::waveform,
    };
    return &functions;
}

#pragma once

// The video and audio decoders (VideoThumbnailMaker, AudioWaveformLoader) over FFmpeg are a module of
// their own (core/ModuleLoader.h): FFmpeg's libraries and the codecs they pull in are mapped when
// the first media file is read, not at launch. The application's build answers those classes'
// functions through the module (LoadedFFmpeg.cpp); the tests link the decoders themselves.
//
// The module's one entry point, `tulvo_ffmpeg_functions`, gives the table below.

#include "media/AudioWaveform.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <expected>
#include <optional>
#include <vector>

namespace tulvo::ffmpeg_module {

inline constexpr char name[] = "tulvo-ffmpeg";
inline constexpr char entry[] = "tulvo_ffmpeg_functions";

struct Functions {
    std::optional<QImage> (*firstFrame)(const QString& path, int maxPixel);
    std::optional<QByteArray> (*firstFramePNG)(const QString& path, int maxPixel);
    std::optional<double> (*durationSeconds)(const QString& path);
    std::expected<std::optional<std::vector<float>>, WaveformError> (*waveform)(
        const QString& path, const AudioWaveformLoader::CancellationCheck& isCancelled);
};

using Entry = const Functions* (*)();

} // namespace tulvo::ffmpeg_module

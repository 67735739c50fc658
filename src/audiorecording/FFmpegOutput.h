#pragma once

// FFmpeg pieces shared by the raw recording's writer, the finalizer and the mixer: the recording's
// errors of an output written through our own exclusively created descriptor, and AAC encoding from a
// sample FIFO.

#include "media/FFmpegFileOutput.h"
#include "media/FFmpegHandles.h"
#include "recordingtypes/RecordingError.h"

#include <QString>

#include <cstdint>
#include <expected>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
}

namespace tulvo::audiomedia_detail {

using ffmpeg::CodecPtr;
using ffmpeg::FifoPtr;
using ffmpeg::FileOutput;
using ffmpeg::FramePtr;
using ffmpeg::InputPtr;
using ffmpeg::PacketPtr;
using ffmpeg::ResamplerPtr;

inline constexpr int kRate = 48000;

RecordingError writerFailed(const char* what, int code = 0);

// A muxer of `format` writing to a new file at `path` (mode 0600) made with exclusive creation; the
// file is deleted when the output is dropped before it was finished.
std::expected<std::unique_ptr<FileOutput>, RecordingError> createOutput(const QString& path,
                                                                        const char* format);
// Writes the header with the muxer options given ("movflags" ...).
std::expected<void, RecordingError> writeHeader(FileOutput& output, AVDictionary** options = nullptr);
std::expected<void, RecordingError> writePacket(FileOutput& output, AVPacket* packet);
// Writes the trailer and closes the file; it is kept, or deleted on failure.
std::expected<void, RecordingError> finishOutput(FileOutput& output);

// An AAC encoder fed from a planar float FIFO at 48 kHz, writing into one stream of an output.
class AacTrack {
public:
    static std::expected<std::unique_ptr<AacTrack>, RecordingError> create(FileOutput& output, int channels,
                                                                           int bitrate);

    int channels() const { return m_codec->ch_layout.nb_channels; }
    AVAudioFifo* fifo() const { return m_fifo.get(); }
    // Encodes every whole frame in the FIFO; with `flush` also the rest and the encoder's tail.
    std::expected<void, RecordingError> drain(bool flush);
    // Frames given to the encoder so far.
    std::int64_t framesEncoded() const { return m_nextPts; }

private:
    AacTrack() = default;
    std::expected<void, RecordingError> send(AVFrame* frame);

    FileOutput* m_output = nullptr;
    AVStream* m_stream = nullptr;
    CodecPtr m_codec;
    FifoPtr m_fifo;
    PacketPtr m_packet;
    std::int64_t m_nextPts = 0;
};

// A resampler to planar float at 48 kHz in `channels` channels from `from`'s format.
ResamplerPtr makeResampler(const AVChannelLayout& fromLayout, AVSampleFormat fromFormat, int fromRate,
                           int channels);
// Converts `count` input frames into `fifo`; false on failure.
bool convertInto(SwrContext* resampler, AVAudioFifo* fifo, const std::uint8_t* const* input, int count);

} // namespace tulvo::audiomedia_detail

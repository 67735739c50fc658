#pragma once

// FFmpeg pieces shared by the raw recording's writer, the finalizer and the mixer: owning handles, an
// output written through our own exclusively created descriptor, and AAC encoding from a sample FIFO.

#include "recording/RecordingError.h"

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

struct InputClose {
    void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
};
struct CodecFree {
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct FifoFree {
    void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};
struct ResamplerFree {
    void operator()(SwrContext* resampler) const { swr_free(&resampler); }
};
using InputPtr = std::unique_ptr<AVFormatContext, InputClose>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using FifoPtr = std::unique_ptr<AVAudioFifo, FifoFree>;
using ResamplerPtr = std::unique_ptr<SwrContext, ResamplerFree>;

inline constexpr int kRate = 48000;

RecordingError writerFailed(const char* what, int code = 0);

// A muxer writing to a file made with exclusive creation. The file is deleted when the output is
// dropped before close() succeeded.
class ExclusiveOutput {
public:
    static std::expected<std::unique_ptr<ExclusiveOutput>, RecordingError> create(const QString& path,
                                                                                  const char* format);
    ~ExclusiveOutput();

    AVFormatContext* context() const { return m_context; }
    // Writes the header with the muxer options given ("movflags" ...).
    std::expected<void, RecordingError> writeHeader(AVDictionary** options = nullptr);
    std::expected<void, RecordingError> write(AVPacket* packet);
    // Writes the trailer and closes the file; it is kept.
    std::expected<void, RecordingError> close();
    // Closes and deletes the file.
    void discard();

private:
    ExclusiveOutput() = default;
    static int writePacket(void* opaque, std::uint8_t* data, int size);
    static std::int64_t seek(void* opaque, std::int64_t offset, int whence);

    QString m_path;
    int m_fd = -1;
    AVFormatContext* m_context = nullptr;
    bool m_headerWritten = false;
    bool m_kept = false;
};

// An AAC encoder fed from a planar float FIFO at 48 kHz, writing into one stream of an output.
class AacTrack {
public:
    static std::expected<std::unique_ptr<AacTrack>, RecordingError> create(ExclusiveOutput& output,
                                                                           int channels, int bitrate);

    int channels() const { return m_codec->ch_layout.nb_channels; }
    AVAudioFifo* fifo() const { return m_fifo.get(); }
    // Encodes every whole frame in the FIFO; with `flush` also the rest and the encoder's tail.
    std::expected<void, RecordingError> drain(bool flush);
    // Frames given to the encoder so far.
    std::int64_t framesEncoded() const { return m_nextPts; }

private:
    AacTrack() = default;
    std::expected<void, RecordingError> send(AVFrame* frame);

    ExclusiveOutput* m_output = nullptr;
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

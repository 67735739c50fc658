#include "moviewriter/FFmpegMovieWriter.h"

#include "moviewriter/MovieFragments.h"
#include "moviewriter/PauseTimeline.h"

#include "media/FFmpegFileOutput.h"

#include <QFile>
#include <QLoggingCategory>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace tulvo {

namespace {
Q_LOGGING_CATEGORY(movieWriterLog, "tulvo.recording.writer")
}

namespace moviewriter_ffmpeg_impl {

using ffmpeg::errorText;
using ffmpeg::FileOutput;

constexpr std::int64_t nanosecondsPerSecond = 1'000'000'000;
constexpr int videoTimescale = 90'000;
constexpr int audioSampleRate = 48'000;
constexpr int audioBitrate = 128'000;
constexpr int audioFrameSamples = 1024;
// Sound buffers whose start lies this close to where their source has got to on the track are
// joined to it as they are; a larger gap is filled with silence and an overlap is cut, so the sound
// stays with the picture. The sources stamp buffers by their place in the stream, so only sound the
// server lost makes such a gap.
constexpr std::int64_t audioJitterSamples = 960; // 20 ms
// Two sources summed into one track: the one ahead waits this long for the other, then the other's
// missing stretch counts as silence (a source that has stopped must not hold up the track).
constexpr std::int64_t audioMixWaitSamples = audioSampleRate; // 1 s
// The sound that may wait for the encoder, however small its buffers (a sound server may deliver
// sound a millisecond at a time): five seconds, in nanoseconds. A first frame that is slow to encode
// must not cost the sound of its time.
constexpr std::int64_t audioQueueNanoseconds = 5 * nanosecondsPerSecond;
// Sound that comes before the first frame is kept for it up to this much, the latest (one second).
constexpr std::int64_t earlySoundNanoseconds = nanosecondsPerSecond;
// The temporary movie is the owner's alone.
constexpr mode_t movieFileMode = 0600;

// Encoder threads: libx264 left to itself takes one and a half per core, each with frames of its
// own in flight, and a 1080p recording then holds about 700 MB. Four, sharing each frame between
// them (slices) rather than each taking frames of its own, keep 1440p at 30 fps in real time with
// about one frame's memory.
constexpr int maximumEncoderThreads = 4;
// Above this many pixels a frame (1080p) the encoder takes the fastest preset, so that a 1440p
// recording stays under a core and a 4K one keeps up: the next one's motion search and deblocking
// took about 0.3 CPU-seconds a second more at 1440p30. Its arithmetic coding is kept (the fastest
// preset alone leaves it out), which at the same bit rate gives back the look the rest costs for
// about a third of what it saves.
constexpr std::int64_t fastestPresetPixels = 1920LL * 1080;

// The threads share each frame, and the bit rate is planned four frames ahead (the 1080p preset
// would look ten ahead): frames of their own per thread and the ones looked ahead held about 90 MB
// more at 1080p. Looking ahead at all keeps what stands still still, frame after frame.
constexpr const char* sharedEncoderParams = "rc-lookahead=4:sliced-threads=1";

struct EncoderSpeed {
    const char* preset;
    std::string params;
};

EncoderSpeed encoderSpeedFor(int width, int height)
{
    if (std::int64_t{width} * height > fastestPresetPixels)
        return {"ultrafast", std::string(sharedEncoderParams) + ":cabac=1"};
    return {"veryfast", sharedEncoderParams};
}

// Converting a large frame to 4:2:0 takes about as long as encoding it: frames of the movie's own
// size, or a whole number of times its height (an 8K display recorded at 4K), are converted in
// horizontal bands side by side, each with a converter of its own.
constexpr int maximumScalerBands = 4;

struct ScalerBand {
    ffmpeg::ScalerPtr context;
    // Where the band starts in rows of the picture, and in rows of the source (the picture's times
    // the reduction).
    int top = 0;
    int sourceTop = 0;
    int rows = 0;
    int sourceRows = 0;
};

enum class JobKind { video, systemAudio, microphone, end };

std::int64_t soundLength(const AudioSample& sample)
{
    return sample.sampleRate > 0 ? sample.frameCount() * nanosecondsPerSecond / sample.sampleRate : 0;
}

struct Job {
    JobKind kind = JobKind::end;
    QImage frame;
    AudioSample audio;
    std::int64_t relativeNanoseconds = 0;
};

// One source's sound on its way into a track, brought to 48 kHz stereo and placed by its time.
struct AudioInput {
    ffmpeg::ResamplerPtr resampler;
    int inputChannels = 0;
    int inputRate = 0;
    bool started = false;
    // The source's sound from where the track has got to (AudioTrack::end) up to `end`.
    ffmpeg::FifoPtr pending;
    // Where the source's next sample lies on the track, in samples.
    std::int64_t end = 0;
};

// A sound track: one source, or the sum of the system's sound and the microphone.
struct AudioTrack {
    AVStream* stream = nullptr;
    ffmpeg::CodecPtr codec;
    ffmpeg::FifoPtr fifo;
    ffmpeg::FramePtr frame;
    std::vector<AudioInput> inputs;
    // Where the next sample put into the encoder's FIFO lies on the track, in samples.
    std::int64_t end = 0;
};

} // namespace moviewriter_ffmpeg_impl

using namespace moviewriter_ffmpeg_impl;

struct FFmpegMovieWriter::State {
    int width = 0;
    int height = 0;
    int fps = 1;
    Options options;

    // Sample thread.
    PauseTimeline timeline{1};
    bool sessionStarted = false;
    std::int64_t firstPts = 0;
    bool closed = false;
    // Sound that came before the first frame: it may have been heard after the frame was taken
    // (the sound server hands sound on later than the screen), so it waits for it. At most
    // earlySoundNanoseconds of it, the latest.
    std::deque<Job> earlySound;
    std::int64_t earlySoundLength = 0;

    // Encoder thread (and set-up before it starts, finishing after it ends).
    std::unique_ptr<FileOutput> output;
    AVStream* videoStream = nullptr;
    ffmpeg::CodecPtr video;
    ffmpeg::FramePtr picture;
    ffmpeg::PacketPtr packet;
    std::vector<ScalerBand> scalers;
    QSize scalerSource;
    std::int64_t lastVideoTicks = -1;
    // The one sound track, with the system's sound as input 0 and the microphone as input 1 when
    // both are recorded.
    std::optional<AudioTrack> sound;
    int systemAudioInput = -1;
    int microphoneInput = -1;
    std::optional<QString> failure;

    // Shared between the two threads.
    std::mutex lock;
    std::condition_variable wake;
    std::deque<Job> queue;
    int queuedFrames = 0;
    // The length of the sound queued, in nanoseconds.
    std::int64_t queuedAudio = 0;
    bool cancelled = false;
    std::atomic<bool> failed{false};
    std::atomic<std::int64_t> appended{0};
    std::atomic<std::int64_t> dropped{0};
    std::atomic<std::int64_t> lastAppended{-1};
    std::atomic<int> peakDepth{0};
    std::thread encoder;

    std::optional<AudioTrack> makeAudioTrack(int inputs);
    std::expected<void, QString> setUpVideo();

    void run();
    void handle(Job& job);
    void fail(const QString& what, int code);
    bool writeEncoded(AVCodecContext* codec, AVStream* stream);
    // Lets go of `image` once it is converted.
    void encodeVideo(QImage& image, std::int64_t relativeNanoseconds);
    bool prepareScalers(QSize source);
    void convert(const QImage& source);
    void encodeAudio(AudioTrack& track, AudioInput& input, const AudioSample& sample,
                     std::int64_t relativeNanoseconds);
    bool putSilence(AudioInput& input, std::int64_t samples);
    bool mix(AudioTrack& track, std::optional<std::int64_t> until);
    // Where the picture written so far ends (its last frame's time and one frame spacing), in samples.
    std::int64_t pictureEndSamples() const;
    bool drainFifo(AudioTrack& track, bool includingPartial);
    bool sendAudioFrame(AudioTrack& track, int samples);
    void finishEncoding();
    void stopEncoder(bool cancelling);
    void enqueue(Job job);
};

std::optional<AudioTrack> FFmpegMovieWriter::State::makeAudioTrack(int inputs)
{
    auto aac = output->addAacStream(audioSampleRate, 2, audioBitrate);
    if (!aac) return std::nullopt;
    AudioTrack track;
    track.codec = std::move(aac->codec);
    track.stream = aac->stream;
    AVCodecContext* codec = track.codec.get();
    track.fifo.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, 2, audioFrameSamples * 4));
    track.frame.reset(av_frame_alloc());
    if (!track.fifo || !track.frame) return std::nullopt;
    AVFrame* frame = track.frame.get();
    frame->nb_samples = codec->frame_size > 0 ? codec->frame_size : audioFrameSamples;
    frame->format = AV_SAMPLE_FMT_FLTP;
    frame->sample_rate = audioSampleRate;
    if (av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout) < 0 || av_frame_get_buffer(frame, 0) < 0)
        return std::nullopt;
    track.inputs.resize(static_cast<std::size_t>(inputs));
    for (AudioInput& input : track.inputs) {
        input.pending.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, 2, audioFrameSamples * 4));
        if (!input.pending) return std::nullopt;
    }
    return track;
}

std::expected<void, QString> FFmpegMovieWriter::State::setUpVideo()
{
    const AVCodec* x264 = avcodec_find_encoder_by_name("libx264");
    if (x264 == nullptr) return std::unexpected(QStringLiteral("no H.264 encoder"));
    video.reset(avcodec_alloc_context3(x264));
    if (!video) return std::unexpected(QStringLiteral("out of memory"));
    AVCodecContext* codec = video.get();
    codec->width = width;
    codec->height = height;
    codec->pix_fmt = AV_PIX_FMT_YUV420P;
    codec->time_base = {1, videoTimescale};
    codec->framerate = {fps, 1};
    codec->bit_rate = MovieWriter::bitrate(width, height, fps);
    codec->gop_size = 2 * fps;
    codec->max_b_frames = 0;
    codec->color_range = AVCOL_RANGE_MPEG;
    codec->colorspace = AVCOL_SPC_BT709;
    codec->color_primaries = AVCOL_PRI_BT709;
    codec->color_trc = AVCOL_TRC_BT709;
    codec->thread_count =
        std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, maximumEncoderThreads);
    if (output->context()->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* settings = nullptr;
    av_dict_set(&settings, "profile", "high", 0);
    // Real time on an ordinary machine: the fast presets keep a 1440p recording at 30 fps within
    // a core.
    const EncoderSpeed speed = encoderSpeedFor(width, height);
    av_dict_set(&settings, "preset", speed.preset, 0);
    av_dict_set(&settings, "x264-params", speed.params.c_str(), 0);
    const int opened = avcodec_open2(codec, x264, &settings);
    av_dict_free(&settings);
    if (opened < 0) return std::unexpected(errorText(opened));
    videoStream = avformat_new_stream(output->context(), nullptr);
    if (videoStream == nullptr) return std::unexpected(QStringLiteral("out of memory"));
    videoStream->time_base = codec->time_base;
    videoStream->avg_frame_rate = codec->framerate;
    if (const int copied = avcodec_parameters_from_context(videoStream->codecpar, codec); copied < 0)
        return std::unexpected(errorText(copied));
    picture.reset(av_frame_alloc());
    packet.reset(av_packet_alloc());
    if (!picture || !packet) return std::unexpected(QStringLiteral("out of memory"));
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = width;
    picture->height = height;
    if (const int got = av_frame_get_buffer(picture.get(), 0); got < 0)
        return std::unexpected(errorText(got));
    return {};
}

void FFmpegMovieWriter::State::fail(const QString& what, int code)
{
    if (failure) return;
    QString text = what;
    if (code < 0) text += QStringLiteral(": ") + errorText(code);
    if (output && !output->lastError().isEmpty()) text = what + QStringLiteral(": ") + output->lastError();
    failure = text;
    failed = true;
    qCWarning(movieWriterLog).noquote() << "[Tulvo] movie writer failed:" << text;
}

bool FFmpegMovieWriter::State::writeEncoded(AVCodecContext* codec, AVStream* stream)
{
    for (;;) {
        const int got = avcodec_receive_packet(codec, packet.get());
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
        if (got < 0) {
            fail(QStringLiteral("Could not encode the recording"), got);
            return false;
        }
        if (codec == video.get() && packet->duration == 0)
            packet->duration = videoTimescale / std::max(1, fps);
        av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        const int written = output->write(packet.get());
        if (written < 0) {
            fail(QStringLiteral("Could not write the movie"), written);
            return false;
        }
    }
}

bool FFmpegMovieWriter::State::prepareScalers(QSize source)
{
    scalers.clear();
    scalerSource = QSize();
    // A frame whose height is not a whole number of the picture's (a region that changed) is scaled
    // whole to the movie's size. A frame a whole number of times the movie's size (an 8K display
    // recorded at 4K) is averaged over the pixels each one of the movie's covers: sharper than the
    // bilinear filter, and the writer then keeps up with about 30 frames a second of an 8K display
    // rather than 19 (five cores, encoder included).
    const int reduction = source.height() % height == 0 ? source.height() / height : 0;
    const int bands = reduction > 0 ? std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1,
                                                 maximumScalerBands)
                                    : 1;
    // Bands start on even rows, so that each holds whole rows of the half-height colour planes.
    const int bandRows = (height / bands + 1) & ~1;
    for (int top = 0; top < height; top += bandRows) {
        ScalerBand band;
        band.top = top;
        band.rows = std::min(bandRows, height - top);
        band.sourceTop = reduction > 0 ? top * reduction : 0;
        band.sourceRows = reduction > 0 ? band.rows * reduction : source.height();
        band.context.reset(sws_getContext(source.width(), band.sourceRows, AV_PIX_FMT_RGB32, width, band.rows,
                                          AV_PIX_FMT_YUV420P, reduction > 1 ? SWS_AREA : SWS_BILINEAR,
                                          nullptr, nullptr, nullptr));
        if (!band.context) {
            scalers.clear();
            return false;
        }
        sws_setColorspaceDetails(band.context.get(), sws_getCoefficients(SWS_CS_DEFAULT), 1,
                                 sws_getCoefficients(SWS_CS_ITU709), 0, 0, 1 << 16, 1 << 16);
        scalers.push_back(std::move(band));
    }
    scalerSource = source;
    return true;
}

void FFmpegMovieWriter::State::convert(const QImage& source)
{
    const auto convertBand = [this, &source](const ScalerBand& band) {
        const std::uint8_t* planes[] = {source.constScanLine(band.sourceTop)};
        const int strides[] = {static_cast<int>(source.bytesPerLine())};
        std::uint8_t* targets[] = {picture->data[0] + std::ptrdiff_t{band.top} * picture->linesize[0],
                                   picture->data[1] + std::ptrdiff_t{band.top / 2} * picture->linesize[1],
                                   picture->data[2] + std::ptrdiff_t{band.top / 2} * picture->linesize[2]};
        sws_scale(band.context.get(), planes, strides, 0, band.sourceRows, targets, picture->linesize);
    };
    std::vector<std::jthread> helpers;
    helpers.reserve(scalers.size());
    for (std::size_t i = 1; i < scalers.size(); ++i)
        helpers.emplace_back([&convertBand, band = &scalers[i]] { convertBand(*band); });
    convertBand(scalers.front());
}

void FFmpegMovieWriter::State::encodeVideo(QImage& image, std::int64_t relativeNanoseconds)
{
    const std::int64_t ticks =
        av_rescale_rnd(relativeNanoseconds, videoTimescale, nanosecondsPerSecond, AV_ROUND_NEAR_INF);
    if (image.isNull() || ticks <= lastVideoTicks) {
        ++dropped;
        return;
    }
    QImage source = image;
    if (source.format() != QImage::Format_RGB32 && source.format() != QImage::Format_ARGB32 &&
        source.format() != QImage::Format_ARGB32_Premultiplied)
        source = source.convertToFormat(QImage::Format_RGB32);
    if (source.size() != scalerSource && !prepareScalers(source.size())) {
        ++dropped;
        return;
    }
    if (const int writable = av_frame_make_writable(picture.get()); writable < 0) {
        fail(QStringLiteral("Could not encode the recording"), writable);
        return;
    }
    convert(source);
    // A frame made over the screen grabber's memory gives it back before the encoder runs, so
    // that the next frame can be read into it meanwhile.
    source = QImage();
    image = QImage();
    picture->pts = ticks;
    const int sent = avcodec_send_frame(video.get(), picture.get());
    if (sent < 0) {
        fail(QStringLiteral("Could not encode the recording"), sent);
        return;
    }
    lastVideoTicks = ticks;
    ++appended;
    lastAppended = relativeNanoseconds;
    writeEncoded(video.get(), videoStream);
}

bool FFmpegMovieWriter::State::sendAudioFrame(AudioTrack& track, int samples)
{
    AVFrame* frame = track.frame.get();
    if (const int writable = av_frame_make_writable(frame); writable < 0) {
        fail(QStringLiteral("Could not encode the sound"), writable);
        return false;
    }
    const std::int64_t position = track.end - av_audio_fifo_size(track.fifo.get());
    frame->nb_samples = samples;
    if (av_audio_fifo_read(track.fifo.get(), reinterpret_cast<void**>(frame->data), samples) < samples) {
        fail(QStringLiteral("Could not encode the sound"), AVERROR(EIO));
        return false;
    }
    frame->pts = position;
    const int sent = avcodec_send_frame(track.codec.get(), frame);
    if (sent < 0) {
        fail(QStringLiteral("Could not encode the sound"), sent);
        return false;
    }
    return writeEncoded(track.codec.get(), track.stream);
}

bool FFmpegMovieWriter::State::drainFifo(AudioTrack& track, bool includingPartial)
{
    const int frameSamples = track.codec->frame_size > 0 ? track.codec->frame_size : audioFrameSamples;
    while (av_audio_fifo_size(track.fifo.get()) >= frameSamples)
        if (!sendAudioFrame(track, frameSamples)) return false;
    const int rest = av_audio_fifo_size(track.fifo.get());
    if (includingPartial && rest > 0) return sendAudioFrame(track, rest);
    return true;
}

bool FFmpegMovieWriter::State::putSilence(AudioInput& input, std::int64_t samples)
{
    static const std::array<float, audioFrameSamples> zeros{};
    void* planes[] = {const_cast<float*>(zeros.data()), const_cast<float*>(zeros.data())};
    while (samples > 0) {
        const int chunk = static_cast<int>(std::min<std::int64_t>(samples, audioFrameSamples));
        if (av_audio_fifo_write(input.pending.get(), planes, chunk) < chunk) {
            fail(QStringLiteral("Could not encode the sound"), AVERROR(ENOMEM));
            return false;
        }
        input.end += chunk;
        samples -= chunk;
    }
    return true;
}

std::int64_t FFmpegMovieWriter::State::pictureEndSamples() const
{
    if (lastVideoTicks < 0) return 0;
    return av_rescale_rnd(lastVideoTicks + videoTimescale / std::max(1, fps), audioSampleRate, videoTimescale,
                          AV_ROUND_NEAR_INF);
}

bool FFmpegMovieWriter::State::mix(AudioTrack& track, std::optional<std::int64_t> until)
{
    std::int64_t ahead = track.end;
    for (const AudioInput& input : track.inputs)
        ahead = std::max(ahead, input.end);
    // A source too far behind the other gets silence for what it has not brought (at the end: all of
    // it), so the track goes on.
    const std::int64_t waitFor = until ? std::max(*until, ahead) : ahead - audioMixWaitSamples;
    for (AudioInput& input : track.inputs)
        if (input.end < waitFor && !putSilence(input, waitFor - input.end)) return false;
    std::int64_t ready = std::numeric_limits<std::int64_t>::max();
    for (const AudioInput& input : track.inputs)
        ready = std::min(ready, input.end);
    // The track never runs ahead of the picture: sound past the last frame written waits for the
    // next frame, and what is still past the last frame at the end is left out.
    ready = std::min(ready, until ? *until : pictureEndSamples());
    std::vector<float> left;
    std::vector<float> right;
    std::vector<float> otherLeft;
    std::vector<float> otherRight;
    while (ready > track.end) {
        const int chunk = static_cast<int>(std::min<std::int64_t>(ready - track.end, audioFrameSamples * 4));
        left.assign(static_cast<std::size_t>(chunk), 0.0f);
        right.assign(static_cast<std::size_t>(chunk), 0.0f);
        otherLeft.resize(static_cast<std::size_t>(chunk));
        otherRight.resize(static_cast<std::size_t>(chunk));
        for (AudioInput& input : track.inputs) {
            void* planes[] = {otherLeft.data(), otherRight.data()};
            if (av_audio_fifo_read(input.pending.get(), planes, chunk) < chunk) {
                fail(QStringLiteral("Could not encode the sound"), AVERROR(EIO));
                return false;
            }
            for (std::size_t i = 0; i < left.size(); ++i) {
                left[i] += otherLeft[i];
                right[i] += otherRight[i];
            }
        }
        void* planes[] = {left.data(), right.data()};
        if (av_audio_fifo_write(track.fifo.get(), planes, chunk) < chunk) {
            fail(QStringLiteral("Could not encode the sound"), AVERROR(ENOMEM));
            return false;
        }
        track.end += chunk;
        if (!drainFifo(track, false)) return false;
    }
    // Sound beyond the end asked for is left out.
    if (until)
        for (AudioInput& input : track.inputs) {
            av_audio_fifo_reset(input.pending.get());
            input.end = track.end;
        }
    return true;
}

void FFmpegMovieWriter::State::encodeAudio(AudioTrack& track, AudioInput& input, const AudioSample& sample,
                                           std::int64_t relativeNanoseconds)
{
    const std::int64_t frames = sample.frameCount();
    if (frames <= 0 || sample.sampleRate <= 0 || sample.channels <= 0 ||
        sample.channels > AV_NUM_DATA_POINTERS)
        return;
    if (!input.resampler || input.inputChannels != sample.channels || input.inputRate != sample.sampleRate) {
        AVChannelLayout layout{};
        av_channel_layout_default(&layout, sample.channels);
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        SwrContext* made = nullptr;
        const int allocated = swr_alloc_set_opts2(&made, &stereo, AV_SAMPLE_FMT_FLTP, audioSampleRate,
                                                  &layout, AV_SAMPLE_FMT_FLT, sample.sampleRate, 0, nullptr);
        av_channel_layout_uninit(&layout);
        input.resampler.reset(made);
        if (allocated < 0 || swr_init(made) < 0) {
            // Sound of a format that cannot be converted is left out, like any buffer not taken.
            input.resampler.reset();
            return;
        }
        input.inputChannels = sample.channels;
        input.inputRate = sample.sampleRate;
    }
    SwrContext* resampler = input.resampler.get();
    const std::int64_t pending = swr_get_delay(resampler, audioSampleRate);
    const std::int64_t start =
        av_rescale_rnd(relativeNanoseconds, audioSampleRate, nanosecondsPerSecond, AV_ROUND_NEAR_INF) -
        pending;
    const int capacity = swr_get_out_samples(resampler, static_cast<int>(frames));
    if (capacity <= 0) return;
    std::vector<float> left(static_cast<std::size_t>(capacity));
    std::vector<float> right(static_cast<std::size_t>(capacity));
    std::uint8_t* out[] = {reinterpret_cast<std::uint8_t*>(left.data()),
                           reinterpret_cast<std::uint8_t*>(right.data())};
    const std::uint8_t* in[] = {reinterpret_cast<const std::uint8_t*>(sample.samples.data())};
    const int converted = swr_convert(resampler, out, capacity, in, static_cast<int>(frames));
    if (converted <= 0) return;

    // A source's first sound lands exactly where it was heard; later ones join on unless they lie
    // farther off than the jitter.
    const std::int64_t tolerance = input.started ? audioJitterSamples : 0;
    input.started = true;
    int skip = 0;
    const std::int64_t gap = start - input.end;
    if (gap > tolerance) {
        if (!putSilence(input, gap)) return;
    } else if (gap < -tolerance) {
        // Sound for a stretch the track already holds: only what comes after it is kept.
        skip = static_cast<int>(std::min<std::int64_t>(-gap, converted));
    }
    const int kept = converted - skip;
    if (kept <= 0) return;
    void* planes[] = {left.data() + skip, right.data() + skip};
    if (av_audio_fifo_write(input.pending.get(), planes, kept) < kept) {
        fail(QStringLiteral("Could not encode the sound"), AVERROR(ENOMEM));
        return;
    }
    input.end += kept;
    mix(track, std::nullopt);
}

void FFmpegMovieWriter::State::handle(Job& job)
{
    switch (job.kind) {
    case JobKind::video: encodeVideo(job.frame, job.relativeNanoseconds); break;
    case JobKind::systemAudio:
        if (sound && systemAudioInput >= 0)
            encodeAudio(*sound, sound->inputs[static_cast<std::size_t>(systemAudioInput)], job.audio,
                        job.relativeNanoseconds);
        break;
    case JobKind::microphone:
        if (sound && microphoneInput >= 0)
            encodeAudio(*sound, sound->inputs[static_cast<std::size_t>(microphoneInput)], job.audio,
                        job.relativeNanoseconds);
        break;
    case JobKind::end: break;
    }
}

void FFmpegMovieWriter::State::finishEncoding()
{
    if (sound && !failure) {
        // The sound lasts as long as the picture: what no source brought (one that stopped early,
        // the last stretch still on its way) is silence, and sound past the last frame is left out.
        const std::int64_t pictureEnd = pictureEndSamples();
        AudioTrack& audio = *sound;
        if (mix(audio, std::max(pictureEnd, audio.end)) && drainFifo(audio, true)) {
            if (const int sent = avcodec_send_frame(audio.codec.get(), nullptr); sent < 0)
                fail(QStringLiteral("Could not encode the sound"), sent);
            else
                writeEncoded(audio.codec.get(), audio.stream);
        }
    }
    if (!failure) {
        if (const int sent = avcodec_send_frame(video.get(), nullptr); sent < 0)
            fail(QStringLiteral("Could not encode the recording"), sent);
        else
            writeEncoded(video.get(), videoStream);
    }
    if (!failure)
        if (const int ended = av_write_trailer(output->context()); ended < 0)
            fail(QStringLiteral("Could not finish the movie"), ended);
    if (!failure) {
        AVIOContext* io = output->context()->pb;
        avio_flush(io);
        if (io->error < 0) fail(QStringLiteral("Could not finish the movie"), io->error);
    }
}

void FFmpegMovieWriter::State::run()
{
    for (;;) {
        Job job;
        {
            std::unique_lock hold(lock);
            wake.wait(hold, [this] { return cancelled || !queue.empty(); });
            if (cancelled) return;
            job = std::move(queue.front());
            queue.pop_front();
            if (job.kind == JobKind::video)
                --queuedFrames;
            else if (job.kind != JobKind::end)
                queuedAudio -= soundLength(job.audio);
        }
        if (options.beforeEachSample && job.kind != JobKind::end) options.beforeEachSample();
        if (job.kind == JobKind::end) {
            if (!failure) finishEncoding();
            return;
        }
        if (failure) {
            if (job.kind == JobKind::video) ++dropped;
            continue;
        }
        handle(job);
    }
}

void FFmpegMovieWriter::State::enqueue(Job job)
{
    const bool isFrame = job.kind == JobKind::video;
    {
        std::lock_guard hold(lock);
        if (isFrame) {
            // Large frames (an 8K display's are 130 MB) wait in fewer numbers, but two always may.
            const long long frameBytes = std::max<long long>(1, job.frame.sizeInBytes());
            const long long byBytes = std::max<long long>(2, options.frameQueueBytes / frameBytes);
            if (queuedFrames >= std::min<long long>(options.frameQueueCapacity, byBytes)) {
                ++dropped;
                return;
            }
            ++queuedFrames;
            peakDepth = std::max(peakDepth.load(), queuedFrames);
        } else if (job.kind != JobKind::end) {
            if (queuedAudio >= audioQueueNanoseconds) return;
            queuedAudio += soundLength(job.audio);
        }
        queue.push_back(std::move(job));
    }
    wake.notify_one();
}

void FFmpegMovieWriter::State::stopEncoder(bool cancelling)
{
    if (!encoder.joinable()) return;
    if (cancelling) {
        {
            std::lock_guard hold(lock);
            cancelled = true;
            queue.clear();
        }
        wake.notify_one();
    } else {
        enqueue(Job{});
    }
    encoder.join();
}

std::expected<std::unique_ptr<FFmpegMovieWriter>, RecordingError>
FFmpegMovieWriter::create(const QString& path, int width, int height, int fps, bool hasSystemAudio,
                          bool hasMicrophone, Options options)
{
    auto state = std::make_unique<State>();
    state->width = width;
    state->height = height;
    state->fps = std::max(1, fps);
    state->timeline = PauseTimeline(fps);
    state->options = std::move(options);
    if (width < 2 || height < 2 || width % 2 != 0 || height % 2 != 0)
        return std::unexpected(RecordingError{RecordingError::Kind::writerSetupFailed, std::nullopt});

    auto output = FileOutput::create(path, "mov", movieFileMode);
    if (!output) {
        if (!output.error().fileRefused)
            return std::unexpected(RecordingError{RecordingError::Kind::writerSetupFailed, std::nullopt});
        const QString cause = errorText(output.error().code);
        qCWarning(movieWriterLog).noquote() << "[Tulvo] could not create the movie file:" << cause;
        return std::unexpected(RecordingError{RecordingError::Kind::writerFailed, cause});
    }
    state->output = std::move(*output);
    // From here on a failure removes the file again.
    auto undo = [&state](RecordingError error) {
        state->output->discard();
        return std::unexpected(std::move(error));
    };

    if (const auto video = state->setUpVideo(); !video) {
        qCWarning(movieWriterLog).noquote() << "[Tulvo] could not set up the video encoder:" << video.error();
        return undo({RecordingError::Kind::writerSetupFailed, std::nullopt});
    }
    // One sound track, the sum of the sources while they are recorded, so that the movie needs no
    // mixing once stopped; a track that cannot be added is left out.
    if (hasSystemAudio || hasMicrophone) {
        int inputs = 0;
        if (hasSystemAudio) state->systemAudioInput = inputs++;
        if (hasMicrophone) state->microphoneInput = inputs++;
        state->sound = state->makeAudioTrack(inputs);
        if (!state->sound)
            qCWarning(movieWriterLog).noquote()
                << "[Tulvo] the sound track could not be added; recording without it";
    }

    AVDictionary* muxing = nullptr;
    // A fragment at every key frame: the movie is readable up to the last fragment whatever happens.
    // The index waits for the first fragment, so that it knows where each track starts (the sound's
    // encoder delay): written at once it would shift every frame but the first.
    av_dict_set(&muxing, "movflags", "frag_keyframe+delay_moov", 0);
    const int started = state->output->writeHeader(&muxing);
    av_dict_free(&muxing);
    if (started < 0) {
        QString cause = errorText(started);
        if (!state->output->lastError().isEmpty()) cause = state->output->lastError();
        qCWarning(movieWriterLog).noquote() << "[Tulvo] could not start the movie:" << cause;
        return undo({RecordingError::Kind::writerFailed, cause});
    }
    State* running = state.get();
    state->encoder = std::thread([running] { running->run(); });
    return std::unique_ptr<FFmpegMovieWriter>(new FFmpegMovieWriter(std::move(state)));
}

FFmpegMovieWriter::FFmpegMovieWriter(std::unique_ptr<State> state) : m_state(std::move(state)) {}

FFmpegMovieWriter::~FFmpegMovieWriter()
{
    // A writer given up without finish() leaves no file behind.
    if (!m_state->closed) cancel();
}

void FFmpegMovieWriter::appendVideo(VideoSample sample)
{
    if (m_state->closed || m_state->failed) {
        ++m_state->dropped;
        return;
    }
    const auto adjusted = m_state->timeline.adjusted(sample.ptsNanoseconds);
    if (!adjusted) {
        ++m_state->dropped;
        return;
    }
    const bool first = !m_state->sessionStarted;
    if (first) {
        m_state->sessionStarted = true;
        m_state->firstPts = *adjusted;
    }
    m_state->enqueue(Job{JobKind::video, std::move(sample.frame), {}, *adjusted - m_state->firstPts});
    if (!first) return;
    std::deque<Job> early;
    early.swap(m_state->earlySound);
    m_state->earlySoundLength = 0;
    for (Job& job : early)
        appendSound(static_cast<int>(job.kind), std::move(job.audio));
}

namespace moviewriter_ffmpeg_impl {

// The part of a sound buffer retimed to `adjusted` that lies from `firstPts` on, with its time
// relative to it; none when all of it lies before. A buffer heard as the first frame was taken keeps
// its later part, so that the track starts with sound rather than a gap.
std::optional<std::int64_t> fromStart(AudioSample& sample, std::int64_t adjusted, std::int64_t firstPts)
{
    if (adjusted >= firstPts) return adjusted - firstPts;
    if (sample.sampleRate <= 0 || sample.channels <= 0) return std::nullopt;
    const std::int64_t early =
        av_rescale_rnd(firstPts - adjusted, sample.sampleRate, nanosecondsPerSecond, AV_ROUND_UP);
    if (early >= sample.frameCount()) return std::nullopt;
    sample.samples.erase(sample.samples.begin(),
                         sample.samples.begin() + static_cast<std::ptrdiff_t>(early * sample.channels));
    return adjusted + av_rescale(early, nanosecondsPerSecond, sample.sampleRate) - firstPts;
}

} // namespace moviewriter_ffmpeg_impl

void FFmpegMovieWriter::appendSound(int kind, AudioSample sample)
{
    const auto jobKind = static_cast<JobKind>(kind);
    const int input = jobKind == JobKind::systemAudio ? m_state->systemAudioInput : m_state->microphoneInput;
    if (input < 0 || !m_state->sound || m_state->closed || m_state->failed) return;
    if (!m_state->sessionStarted) {
        m_state->earlySoundLength += soundLength(sample);
        m_state->earlySound.push_back(Job{jobKind, {}, std::move(sample), 0});
        while (m_state->earlySoundLength > earlySoundNanoseconds) {
            m_state->earlySoundLength -= soundLength(m_state->earlySound.front().audio);
            m_state->earlySound.pop_front();
        }
        return;
    }
    const auto adjusted = m_state->timeline.adjustedAudio(sample.ptsNanoseconds);
    if (!adjusted) return;
    const auto relative = fromStart(sample, *adjusted, m_state->firstPts);
    if (!relative) return;
    m_state->enqueue(Job{jobKind, {}, std::move(sample), *relative});
}

void FFmpegMovieWriter::appendSystemAudio(AudioSample sample)
{
    appendSound(static_cast<int>(JobKind::systemAudio), std::move(sample));
}

void FFmpegMovieWriter::appendMicrophone(AudioSample sample)
{
    appendSound(static_cast<int>(JobKind::microphone), std::move(sample));
}

void FFmpegMovieWriter::markPause(std::int64_t atNanoseconds)
{
    m_state->timeline.markPause(atNanoseconds);
}

void FFmpegMovieWriter::markResume(std::int64_t atNanoseconds)
{
    m_state->timeline.markResume(atNanoseconds);
}

std::expected<void, RecordingError> FFmpegMovieWriter::finish()
{
    if (m_state->closed)
        return std::unexpected(RecordingError{RecordingError::Kind::noFramesCaptured, std::nullopt});
    if (!m_state->sessionStarted) {
        cancel();
        return std::unexpected(RecordingError{RecordingError::Kind::noFramesCaptured, std::nullopt});
    }
    m_state->stopEncoder(false);
    m_state->closed = true;
    if (m_state->appended == 0) {
        // Nothing of the recording is in the file: it goes, and the failure (if any) is told.
        m_state->output->discard();
        if (m_state->failure)
            return std::unexpected(RecordingError{RecordingError::Kind::writerFailed, m_state->failure});
        return std::unexpected(RecordingError{RecordingError::Kind::noFramesCaptured, std::nullopt});
    }
    m_state->output->keep();
    if (m_state->failure) {
        // A write that failed may have left a fragment half in the file: the movie keeps what is
        // whole, and goes when nothing is.
        if (!cutToWholeFragments(m_state->output->path())) {
            qCWarning(movieWriterLog).noquote() << "[Tulvo] the movie holds no whole fragment; removed";
            QFile::remove(m_state->output->path());
        }
        return std::unexpected(RecordingError{RecordingError::Kind::writerFailed, m_state->failure});
    }
    return {};
}

void FFmpegMovieWriter::cancel()
{
    if (m_state->closed) return;
    m_state->stopEncoder(true);
    m_state->closed = true;
    m_state->output->discard();
}

std::int64_t FFmpegMovieWriter::appendedFrames() const
{
    return m_state->appended;
}

std::int64_t FFmpegMovieWriter::droppedFrames() const
{
    return m_state->dropped;
}

QString FFmpegMovieWriter::outputPath() const
{
    return m_state->output->path();
}

double FFmpegMovieWriter::capturedDuration() const
{
    const std::int64_t last = m_state->lastAppended;
    return last < 0 ? 0.0 : static_cast<double>(last) / nanosecondsPerSecond;
}

bool FFmpegMovieWriter::hasFailed() const
{
    return m_state->failed;
}

int FFmpegMovieWriter::peakQueueDepth() const
{
    return m_state->peakDepth;
}

std::expected<std::unique_ptr<MovieWriter>, RecordingError> MovieWriter::create(const QString& path,
                                                                                int width, int height,
                                                                                int fps, bool hasSystemAudio,
                                                                                bool hasMicrophone)
{
    auto writer = FFmpegMovieWriter::create(path, width, height, fps, hasSystemAudio, hasMicrophone, {});
    if (!writer) return std::unexpected(writer.error());
    return std::unique_ptr<MovieWriter>(std::move(*writer));
}

} // namespace tulvo

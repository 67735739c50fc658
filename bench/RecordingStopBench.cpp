// From Stop to the delivered MP4 of a 1080p30 screen recording with the system's sound and the
// microphone, for 10 and 60 seconds of recording: the movie writer finishing (the encoders drained,
// the index written) and the delivery (the sound mixed when the movie holds more than one sound
// track, then the movie rewrapped as an MP4 in the save folder). The recording itself is written
// first, untimed, and the encoder has caught up with it before Stop, as it has in a recording made
// in real time. The goal is under a second at any length.
//
// The frames are as busy as a screen with motion all over it (blocks of colour that change from
// frame to frame), so that the encoder spends its whole bitrate and the movie that is finished,
// mixed and rewrapped is as large as such a recording's (file_MB: about 1.5 MB a second): with flat
// frames the movie is a few hundred kilobytes and its rewrapping costs nothing.

#include "moviewriter/FFmpegMovieWriter.h"
#include "recordingsession/RecordingDelivery.h"
#include "recordingsession/RecordingMedia.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <mutex>
#include <random>
#include <vector>

namespace {

using namespace tulvo;

constexpr int width = 1920;
constexpr int height = 1080;
constexpr int fps = 30;
constexpr std::int64_t second = 1'000'000'000;
constexpr int audioBufferFrames = 480; // 10 ms
constexpr int distinctFrames = 16;
constexpr int blockSide = 8;

// Blocks of random colour over the whole frame, different in every frame.
std::vector<QImage> busyFrames()
{
    std::vector<QImage> frames;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> channel(0, 255);
    for (int n = 0; n < distinctFrames; ++n) {
        QImage blocks(width / blockSide, height / blockSide, QImage::Format_RGB32);
        for (int y = 0; y < blocks.height(); ++y)
            for (int x = 0; x < blocks.width(); ++x)
                blocks.setPixel(x, y, qRgb(channel(random), channel(random), channel(random)));
        frames.push_back(blocks.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    }
    return frames;
}

AudioSample tone(std::int64_t pts, int channels, double hertz)
{
    AudioSample sample;
    sample.channels = channels;
    sample.ptsNanoseconds = pts;
    sample.samples.resize(static_cast<std::size_t>(audioBufferFrames * channels));
    const std::int64_t first = pts * 48000 / second;
    for (int i = 0; i < audioBufferFrames; ++i)
        for (int c = 0; c < channels; ++c)
            sample.samples[static_cast<std::size_t>(i * channels + c)] =
                0.3f *
                static_cast<float>(std::sin(2 * M_PI * hertz * static_cast<double>(first + i) / 48000));
    return sample;
}

// Counts the samples the writer's encoder has taken, so the bench can wait for it to catch up.
struct EncoderProgress {
    std::mutex lock;
    std::condition_variable changed;
    std::int64_t taken = 0;

    void took()
    {
        std::lock_guard hold(lock);
        ++taken;
        changed.notify_all();
    }
    void waitFor(std::int64_t count)
    {
        std::unique_lock hold(lock);
        changed.wait(hold, [&] { return taken >= count; });
    }
};

void BM_StopToDeliveredMP4WithTwoSoundSources(benchmark::State& state)
{
    const auto seconds = static_cast<int>(state.range(0));
    QTemporaryDir temporary;
    QTemporaryDir saveFolder;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(temporary.path()));
    PipelineRecordingMedia media;
    const std::vector<QImage> frames = busyFrames();
    int number = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString movie = temporary.filePath(QStringLiteral("recording %1.mov").arg(++number));
        auto progress = std::make_shared<EncoderProgress>();
        FFmpegMovieWriter::Options options;
        // Room for every frame: a dropped frame is never taken, and the wait for it would never end.
        options.frameQueueCapacity = 100'000;
        options.frameQueueBytes = std::numeric_limits<long long>::max();
        options.beforeEachSample = [progress] { progress->took(); };
        auto writer = FFmpegMovieWriter::create(movie, width, height, fps, true, true, std::move(options));
        if (!writer) {
            state.SkipWithError("no writer");
            return;
        }
        std::int64_t queued = 0;
        std::int64_t sound = 0;
        for (int i = 0; i < fps * seconds; ++i) {
            const std::int64_t pts = std::int64_t{i} * second / fps;
            (*writer)->appendVideo({frames[static_cast<std::size_t>(i % distinctFrames)], pts, second / fps});
            ++queued;
            for (; sound < pts + second / fps; sound += second / 100) {
                (*writer)->appendSystemAudio(tone(sound, 2, 660));
                (*writer)->appendMicrophone(tone(sound, 1, 440));
                queued += 2;
            }
            // Within the writer's sound queue, as a recording in real time is.
            if (i % fps == 0) progress->waitFor(queued - 50);
        }
        progress->waitFor(queued);
        state.ResumeTiming();

        const auto finished = (*writer)->finish();
        const RecordingDeliveryJob job{
            .movie = movie,
            .format = RecordingFormat::mp4,
            .gifSettings = {},
            .folder = CaptureSaveFolder([&saveFolder] { return saveFolder.path(); }),
            .bookmark = std::nullopt,
            .fileName =
                [number](const QString& ext) { return QStringLiteral("bench %1.").arg(number) + ext; },
            .progress = {},
        };
        const RecordingDeliveryOutcome outcome = RecordingDelivery::run(job, media);

        state.PauseTiming();
        if (!finished || outcome.result != RecordingDeliveryOutcome::Result::delivered || outcome.mixFailed) {
            state.SkipWithError("not delivered");
            return;
        }
        state.counters["file_MB"] = static_cast<double>(QFile(outcome.file).size()) / 1e6;
        QFile::remove(outcome.file);
        QFile::remove(movie);
        state.ResumeTiming();
    }
}

BENCHMARK(BM_StopToDeliveredMP4WithTwoSoundSources)
    ->Arg(10)
    ->Arg(60)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

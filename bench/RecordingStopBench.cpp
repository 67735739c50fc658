// From Stop to the delivered MP4 of a 1080p30 screen recording with the system's sound and the
// microphone, for 10 and 60 seconds of recording: the movie writer finishing (the encoders drained,
// the index written) and the delivery (the sound mixed when the movie holds more than one sound
// track, then the movie rewrapped as an MP4 in the save folder). The recording itself is written
// first, untimed, and the encoder has caught up with it before Stop, as it has in a recording made
// in real time. The goal is under a second at any length.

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
#include <mutex>

namespace {

using namespace tulvo;

constexpr int width = 1920;
constexpr int height = 1080;
constexpr int fps = 30;
constexpr std::int64_t second = 1'000'000'000;
constexpr int audioBufferFrames = 480; // 10 ms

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
                0.3f * static_cast<float>(std::sin(2 * M_PI * hertz * static_cast<double>(first + i) / 48000));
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
    QImage frame(width, height, QImage::Format_RGB32);
    int number = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString movie = temporary.filePath(QStringLiteral("recording %1.mov").arg(++number));
        auto progress = std::make_shared<EncoderProgress>();
        FFmpegMovieWriter::Options options;
        options.frameQueueCapacity = 100'000;
        options.beforeEachSample = [progress] { progress->took(); };
        auto writer = FFmpegMovieWriter::create(movie, width, height, fps, true, true, std::move(options));
        if (!writer) {
            state.SkipWithError("no writer");
            return;
        }
        std::int64_t queued = 0;
        std::int64_t sound = 0;
        for (int i = 0; i < fps * seconds; ++i) {
            frame.fill(QColor::fromHsv((i * 3) % 360, 120, 200));
            const std::int64_t pts = std::int64_t{i} * second / fps;
            (*writer)->appendVideo({frame, pts, second / fps});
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
            .fileName = [number](const QString& ext) { return QStringLiteral("bench %1.").arg(number) + ext; },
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

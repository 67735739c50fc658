// From a stopped screen recording to its delivered file: the two sound tracks of a 20-second movie
// mixed into one, then the movie rewrapped as an MP4 in the save folder (the engine's stop and the
// toast are not part of it). The goal is under a second.

#include "moviewriter/FFmpegMovieWriter.h"
#include "recordingsession/RecordingDelivery.h"
#include "recordingsession/RecordingMedia.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>

#include <limits>

namespace {

using namespace tulvo;

constexpr int width = 1920;
constexpr int height = 1080;
constexpr int fps = 30;
constexpr int seconds = 20;
constexpr std::int64_t second = 1'000'000'000;
constexpr int audioBufferFrames = 480;

AudioSample tone(std::int64_t pts, int channels)
{
    AudioSample sample;
    sample.channels = channels;
    sample.ptsNanoseconds = pts;
    sample.samples.resize(static_cast<std::size_t>(audioBufferFrames * channels));
    for (std::size_t i = 0; i < sample.samples.size(); ++i)
        sample.samples[i] = 0.3f * static_cast<float>(std::sin(static_cast<double>(i) * 0.05));
    return sample;
}

// A recording as the engine leaves it: 20 seconds of pictures with system audio and microphone.
bool writeRecording(const QString& path)
{
    FFmpegMovieWriter::Options options;
    options.frameQueueCapacity = 100'000;
    options.frameQueueBytes = std::numeric_limits<long long>::max();
    auto writer = FFmpegMovieWriter::create(path, width, height, fps, true, true, std::move(options));
    if (!writer) return false;
    for (int i = 0; i < fps * seconds; ++i) {
        QImage frame(width, height, QImage::Format_RGB32);
        frame.fill(QColor::fromHsv((i * 3) % 360, 120, 200));
        const std::int64_t pts = std::int64_t{i} * second / fps;
        (*writer)->appendVideo({frame, pts, second / fps});
        for (std::int64_t sound = pts; sound < pts + second / fps; sound += second / 100) {
            (*writer)->appendSystemAudio(tone(sound, 2));
            (*writer)->appendMicrophone(tone(sound, 1));
        }
    }
    return (*writer)->finish().has_value();
}

void BM_StopToDeliveredMP4(benchmark::State& state)
{
    QTemporaryDir temporary;
    QTemporaryDir saveFolder;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(temporary.path()));
    const QString source = temporary.filePath(QStringLiteral("source.mov"));
    if (!writeRecording(source)) {
        state.SkipWithError("no recording");
        return;
    }
    PipelineRecordingMedia media;
    int number = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString movie = temporary.filePath(QStringLiteral("engine.mov"));
        QFile::remove(movie);
        QFile::copy(source, movie);
        const RecordingDeliveryJob job{
            .movie = movie,
            .format = RecordingFormat::mp4,
            .gifSettings = {},
            .folder = CaptureSaveFolder([&saveFolder] { return saveFolder.path(); }),
            .bookmark = std::nullopt,
            .fileName =
                [n = ++number](const QString& ext) { return QStringLiteral("bench %1.").arg(n) + ext; },
            .progress = {},
        };
        state.ResumeTiming();
        const RecordingDeliveryOutcome outcome = RecordingDelivery::run(job, media);
        if (outcome.result != RecordingDeliveryOutcome::Result::delivered || outcome.mixFailed) {
            state.SkipWithError("not delivered");
            return;
        }
        state.PauseTiming();
        state.counters["file_MB"] = static_cast<double>(QFile(outcome.file).size()) / 1e6;
        QFile::remove(outcome.file);
        state.ResumeTiming();
    }
}

BENCHMARK(BM_StopToDeliveredMP4)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

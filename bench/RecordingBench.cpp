// A screen recording written in real time: 1920 × 1080 and 2560 × 1440 frames at 30 fps for 20 s,
// with the system's sound and the microphone in 10 ms buffers, pushed at the moments a capture would
// deliver them. Reports the frames dropped because the encoder's queue was full (dropped), the CPU
// time the whole process spent per second of video (cpu_s_per_video_s: pushing, converting, encoding
// and writing), the most frames that waited for the encoder at once (peak_queue), how long finishing
// took after the last frame (finish_ms), and the writer's peak memory (writer_peak_MB: the peak
// resident set while recording less the resident set before the writer was made, which holds the
// bench's own pictures).
//
// Goals (Release, a quiet machine): no frame dropped; under one core (1 s of CPU per second of video)
// at 1440p; the queue never full (peak under 6); at most 300 MB for the whole program at 1080p, of
// which the writer is the most. scripts/recording-figures runs this beside ffmpeg's x11grab with the
// same encoder settings.

#include "BenchMemory.h"
#include "moviewriter/FFmpegMovieWriter.h"

#include <QColor>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <limits>
#include <vector>

#include <sys/resource.h>

namespace {

using namespace tulvo;
using Clock = std::chrono::steady_clock;

constexpr int fps = 30;
constexpr int seconds = 20;
constexpr int distinctFrames = 16;
constexpr int audioBufferFrames = 480;

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Text is drawn with the offscreen platform's fonts.
QGuiApplication& application()
{
    static int argc = 1;
    static char name[] = "bench_RecordingBench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    return app;
}

// A desktop-like picture: a gradient, rows of text and a window that moves from frame to frame.
std::vector<QImage> makeFrames(int width, int height)
{
    QImage base(width, height, QImage::Format_RGB32);
    {
        QPainter painter(&base);
        QLinearGradient gradient(0, 0, width, height);
        gradient.setColorAt(0, QColor(40, 60, 90));
        gradient.setColorAt(1, QColor(200, 180, 150));
        painter.fillRect(base.rect(), gradient);
        painter.setPen(Qt::white);
        for (int row = 0; row < 60; ++row)
            painter.drawText(40, 30 + row * 23,
                             QStringLiteral("%1 The quick brown fox jumps over the lazy dog").arg(row));
    }
    std::vector<QImage> frames;
    for (int i = 0; i < distinctFrames; ++i) {
        QImage frame = base.copy();
        QPainter painter(&frame);
        const int x = 200 + i * 80;
        painter.fillRect(x, 300, 800, 500, QColor(240, 240, 240));
        painter.setPen(Qt::black);
        for (int line = 0; line < 20; ++line)
            painter.drawText(x + 20, 330 + line * 22, QStringLiteral("line %1 of frame %2").arg(line).arg(i));
        frames.push_back(std::move(frame));
    }
    return frames;
}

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

void BM_RealTimeRecording(benchmark::State& state)
{
    application();
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const std::vector<QImage> frames = makeFrames(width, height);
    QTemporaryDir folder;
    for (auto _ : state) {
        const QString path = folder.filePath(QStringLiteral("bench.mov"));
        QFile::remove(path);
        const double before = bench_memory::residentKiB();
        bench_memory::resetPeak();
        auto writer = FFmpegMovieWriter::create(path, width, height, fps, true, true, {});
        if (!writer) {
            state.SkipWithError("writer not created");
            return;
        }
        const double cpuBefore = cpuSeconds();
        const Clock::time_point start = Clock::now();
        const auto at = [start](std::chrono::nanoseconds offset) { return start + offset; };
        const auto nanoseconds = [](Clock::time_point t) {
            return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
        };
        std::int64_t nextSound = 0;
        const std::int64_t soundStep = 10'000'000;
        for (int i = 0; i < fps * seconds; ++i) {
            const auto due = at(std::chrono::nanoseconds(std::int64_t{i} * 1'000'000'000 / fps));
            std::this_thread::sleep_until(due);
            (*writer)->appendVideo({frames[static_cast<std::size_t>(i % distinctFrames)],
                                    nanoseconds(Clock::now()), 1'000'000'000 / fps});
            while (nextSound <= std::int64_t{i} * 1'000'000'000 / fps) {
                const std::int64_t pts = nanoseconds(at(std::chrono::nanoseconds(nextSound)));
                (*writer)->appendSystemAudio(tone(pts, 2));
                (*writer)->appendMicrophone(tone(pts, 1));
                nextSound += soundStep;
            }
        }
        const Clock::time_point lastFrame = Clock::now();
        const auto finished = (*writer)->finish();
        const Clock::time_point done = Clock::now();
        if (!finished) {
            state.SkipWithError("finish failed");
            return;
        }
        state.counters["dropped"] = static_cast<double>((*writer)->droppedFrames());
        state.counters["appended"] = static_cast<double>((*writer)->appendedFrames());
        state.counters["peak_queue"] = (*writer)->peakQueueDepth();
        state.counters["cpu_s_per_video_s"] = (cpuSeconds() - cpuBefore) / seconds;
        state.counters["finish_ms"] = std::chrono::duration<double, std::milli>(done - lastFrame).count();
        state.counters["file_MB"] = static_cast<double>(QFile(path).size()) / 1e6;
        state.counters["writer_peak_MB"] = (bench_memory::peakKiB() - before) / 1024;
    }
}

BENCHMARK(BM_RealTimeRecording)
    ->Args({1920, 1080})
    ->Args({2560, 1440})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// The same frames pushed as fast as the encoder takes them (the queue holds them all): how many
// frames a second the writer can encode, and its CPU per frame. Headroom over 30 fps is what keeps
// the real-time case free of drops on a busy machine. Frames of 1440p into a movie of their size, and
// of an 8K display into its 4K movie (each frame halved as it is converted).
void BM_EncoderThroughput(benchmark::State& state)
{
    application();
    const int frameWidth = static_cast<int>(state.range(0));
    const int frameHeight = static_cast<int>(state.range(1));
    const int width = static_cast<int>(state.range(2));
    const int height = static_cast<int>(state.range(3));
    const std::vector<QImage> frames = makeFrames(frameWidth, frameHeight);
    constexpr int count = 300;
    QTemporaryDir folder;
    for (auto _ : state) {
        const QString path = folder.filePath(QStringLiteral("throughput.mov"));
        QFile::remove(path);
        FFmpegMovieWriter::Options options;
        options.frameQueueCapacity = count;
        options.frameQueueBytes = std::numeric_limits<long long>::max();
        auto writer = FFmpegMovieWriter::create(path, width, height, fps, false, false, std::move(options));
        if (!writer) {
            state.SkipWithError("writer not created");
            return;
        }
        const double cpuBefore = cpuSeconds();
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < count; ++i)
            (*writer)->appendVideo({frames[static_cast<std::size_t>(i % distinctFrames)],
                                    std::int64_t{i} * 1'000'000'000 / fps, 0});
        if (!(*writer)->finish()) {
            state.SkipWithError("finish failed");
            return;
        }
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        state.counters["frames_per_s"] = count / elapsed;
        state.counters["cpu_ms_per_frame"] = (cpuSeconds() - cpuBefore) * 1000 / count;
        state.counters["dropped"] = static_cast<double>((*writer)->droppedFrames());
    }
}

BENCHMARK(BM_EncoderThroughput)
    ->Args({2560, 1440, 2560, 1440})
    ->Args({7680, 4320, 3840, 2160})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace

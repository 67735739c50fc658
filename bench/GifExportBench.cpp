// The GIF export of a recording: a 10 s 1280 × 720 clip at 30 frames per second exported at 10
// frames per second, 1000 pixels wide, with the global palette (what the recording session asks for).
// Goal: under 5 s in a Release build.
//
// FFmpeg's two-pass GIF of the same clip, at the same rate and width, is timed beside it in the same
// run (ffmpeg_ms: both passes, the program started twice as a user runs it).
//
// And the size of what it writes beside FFmpeg's two-pass GIF (palettegen, then paletteuse) of the
// same recorded movie at the same frame rate, in the same run: a block moving over a still ramp and
// over a desktop of flat colours (also with a window that flashes red, green and blue), and lines
// of text scrolling up. Goal: at most 1.5 times FFmpeg's bytes (ratio). Beside it, FFmpeg's recipe
// for screen recordings (a palette of what changes, only the changed rectangle written:
// ffmpeg_rect_bytes, ratio_rect). FFmpeg's figures are left out where no ffmpeg program is installed.

#include "../tests/gifexport/GifExportTestMovie.h"
#include "gifexport/GIFExporter.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <optional>

namespace {

// A screen-like clip: a colour ramp with a block that moves across it and a bar that changes colour.
uint32_t screenPixel(int frame, int x, int y)
{
    const int blockX = (frame * 12) % 1280;
    if (x >= blockX && x < blockX + 200 && y >= 200 && y < 400) return 0xF0F0F0;
    if (y < 40) return static_cast<uint32_t>((frame * 5) % 256) << 8 | 0x3050;
    return static_cast<uint32_t>(x * 255 / 1280) << 16 | static_cast<uint32_t>(y * 255 / 720) << 8 | 0x60;
}

// What FFmpeg's two-pass GIF of a movie came to: its bytes and the time both passes took.
struct TwoPass {
    qint64 bytes = 0;
    double milliseconds = 0;
};

// FFmpeg's filters as they come, or the recipe for screen recordings: the palette made from what
// changes (stats_mode=diff) and only the changed rectangle of each frame written (diff_mode=rectangle).
enum class TwoPassRecipe { plain, changedRectangles };

// `movie` exported by FFmpeg in two passes at `fps`, `width` pixels wide when given; none without
// ffmpeg.
std::optional<TwoPass> ffmpegTwoPass(const QString& movie, const QString& folder, int fps, int width = 0,
                                     TwoPassRecipe recipe = TwoPassRecipe::plain)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) return std::nullopt;
    const QString palette = folder + QStringLiteral("/palette.png");
    const QString gif = folder + QStringLiteral("/ffmpeg.gif");
    QString filters = QStringLiteral("fps=%1").arg(fps);
    if (width > 0) filters += QStringLiteral(",scale=%1:-2:flags=lanczos").arg(width);
    const auto run = [&ffmpeg](const QStringList& arguments) {
        QProcess process;
        process.start(ffmpeg,
                      QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} +
                          arguments);
        return process.waitForFinished(120000) && process.exitCode() == 0;
    };
    QElapsedTimer timer;
    timer.start();
    const bool changed = recipe == TwoPassRecipe::changedRectangles;
    const QString paletteGen =
        changed ? QStringLiteral(",palettegen=stats_mode=diff") : QStringLiteral(",palettegen");
    const QString paletteUse = changed ? QStringLiteral("[x];[x][1:v]paletteuse=diff_mode=rectangle")
                                       : QStringLiteral("[x];[x][1:v]paletteuse");
    if (!run({QStringLiteral("-i"), movie, QStringLiteral("-vf"), filters + paletteGen, palette}))
        return std::nullopt;
    if (!run({QStringLiteral("-i"), movie, QStringLiteral("-i"), palette, QStringLiteral("-lavfi"),
              filters + paletteUse, gif}))
        return std::nullopt;
    return TwoPass{QFileInfo(gif).size(), static_cast<double>(timer.nsecsElapsed()) / 1e6};
}

void BM_GifExportOfTenSecondClip(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString movie = folder.filePath(QStringLiteral("clip.mov"));
    const tulvo::gifexport_testing::TestMovie clip{
        .width = 1280, .height = 720, .frames = 300, .fps = 30, .pixelOf = screenPixel};
    if (!clip.write(movie)) {
        state.SkipWithError("the clip could not be made");
        return;
    }
    const QString gif = folder.filePath(QStringLiteral("clip.gif"));
    const tulvo::GIFExporter::Settings settings;
    for (auto _ : state) {
        const auto exported = tulvo::GIFExporter::exportMovie(movie, gif, settings);
        if (!exported) {
            state.SkipWithError(exported.error().description().toStdString().c_str());
            return;
        }
    }
    state.counters["bytes"] = static_cast<double>(QFileInfo(gif).size());
    if (const auto peer = ffmpegTwoPass(movie, folder.path(), static_cast<int>(settings.fps),
                                        static_cast<int>(settings.maxWidthPixels))) {
        state.counters["ffmpeg_ms"] = peer->milliseconds;
        state.counters["ffmpeg_bytes"] = static_cast<double>(peer->bytes);
    }
}
BENCHMARK(BM_GifExportOfTenSecondClip)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Lines of "text" (short dark runs on white, as words are) that scroll up three pixels a frame.
uint32_t scrollingTextPixel(int frame, int x, int y)
{
    const int line = (y + frame * 3) / 18;
    const int inLine = (y + frame * 3) % 18;
    if (inLine < 5 || inLine > 14 || x < 20 || x > 600) return 0xFFFFFF;
    // Words of 20 to 60 pixels with 8-pixel gaps, different on every line.
    const unsigned seed = static_cast<unsigned>(line) * 2654435761u;
    int start = 20;
    for (unsigned word = 0; start < 600; ++word) {
        const int length = 20 + static_cast<int>((seed >> (word % 24)) % 41);
        if (x >= start && x < start + length) return (x + inLine) % 3 ? 0x202020 : 0x606060;
        start += length + 8;
    }
    return 0xFFFFFF;
}

void exportedSize(benchmark::State& state, const tulvo::gifexport_testing::TestMovie& clip)
{
    QTemporaryDir folder;
    const QString movie = folder.filePath(QStringLiteral("clip.mov"));
    if (!clip.writeRecorded(movie)) {
        state.SkipWithError("the clip could not be recorded");
        return;
    }
    const QString gif = folder.filePath(QStringLiteral("clip.gif"));
    tulvo::GIFExporter::Settings settings;
    settings.fps = clip.fps;
    for (auto _ : state) {
        const auto exported = tulvo::GIFExporter::exportMovie(movie, gif, settings);
        if (!exported) {
            state.SkipWithError(exported.error().description().toStdString().c_str());
            return;
        }
    }
    state.counters["bytes"] = static_cast<double>(QFileInfo(gif).size());
    if (const auto peer = ffmpegTwoPass(movie, folder.path(), clip.fps)) {
        state.counters["ffmpeg_bytes"] = static_cast<double>(peer->bytes);
        state.counters["ffmpeg_ms"] = peer->milliseconds;
        state.counters["ratio"] =
            static_cast<double>(QFileInfo(gif).size()) / static_cast<double>(peer->bytes);
    }
    if (const auto peer =
            ffmpegTwoPass(movie, folder.path(), clip.fps, 0, TwoPassRecipe::changedRectangles)) {
        state.counters["ffmpeg_rect_bytes"] = static_cast<double>(peer->bytes);
        state.counters["ratio_rect"] =
            static_cast<double>(QFileInfo(gif).size()) / static_cast<double>(peer->bytes);
    }
}

void BM_GifSizeOfAMovingBlock(benchmark::State& state)
{
    exportedSize(state,
                 {.width = 640, .height = 480, .frames = 100, .fps = 10, .pixelOf = [](int f, int x, int y) {
                      return screenPixel(f * 3, x * 2, y * 3 / 2);
                  }});
}
BENCHMARK(BM_GifSizeOfAMovingBlock)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// A desktop of flat colours: two windows on a grey background, a pointer-sized block moving over them.
uint32_t flatDesktopPixel(int frame, int x, int y)
{
    const int blockX = 40 + frame * 5;
    if (x >= blockX && x < blockX + 16 && y >= 300 && y < 316) return 0x101010;
    if (x >= 60 && x < 330 && y >= 60 && y < 280) return y < 84 ? 0x3060A0 : 0xF4F4F4;
    if (x >= 360 && x < 600 && y >= 120 && y < 420) return y < 144 ? 0x404040 : 0xFFFFFF;
    return 0x7A7F86;
}

void BM_GifSizeOfAFlatDesktop(benchmark::State& state)
{
    exportedSize(state, {.width = 640, .height = 480, .frames = 100, .fps = 10, .pixelOf = flatDesktopPixel});
}
BENCHMARK(BM_GifSizeOfAFlatDesktop)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The flat desktop with its first window red, green and blue for a second each, after 0.6 s of its
// own colours: the palette keeps each of the three.
uint32_t flashingWindowPixel(int frame, int x, int y)
{
    constexpr uint32_t flashes[] = {0xE01010, 0x10D020, 0x1020E0};
    const int flash = (frame - 6) / 10;
    if (frame >= 6 && flash < 3 && x >= 60 && x < 330 && y >= 84 && y < 280) return flashes[flash];
    return flatDesktopPixel(frame, x, y);
}

void BM_GifSizeOfAFlashingWindow(benchmark::State& state)
{
    exportedSize(state,
                 {.width = 640, .height = 480, .frames = 60, .fps = 10, .pixelOf = flashingWindowPixel});
}
BENCHMARK(BM_GifSizeOfAFlashingWindow)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_GifSizeOfScrollingText(benchmark::State& state)
{
    exportedSize(state,
                 {.width = 640, .height = 480, .frames = 125, .fps = 10, .pixelOf = scrollingTextPixel});
}
BENCHMARK(BM_GifSizeOfScrollingText)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

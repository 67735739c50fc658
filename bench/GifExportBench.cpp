// The GIF export of a recording: a 10 s 1280 × 720 clip at 30 frames per second exported at 10
// frames per second, 1000 pixels wide, with the global palette (what the recording session asks for).
// Goal: under 5 s in a Release build.

#include "../tests/gifexport/GifExportTestMovie.h"
#include "gifexport/GIFExporter.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A screen-like clip: a colour ramp with a block that moves across it and a bar that changes colour.
uint32_t screenPixel(int frame, int x, int y)
{
    const int blockX = (frame * 12) % 1280;
    if (x >= blockX && x < blockX + 200 && y >= 200 && y < 400) return 0xF0F0F0;
    if (y < 40) return static_cast<uint32_t>((frame * 5) % 256) << 8 | 0x3050;
    return static_cast<uint32_t>(x * 255 / 1280) << 16 | static_cast<uint32_t>(y * 255 / 720) << 8 | 0x60;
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
    for (auto _ : state) {
        const auto exported = tulvo::GIFExporter::exportMovie(movie, gif, tulvo::GIFExporter::Settings{});
        if (!exported) {
            state.SkipWithError(exported.error().description().toStdString().c_str());
            return;
        }
    }
}
BENCHMARK(BM_GifExportOfTenSecondClip)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

// One camera picture made into the camera bubble's picture, as the renderer's queue does up to 30
// times a second while a recording shows the camera: the crop for the zoom and pan, the mirror, the
// scale to the bubble's pixels and the cut to its shape.
//   RenderBubble/<camera height>/<zoom × 100>   a 1280×720 or 1920×1080 picture into the largest
//                                               automatic bubble (220 points at scale 2: 440×440
//                                               pixels), a circle, mirrored. Goal: well under the
//                                               33 ms between two pictures, so the queue never
//                                               falls behind (under 8 ms).
//
// Run the Release build:
//     cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTULVO_BUILD_BENCH=ON
//     cmake --build build/release --target bench_CameraFrameRenderBench
//     build/release/bench/bench_CameraFrameRenderBench

#include "BenchApplication.h"
#include "recordingsession/RecordingCameraRenderer.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

using tulvo::RecordingCameraRenderer;

QImage cameraPicture(int height)
{
    QImage image(height * 16 / 9, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, image.width(), image.height());
    gradient.setColorAt(0, Qt::darkBlue);
    gradient.setColorAt(1, Qt::yellow);
    painter.fillRect(image.rect(), gradient);
    return image;
}

void RenderBubble(benchmark::State& state)
{
    tulvo::bench::application("bench_CameraFrameRenderBench");
    const QImage picture = cameraPicture(static_cast<int>(state.range(0)));
    const RecordingCameraRenderer::Parameters parameters{.targetPixelSize = {440, 440},
                                                         .aspect = 1,
                                                         .zoom = static_cast<double>(state.range(1)) / 100,
                                                         .pan = {0.3, -0.2},
                                                         .mirrored = true};
    for (auto _ : state) {
        std::optional<QImage> bubble = RecordingCameraRenderer::render(picture, parameters);
        benchmark::DoNotOptimize(bubble);
    }
}
BENCHMARK(RenderBubble)->Args({720, 100})->Args({720, 250})->Args({1080, 100})->Unit(benchmark::kMillisecond);

} // namespace

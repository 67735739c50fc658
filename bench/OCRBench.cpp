// Text recognition of copied images that hold no text, along the program's own path: fifty
// screen-sized images (1024 x 768: gradients and shapes, no letters) are stored as image clips of a
// real history, and the coordinator has each one read by the recognizer in the default languages
// (Chinese, simplified and traditional, and English) on the background executor, as after fifty
// copies. The engine is the program's own text-recognition module, loaded from the build on the first
// image, with the allocator set up as main() sets it. Reported: the resident memory while idle
// (everything made, the module not loaded yet, as in the program before its first image; the pictures
// wait on disk, not in memory), right after the last image was read (the engine's models still
// loaded, for the next copy) and once the engine has let its unused models go (`settled`), the ratios
// of both to the idle figure, and the CPU time of the whole process per image.
//
// Goal: memory after the fifty images, settled, within 1.5 x the idle figure.

#include "BenchHistory.h"
#include "BenchMemory.h"
#include "core/ClipStore.h"
#include "core/Clock.h"
#include "core/ContentHash.h"
#include "core/FreedMemory.h"
#include "core/ModuleLoader.h"
#include "core/QtMainQueue.h"
#include "core/ThreadPoolExecutor.h"
#include "core/UTI.h"
#include "ocr/OCRCoordinator.h"
#include "ocr/TextRecognizer.h"
#include "platform/ModuleOCREngine.h"
#include "platform/tesseract/TesseractEngine.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sys/resource.h>
#include <unistd.h>

using namespace tulvo;

namespace {

constexpr int kImages = 50;
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

double processCpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A picture such as a copied photo or drawing: a diagonal gradient with a few soft shapes on it.
QByteArray pictureWithoutText(int index)
{
    std::mt19937 random(static_cast<unsigned>(index) * 7919u + 1u);
    std::uniform_int_distribution<int> channel(0, 255);
    auto colour = [&] { return QColor(channel(random), channel(random), channel(random)); };
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient background(0, 0, kWidth, kHeight);
        background.setColorAt(0, colour());
        background.setColorAt(1, colour());
        painter.fillRect(image.rect(), background);
        std::uniform_int_distribution<int> x(0, kWidth), y(0, kHeight), size(60, 360);
        painter.setPen(Qt::NoPen);
        for (int shape = 0; shape < 6; ++shape) {
            QColor fill = colour();
            fill.setAlpha(180);
            painter.setBrush(fill);
            const QRect box(x(random) - 100, y(random) - 100, size(random), size(random));
            if (shape % 2)
                painter.drawEllipse(box);
            else
                painter.drawRoundedRect(box, 24, 24);
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

CapturedClip imageClip(const QByteArray& png, int index)
{
    CapturedClip clip;
    clip.kind = ClipKind::image;
    clip.representations.push_back({UTI::png, png});
    clip.preview = QStringLiteral("Image");
    clip.contentHash = ContentHash::image(png);
    clip.totalBytes = png.size();
    clip.capturedAt = 1'800'000'000.0 + index;
    return clip;
}

using bench_history::History;

// Runs the application's events for a while.
void runFor(double seconds)
{
    QElapsedTimer timer;
    timer.start();
    while (double(timer.elapsed()) < seconds * 1000.0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

// Runs the application's events until `done` holds.
template <typename Condition> void runUntil(Condition done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

void BM_FiftyImagesWithoutText(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "bench_OCRBench";
    static char* argv[] = {name, nullptr};
    static const bool allocatorSet = returnFreedMemoryPromptly();
    static QCoreApplication app(argc, argv);
    if (!allocatorSet) return state.SkipWithError("the allocator refused its thresholds");

    for (auto _ : state) {
        QTemporaryDir pictures;
        auto picturePath = [&pictures](int i) { return pictures.filePath(QStringLiteral("%1.png").arg(i)); };
        for (int i = 0; i < kImages; ++i) {
            QFile file(picturePath(i));
            if (!file.open(QIODevice::WriteOnly) || file.write(pictureWithoutText(i)) < 0)
                return state.SkipWithError("cannot write the pictures");
        }

        auto clock = std::make_shared<SystemClock>();
        QtMainQueue mainQueue(clock);
        ThreadPoolExecutor executor;
        History history;
        auto recognizer =
            std::make_shared<TextRecognizer>(std::make_shared<ModuleOCREngine>(std::make_shared<ModuleLoader>(
                                                 QStringLiteral(TULVO_MODULE_DIR))),
                                             clock);
        OCRCoordinator coordinator(history.store, recognizer, true, mainQueue, executor,
                                   [recognizer] { return recognizer->isAvailable(); });
        coordinator.start();
        runUntil([&] { return !coordinator.isDraining(); });

        const double idle = bench_memory::residentKiB() / 1024.0;
        // Asked only now: answering loads the module.
        if (!recognizer->isAvailable())
            return state.SkipWithError("no text-recognition module or language data");
        const double cpuBefore = processCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        for (int i = 0; i < kImages; ++i) {
            QFile file(picturePath(i));
            if (!file.open(QIODevice::ReadOnly)) return state.SkipWithError("cannot read a picture");
            if (!history.store->ingest(imageClip(file.readAll(), i)))
                return state.SkipWithError("storing an image failed");
        }
        runUntil([&] { return !coordinator.isDraining() && !history.anyPending(); });
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        const double cpu = processCpuSeconds() - cpuBefore;
        const double after = bench_memory::residentKiB() / 1024.0;
        runFor(TesseractEngine::kModelIdleRelease + 2.0);
        const double settled = bench_memory::residentKiB() / 1024.0;

        state.SetIterationTime(seconds);
        state.counters["idle_rss_MiB"] = idle;
        state.counters["after_rss_MiB"] = after;
        state.counters["settled_rss_MiB"] = settled;
        state.counters["after_ratio"] = after / idle;
        state.counters["settled_ratio"] = settled / idle;
        state.counters["cpu_s_per_image"] = cpu / kImages;
        state.counters["wall_s_per_image"] = seconds / kImages;
    }
}
BENCHMARK(BM_FiftyImagesWithoutText)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

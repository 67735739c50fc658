// How often a copied picture is recognised between the history's text recognition and Live Text,
// along the program's own path: fifty pictures with text (800 x 450, eight lines each: a window's
// worth) are stored as image clips of a real history, and every one is also shown with Live Text, as
// a person looking through them does: the ten newest before the history's recognition reaches them,
// the other forty after it. The history's coordinator reads the clips on the background executor,
// Live Text names each picture by its content hash and full size, as the preview does. The engine
// is the program's own text-recognition module, loaded from the build, in the default languages
// (Chinese, simplified and traditional, and English), behind a wrapper that counts its recognitions.
//
// Run twice in one process: `separate` (the recognizer keeps no readings: the history and Live Text
// each read every picture themselves) and `shared` (the application's recognition cache between
// them). Reported: the engine's recognitions, those per picture, and the process's CPU time per
// picture.
//
// Goal: `shared` recognises each picture once (1.0 per picture); `separate` shows what that saves.

#include "BenchApplication.h"
#include "BenchHistory.h"
#include "core/ClipStore.h"
#include "core/Clock.h"
#include "core/ContentHash.h"
#include "core/FreedMemory.h"
#include "core/ModuleLoader.h"
#include "core/QtMainQueue.h"
#include "core/ThreadPoolExecutor.h"
#include "core/UTI.h"
#include "livetext/ImageAnalysis.h"
#include "ocr/OCRCoordinator.h"
#include "ocr/RecognitionCache.h"
#include "ocr/TextRecognizer.h"
#include "platform/ModuleOCREngine.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

using namespace tulvo;

namespace {

constexpr int kImages = 50;
// Shown with Live Text before the history's recognition starts: the newest ones.
constexpr int kShownFirst = 10;
constexpr int kWidth = 800;
constexpr int kHeight = 450;
constexpr int kLines = 8;

double processCpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double loadAverage()
{
    double load[1] = {0};
    return ::getloadavg(load, 1) == 1 ? load[0] : -1;
}

// The program's engine, counting what it is asked to read.
class CountingEngine final : public OCREngine {
public:
    explicit CountingEngine(std::shared_ptr<OCREngine> engine) : m_engine(std::move(engine)) {}

    std::optional<QStringList> installedLanguages() override { return m_engine->installedLanguages(); }
    std::expected<std::vector<OCREngineLine>, OCREngineError>
    recognize(const QImage& image, const QStringList& languages, std::stop_token stop) override
    {
        ++recognitions;
        return m_engine->recognize(image, languages, std::move(stop));
    }

    std::atomic<int> recognitions = 0;

private:
    std::shared_ptr<OCREngine> m_engine;
};

// A window's worth of text, different in every picture.
QImage pictureWithText(int index)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(20);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int line = 0; line < kLines; ++line) {
        painter.drawText(QPoint(24, 44 + line * 50),
                         QStringLiteral("Copied picture %1, line %2: the quick brown fox %3")
                             .arg(index)
                             .arg(line + 1)
                             .arg(index * 31 + line * 7));
    }
    painter.end();
    return image;
}

QByteArray pngOf(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

struct Picture {
    QImage image;
    QByteArray png;
    QString hash;
};

using bench_history::History;

CapturedClip imageClip(const Picture& picture, int index)
{
    CapturedClip clip;
    clip.kind = ClipKind::image;
    clip.representations.push_back({UTI::png, picture.png});
    clip.preview = QStringLiteral("Image");
    clip.contentHash = picture.hash;
    clip.totalBytes = picture.png.size();
    clip.capturedAt = 1'800'000'000.0 + index;
    return clip;
}

template <typename Condition> void runUntil(Condition done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

void BM_FiftyCopiedPicturesWithLiveText(benchmark::State& state)
{
    const bool shared = state.range(0) != 0;
    state.SetLabel(shared ? "shared" : "separate");
    static const bool allocatorSet = returnFreedMemoryPromptly();
    tulvo::bench::application<QGuiApplication>("bench_RecognitionSharingBench");
    if (!allocatorSet) return state.SkipWithError("the allocator refused its thresholds");

    std::vector<Picture> pictures;
    for (int i = 0; i < kImages; ++i) {
        Picture picture{pictureWithText(i), {}, {}};
        picture.png = pngOf(picture.image);
        picture.hash = ContentHash::image(picture.png);
        pictures.push_back(std::move(picture));
    }

    for (auto _ : state) {
        auto clock = std::make_shared<SystemClock>();
        QtMainQueue mainQueue(clock);
        ThreadPoolExecutor executor;
        History history;
        QTemporaryDir logs;
        auto engine = std::make_shared<CountingEngine>(std::make_shared<ModuleOCREngine>(
            std::make_shared<ModuleLoader>(QStringLiteral(TULVO_MODULE_DIR))));
        TextRecognizerEnvironment environment;
        environment.diagnosticsFolder = logs.path();
        if (shared) environment.pictures = std::make_shared<RecognitionCache>();
        auto recognizer = std::make_shared<TextRecognizer>(engine, clock, std::nullopt, environment);
        if (!recognizer->isAvailable())
            return state.SkipWithError("no text-recognition module or language data");
        const ImageAnalysisEngine liveText(recognizer, nullptr);
        // Live Text over the picture as the preview shows it: the whole picture, named by hash and size.
        int withText = 0;
        const auto show = [&](const Picture& picture) {
            const auto analysis =
                liveText.analyze(picture.image, RecognitionKey{picture.hash, picture.image.size()});
            if (analysis && !analysis->lines.empty()) ++withText;
        };

        const double cpuBefore = processCpuSeconds();
        const double loadBefore = loadAverage();
        for (int i = 0; i < kImages; ++i) {
            if (!history.store->ingest(imageClip(pictures[static_cast<std::size_t>(i)], i)))
                return state.SkipWithError("storing an image failed");
        }
        for (int i = kImages - 1; i >= kImages - kShownFirst; --i)
            show(pictures[static_cast<std::size_t>(i)]);
        OCRCoordinator coordinator(history.store, recognizer, true, mainQueue, executor,
                                   [recognizer] { return recognizer->isAvailable(); });
        coordinator.start();
        runUntil([&] { return !coordinator.isDraining() && !history.anyPending(); });
        for (int i = kImages - kShownFirst - 1; i >= 0; --i)
            show(pictures[static_cast<std::size_t>(i)]);
        const double cpu = processCpuSeconds() - cpuBefore;

        state.counters["recognitions"] = engine->recognitions.load();
        state.counters["per_picture"] = double(engine->recognitions.load()) / kImages;
        state.counters["cpu_s_per_picture"] = cpu / kImages;
        state.counters["shown_with_text"] = withText;
        // The machine's load over the last minute, as uptime tells it, at the start and the end.
        state.counters["load_start"] = loadBefore;
        state.counters["load_end"] = loadAverage();
    }
}
BENCHMARK(BM_FiftyCopiedPicturesWithLiveText)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

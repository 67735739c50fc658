// The OCR-to-translation pipeline end to end on a 2880 x 1800 screenshot holding 40 lines of English
// text (paragraphs and a numbered list in two columns, dark text on a light page), along the
// program's own path: the real text-recognition module loaded from the build and reading English,
// block grouping, one batch to an engine that answers at once, backdrop sampling and fitting of every
// block run, with the main queue and the background executor of the application. Measured: the wall
// time from run() to the answer on the main thread, the engine's model already loaded (a first run
// before timing loads it). A second benchmark runs the same screenshot with the lines the engine
// found handed over at once, to show what the pipeline itself adds to the recognition.
//
// Goal: end to end under 1.5 s.

#include "BenchApplication.h"
#include "annotation/AnnotationFonts.h"
#include "core/Clock.h"
#include "core/ModuleLoader.h"
#include "core/QtMainQueue.h"
#include "core/ThreadPoolExecutor.h"
#include "ocr/TextRecognizer.h"
#include "platform/ModuleOCREngine.h"
#include "translationpipeline/TranslationPipeline.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <optional>

using namespace tulvo;

namespace {

constexpr int kWidth = 2880;
constexpr int kHeight = 1800;
constexpr int kTextLines = 40;

// Answers every batch at once with the texts upper-cased.
class ImmediateTranslator final : public PipelineTranslating {
public:
    void translate(std::vector<TranslationRequest> requests, TranslationOptions,
                   TranslationService::Completion done) override
    {
        TranslationService::Outcome outcome;
        for (const auto& request : requests)
            outcome.results.push_back({request.id, request.text, request.text.toUpper(), QStringLiteral("en"),
                                       QStringLiteral("de")});
        outcome.pair = TranslationLanguagePair{QStringLiteral("en"), QStringLiteral("de")};
        outcome.engineName = QStringLiteral("Immediate");
        outcome.providerID = QStringLiteral("immediate");
        done(std::move(outcome));
    }
};

// Two columns of text as on a documentation page: paragraphs of five lines and a numbered list.
QImage screenshot()
{
    static const char* const words[] = {"The",     "quick",  "brown", "fox",    "jumps",  "over",
                                        "the",     "lazy",   "dog",   "while",  "seven",  "wizards",
                                        "quietly", "hex",    "jolly", "boxing", "judges", "every",
                                        "morning", "before", "lunch", "time"};
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(QColor(250, 250, 248));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(30);
    painter.setFont(font);
    painter.setPen(QColor(30, 30, 30));
    int word = 0;
    for (int i = 0; i < kTextLines; ++i) {
        const int column = i / (kTextLines / 2);
        const int row = i % (kTextLines / 2);
        const int x = 120 + column * 1400;
        // Lines 1.4 font sizes apart; a blank line's worth between paragraphs.
        const int y = 160 + row * 42 + (row / 5) * 42;
        QString text = row >= 15 ? QStringLiteral("%1. ").arg(row - 14) : QString();
        const int count = row % 5 == 4 ? 5 : 10;
        for (int w = 0; w < count; ++w)
            text += QString::fromLatin1(words[word++ % std::size(words)]) + QLatin1Char(' ');
        painter.drawText(x, y, text.trimmed());
    }
    return image;
}

// Hands over the lines it was given, at once.
class RecordedRecognizer final : public TextRecognizing {
public:
    explicit RecordedRecognizer(std::vector<RecognizedLine> lines) : m_lines(std::move(lines)) {}
    using TextRecognizing::recognizeLines;
    using TextRecognizing::recognizeText;
    OCROutcome recognizeText(const QByteArray&, const RecognitionRequest&) override
    {
        return OCROutcome::failed();
    }
    std::vector<RecognizedLine> recognizeLines(const QImage&, const RecognitionRequest&) override
    {
        return m_lines;
    }
    bool isAvailable() const override { return true; }

private:
    std::vector<RecognizedLine> m_lines;
};

void startApplication()
{
    bench::application("bench_TranslationPipelineBench",
                       [] { annotation::AnnotationFonts::registerFonts(); });
}

std::shared_ptr<TextRecognizer> englishRecognizer()
{
    return std::make_shared<TextRecognizer>(
        std::make_shared<ModuleOCREngine>(std::make_shared<ModuleLoader>(QStringLiteral(TULVO_MODULE_DIR))),
        std::make_shared<SystemClock>(), QStringList{QStringLiteral("en-US")});
}

// Times pipeline runs over the screenshot with `recognizer`, after one untimed run.
void timeRuns(benchmark::State& state, std::shared_ptr<TextRecognizing> recognizer)
{
    auto clock = std::make_shared<SystemClock>();
    auto mainQueue = std::make_shared<QtMainQueue>(clock);
    ThreadPoolExecutor executor;
    ImmediateTranslator translator;
    TranslationPipeline pipeline({mainQueue, executor, std::move(recognizer), nullptr, translator});
    const QImage image = screenshot();

    const auto runOnce = [&]() -> std::optional<TranslationPipeline::Output> {
        std::optional<std::expected<TranslationPipeline::Output, TranslationError>> result;
        pipeline.run(image, std::nullopt, true, [&result](auto outcome) { result = std::move(outcome); });
        while (!result)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        if (!result->has_value()) return std::nullopt;
        return std::move(**result);
    };
    if (!runOnce()) return state.SkipWithError("the screenshot's text was not read");

    for (auto _ : state) {
        QElapsedTimer wall;
        wall.start();
        const auto output = runOnce();
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
        if (!output) return state.SkipWithError("the screenshot's text was not read");
        state.counters["blocks"] = static_cast<double>(output->blocks.size());
        state.counters["elements"] = static_cast<double>(output->elements.size());
        state.counters["lines"] = 0;
        for (const auto& block : output->blocks)
            state.counters["lines"] += static_cast<double>(block.lines.size());
    }
}
void BM_ScreenshotEndToEnd(benchmark::State& state)
{
    startApplication();
    auto recognizer = englishRecognizer();
    if (!recognizer->isAvailable()) return state.SkipWithError("no text-recognition module or English data");
    timeRuns(state, recognizer);
}
BENCHMARK(BM_ScreenshotEndToEnd)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ScreenshotRecognisedAtOnce(benchmark::State& state)
{
    startApplication();
    auto recognizer = englishRecognizer();
    if (!recognizer->isAvailable()) return state.SkipWithError("no text-recognition module or English data");
    timeRuns(state, std::make_shared<RecordedRecognizer>(recognizer->recognizeLines(screenshot())));
}
BENCHMARK(BM_ScreenshotRecognisedAtOnce)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

// The OCR-to-translation pipeline: the requests it sends for the recognised blocks, how it maps the
// service's answer back onto the blocks, the elements it lays out over the image with their room to
// grow, colours and font sizes, the stages it logs, and its failures.

#include "translationpipeline/TranslationPipeline.h"

#include "annotation/AnnotationKind.h"
#include "annotation/Geometry.h"
#include "annotation/TranslatedBlock.h"
#include "fakes/FakePipelineTranslating.h"
#include "fakes/FakeTextRecognizer.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "ocr/TranslationDiagnostics.h"
#include "translation/TranslationDiagnosticRuns.h"
#include "translationpipeline/BackdropSampling.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tulvo {

namespace translation_pipeline_test {

using annotation::TranslatedTextLayout::Space;

TextBlock block(QString text, QRectF box, double lineHeight, std::optional<QString> marker = std::nullopt)
{
    TextBlock result;
    result.text = std::move(text);
    result.pixelBox = box;
    result.lineHeight = lineHeight;
    result.confidence = 1;
    result.marker = std::move(marker);
    return result;
}

// A white page of the given size with a black bar in the middle of each block, as thin as a line of
// text's strokes (dense bars would grey the ring of backdrop around a downscaled run).
QImage pageWithText(const std::vector<TextBlock>& blocks, int width = 1000, int height = 800)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (const auto& text : blocks)
        painter.fillRect(text.pixelBox.adjusted(10, 7, -10, -7), Qt::black);
    return image;
}

// A recognised line at the pixel box (x, y, width, height) of an image of `size`.
RecognizedLine line(const QString& text, double x, double y, double width, double height, QSizeF size)
{
    return {text,
            QRectF(x / size.width(), 1 - (y + height) / size.height(), width / size.width(),
                   height / size.height()),
            0.9f};
}

annotation::TranslatedBlock translatedBlock(const annotation::AnnotationElement& element)
{
    const auto* block = element.kind.translatedBlock();
    return block ? *block : annotation::TranslatedBlock{};
}

// One stage line of the log: its name and detail.
struct Stage {
    QString name;
    QString detail;
    bool operator==(const Stage&) const = default;
};

} // namespace translation_pipeline_test

namespace annotation::TranslatedTextLayout {
void PrintTo(const Space& space, std::ostream* out)
{
    *out << "top " << space.minTop << ", bottom " << space.maxBottom << ", left " << space.minLeft
         << ", right " << space.maxRight;
}
} // namespace annotation::TranslatedTextLayout

namespace translation_pipeline_test {

void PrintTo(const Stage& stage, std::ostream* out)
{
    *out << stage.name.toStdString() << ": " << stage.detail.toStdString();
}

class TranslationPipelineTest : public ::testing::Test {
protected:
    TranslationPipelineTest()
    {
        pipeline = std::make_unique<TranslationPipeline>(
            TranslationPipeline::Deps{mainQueue, executor, recognizer, nullptr, translator});
        run = TranslationDiagnostics::begin(QStringLiteral("test"), {}, {clock, logFolder.path()});
    }

    // Runs background work and main-queue work until neither has any left.
    void settle()
    {
        while (executor.runAll() > 0 || hasMainWork())
            mainQueue->runPending();
    }
    bool hasMainWork()
    {
        bool ran = false;
        mainQueue->async([&ran] { ran = true; });
        mainQueue->runPending();
        return ran && executor.pending() > 0;
    }

    QString log() const
    {
        QFile file(QDir(logFolder.path()).filePath(QString::fromLatin1(TranslationDiagnostics::kFileName)));
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll());
    }

    // The stage lines of this test's run, in order.
    std::vector<Stage> stages() const
    {
        static const QRegularExpression pattern(
            QStringLiteral(R"(run#(\d+) (\S+) +\+ *[-\d.]+ms  \x{0394} *[-\d.]+ms  (.*)$)"));
        std::vector<Stage> result;
        for (const QString& text : log().split(u'\n')) {
            const auto match = pattern.match(text);
            if (match.hasMatch() && match.captured(1).toLongLong() == run->id())
                result.push_back({match.captured(2), match.captured(3)});
        }
        return result;
    }

    // Translates the blocks with the run bound, as a caller does; the result lands in `result`.
    void translate(std::vector<TextBlock> blocks, QImage image, PartialTranslationHandler onPartial = {})
    {
        const TranslationDiagnostics::Binding binding(run);
        pipeline->translate(std::move(blocks), std::move(image), std::nullopt, true, std::move(onPartial),
                            [this](auto outcome) { result = std::move(outcome); });
    }

    QTemporaryDir logFolder;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    ManualExecutor executor;
    std::shared_ptr<FakeTextRecognizer> recognizer = std::make_shared<FakeTextRecognizer>();
    FakePipelineTranslating translator;
    std::shared_ptr<TranslationDiagnostics::Run> run;
    std::optional<std::expected<TranslationPipeline::Output, TranslationError>> result;
    std::unique_ptr<TranslationPipeline> pipeline;
};

} // namespace translation_pipeline_test

using namespace translation_pipeline_test;

TEST(TranslationPipelineSpace, RoomAroundARunBetweenItsNeighbours)
{
    const QSizeF image(1000, 800);
    const QRectF box(100, 100, 200, 20);
    const struct {
        const char* name;
        int index;
        std::vector<QRectF> runs;
        std::vector<QRectF> placed;
        Space room;
    } cases[] = {
        {"alone: 120 to the right, 50 down", 0, {box}, {}, {100, 170, 100, 420}},
        {"a later run below: the height is found above",
         0,
         {box, QRectF(100, 130, 200, 20)},
         {},
         {58, 128, 100, 420}},
        {"an earlier fitted box to the right: the width is found to the left",
         0,
         {box},
         {QRectF(350, 95, 100, 30)},
         {100, 170, 28, 348}},
        {"an obstacle over the box itself cuts nothing",
         0,
         {box},
         {QRectF(150, 90, 50, 40)},
         {100, 170, 100, 420}},
        {"an earlier run's own box is no obstacle",
         1,
         {QRectF(100, 130, 200, 20), box},
         {},
         {100, 170, 100, 420}},
        {"a box stored upside down", 0, {QRectF(100, 120, 200, -20)}, {}, {100, 170, 100, 420}},
        {"at the image's corner the room is found up and left",
         0,
         {QRectF(900, 780, 80, 20)},
         {},
         {730, 800, 872, 1000}},
        {"an obstacle sharing only the image's edge cuts nothing",
         0,
         {QRectF(100, 770, 200, 20)},
         {QRectF(0, 800, 1000, 50)},
         {730, 800, 100, 420}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TranslationPipeline::space(c.index, c.runs, image, c.placed, 20), c.room) << c.name;
    EXPECT_EQ(TranslationPipeline::space(1, {box}, image, {}, 20), Space{});
    // Without a line height the box's own height stands in.
    EXPECT_EQ(TranslationPipeline::space(0, {QRectF(100, 100, 200, 10)}, image, {}, 0),
              (Space{100, 135, 100, 360}));
}

TEST_F(TranslationPipelineTest, SendsEachBlocksBodyOnce)
{
    const std::vector<TextBlock> blocks{block(u"1. Introduction"_qs, QRectF(100, 100, 300, 20), 20, u"1."_qs),
                                        block(u"2. Stale marker"_qs, QRectF(100, 130, 300, 20), 20, u"3."_qs),
                                        block(u"Plain text"_qs, QRectF(100, 400, 300, 20), 20)};
    translate(blocks, pageWithText(blocks));
    ASSERT_EQ(translator.calls.size(), 1u);
    const auto& call = translator.calls.front();
    EXPECT_EQ(call.requests, (std::vector<TranslationRequest>{{u"0"_qs, u"Introduction"_qs},
                                                              {u"1"_qs, u"2. Stale marker"_qs},
                                                              {u"2"_qs, u"Plain text"_qs}}));
    EXPECT_EQ(call.options.detectionSample, u"1. Introduction\n3. 2. Stale marker\n\nPlain text"_qs);
    EXPECT_EQ(call.options.target, std::nullopt);
    EXPECT_EQ(call.options.configuration, std::nullopt);
    EXPECT_TRUE(call.options.userInitiated);
    EXPECT_TRUE(call.options.records);
    EXPECT_FALSE(call.options.onPartial);
}

TEST_F(TranslationPipelineTest, PartialTextsReachTheServiceOnlyForASingleBlock)
{
    QStringList heard;
    const auto listener = [&heard](const QString& text) { heard.push_back(text); };
    const auto one = block(u"Hello"_qs, QRectF(100, 100, 300, 20), 20);
    translate({one}, pageWithText({one}), listener);
    ASSERT_TRUE(translator.calls.back().options.onPartial);
    translator.calls.back().options.onPartial(u"Hal"_qs);
    EXPECT_EQ(heard, QStringList{u"Hal"_qs});

    translate({one, block(u"World"_qs, QRectF(100, 300, 300, 20), 20)}, pageWithText({one}), listener);
    EXPECT_FALSE(translator.calls.back().options.onPartial);
}

TEST_F(TranslationPipelineTest, MapsResultsBackOntoTheirBlocks)
{
    const std::vector<TextBlock> blocks{block(u"zero"_qs, QRectF(100, 100, 300, 20), 20),
                                        block(u"one"_qs, QRectF(100, 300, 300, 20), 20),
                                        block(u"two"_qs, QRectF(100, 500, 300, 20), 20)};
    translate(blocks, pageWithText(blocks));
    translator.answer({{u"2"_qs, u"two"_qs, u"zwei"_qs, u"en"_qs, u"de"_qs},
                       {u"0"_qs, u"zero"_qs, u"null"_qs, u"en"_qs, u"de"_qs},
                       {u"7"_qs, u"seven"_qs, u"sieben"_qs, u"en"_qs, u"de"_qs},
                       {u"2"_qs, u"two"_qs, u"ZWEI"_qs, u"en"_qs, u"de"_qs}});
    EXPECT_FALSE(result) << "answered before the layout";
    settle();
    ASSERT_TRUE(result && result->has_value());
    const auto& output = **result;
    // Block 1 has no result and keeps its text; the later of the two results for block 2 wins.
    EXPECT_EQ(output.translations, (QStringList{u"null"_qs, u"one"_qs, u"ZWEI"_qs}));
    EXPECT_EQ(output.blocks, blocks);
    EXPECT_EQ(output.pair, (TranslationLanguagePair{u"en"_qs, u"de"_qs}));
    EXPECT_EQ(output.engineName, u"Fake engine"_qs);
    EXPECT_EQ(output.providerID, u"fake"_qs);
    EXPECT_EQ(output.sourceText(), u"zero\n\none\n\ntwo"_qs);
    EXPECT_EQ(output.translatedText(), u"null\n\none\n\nZWEI"_qs);
    EXPECT_EQ(output.elements.size(), 3u);
}

TEST_F(TranslationPipelineTest, LaysOutOneElementPerBlockRun)
{
    // Two runs: three list items, then a paragraph in two blocks far below.
    const std::vector<TextBlock> blocks{block(u"1. Eggs"_qs, QRectF(100, 100, 300, 20), 20, u"1."_qs),
                                        block(u"2. Milk"_qs, QRectF(100, 125, 300, 20), 20, u"2."_qs),
                                        block(u"3. Bread"_qs, QRectF(100, 150, 300, 20), 20, u"3."_qs),
                                        block(u"Shop before noon"_qs, QRectF(100, 400, 400, 20), 20),
                                        block(u"on Monday."_qs, QRectF(100, 425, 400, 20), 20)};
    const QImage image = pageWithText(blocks);
    translate(blocks, image);
    translator.answerUpperCased();
    settle();
    ASSERT_TRUE(result && result->has_value());
    const auto& output = **result;
    EXPECT_EQ(output.translations.size(), 5);
    ASSERT_EQ(output.elements.size(), 2u);
    EXPECT_EQ(output.overflowCount, 0);

    const auto& list = output.elements[0];
    EXPECT_EQ(translatedBlock(list),
              (annotation::TranslatedBlock{u"1. Eggs\n2. Milk\n3. Bread"_qs, u"1. EGGS\n2. MILK\n3. BREAD"_qs,
                                           u"en"_qs, u"de"_qs, false, false, std::nullopt, false}));
    EXPECT_EQ(translatedBlock(output.elements[1]).target, u"SHOP BEFORE NOON\nON MONDAY."_qs);
    EXPECT_NE(list.id, output.elements[1].id);

    // Black text on white: the patch is the white bucket, the text dark (how dark depends on how the
    // strokes blend in the small grid).
    const annotation::RGBAColor paper{248 / 255.0, 248 / 255.0, 248 / 255.0, 1};
    EXPECT_LT(BackdropSampler::luminance(list.style.strokeColor), 0.05);
    annotation::AnnotationStyle expected;
    expected.strokeColor = list.style.strokeColor;
    expected.fillColor = paper;
    expected.fontSize = list.style.fontSize;
    expected.cornerRadius = 0;
    expected.textOutline = false;
    EXPECT_EQ(list.style, expected);
    EXPECT_DOUBLE_EQ(list.style.fontSize, 20 * 0.78);

    // The fitted box holds the run's box and stays clear of the later run.
    ASSERT_TRUE(list.geometry.asRect());
    const auto box = list.geometry.asRect()->toQt();
    EXPECT_TRUE(box.contains(QRectF(100, 100, 300, 70))) << box.x() << "," << box.y() << " " << box.width();
    EXPECT_LE(box.bottom(), 398);

    const std::vector<Stage> expectedStages{{u"service.done"_qs, u"5 result(s) via Fake engine"_qs},
                                            {u"layout.runs"_qs, u"5 block(s) \u2192 2 element(s)"_qs},
                                            {u"layout"_qs, u"2 element(s), 0 overflow(s)"_qs}};
    EXPECT_EQ(stages(), expectedStages);
    run->end(u"ok"_qs);
    EXPECT_TRUE(log().contains(u"fit="_qs));
    EXPECT_TRUE(log().contains(u"sample="_qs));
    // The log holds counts and names, never the text of the image or of its translation.
    for (const QString& text : {u"Eggs"_qs, u"EGGS"_qs, u"noon"_qs, u"NOON"_qs})
        EXPECT_FALSE(log().contains(text, Qt::CaseInsensitive)) << text.toStdString();
}

TEST_F(TranslationPipelineTest, StartsFittingAtTheRunsSmallestLineHeight)
{
    const struct {
        const char* name;
        double lineHeight;
        QString translation;
        double startingSize;
    } cases[] = {
        {"small text starts at the floor", 8, u"tiny"_qs, 8},
        {"Latin text", 30, u"Hallo"_qs, 30 * 0.78},
        {"CJK text", 30, u"\u4F60\u597D"_qs, 24.6},
    };
    for (const auto& c : cases) {
        const std::vector<TextBlock> blocks{
            block(u"Hi"_qs, QRectF(100, 100, 400, c.lineHeight), c.lineHeight)};
        const auto layout = TranslationPipeline::layout(blocks, {c.translation}, pageWithText(blocks),
                                                        {u"en"_qs, u"de"_qs}, nullptr);
        ASSERT_EQ(layout.elements.size(), 1u) << c.name;
        EXPECT_DOUBLE_EQ(layout.elements[0].style.fontSize, c.startingSize) << c.name;
        EXPECT_EQ(layout.overflows, 0) << c.name;
    }
}

TEST_F(TranslationPipelineTest, CountsRunsThatOverflowTheirRoom)
{
    // A long translation in a box hemmed in by the image's edges.
    const std::vector<TextBlock> blocks{block(u"Hi"_qs, QRectF(0, 0, 40, 20), 20)};
    const auto layout =
        TranslationPipeline::layout(blocks, {QString(u"A much longer translation "_qs).repeated(20)},
                                    pageWithText(blocks, 60, 40), {u"en"_qs, u"de"_qs}, nullptr);
    ASSERT_EQ(layout.elements.size(), 1u);
    EXPECT_EQ(layout.overflows, 1);
}

TEST_F(TranslationPipelineTest, ServiceErrorsPassUnchangedAndNothingIsLaidOut)
{
    const auto one = block(u"Hello"_qs, QRectF(100, 100, 300, 20), 20);
    translate({one}, pageWithText({one}));
    translator.fail(TranslationError::network(u"offline"_qs));
    EXPECT_EQ(executor.pending(), 0u);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, std::unexpected(TranslationError::network(u"offline"_qs)));
    EXPECT_TRUE(stages().empty());
}

TEST_F(TranslationPipelineTest, NoBlocksIsNothingToTranslate)
{
    translate({}, QImage(10, 10, QImage::Format_RGB32));
    EXPECT_TRUE(translator.calls.empty());
    EXPECT_FALSE(result) << "answered inside the call";
    mainQueue->runPending();
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, std::unexpected(TranslationError::nothingToTranslate()));
    EXPECT_TRUE(stages().empty());
}

TEST_F(TranslationPipelineTest, RunRecognisesThenTranslates)
{
    const QSizeF size(800, 600);
    recognizer->setLines(800, {line(u"Second paragraph"_qs, 50, 300, 300, 20, size),
                               line(u"First line"_qs, 50, 100, 300, 20, size),
                               line(u"   "_qs, 50, 500, 300, 20, size)});
    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        const TranslationDiagnostics::Binding binding(run);
        pipeline->run(image, std::nullopt, false, [this](auto outcome) { result = std::move(outcome); });
    }
    EXPECT_EQ(recognizer->lineCalls(), 0) << "recognised on the calling thread";
    executor.runAll();
    mainQueue->runPending();
    ASSERT_EQ(translator.calls.size(), 1u);
    EXPECT_EQ(
        translator.calls[0].requests,
        (std::vector<TranslationRequest>{{u"0"_qs, u"First line"_qs}, {u"1"_qs, u"Second paragraph"_qs}}));
    EXPECT_FALSE(translator.calls[0].options.userInitiated);
    translator.answerUpperCased();
    settle();
    ASSERT_TRUE(result && result->has_value());
    EXPECT_EQ((*result)->translatedText(), u"FIRST LINE\n\nSECOND PARAGRAPH"_qs);

    const auto logged = stages();
    ASSERT_GE(logged.size(), 3u);
    EXPECT_EQ(logged[0].name, u"ocr.begin"_qs);
    EXPECT_TRUE(logged[0].detail.startsWith(u"800x600px languages="_qs)) << logged[0].detail.toStdString();
    EXPECT_EQ(logged[1], (Stage{u"ocr.vision"_qs, u"3 line(s)"_qs}));
    EXPECT_EQ(logged[2], (Stage{u"ocr.group"_qs, u"2 block(s), 26 char(s)"_qs}));
}

TEST_F(TranslationPipelineTest, RunOnAnImageWithoutTextFailsAfterTheRecognition)
{
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        const TranslationDiagnostics::Binding binding(run);
        pipeline->run(image, std::nullopt, true, [this](auto outcome) { result = std::move(outcome); });
    }
    settle();
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, std::unexpected(TranslationError::nothingToTranslate()));
    EXPECT_TRUE(translator.calls.empty());
    const std::vector<Stage> expected{{u"ocr.begin"_qs, u"640x480px languages=zh-Hans,zh-Hant,en-US"_qs},
                                      {u"ocr.vision"_qs, u"0 line(s)"_qs},
                                      {u"ocr.group"_qs, u"0 block(s), 0 char(s)"_qs}};
    EXPECT_EQ(stages(), expected);
}

TEST_F(TranslationPipelineTest, NothingReachesTheCallerOnceThePipelineIsGone)
{
    const auto one = block(u"Hello"_qs, QRectF(100, 100, 300, 20), 20);
    translate({one}, pageWithText({one}));
    translator.answerUpperCased();
    // The layout is under way on the executor when the pipeline goes.
    ASSERT_EQ(executor.pending(), 1u);
    pipeline.reset();
    settle();
    EXPECT_FALSE(result);

    // Nor does an answer the service gives after that.
    pipeline = std::make_unique<TranslationPipeline>(
        TranslationPipeline::Deps{mainQueue, executor, recognizer, nullptr, translator});
    translate({one}, pageWithText({one}));
    pipeline.reset();
    translator.answerUpperCased();
    settle();
    EXPECT_FALSE(result);
    EXPECT_EQ(executor.pending(), 0u);
}

} // namespace tulvo

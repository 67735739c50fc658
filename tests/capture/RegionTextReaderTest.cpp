#include "capture/RegionTextReader.h"

#include "fakes/FakeCaptureCardEscapeWatcher.h"
#include "fakes/FakeTextRecognizer.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "livetext/LiveTextImageSupport.h"
#include "livetext/ScreenshotTextRecognition.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <thread>

namespace tulvo::region_text_reader_test {

using Outcome = RegionTextReader::Outcome;

// Finds the codes the test gives it in every picture.
class ScriptedCodes final : public CodeDetecting {
public:
    explicit ScriptedCodes(std::vector<DetectedCode> codes) : m_codes(std::move(codes)) {}
    std::vector<DetectedCode> detectCodes(const QImage&) override
    {
        std::scoped_lock lock(m_mutex);
        return m_codes;
    }

private:
    std::mutex m_mutex;
    std::vector<DetectedCode> m_codes;
};

struct Report {
    Outcome outcome;
    QString text;
    bool operator==(const Report&) const = default;
};

class RegionTextReaderTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 120;

    // A reader over a recognizer that reads `lines` in the region, a code reader that finds
    // `codes`, and a clipboard that takes writes when `clipboardTakes`.
    std::unique_ptr<RegionTextReader> makeReader(const std::vector<QString>& lines,
                                                 std::vector<DetectedCode> codes = {},
                                                 bool recognizerAvailable = true, bool clipboardTakes = true)
    {
        std::vector<RecognizedLine> recognized;
        for (const QString& line : lines)
            recognized.push_back({line, QRectF(0.1, 0.1, 0.5, 0.2), 0.9f});
        recognizer->setLines(kWidth, recognized);
        recognizer->setAvailable(recognizerAvailable);
        auto support = std::make_shared<LiveTextImageSupport>(
            std::make_shared<ImageAnalysisEngine>(recognizer, nullptr));
        recognition = std::make_shared<ScreenshotTextRecognition>(
            support, std::make_shared<ScriptedCodes>(std::move(codes)), mainQueue, executor);
        return makeReaderOver(recognition, clipboardTakes);
    }

    std::unique_ptr<RegionTextReader> makeReaderOver(std::shared_ptr<const ScreenshotTextRecognition> over,
                                                     bool clipboardTakes = true)
    {
        auto watcher = std::make_unique<FakeCaptureCardEscapeWatcher>();
        escape = watcher.get();
        return std::make_unique<RegionTextReader>(RegionTextReader::Deps{
            .recognition = std::move(over),
            .copyText =
                [this, clipboardTakes](const QString& text) {
                    offered.push_back(text);
                    return clipboardTakes;
                },
            .escape = std::move(watcher),
            .mainQueue = mainQueue,
            .log = [this](const QString& line) { logLines.push_back(line); },
        });
    }

    RegionTextReader::Done recordInto(std::vector<Report>& into)
    {
        return [&into](Outcome outcome, const QString& text) { into.push_back({outcome, text}); };
    }

    // Runs the recognition and then the way back.
    void settle()
    {
        executor.runAll();
        mainQueue->runPending();
    }

    static QImage region()
    {
        QImage image(kWidth, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    }

    static DetectedCode qr(const QString& payload)
    {
        return {payload, u"QRCode"_qs, QRectF(0.6, 0.1, 0.3, 0.8)};
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    ManualExecutor executor;
    std::shared_ptr<FakeTextRecognizer> recognizer = std::make_shared<FakeTextRecognizer>();
    std::shared_ptr<ScreenshotTextRecognition> recognition;
    FakeCaptureCardEscapeWatcher* escape = nullptr;
    std::vector<QString> offered;
    std::vector<QString> logLines;
    std::vector<Report> reports;
};

TEST_F(RegionTextReaderTest, EachWayOutIsReportedOnceAndOnlyACopiedTextClaimsACopy)
{
    struct Case {
        const char* name;
        std::vector<QString> lines;
        std::vector<DetectedCode> codes;
        bool recognizerAvailable;
        bool clipboardTakes;
        Report expected;
        // What the clipboard is offered; none: nothing.
        std::optional<QString> offered;
        bool logged;
    };
    const Case cases[] = {
        {"text and a QR code",
         {u"Invoice 2041"_qs, u"Total 18.00"_qs},
         {qr(u"https://example.com/i/2041"_qs)},
         true,
         true,
         {Outcome::copied, u"Invoice 2041\nTotal 18.00\nhttps://example.com/i/2041"_qs},
         u"Invoice 2041\nTotal 18.00\nhttps://example.com/i/2041"_qs,
         false},
        {"a QR code whose text the region shows",
         {u"Visit example.com"_qs},
         {qr(u"example.com"_qs)},
         true,
         true,
         {Outcome::copied, u"Visit example.com"_qs},
         u"Visit example.com"_qs,
         false},
        {"nothing to read", {}, {}, true, true, {Outcome::noText, {}}, std::nullopt, false},
        {"the recognizer cannot load",
         {u"unread"_qs},
         {},
         false,
         true,
         {Outcome::unavailable, {}},
         std::nullopt,
         true},
        {"only the QR code without the recognizer",
         {},
         {qr(u"WIFI:S:home;;"_qs)},
         false,
         true,
         {Outcome::copied, u"WIFI:S:home;;"_qs},
         u"WIFI:S:home;;"_qs,
         false},
        {"the clipboard refuses",
         {u"Invoice"_qs},
         {},
         true,
         false,
         {Outcome::notCopied, u"Invoice"_qs},
         u"Invoice"_qs,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        offered.clear();
        logLines.clear();
        reports.clear();
        auto reader = makeReader(c.lines, c.codes, c.recognizerAvailable, c.clipboardTakes);

        reader->read(region(), recordInto(reports));
        EXPECT_TRUE(reader->isReading());
        EXPECT_TRUE(escape->isWatching()) << "Escape does not give the reading up";
        mainQueue->runPending();
        EXPECT_TRUE(reports.empty()) << "reported before the recognition ran";
        settle();

        EXPECT_EQ(reports, std::vector<Report>{c.expected});
        EXPECT_EQ(offered, c.offered ? std::vector<QString>{*c.offered} : std::vector<QString>{});
        EXPECT_EQ(!logLines.empty(), c.logged);
        EXPECT_FALSE(reader->isReading());
        EXPECT_FALSE(escape->isWatching()) << "Escape stays grabbed";
    }
}

TEST_F(RegionTextReaderTest, ASlowReadingIsGivenUpAtTheTimeLimitAndItsLateAnswerDropped)
{
    auto reader = makeReader({u"Dense"_qs});
    reader->read(region(), recordInto(reports));

    clock->advance(RegionTextReader::kTimeLimitSeconds - 0.5);
    EXPECT_TRUE(reports.empty());
    clock->advance(0.5);
    EXPECT_EQ(reports, (std::vector<Report>{{Outcome::timedOut, {}}}));
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_TRUE(logLines[0].contains(u"took longer"_qs)) << logLines[0].toStdString();
    EXPECT_FALSE(escape->isWatching());

    // The recognizer finishes after all: nothing is copied and nothing more reported.
    settle();
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_TRUE(offered.empty());
}

TEST_F(RegionTextReaderTest, EscapeOrANewReadingGivesTheRunningOneUp)
{
    auto reader = makeReader({u"Hello"_qs});
    reader->read(region(), recordInto(reports));
    ASSERT_TRUE(escape->pressEscape());
    EXPECT_EQ(reports, (std::vector<Report>{{Outcome::cancelled, {}}}));
    EXPECT_FALSE(escape->isWatching());

    std::vector<Report> second;
    reader->read(region(), recordInto(reports));
    reader->read(region(), recordInto(second));
    EXPECT_EQ(reports, (std::vector<Report>{{Outcome::cancelled, {}}, {Outcome::cancelled, {}}}));
    EXPECT_TRUE(escape->isWatching());
    settle();

    // Only the last reading copies; the answers of the ones given up are dropped.
    EXPECT_EQ(second, (std::vector<Report>{{Outcome::copied, u"Hello"_qs}}));
    EXPECT_EQ(offered, std::vector<QString>{u"Hello"_qs});
    EXPECT_EQ(reports.size(), 2u);
    // Nothing left to cancel, and the time limit of a reading that ended does not fire.
    EXPECT_FALSE(reader->cancel());
    clock->advance(RegionTextReader::kTimeLimitSeconds);
    EXPECT_EQ(second.size(), 1u);
}

TEST_F(RegionTextReaderTest, AReadingGivenUpStopsItsRecognitionAndTheNextOneDoesNotWaitBehindIt)
{
    struct Case {
        const char* name;
        // Gives the running reading up; none: the next reading does.
        std::function<void()> giveUp;
        Outcome outcome;
    };
    const Case cases[] = {
        {"Escape", [this] { ASSERT_TRUE(escape->pressEscape()); }, Outcome::cancelled},
        {"the time limit", [this] { clock->advance(RegionTextReader::kTimeLimitSeconds); },
         Outcome::timedOut},
        {"a newer reading", nullptr, Outcome::cancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One recognition at a time, as on the recognition thread; the first one runs until stopped.
        recognizer = std::make_shared<FakeTextRecognizer>();
        recognizer->setOneAtATime(true);
        recognizer->holdNextUntilStopped();
        auto reader = makeReader({u"Hello"_qs});
        std::vector<Report> first;
        std::vector<Report> second;

        reader->read(region(), recordInto(first));
        std::thread slow([this] { executor.runNext(); });
        EXPECT_TRUE(recognizer->waitUntilHeld(1));
        if (c.giveUp) c.giveUp();
        reader->read(region(), recordInto(second));
        // Runs here once the first recognition has given up its turn.
        executor.runNext();
        slow.join();
        mainQueue->runPending();

        EXPECT_EQ(recognizer->lineStops(), (std::vector<bool>{true, false}))
            << "the recognition of the reading given up was not stopped";
        EXPECT_EQ(first, (std::vector<Report>{{c.outcome, {}}}));
        EXPECT_EQ(second, (std::vector<Report>{{Outcome::copied, u"Hello"_qs}}));
    }
}

TEST_F(RegionTextReaderTest, WithoutTextRecognitionTheReadingSaysSoFromTheMainQueue)
{
    auto reader = makeReaderOver(nullptr);
    reader->read(region(), recordInto(reports));
    EXPECT_TRUE(reports.empty()) << "reported from inside read()";
    mainQueue->runPending();

    EXPECT_EQ(reports, (std::vector<Report>{{Outcome::unavailable, {}}}));
    EXPECT_TRUE(offered.empty());
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_TRUE(logLines[0].contains(u"not available"_qs)) << logLines[0].toStdString();
}

TEST_F(RegionTextReaderTest, OnceTheReaderIsGoneNothingIsCopiedOrReported)
{
    auto reader = makeReader({u"Hello"_qs});
    reader->read(region(), recordInto(reports));
    executor.runAll();
    reader.reset();
    mainQueue->runPending();
    clock->advance(RegionTextReader::kTimeLimitSeconds);

    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(offered.empty());
}

} // namespace tulvo::region_text_reader_test

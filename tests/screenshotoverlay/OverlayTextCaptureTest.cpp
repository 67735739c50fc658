#include "screenshotoverlay/OverlayTextCapture.h"

#include "OverlayTestSupport.h"
#include "fakes/FakeOverlayDesktop.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"

#include <QImage>

#include <gtest/gtest.h>

#include <mutex>

namespace tulvo::overlay_text_capture_test {

// Answers every recognition with one outcome and keeps the pictures it was given, decoded.
class ScriptedRecognizer final : public TextRecognizing {
public:
    explicit ScriptedRecognizer(OCROutcome outcome) : m_outcome(std::move(outcome)) {}

    OCROutcome recognizeText(const QByteArray& imageData) override
    {
        std::scoped_lock lock(m_mutex);
        m_seen.push_back(QImage::fromData(imageData, "PNG"));
        return m_outcome;
    }
    std::vector<RecognizedLine> recognizeLines(const QImage&) override { return {}; }
    bool isAvailable() const override { return true; }

    std::vector<QImage> seen() const
    {
        std::scoped_lock lock(m_mutex);
        return m_seen;
    }

private:
    mutable std::mutex m_mutex;
    OCROutcome m_outcome;
    std::vector<QImage> m_seen;
};

struct Reports {
    std::vector<QString> texts;
    std::vector<overlay_testing::Outcome> finishes;

    ScreenshotOverlay::Callbacks callbacks()
    {
        ScreenshotOverlay::Callbacks callbacks;
        callbacks.onTextCaptured = [this](const QString& text) { texts.push_back(text); };
        callbacks.onFinish = [this](const AnnotationResult& result, const std::optional<QRectF>& rect) {
            finishes.push_back({result, rect});
        };
        return callbacks;
    }
    std::size_t count() const { return texts.size() + finishes.size(); }
};

class OverlayTextCaptureTest : public ::testing::Test {
protected:
    OverlayServices services(std::shared_ptr<TextRecognizing> recognizer)
    {
        return OverlayServices{.mainQueue = mainQueue,
                               .desktop = desktop,
                               .recognizer = std::move(recognizer),
                               .executor = &executor};
    }

    // Runs the recognition and then the way back.
    void settle()
    {
        while (executor.runNext()) {
        }
        mainQueue->runPending();
    }

    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(std::make_shared<ManualClock>());
    ManualExecutor executor;
    std::shared_ptr<FakeOverlayDesktop> desktop = std::make_shared<FakeOverlayDesktop>();
    QImage region = overlay_testing::pattern(QSize(120, 40));
    Reports reports;
    std::vector<QString> logLines;
};

TEST_F(OverlayTextCaptureTest, EachOutcomeIsReportedAndOnlyAFoundAndCopiedTextClaimsACopy)
{
    struct Case {
        const char* name;
        OCROutcome outcome;
        bool clipboardTakes;
        // What is copied (none: nothing), what onTextCaptured gets (none: not called), whether a
        // cancel is reported, whether the user hears a beep.
        std::optional<QString> copied;
        std::optional<QString> reported;
        bool cancelled;
        bool beep;
    };
    const Case cases[] = {
        {"text found", OCROutcome::recognized(u"  Invoice 2041\nTotal 18.00 \n"_qs), true,
         u"Invoice 2041\nTotal 18.00"_qs, u"Invoice 2041\nTotal 18.00"_qs, false, false},
        {"no text in the region", OCROutcome::recognized(u" \n\t"_qs), true, std::nullopt, u""_qs, false, false},
        {"the recognition failed", OCROutcome::failed(), true, std::nullopt, u""_qs, false, true},
        {"the clipboard refuses the text", OCROutcome::recognized(u"Invoice"_qs), false, u"Invoice"_qs,
         std::nullopt, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop = std::make_shared<FakeOverlayDesktop>();
        desktop->clipboardTakesWrites = c.clipboardTakes;
        reports = {};
        auto recognizer = std::make_shared<ScriptedRecognizer>(c.outcome);
        OverlayTextCapture capture(services(recognizer));

        ASSERT_TRUE(capture.start(region, reports.callbacks(), [this](const QString& line) { logLines.push_back(line); }));
        settle();

        ASSERT_EQ(recognizer->seen().size(), 1u);
        EXPECT_EQ(recognizer->seen()[0].convertToFormat(QImage::Format_RGB32), region);
        EXPECT_EQ(desktop->copiedTexts, c.copied ? std::vector<QString>{*c.copied} : std::vector<QString>{});
        EXPECT_EQ(reports.texts, c.reported ? std::vector<QString>{*c.reported} : std::vector<QString>{});
        ASSERT_EQ(reports.finishes.size(), c.cancelled ? 1u : 0u);
        if (c.cancelled) {
            EXPECT_TRUE(reports.finishes[0].result.isCancelled());
            EXPECT_FALSE(reports.finishes[0].rect);
        }
        EXPECT_EQ(desktop->beeps, c.beep ? 1 : 0);
    }
}

TEST_F(OverlayTextCaptureTest, WithoutARecognizerTheUserHearsABeepAndNoTextIsReported)
{
    OverlayTextCapture capture(services(nullptr));
    ASSERT_TRUE(capture.start(region, reports.callbacks(), [this](const QString& line) { logLines.push_back(line); }));
    EXPECT_EQ(reports.count(), 0u) << "reported from inside start()";
    settle();

    EXPECT_EQ(reports.texts, std::vector<QString>{QString()});
    EXPECT_EQ(desktop->beeps, 1);
    EXPECT_TRUE(desktop->copiedTexts.empty());
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_TRUE(logLines[0].contains(u"not available"_qs)) << logLines[0].toStdString();
}

TEST_F(OverlayTextCaptureTest, TheRecognitionRunsOnTheExecutorAndTheOutcomeComesFromTheMainQueue)
{
    auto recognizer = std::make_shared<ScriptedRecognizer>(OCROutcome::recognized(u"Hello"_qs));
    OverlayTextCapture capture(services(recognizer));
    ASSERT_TRUE(capture.start(region, reports.callbacks()));

    mainQueue->runPending();
    EXPECT_TRUE(recognizer->seen().empty()) << "recognized on the main thread";
    ASSERT_TRUE(executor.runNext());
    EXPECT_EQ(recognizer->seen().size(), 1u);
    EXPECT_EQ(reports.count(), 0u) << "reported from the executor's thread";
    EXPECT_TRUE(desktop->copiedTexts.empty()) << "copied from the executor's thread";
    mainQueue->runPending();
    EXPECT_EQ(reports.texts, std::vector<QString>{u"Hello"_qs});
}

TEST_F(OverlayTextCaptureTest, ASecondStartDoesNothing)
{
    auto recognizer = std::make_shared<ScriptedRecognizer>(OCROutcome::recognized(u"Hello"_qs));
    OverlayTextCapture capture(services(recognizer));
    ASSERT_TRUE(capture.start(region, reports.callbacks()));
    EXPECT_FALSE(capture.start(overlay_testing::pattern(QSize(10, 10)), reports.callbacks()));
    settle();
    // Also after the first one has reported.
    EXPECT_FALSE(capture.start(region, reports.callbacks()));
    settle();

    EXPECT_EQ(recognizer->seen().size(), 1u);
    EXPECT_EQ(reports.texts, std::vector<QString>{u"Hello"_qs});
    EXPECT_EQ(desktop->copiedTexts, std::vector<QString>{u"Hello"_qs});
    EXPECT_TRUE(capture.started());
}

TEST_F(OverlayTextCaptureTest, OnceTheOverlayIsGoneNothingIsCopiedOrReported)
{
    auto recognizer = std::make_shared<ScriptedRecognizer>(OCROutcome::recognized(u"Hello"_qs));
    auto capture = std::make_unique<OverlayTextCapture>(services(recognizer));
    ASSERT_TRUE(capture->start(region, reports.callbacks()));
    // Closed while the recognition runs.
    ASSERT_TRUE(executor.runNext());
    capture.reset();
    mainQueue->runPending();

    EXPECT_EQ(reports.count(), 0u);
    EXPECT_TRUE(desktop->copiedTexts.empty());
    EXPECT_EQ(desktop->beeps, 0);
}

TEST_F(OverlayTextCaptureTest, TheOwnerMayCloseTheOverlayFromInsideTheReport)
{
    for (const bool clipboardTakes : {true, false}) {
        SCOPED_TRACE(clipboardTakes ? "reported text" : "reported cancel");
        desktop->clipboardTakesWrites = clipboardTakes;
        auto recognizer = std::make_shared<ScriptedRecognizer>(OCROutcome::recognized(u"Hello"_qs));
        auto capture = std::make_unique<OverlayTextCapture>(services(recognizer));
        int closed = 0;
        ScreenshotOverlay::Callbacks callbacks;
        // As the session does: any outcome closes the overlay, which owns the capture.
        callbacks.onTextCaptured = [&](const QString&) { capture.reset(), ++closed; };
        callbacks.onFinish = [&](const AnnotationResult&, const std::optional<QRectF>&) { capture.reset(), ++closed; };
        ASSERT_TRUE(capture->start(region, std::move(callbacks)));
        settle();
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(capture, nullptr);
    }
}

} // namespace tulvo::overlay_text_capture_test

#include "livetext/ScreenshotTextRecognition.h"

#include "LiveTextTesting.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/QRCodeImages.h"
#include "livetext/LiveTextImageSupport.h"
#include "platform/zxing/ZXingCodeDetector.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace tulvo::testing {

namespace screenshot_text_test {

// The EAN-13 barcode of `digits` (13 digits, check digit included), as its 95 modules.
QString ean13Modules(const char* digits)
{
    static const char* const left[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                         "0110001", "0101111", "0111011", "0110111", "0001011"};
    static const char* const parity[10] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                           "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};
    auto rightCode = [](int digit) {
        QString code = QString::fromLatin1(left[digit]);
        for (QChar& c : code)
            c = c == u'0' ? u'1' : u'0';
        return code;
    };
    QString modules = u"101"_qs;
    const int first = digits[0] - '0';
    for (int i = 1; i <= 6; ++i) {
        const int digit = digits[i] - '0';
        if (parity[first][i - 1] == 'L') {
            modules += QString::fromLatin1(left[digit]);
        } else {
            QString code = rightCode(digit);
            std::reverse(code.begin(), code.end());
            modules += code;
        }
    }
    modules += u"01010"_qs;
    for (int i = 7; i <= 12; ++i)
        modules += rightCode(digits[i] - '0');
    modules += u"101"_qs;
    return modules;
}

// An image with an EAN-13 barcode and nothing else.
QImage ean13Image()
{
    const QString modules = ean13Modules("4006381333931");
    constexpr int moduleWidth = 3;
    QImage image = whiteImage(static_cast<int>(modules.size()) * moduleWidth + 80, 140);
    QPainter painter(&image);
    for (qsizetype i = 0; i < modules.size(); ++i)
        if (modules[i] == u'1')
            painter.fillRect(40 + static_cast<int>(i) * moduleWidth, 20, moduleWidth, 100, Qt::black);
    return image;
}

} // namespace screenshot_text_test

TEST(ScreenshotTextRecognitionMerge, JoinsTheTranscriptWithTheCodesItDoesNotShow)
{
    struct Case {
        const char* name;
        QString transcript;
        QStringList payloads;
        QString expected;
    };
    const std::vector<Case> cases{
        {"a payload equal to the only word", u"hello\n"_qs, {u"hello"_qs}, u"hello"_qs},
        {"the same payload twice is listed once", u""_qs, {u"x"_qs, u"x"_qs, u"y"_qs}, u"x\ny"_qs},
        {"a payload of spaces is dropped", u"text"_qs, {u"   "_qs}, u"text"_qs},
        {"a payload within a longer line",
         u"see https://tulvo.app/x for more"_qs,
         {u"https://tulvo.app/x"_qs},
         u"see https://tulvo.app/x for more"_qs},
        {"payloads are trimmed and follow the transcript",
         u"  Menu \n"_qs,
         {u" https://a.example \n"_qs},
         u"Menu\nhttps://a.example"_qs},
        {"a transcript of white space counts as none", u" \n\t"_qs, {u"code"_qs}, u"code"_qs},
        {"neither text nor codes", u""_qs, {}, u""_qs},
        {"text without codes keeps its inner lines", u"\nfirst\n\nsecond\n"_qs, {}, u"first\n\nsecond"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScreenshotTextRecognition::mergedText(c.transcript, c.payloads), c.expected);
    }
}

class ScreenshotTextRecognitionTest : public ::testing::Test {
protected:
    // Runs the background work and the main queue until neither has anything left.
    void drain()
    {
        do {
            queue->runPending();
        } while (background.runNext());
        queue->runPending();
    }

    // A recognition over the fake recognizer (text) and the real code reader, or without text
    // recognition when `withEngine` is false (the optional module is missing).
    ScreenshotTextRecognition recognition(bool withEngine = true)
    {
        auto engine = withEngine ? std::make_shared<ImageAnalysisEngine>(recognizer, codes) : nullptr;
        return ScreenshotTextRecognition(std::make_shared<LiveTextImageSupport>(engine), codes, queue,
                                         background);
    }

    std::shared_ptr<FakeTextRecognizer> recognizer = std::make_shared<FakeTextRecognizer>();
    std::shared_ptr<CodeDetecting> codes = std::make_shared<ZXingCodeDetector>();
    std::shared_ptr<ManualMainQueue> queue =
        std::make_shared<ManualMainQueue>(std::make_shared<ManualClock>());
    ManualExecutor background;
    Lifetime lifetime;
};

TEST_F(ScreenshotTextRecognitionTest, FindsAQRCodeWithItsPayloadAndBoxFromTheLowerLeft)
{
    using namespace screenshot_text_test;
    // The code in the upper left quarter of a 400 x 400 image.
    QImage image = whiteImage(400, 400);
    drawCode(image, urlCode, {20, 20}, 6); // 150 px: rows 20..170 from the top
    const auto subject = recognition();

    std::optional<std::vector<ScreenshotTextRecognition::RecognizedQRCode>> found;
    subject.qrCodes(image, lifetime, [&](auto codes) { found = std::move(codes); });
    ASSERT_TRUE(background.runNext());
    EXPECT_FALSE(found) << "the answer comes on the main queue";
    queue->runPending();
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 1u);
    EXPECT_EQ(found->front().payload, u"https://tulvo.app/x"_qs);
    const QRectF box = found->front().normalizedBox;
    const double module = 6.0 / 400.0;
    EXPECT_NEAR(box.left(), 20.0 / 400, module);
    EXPECT_NEAR(box.right(), 170.0 / 400, module);
    // Measured from the bottom: the code's lower edge is 230 px above it.
    EXPECT_NEAR(box.top(), 230.0 / 400, module);
    EXPECT_NEAR(box.bottom(), 380.0 / 400, module);

    std::optional<QStringList> payloads;
    subject.qrPayloads(image, lifetime, [&](QStringList list) { payloads = std::move(list); });
    drain();
    EXPECT_EQ(payloads, QStringList{u"https://tulvo.app/x"_qs});
}

TEST_F(ScreenshotTextRecognitionTest, ABarcodeThatIsNoQRCodeYieldsNoCode)
{
    const QImage image = screenshot_text_test::ean13Image();
    const auto read = codes->detectCodes(image);
    ASSERT_EQ(read.size(), 1u) << "the code reader reads the barcode";
    EXPECT_EQ(read.front().format, u"EAN-13"_qs);

    const auto subject = recognition();
    std::optional<std::vector<ScreenshotTextRecognition::RecognizedQRCode>> found;
    subject.qrCodes(image, lifetime, [&](auto list) { found = std::move(list); });
    std::optional<std::optional<QString>> text;
    subject.plainText(image, std::nullopt, lifetime, [&](std::optional<QString> t) { text = std::move(t); });
    drain();
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->empty());
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, std::nullopt);
}

TEST_F(ScreenshotTextRecognitionTest, PlainTextJoinsTheAnalysisWithTheCodesOfTheImage)
{
    using namespace screenshot_text_test;
    QImage image = whiteImage(400, 400);
    drawCode(image, urlCode, {200, 200}, 6);
    recognizer->setLines(400, {{u"Scan me"_qs, {0.05, 0.8, 0.3, 0.1}, 0.9f},
                               {u"for the menu"_qs, {0.05, 0.7, 0.3, 0.1}, 0.9f}});
    const auto subject = recognition();

    std::optional<ImageAnalysis> analysis;
    bool analysed = false;
    subject.analysis(image, lifetime, [&](std::optional<ImageAnalysis> result) {
        analysed = true;
        analysis = std::move(result);
    });
    drain();
    ASSERT_TRUE(analysed);
    ASSERT_TRUE(analysis);
    EXPECT_EQ(ScreenshotTextRecognition::transcript(*analysis), u"Scan me\nfor the menu"_qs);

    std::optional<std::optional<QString>> text;
    subject.plainText(image, analysis, lifetime, [&](std::optional<QString> t) { text = std::move(t); });
    drain();
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, u"Scan me\nfor the menu\nhttps://tulvo.app/x"_qs);

    std::optional<std::optional<QString>> captured;
    subject.capturePlainText(image, lifetime, [&](std::optional<QString> t) { captured = std::move(t); });
    drain();
    ASSERT_TRUE(captured);
    EXPECT_EQ(*captured, *text);
}

TEST_F(ScreenshotTextRecognitionTest, AnImageWithoutTextOrCodesGivesNothing)
{
    const auto subject = recognition();
    const QImage blank = whiteImage(300, 200);
    std::optional<std::optional<QString>> text;
    subject.capturePlainText(blank, lifetime, [&](std::optional<QString> t) { text = std::move(t); });
    drain();
    ASSERT_TRUE(text) << "an empty result is still answered";
    EXPECT_EQ(*text, std::nullopt);
}

TEST_F(ScreenshotTextRecognitionTest, WithoutTextRecognitionThereIsNoAnalysisButQRCodesAreStillRead)
{
    using namespace screenshot_text_test;
    QImage image = whiteImage(400, 400);
    drawCode(image, urlCode, {100, 100}, 6);
    recognizer->setLines(400, {{u"never read"_qs, {0.05, 0.8, 0.3, 0.1}, 0.9f}});
    const auto subject = recognition(false);
    EXPECT_FALSE(subject.isSupported());

    bool analysed = false;
    std::optional<ImageAnalysis> analysis{ImageAnalysis{}};
    subject.analysis(image, lifetime, [&](std::optional<ImageAnalysis> result) {
        analysed = true;
        analysis = std::move(result);
    });
    std::optional<std::optional<QString>> text;
    subject.plainText(image, std::nullopt, lifetime, [&](std::optional<QString> t) { text = std::move(t); });
    std::optional<std::optional<QString>> captured;
    subject.capturePlainText(image, lifetime, [&](std::optional<QString> t) { captured = std::move(t); });
    drain();
    ASSERT_TRUE(analysed);
    EXPECT_EQ(analysis, std::nullopt);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, u"https://tulvo.app/x"_qs);
    ASSERT_TRUE(captured);
    EXPECT_EQ(*captured, u"https://tulvo.app/x"_qs);
    EXPECT_EQ(recognizer->lineCalls(), 0);
}

TEST_F(ScreenshotTextRecognitionTest, AStoppedCaptureStopsTheRecognitionAndGivesNothing)
{
    enum class Stop { never, beforeItStarts, whileRecognizing };
    struct Case {
        const char* name;
        Stop stop;
        std::optional<QString> expected;
        // Per line recognition: whether it saw its stop.
        std::vector<bool> lineStops;
    };
    const Case cases[] = {
        {"never stopped", Stop::never, u"Scan me\nhttps://tulvo.app/x"_qs, {false}},
        {"stopped before it starts", Stop::beforeItStarts, std::nullopt, {}},
        {"stopped while recognizing", Stop::whileRecognizing, std::nullopt, {true}},
    };
    using namespace screenshot_text_test;
    QImage image = whiteImage(400, 400);
    drawCode(image, urlCode, {200, 200}, 6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recognizer = std::make_shared<FakeTextRecognizer>();
        recognizer->setLines(400, {{u"Scan me"_qs, {0.05, 0.8, 0.3, 0.1}, 0.9f}});
        std::stop_source stop;
        if (c.stop == Stop::whileRecognizing) recognizer->setOnRecognize([&stop] { stop.request_stop(); });
        const auto subject = recognition();

        std::optional<std::optional<QString>> captured;
        subject.capturePlainText(
            image, lifetime, [&](std::optional<QString> t) { captured = std::move(t); }, stop.get_token());
        if (c.stop == Stop::beforeItStarts) stop.request_stop();
        drain();

        ASSERT_TRUE(captured) << "a stopped capture is still answered";
        EXPECT_EQ(*captured, c.expected);
        EXPECT_EQ(recognizer->lineStops(), c.lineStops);
    }
}

TEST_F(ScreenshotTextRecognitionTest, AnAnswerForACallerThatIsGoneIsDropped)
{
    const auto subject = recognition();
    auto caller = std::make_unique<Lifetime>();
    bool answered = false;
    subject.capturePlainText(whiteImage(50, 50), *caller, [&](std::optional<QString>) { answered = true; });
    ASSERT_TRUE(background.runNext());
    caller.reset();
    drain();
    EXPECT_FALSE(answered);
}

} // namespace tulvo::testing

// The history's text recognition and Live Text in the preview read a clip's picture once between
// them, whichever comes first, through the application's own recognizer over a counting engine.

#include "LiveTextTesting.h"
#include "core/UTI.h"
#include "fakes/InMemoryClipStore.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/WidgetTestApplication.h"
#include "livetext/ImageAnalysisOverlayView.h"
#include "livetext/LiveTextImageAnalyzer.h"
#include "ocr/OCRCoordinator.h"
#include "ocr/RecognitionCache.h"
#include "ocr/TextRecognizer.h"
#include "platform/OCREngine.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

namespace tulvo::testing {

namespace shared_picture_recognition_test {

// Reads two lines in every picture and counts its readings by image size.
class CountingEngine final : public OCREngine {
public:
    std::optional<QStringList> installedLanguages() override { return QStringList{u"eng"_qs}; }
    std::expected<std::vector<OCREngineLine>, OCREngineError>
    recognize(const QImage& image, const QStringList&, std::stop_token) override
    {
        ++reads;
        const int half = image.height() / 2;
        return std::vector<OCREngineLine>{{u"Hello"_qs, QRect(0, 0, image.width(), half), 0.9f},
                                          {u"World"_qs, QRect(0, half, image.width() / 2, half), 0.8f}};
    }

    std::atomic<int> reads = 0;
};

QImage pictureOf(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

QByteArray pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace shared_picture_recognition_test

using namespace shared_picture_recognition_test;

class SharedPictureRecognitionTest : public ::testing::Test {
protected:
    SharedPictureRecognitionTest()
    {
        ClipItem clip;
        clip.id = 1;
        clip.kind = ClipKind::image;
        clip.contentHash = hash;
        clip.createdAt = clip.updatedAt = clip.lastUsedAt = 1000.0;
        store->add(clip, {Representation{UTI::png, pngOf(pictureOf(full))}});
    }

    void drain()
    {
        do {
            mainQueue.runPending();
        } while (background.runNext());
    }

    // The history's recognition of every pending clip.
    void recognizeHistory()
    {
        OCRCoordinator coordinator(store, recognizer, true, mainQueue, background);
        coordinator.start();
        drain();
    }

    // Live Text over the picture as the preview shows it.
    void showInPreview(QSize shownSize)
    {
        analyzer.analyze(pictureOf(shownSize), overlay.get(), {}, RecognitionKey{hash, full});
        drain();
    }

    QStringList shownLines() const
    {
        QStringList lines;
        if (overlay->analysis()) {
            for (const RecognizedLine& line : overlay->analysis()->lines)
                lines.append(line.text);
        }
        return lines;
    }

    QApplication* app = widgetApplication();
    const QString hash = u"9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08"_qs;
    const QSize full{400, 200};
    QTemporaryDir logs;
    std::shared_ptr<InMemoryClipStore> store = std::make_shared<InMemoryClipStore>();
    std::shared_ptr<CountingEngine> engine = std::make_shared<CountingEngine>();
    std::shared_ptr<TextRecognizer> recognizer = std::make_shared<TextRecognizer>(
        engine, std::make_shared<ManualClock>(), QStringList{u"en-US"_qs},
        TextRecognizerEnvironment{nullptr, logs.path(), std::make_shared<RecognitionCache>()});
    ManualMainQueue mainQueue{std::make_shared<ManualClock>()};
    ManualExecutor background;
    std::unique_ptr<LocalizationManager> texts = shippedLocalization();
    std::unique_ptr<ImageAnalysisOverlayView> overlay = std::make_unique<ImageAnalysisOverlayView>(*texts);
    LiveTextImageAnalyzer analyzer{std::make_shared<ImageAnalysisEngine>(recognizer, nullptr), mainQueue,
                                   background};
};

TEST_F(SharedPictureRecognitionTest, LiveTextUsesWhatTheHistoryReadAtEverySizeItShowsThePicture)
{
    recognizeHistory();
    ASSERT_EQ(engine->reads, 1);
    ASSERT_EQ(store->ocrStatus(1), std::optional<OCRStatus>(OCRStatus::done));

    for (const QSize shown : {full, QSize(100, 50)}) {
        showInPreview(shown);
        EXPECT_EQ(shownLines(), (QStringList{u"Hello"_qs, u"World"_qs}));
        // Unit boxes: the same place on the picture whatever its size on screen.
        EXPECT_EQ(overlay->analysis()->lines.at(1).normalizedBox, QRectF(0, 0, 0.5, 0.5));
    }
    EXPECT_EQ(engine->reads, 1);
}

TEST_F(SharedPictureRecognitionTest, TheHistoryUsesWhatLiveTextReadOfThePictureItself)
{
    showInPreview(full);
    ASSERT_EQ(shownLines(), (QStringList{u"Hello"_qs, u"World"_qs}));
    ASSERT_EQ(engine->reads, 1);

    recognizeHistory();
    EXPECT_EQ(engine->reads, 1);
    EXPECT_EQ(store->ocrStatus(1), std::optional<OCRStatus>(OCRStatus::done));
    const auto written = store->calls(InMemoryClipStore::Operation::setOCRResult);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].key, std::optional<QString>(u"Hello\nWorld"_qs));
}

} // namespace tulvo::testing

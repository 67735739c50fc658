// A copied picture's text is recognised once between the history's text recognition and Live Text
// in the image preview, whichever comes first and whether the preview shows the picture whole or
// through a reduced display copy: the application's recognizer and picture cache over an engine that
// counts its readings, the history's coordinator over an in-memory store, and the preview pane fed
// as the panel feeds it (the clip's content hash, the picture's full pixel size).

#include "core/UTI.h"
#include "fakes/InMemoryClipStore.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/WidgetTestApplication.h"
#include "livetext/ImageAnalysisOverlayView.h"
#include "livetext/LiveTextImageSupport.h"
#include "localization/Localization.h"
#include "ocr/OCRCoordinator.h"
#include "ocr/RecognitionCache.h"
#include "ocr/TextRecognizer.h"
#include "platform/OCREngine.h"
#include "previews/ImagePreviewPane.h"
#include "previews/PreviewServices.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace tulvo::testing {

namespace preview_recognition_sharing_test {

// Reads one line across the upper half of every image and counts its readings.
class CountingEngine final : public OCREngine {
public:
    std::optional<QStringList> installedLanguages() override { return QStringList{u"eng"_qs}; }
    std::expected<std::vector<OCREngineLine>, OCREngineError>
    recognize(const QImage& image, const QStringList&, std::stop_token) override
    {
        ++reads;
        return std::vector<OCREngineLine>{{text, QRect(0, 0, image.width(), image.height() / 2), 0.9f}};
    }

    std::atomic<int> reads = 0;
    // Set before any reading starts.
    QString text = u"Hello"_qs;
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

} // namespace preview_recognition_sharing_test

using namespace preview_recognition_sharing_test;

class PreviewRecognitionSharingTest : public ::testing::Test {
protected:
    PreviewRecognitionSharingTest()
    {
        addClip(1, hash, full);
        addClip(2, otherHash, full);
        services.mainQueue = mainQueue;
        services.executor = executor;
        services.clock = clock;
        services.texts = texts.get();
        services.liveText = std::make_shared<LiveTextImageSupport>(
            std::make_shared<ImageAnalysisEngine>(recognizer, nullptr));
        pane = std::make_unique<ImagePreviewPane>(services);
        pane->resize(600, 400);
        pane->show();
    }

    void addClip(std::int64_t id, const QString& contentHash, QSize size)
    {
        ClipItem clip;
        clip.id = id;
        clip.kind = ClipKind::image;
        clip.contentHash = contentHash;
        clip.createdAt = clip.updatedAt = clip.lastUsedAt = 1000.0 + double(id);
        store->add(clip, {Representation{UTI::png, pngOf(pictureOf(size))}});
    }

    void drain()
    {
        do {
            mainQueue->runPending();
        } while (executor->runNext());
    }

    // The history's recognition of every pending clip.
    void recognizeHistory()
    {
        OCRCoordinator coordinator(store, recognizer, true, *mainQueue, *executor);
        coordinator.start();
        drain();
    }

    // The preview of a clip's picture of `full` pixels through `display` (the picture itself when of
    // that size, else a reduced copy), once its Live Text has come; the lines it shows.
    QStringList showInPreview(const QImage& display, const QString& contentHash)
    {
        ImagePreviewInput input;
        input.image = display;
        input.pixelSize = QSizeF(full);
        input.downsampleMaxPixel = std::max(display.width(), display.height());
        input.pictureHash = contentHash;
        pane->update(input);
        clock->advance(ImagePreviewCanvas::analysisDelaySeconds);
        drain();
        QStringList lines;
        const ImageAnalysisOverlayView* overlay = pane->canvas()->overlay();
        if (overlay && overlay->analysis()) {
            for (const RecognizedLine& line : overlay->analysis()->lines)
                lines.append(line.text);
        }
        return lines;
    }

    QApplication* app = widgetApplication();
    const QString hash = u"9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08"_qs;
    const QString otherHash = u"60303ae22b998861bce3b28f33eec1be758a213c86c93c076dbe9f558c11c752"_qs;
    const QSize full{400, 200};
    const QImage whole = pictureOf(full);
    const QImage reduced = pictureOf({200, 100});
    QTemporaryDir logs;
    std::shared_ptr<InMemoryClipStore> store = std::make_shared<InMemoryClipStore>();
    std::shared_ptr<CountingEngine> engine = std::make_shared<CountingEngine>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
    std::shared_ptr<TextRecognizer> recognizer = std::make_shared<TextRecognizer>(
        engine, clock, QStringList{u"en-US"_qs},
        TextRecognizerEnvironment{nullptr, logs.path(), std::make_shared<RecognitionCache>()});
    std::unique_ptr<LocalizationManager> texts = shippedLocalization();
    PreviewServices services;
    std::unique_ptr<ImagePreviewPane> pane;
};

TEST_F(PreviewRecognitionSharingTest, ThePreviewShowsWhatTheHistoryReadWholeOrReduced)
{
    recognizeHistory();
    ASSERT_EQ(engine->reads, 2) << "each clip's picture once";
    ASSERT_EQ(store->ocrStatus(1), std::optional<OCRStatus>(OCRStatus::done));

    EXPECT_EQ(showInPreview(whole, hash), QStringList{u"Hello"_qs});
    EXPECT_EQ(showInPreview(reduced, hash), QStringList{u"Hello"_qs});
    EXPECT_EQ(engine->reads, 2);
}

TEST_F(PreviewRecognitionSharingTest, TheHistoryTakesWhatThePreviewReadOfThePictureItself)
{
    EXPECT_EQ(showInPreview(whole, hash), QStringList{u"Hello"_qs});
    ASSERT_EQ(engine->reads, 1);

    recognizeHistory();
    EXPECT_EQ(engine->reads, 2) << "only the other clip's picture";
    const auto written = store->calls(InMemoryClipStore::Operation::setOCRResult);
    ASSERT_EQ(written.size(), 2u);
    for (const auto& call : written)
        EXPECT_EQ(call.key, std::optional<QString>(u"Hello"_qs));
}

TEST_F(PreviewRecognitionSharingTest, AReducedCopyShownAgainIsNotReadAgainAndTheHistoryReadsThePicture)
{
    // Looked at before the history's recognition came to it, the reduced copy is read for the
    // preview; coming back to it after another clip reads nothing more.
    EXPECT_EQ(showInPreview(reduced, hash), QStringList{u"Hello"_qs});
    ASSERT_EQ(engine->reads, 1);
    EXPECT_EQ(showInPreview(reduced.copy(), otherHash), QStringList{u"Hello"_qs});
    ASSERT_EQ(engine->reads, 2) << "another picture";
    EXPECT_EQ(showInPreview(reduced, hash), QStringList{u"Hello"_qs});
    EXPECT_EQ(engine->reads, 2);

    // The history's text comes from the pictures themselves, and from then on the preview shows it.
    engine->text = u"Sharper"_qs;
    recognizeHistory();
    EXPECT_EQ(engine->reads, 4);
    EXPECT_EQ(showInPreview(reduced.copy(), hash), QStringList{u"Sharper"_qs});
    EXPECT_EQ(engine->reads, 4);
}

} // namespace tulvo::testing

#include "previews/ImagePreviewPane.h"

#include "fakes/FakeTextRecognizer.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/WidgetTestApplication.h"
#include "livetext/ImageAnalysisOverlayView.h"
#include "livetext/LiveTextImageSupport.h"
#include "localization/Localization.h"
#include "previews/PreviewServices.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace tulvo::testing {
namespace image_preview_pane_test {

// Events come from a device of the test's own and go to the widget through its event filters.
struct TestDevices {
    QPointingDevice mouse{u"test mouse"_qs,
                          9101,
                          QInputDevice::DeviceType::Mouse,
                          QPointingDevice::PointerType::Generic,
                          QInputDevice::Capability::Position | QInputDevice::Capability::Scroll,
                          1,
                          3};

    void send(QWidget& widget, QEvent::Type type, QPointF at, Qt::MouseButtons held,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent event(type, at, widget.mapToGlobal(at), Qt::LeftButton, held, modifiers, &mouse);
        QCoreApplication::sendEvent(&widget, &event);
    }
    void doubleClick(QWidget& widget, QPointF at)
    {
        send(widget, QEvent::MouseButtonPress, at, Qt::LeftButton);
        send(widget, QEvent::MouseButtonRelease, at, Qt::NoButton);
        send(widget, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
        send(widget, QEvent::MouseButtonRelease, at, Qt::NoButton);
    }
    void drag(QWidget& widget, QPointF from, QPointF to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        send(widget, QEvent::MouseButtonPress, from, Qt::LeftButton, modifiers);
        send(widget, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton, modifiers);
        send(widget, QEvent::MouseMove, to, Qt::LeftButton, modifiers);
        send(widget, QEvent::MouseButtonRelease, to, Qt::NoButton, modifiers);
    }
    void wheel(QWidget& widget, QPointF at, QPoint angle, QPoint pixels, Qt::KeyboardModifiers modifiers)
    {
        QWheelEvent event(at, widget.mapToGlobal(at), pixels, angle, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false, Qt::MouseEventNotSynthesized, &mouse);
        QCoreApplication::sendEvent(&widget, &event);
    }
};

QImage picture(int width, int height, QColor color = QColor(40, 120, 200))
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

class ImagePreviewPaneTest : public ::testing::Test {
protected:
    ImagePreviewPaneTest()
    {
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

    ImagePreviewCanvas& canvas() { return *pane->canvas(); }

    // A 2400 x 1200 image shown through a 1200 x 600 display bitmap in a 600 x 400 canvas.
    void showLargePicture(FullResolutionLoader loader = {})
    {
        ImagePreviewInput input;
        input.image = picture(1200, 600);
        input.pixelSize = QSizeF(2400, 1200);
        input.downsampleMaxPixel = 1200;
        input.loadFullResolution = std::move(loader);
        pane->update(input);
    }

    QApplication* app = widgetApplication();
    std::unique_ptr<LocalizationManager> texts = shippedLocalization();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
    std::shared_ptr<FakeTextRecognizer> recognizer = std::make_shared<FakeTextRecognizer>();
    PreviewServices services;
    TestDevices devices;
    std::unique_ptr<ImagePreviewPane> pane;
};

TEST_F(ImagePreviewPaneTest, WheelAndDoubleClickZoom)
{
    showLargePicture();
    const double fit = std::min(536.0 / 2400, 336.0 / 1200);
    EXPECT_DOUBLE_EQ(canvas().zoom().magnification(), fit);
    EXPECT_EQ(canvas().zoom().percent(), 22);

    // Ctrl+wheel one notch up zooms in by e^0.1 around the pointer; down zooms back out.
    const QPointF pointer(200, 150);
    const QPointF under = canvas().zoom().documentPoint(pointer);
    devices.wheel(canvas(), pointer, {0, 120}, {}, Qt::ControlModifier);
    EXPECT_NEAR(canvas().zoom().magnification(), fit * std::exp(0.1), 1e-9);
    EXPECT_NEAR(canvas().zoom().documentPoint(pointer).x(), under.x(), 1e-6);
    devices.wheel(canvas(), pointer, {0, -120}, {}, Qt::ControlModifier);
    EXPECT_NEAR(canvas().zoom().magnification(), fit, 1e-9);

    // A touchpad scroll (pixel deltas, no Ctrl) pans instead; with Ctrl it zooms by e^(0.01 × pixels).
    devices.wheel(canvas(), pointer, {0, 120}, {0, 40}, Qt::ControlModifier);
    const double zoomed = fit * std::exp(0.4);
    EXPECT_NEAR(canvas().zoom().magnification(), zoomed, 1e-9);
    const QPointF before = canvas().zoom().origin();
    devices.wheel(canvas(), pointer, {0, 120}, {0, 30}, Qt::NoModifier);
    EXPECT_NEAR(canvas().zoom().magnification(), zoomed, 1e-9);
    EXPECT_NEAR(canvas().zoom().origin().y(), before.y() - 30 / zoomed, 1e-9);

    // Double-click: to 100% around the click, then back to fit, centred.
    devices.doubleClick(canvas(), pointer);
    EXPECT_DOUBLE_EQ(canvas().zoom().magnification(), 1);
    EXPECT_EQ(canvas().zoom().percent(), 100);
    devices.doubleClick(canvas(), pointer);
    EXPECT_DOUBLE_EQ(canvas().zoom().magnification(), fit);
    EXPECT_NEAR(canvas().zoom().imageRect().center().x(), 300, 1e-9);

    // The badge toggles on a click.
    devices.send(canvas(), QEvent::MouseButtonPress, canvas().badgeRect().center(), Qt::LeftButton);
    devices.send(canvas(), QEvent::MouseButtonRelease, canvas().badgeRect().center(), Qt::NoButton);
    EXPECT_DOUBLE_EQ(canvas().zoom().magnification(), 1);
}

TEST_F(ImagePreviewPaneTest, DraggingPansWithinTheLimit)
{
    showLargePicture();
    devices.doubleClick(canvas(), {300, 200});
    const QPointF before = canvas().zoom().origin();
    devices.drag(canvas(), {300, 200}, {250, 180});
    EXPECT_EQ(canvas().zoom().origin(), before + QPointF(50, 20));
    devices.drag(canvas(), {0, 0}, {100000, 0});
    EXPECT_NEAR(canvas().zoom().imageRect().left(), 600 - 20, 1e-9);
}

TEST_F(ImagePreviewPaneTest, FullResolutionIsAskedForOnceWhenTheZoomNeedsIt)
{
    int requests = 0;
    std::function<void(std::optional<QImage>)> answer;
    showLargePicture([&](std::function<void(std::optional<QImage>)> done) {
        ++requests;
        answer = std::move(done);
    });
    EXPECT_EQ(requests, 0) << "fitted: the display image is sharp enough";
    canvas().toggleZoom(); // 100%: 2400 device pixels wanted, 1200 held
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(canvas().didRequestFullResolution());
    canvas().toggleZoom();
    canvas().toggleZoom();
    EXPECT_EQ(requests, 1) << "asked once per picture";
    answer(picture(2400, 1200, Qt::red));
    EXPECT_TRUE(canvas().hasFullResolution());
    // The crop is drawn over the display image: the middle of the view shows the full image's red.
    const QImage shown = canvas().grab().toImage();
    EXPECT_EQ(shown.pixelColor(300, 200), QColor(Qt::red));

    // Hiding drops it; zooming again asks again.
    pane->hide();
    EXPECT_FALSE(canvas().hasFullResolution());
    EXPECT_FALSE(canvas().didRequestFullResolution());
    canvas().toggleZoom();
    canvas().toggleZoom();
    EXPECT_EQ(requests, 2);

    // A new picture before the answer: the late answer is dropped.
    ImagePreviewInput other;
    other.image = picture(1000, 1000);
    other.pixelSize = QSizeF(1000, 1000);
    pane->update(other);
    answer(picture(2400, 1200, Qt::red));
    EXPECT_FALSE(canvas().hasFullResolution());
}

TEST_F(ImagePreviewPaneTest, PicturesNoLargerThanTheDisplayImageNeverLoadTheFullImage)
{
    int requests = 0;
    ImagePreviewInput input;
    input.image = picture(1000, 500);
    input.loadFullResolution = [&](auto) { ++requests; };
    pane->update(input);
    canvas().toggleZoom();
    canvas().toggleZoom();
    devices.wheel(canvas(), {300, 200}, {0, 12000}, {}, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(canvas().zoom().magnification(), 8);
    EXPECT_EQ(requests, 0);
}

TEST_F(ImagePreviewPaneTest, LiveTextStartsAfterAMomentAndTakesDragsOverText)
{
    recognizer->setLines(1200, {RecognizedLine{u"Hello"_qs, QRectF(0.1, 0.4, 0.8, 0.2), 0.9f}});
    showLargePicture();
    ASSERT_TRUE(canvas().overlay());
    const QRectF picture = canvas().zoom().imageRect();
    const QPointF overText(picture.center());
    EXPECT_FALSE(canvas().isOverText(overText));
    executor->runAll();
    EXPECT_FALSE(canvas().overlay()->analysis()) << "nothing before the delay";
    clock->advance(ImagePreviewCanvas::analysisDelaySeconds);
    for (int i = 0; i < 10 && !canvas().overlay()->analysis(); ++i) {
        executor->runAll();
        mainQueue->runPending();
    }
    ASSERT_TRUE(canvas().overlay()->analysis());
    EXPECT_TRUE(canvas().isOverText(overText));
    EXPECT_FALSE(canvas().isOverText(picture.topLeft() + QPointF(5, 5)));

    // A drag over the text selects it and leaves the view where it is; with Alt held it pans.
    const QPointF origin = canvas().zoom().origin();
    ImageAnalysisOverlayView& overlay = *canvas().overlay();
    const QPointF lineStart(picture.left() + 0.11 * picture.width(), overText.y());
    devices.drag(overlay, lineStart, lineStart + QPointF(0.85 * picture.width(), 5));
    EXPECT_EQ(overlay.selectedText(), u"Hello"_qs);
    EXPECT_EQ(canvas().zoom().origin(), origin);
    canvas().toggleZoom();
    const QPointF zoomedOrigin = canvas().zoom().origin();
    const QPointF text = canvas().zoom().imageRect().center();
    devices.drag(overlay, text, text + QPointF(-30, 0), Qt::AltModifier);
    EXPECT_NEAR(canvas().zoom().origin().x(), zoomedOrigin.x() + 30, 1e-9);
    // Outside the text a double-click on the overlay still toggles the zoom.
    devices.doubleClick(overlay, canvas().zoom().imageRect().topLeft() + QPointF(5, 5));
    EXPECT_DOUBLE_EQ(canvas().zoom().magnification(), canvas().zoom().fitMagnification());
}

TEST_F(ImagePreviewPaneTest, LiveTextReadsOnlyAPictureOnScreen)
{
    recognizer->setLines(1200, {RecognizedLine{u"Hello"_qs, QRectF(0.1, 0.4, 0.8, 0.2), 0.9f}});
    const auto settle = [&] {
        clock->advance(ImagePreviewCanvas::analysisDelaySeconds);
        for (int i = 0; i < 10 && !canvas().overlay()->analysis(); ++i) {
            executor->runAll();
            mainQueue->runPending();
        }
    };
    // A picture put into a pane nobody sees (the panel is away).
    pane->hide();
    showLargePicture();
    settle();
    EXPECT_EQ(recognizer->lineCalls(), 0) << "read while off the screen";
    EXPECT_FALSE(canvas().overlay()->analysis());

    pane->show();
    settle();
    ASSERT_TRUE(canvas().overlay()->analysis());
    EXPECT_EQ(recognizer->lineCalls(), 1);
    // Shown again, the picture already read is not read again.
    pane->hide();
    pane->show();
    settle();
    EXPECT_EQ(recognizer->lineCalls(), 1);
}

// While the display image is made, the pane shows the clip's thumbnail in its place: Live Text
// reads only the display image that follows, never the thumbnail.
TEST_F(ImagePreviewPaneTest, LiveTextDoesNotReadTheThumbnailStandingInForTheDisplayImage)
{
    recognizer->setLines(1200, {RecognizedLine{u"Hello"_qs, QRectF(0.1, 0.4, 0.8, 0.2), 0.9f}});
    const auto settle = [&] {
        clock->advance(ImagePreviewCanvas::analysisDelaySeconds);
        for (int i = 0; i < 10; ++i) {
            executor->runAll();
            mainQueue->runPending();
        }
    };
    ImagePreviewInput stand;
    stand.image = picture(120, 60);
    stand.pixelSize = QSizeF(2400, 1200);
    stand.downsampleMaxPixel = 1200;
    stand.placeholder = true;
    pane->update(stand);
    settle();
    EXPECT_EQ(recognizer->lineCalls(), 0) << "the thumbnail was read";
    EXPECT_FALSE(canvas().overlay()->analysis());

    showLargePicture();
    settle();
    ASSERT_TRUE(canvas().overlay()->analysis());
    EXPECT_EQ(recognizer->lineCalls(), 1);
}

// An image clip's picture is named by its hash and full size, so that Live Text shares its reading
// with the history's text recognition; a picture without a hash is read for the preview alone.
TEST_F(ImagePreviewPaneTest, LiveTextNamesTheClipsPictureAtItsFullSize)
{
    struct Case {
        const char* name;
        QString hash;
        std::optional<RecognitionKey> named;
    };
    const Case cases[] = {
        {"image clip", u"ab12"_qs, RecognitionKey{u"ab12"_qs, QSize(2400, 1200)}},
        {"file's image", QString(), std::nullopt},
    };
    for (const Case& c : cases) {
        auto shown = std::make_unique<ImagePreviewPane>(services);
        shown->resize(600, 400);
        shown->show();
        ImagePreviewInput input;
        input.image = picture(1200, 600);
        input.pixelSize = QSizeF(2400, 1200);
        input.downsampleMaxPixel = 1200;
        input.pictureHash = c.hash;
        shown->update(input);
        const std::size_t before = recognizer->linePictures().size();
        clock->advance(ImagePreviewCanvas::analysisDelaySeconds);
        for (int i = 0; i < 10 && !shown->canvas()->overlay()->analysis(); ++i) {
            executor->runAll();
            mainQueue->runPending();
        }
        const auto named = recognizer->linePictures();
        ASSERT_EQ(named.size(), before + 1) << c.name;
        EXPECT_EQ(named.back(), c.named) << c.name;
    }
}

TEST_F(ImagePreviewPaneTest, FilePathsGoUnderThePictureThroughTheMaker)
{
    int made = 0;
    pane->setFilePathsFooterMaker([&](const ImagePreviewInput& input, QWidget* parent) {
        ++made;
        return new QLabel(input.filePaths.front(), parent);
    });
    ImagePreviewInput input;
    input.image = picture(100, 100);
    pane->update(input);
    EXPECT_EQ(pane->footer(), nullptr);
    input.filePaths = {u"/tmp/a.png"_qs};
    pane->update(input);
    ASSERT_NE(pane->footer(), nullptr);
    EXPECT_EQ(qobject_cast<QLabel*>(pane->footer())->text(), u"/tmp/a.png"_qs);
    pane->update(input);
    EXPECT_EQ(made, 1) << "the same paths keep their list";
    input.filePaths.clear();
    pane->update(input);
    EXPECT_EQ(pane->footer(), nullptr);
}

} // namespace image_preview_pane_test
} // namespace tulvo::testing

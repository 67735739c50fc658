#include "screenshotoverlay/OverlayDelivery.h"

#include "annotation/DocumentRenderer.h"

#include "GeometryPrinting.h"
#include "OverlayTestSupport.h"
#include "fakes/FakeInPlaceAnnotationEditor.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/SettingsRig.h"
#include "fakes/WidgetTestApplication.h"

#include <gtest/gtest.h>

#include <QPalette>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>

namespace tulvo::overlay_delivery_test {

using overlay_testing::Outcome;
using overlay_testing::pattern;

// A window picture with a transparent margin of `margin` pixels around opaque `colour`.
QImage shadowedWindow(QSize size, int margin, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = margin; y < size.height() - margin; ++y)
        for (int x = margin; x < size.width() - margin; ++x)
            image.setPixelColor(x, y, colour);
    return image;
}

QImage opaque(const QImage& image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

// An overlay on a 1000 × 800 display that lies at x 1920 on the desktop, with its frozen picture,
// its editor's factory and a view for the editor's widgets.
class OverlayDeliveryTest : public ::testing::Test {
protected:
    void make(double scale = 1, ScreenshotOverlay::Mode mode = ScreenshotOverlay::Mode::annotate,
              bool withEditor = true)
    {
        view.resize(1000, 800);
        OverlayDelivery::Setup setup;
        setup.displayFrame = QRectF(1920, 0, 1000, 800);
        setup.scale = scale;
        setup.mode = mode;
        setup.mainQueue = queue;
        setup.settings = settings.service.get();
        if (withEditor) {
            setup.view = &view;
            setup.editors = &editors;
        }
        OverlayDelivery::Hooks hooks;
        hooks.onFinish = [this](const AnnotationResult& result, const std::optional<QRectF>& rect) {
            outcomes.push_back({result, rect});
        };
        hooks.captureText = [this](const QImage& image) { textImages.push_back(image); };
        hooks.translateRegion = [this](const QImage& image, const QRectF& rect) {
            translations.push_back({image, rect});
        };
        hooks.onBeganAnnotation = [this] { ++began; };
        hooks.onReselect = [this](QPointF anchor, QPointF, bool, bool) { reselectedAt.push_back(anchor); };
        hooks.pickableWindows = [this] { return windows; };
        if (liveCapture)
            hooks.requestWindowImage = [this](std::uint32_t id,
                                              std::function<void(std::optional<QImage>)> done) {
                requests.push_back({id, std::move(done)});
            };
        hooks.log = [this](const QString& line) { logLines.push_back(line); };
        frozen = pattern(QSize(qRound(1000 * scale), qRound(800 * scale)));
        delivery = std::make_unique<OverlayDelivery>(setup, hooks);
        delivery->attachFrozen(frozen);
    }

    FakeInPlaceAnnotationEditor& editor() { return *editors.last; }

    // Before any widget.
    QApplication* application = testing::widgetApplication();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> queue = std::make_shared<ManualMainQueue>(clock);
    settings_testing::SettingsRig settings;
    UserDefaults& defaults = *settings.defaults;
    QWidget view;
    FakeInPlaceAnnotationEditorFactory editors;
    bool liveCapture = false;
    std::vector<PickableWindow> windows;
    QImage frozen;
    std::unique_ptr<OverlayDelivery> delivery;

    std::vector<Outcome> outcomes;
    std::vector<QImage> textImages;
    std::vector<OverlayDelivery::Delivered> translations;
    int began = 0;
    std::vector<QPointF> reselectedAt;
    std::vector<std::pair<std::uint32_t, std::function<void(std::optional<QImage>)>>> requests;
    std::vector<QString> logLines;
};

TEST_F(OverlayDeliveryTest, ADrawnRegionIsAnnotatedInPlaceOverItsPartOfTheFrozenDisplay)
{
    make(2);
    delivery->completeSelection(QRectF(100, 50, 200, 100), std::nullopt);

    ASSERT_TRUE(delivery->isAnnotating());
    EXPECT_EQ(began, 1);
    EXPECT_EQ(editor().document().base, frozen.copy(200, 100, 400, 200));
    EXPECT_EQ(editor().document().scale(), 2);
    EXPECT_EQ(delivery->committedRegion(), QRectF(100, 50, 200, 100));
    // One layer, the frozen display behind everything.
    ASSERT_EQ(delivery->composition().layers().size(), 1u);
    EXPECT_EQ(delivery->composition().layers()[0].id, std::nullopt);
    EXPECT_EQ(delivery->composition().layers()[0].z, std::numeric_limits<int>::max());
    // The canvas lies exactly over the region, the toolbar under it.
    EXPECT_EQ(editor().canvas()->parentWidget(), &view);
    EXPECT_EQ(editor().canvas()->geometry(), QRect(100, 50, 200, 100));
    const auto toolbar = delivery->session()->shownToolbarFrame();
    ASSERT_TRUE(toolbar);
    EXPECT_EQ(toolbar->top(), 160);
    EXPECT_TRUE(outcomes.empty());
    // A second delivery while annotating changes nothing.
    delivery->completeSelection(QRectF(0, 0, 50, 50), std::nullopt);
    EXPECT_EQ(editors.made, 1);
}

// The region's picture is read from the frozen display where it lies: no copy of the region is made,
// the picture outlives the overlay and the frozen display, and drawing on it never reaches the
// frozen display.
TEST_F(OverlayDeliveryTest, TheRegionsPictureSharesTheFrozenDisplaysPixels)
{
    const QRect pixels(200, 100, 400, 200);
    make(2);
    QImage original = frozen.copy();
    delivery->completeSelection(QRectF(100, 50, 200, 100), std::nullopt);
    ASSERT_TRUE(delivery->isAnnotating());
    QImage kept = editor().document().base;
    const uchar* start = frozen.constBits();
    EXPECT_TRUE(kept.constBits() >= start && kept.constBits() < start + frozen.sizeInBytes());
    EXPECT_EQ(kept, frozen.copy(pixels));
    delivery = nullptr;
    frozen = QImage();
    EXPECT_EQ(kept, original.copy(pixels)) << "the picture outlives the overlay and the frozen display";

    make(2);
    original = frozen.copy();
    delivery->completeSelection(QRectF(100, 50, 200, 100), std::nullopt);
    kept = editor().document().base;
    delivery = nullptr;
    ASSERT_TRUE(kept.isDetached()) << "nobody else holds the region's picture";
    kept.fill(Qt::red);
    EXPECT_EQ(frozen, original) << "drawing on the region's picture reached the frozen display";
}

TEST_F(OverlayDeliveryTest, AWindowPictureTakenInAdvanceIsDeliveredWithoutItsShadowMargin)
{
    struct Case {
        const char* what;
        QRectF picked;
        QRectF expectedRegion;
    };
    const std::vector<Case> cases{
        // The picked rectangle is the whole grabbed window: the region moves in by the margin.
        {"picked with its shadow", QRectF(100, 100, 300, 200), QRectF(110, 110, 280, 180)},
        // The pickable window was tightened already: within 2 points of the trimmed size.
        {"picked tight", QRectF(111, 109, 281, 179), QRectF(111, 109, 280, 180)},
    };
    for (const Case& c : cases) {
        editors.last = nullptr;
        logLines.clear();
        windows = {PickableWindow{4, 1, QRectF(0, 0, 50, 50), QRectF(0, 0, 50, 50)},
                   PickableWindow{5, 1, c.picked, QRectF(100, 100, 300, 200)}};
        make(1);
        const QImage picture = shadowedWindow(QSize(300, 200), 10, Qt::red);
        delivery->addPreCapturedWindowImages({{5, picture}}, true);
        delivery->addPreCapturedTrims(WindowImageTrimmer::trims({{5, picture}}));
        delivery->completeSelection(c.picked, 5);

        ASSERT_NE(editors.last, nullptr) << c.what;
        EXPECT_EQ(editor().document().base.size(), QSize(280, 180)) << c.what;
        EXPECT_EQ(editor().document().base.pixelColor(0, 0), QColor(Qt::red)) << c.what;
        EXPECT_EQ(delivery->committedRegion(), c.expectedRegion) << c.what;
        ASSERT_EQ(logLines.size(), 1u) << c.what;
        EXPECT_EQ(logLines[0],
                  QStringLiteral("windowGrab trimmed transparent margin 300x200 → 280x180 at 10,10"));
        // The layer names the window and its place in the window order.
        ASSERT_EQ(delivery->composition().layers().size(), 1u);
        EXPECT_EQ(delivery->composition().layers()[0].id, 5u);
        EXPECT_EQ(delivery->composition().layers()[0].z, 1);
    }
}

TEST_F(OverlayDeliveryTest, AWindowWithoutAPictureIsTakenNowOrElseCutFromTheFrozenDisplay)
{
    liveCapture = true;
    make(1);
    const QImage picture = shadowedWindow(QSize(300, 200), 10, Qt::blue);
    // A trim known for the window does not apply to a picture taken now.
    delivery->addPreCapturedTrims(WindowImageTrimmer::trims({{5, picture}}));
    delivery->completeSelection(QRectF(100, 100, 300, 200), 5);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].first, 5u);
    // Nothing happens until the picture arrives.
    EXPECT_FALSE(delivery->isAnnotating());
    requests[0].second(picture);
    ASSERT_TRUE(delivery->isAnnotating());
    EXPECT_EQ(editor().document().base, picture);
    EXPECT_EQ(delivery->committedRegion(), QRectF(100, 100, 300, 200));

    // When no picture can be had, the frozen crop stands in, still as that window.
    make(1);
    delivery->completeSelection(QRectF(100, 100, 300, 200), 6);
    ASSERT_EQ(requests.size(), 2u);
    requests[1].second(std::nullopt);
    ASSERT_TRUE(delivery->isAnnotating());
    EXPECT_EQ(editor().document().base, frozen.copy(100, 100, 300, 200));
    ASSERT_EQ(delivery->composition().layers().size(), 1u);
    EXPECT_EQ(delivery->composition().layers()[0].id, 6u);
    // Not in the pickable list: z 0.
    EXPECT_EQ(delivery->composition().layers()[0].z, 0);

    // An answer that comes after the overlay is gone is dropped.
    delivery->completeSelection(QRectF(0, 0, 10, 10), 7);
    auto late = requests.back().second;
    delivery.reset();
    late(picture);
    EXPECT_EQ(editors.made, 2);
}

TEST_F(OverlayDeliveryTest, ABlockingGrabRunsInTheBackgroundAndAnswersOnTheMainThread)
{
    auto executor = std::make_shared<ManualExecutor>();
    std::vector<std::uint32_t> grabbed;
    const auto request = OverlayDelivery::backgroundWindowImages(executor, queue, [&](std::uint32_t id) {
        grabbed.push_back(id);
        return std::optional<QImage>(QImage(3, 3, QImage::Format_RGB32));
    });
    std::vector<std::optional<QImage>> answers;
    request(5, [&](std::optional<QImage> image) { answers.push_back(image); });
    EXPECT_TRUE(grabbed.empty());
    ASSERT_TRUE(executor->runNext());
    EXPECT_EQ(grabbed, std::vector<std::uint32_t>{5});
    // Not on the grabbing thread: the main queue hands it over.
    EXPECT_TRUE(answers.empty());
    queue->runPending();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]->size(), QSize(3, 3));
}

TEST_F(OverlayDeliveryTest, AWindowWithNoPictureAndNoWayToTakeOneIsAPlainFrozenCrop)
{
    make(1);
    delivery->completeSelection(QRectF(100, 100, 300, 200), 5);
    ASSERT_TRUE(delivery->isAnnotating());
    EXPECT_EQ(editor().document().base, frozen.copy(100, 100, 300, 200));
    EXPECT_EQ(delivery->composition().layers()[0].id, std::nullopt);
    EXPECT_EQ(delivery->composition().layers()[0].z, std::numeric_limits<int>::max());
}

TEST_F(OverlayDeliveryTest, TextCaptureTakesOnePictureAndIgnoresTheNext)
{
    make(1, ScreenshotOverlay::Mode::captureText);
    delivery->completeSelection(QRectF(10, 20, 30, 40), std::nullopt);
    delivery->completeSelection(QRectF(50, 50, 30, 40), std::nullopt);
    ASSERT_EQ(textImages.size(), 1u);
    EXPECT_EQ(textImages[0], frozen.copy(10, 20, 30, 40));
    EXPECT_FALSE(delivery->isAnnotating());
    EXPECT_EQ(editors.made, 0);
}

TEST_F(OverlayDeliveryTest, TranslationTakesOnePictureWithItsGlobalRegionAndCancelsOnTheNext)
{
    make(2, ScreenshotOverlay::Mode::translate);
    delivery->completeSelection(QRectF(10, 20, 30, 40), std::nullopt);
    ASSERT_EQ(translations.size(), 1u);
    EXPECT_EQ(translations[0].image, frozen.copy(20, 40, 60, 80));
    EXPECT_EQ(translations[0].rect, QRectF(1930, 20, 30, 40));
    EXPECT_TRUE(outcomes.empty());
    EXPECT_FALSE(delivery->isAnnotating());
    EXPECT_EQ(editors.made, 0);

    // One overlay hands over one region; a second choice ends the overlay instead.
    delivery->completeSelection(QRectF(50, 50, 30, 40), std::nullopt);
    EXPECT_EQ(translations.size(), 1u);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].result.isCancelled());
    EXPECT_EQ(outcomes[0].rect, std::nullopt);
}

TEST_F(OverlayDeliveryTest, WithoutAnEditorTheRegionIsCopiedAsItIs)
{
    make(1, ScreenshotOverlay::Mode::annotate, false);
    delivery->completeSelection(QRectF(10, 20, 30, 40), std::nullopt);
    ASSERT_EQ(outcomes.size(), 1u);
    ASSERT_FALSE(outcomes[0].result.isCancelled());
    EXPECT_EQ(outcomes[0].result.finished->action, AnnotationAction::copy);
    EXPECT_EQ(outcomes[0].image(), frozen.copy(10, 20, 30, 40));
    EXPECT_EQ(outcomes[0].rect, QRectF(1930, 20, 30, 40));
    EXPECT_FALSE(delivery->isAnnotating());
}

TEST_F(OverlayDeliveryTest, ARegionChangeMovesTheEditorOntoTheNewCropAndItsMarksStayOnScreen)
{
    make(2);
    delivery->completeSelection(QRectF(100, 50, 200, 100), std::nullopt);

    // Five points (ten pixels) to the left: the marks move ten pixels right within the region.
    delivery->commitRegionResize(QRectF(95, 50, 200, 100));
    EXPECT_EQ(editor().adjustments, std::vector<QPoint>{QPoint(10, 0)});
    EXPECT_EQ(editor().document().base, frozen.copy(190, 100, 400, 200));
    EXPECT_EQ(delivery->committedRegion(), QRectF(95, 50, 200, 100));
    EXPECT_EQ(editor().canvas()->geometry(), QRect(95, 50, 200, 100));

    // Snapped to device pixels first; under 4 points on a side nothing changes.
    delivery->commitRegionResize(QRectF(95.2, 50, 100.1, 3.6));
    EXPECT_EQ(editor().adjustments.size(), 1u);
    delivery->commitRegionResize(QRectF(95.2, 50, 100.1, 60));
    EXPECT_EQ(delivery->committedRegion(), QRectF(95, 50, 100.5, 60));

    // The corner radius never outgrows the smaller region.
    delivery->region().setCornerRadius(40);
    delivery->commitRegionResize(QRectF(95, 50, 100, 30));
    EXPECT_EQ(delivery->region().cornerRadius(), 15);
}

TEST_F(OverlayDeliveryTest, CtrlClickedWindowsJoinTheCaptureAndTheirRemoveBadgesTakeThemOut)
{
    windows = {PickableWindow{9, 1, QRectF(400, 300, 100, 100), QRectF(400, 300, 100, 100)}};
    make(1);
    delivery->addPreCapturedWindowImages({{9, shadowedWindow(QSize(100, 100), 0, Qt::green)}}, true);
    delivery->completeSelection(QRectF(100, 100, 200, 100), std::nullopt);
    auto& region = delivery->region();

    region.pressed(QPointF(450, 350), {.control = true}, 1);
    region.released(QPointF(450, 350));
    // The region grows to take the window in; the base is the composite of both.
    EXPECT_EQ(delivery->committedRegion(), QRectF(100, 100, 400, 300));
    EXPECT_EQ(delivery->composition().layers().size(), 2u);
    EXPECT_TRUE(delivery->hasCompositeBase());
    EXPECT_EQ(opaque(editor().document().base).pixelColor(350, 250), QColor(Qt::green));
    EXPECT_EQ(opaque(editor().document().base).pixelColor(10, 10), QColor::fromRgb(frozen.pixel(110, 110)));
    // Marks stay where they were: the region's origin did not move.
    EXPECT_EQ(editor().adjustments.back(), QPoint(0, 0));

    // The same window again changes nothing.
    region.pressed(QPointF(450, 350), {.control = true}, 1);
    region.released(QPointF(450, 350));
    EXPECT_EQ(delivery->composition().layers().size(), 2u);
    EXPECT_EQ(editor().adjustments.size(), 1u);

    // Its remove badge sits 12 points into its top-left corner, offered only with Ctrl held.
    region.pressed(QPointF(412, 312), {}, 1);
    region.released(QPointF(412, 312));
    EXPECT_EQ(delivery->composition().layers().size(), 2u);
    region.pressed(QPointF(412, 312), {.control = true}, 1);
    region.released(QPointF(412, 312));
    EXPECT_EQ(delivery->composition().layers().size(), 1u);
    EXPECT_FALSE(delivery->hasCompositeBase());
    EXPECT_EQ(delivery->committedRegion(), QRectF(100, 100, 200, 100));
    const QImage base = opaque(editor().document().base);
    ASSERT_EQ(base.size(), QSize(200, 100));
    for (const QPoint at : {QPoint(0, 0), QPoint(150, 80), QPoint(199, 99)})
        EXPECT_EQ(base.pixel(at), frozen.pixel(at + QPoint(100, 100)));
}

TEST_F(OverlayDeliveryTest, FinishingRendersTheDocumentAndReportsTheRegionOnTheDesktop)
{
    make(2);
    delivery->completeSelection(QRectF(100, 50, 200, 100), std::nullopt);
    delivery->region().setCornerRadius(0);
    // The toolbar's save button: reported once the button's own event is over.
    editor().callbacksSet.onFinish(AnnotationAction::save);
    EXPECT_TRUE(outcomes.empty());
    queue->runPending();
    ASSERT_EQ(outcomes.size(), 1u);
    ASSERT_FALSE(outcomes[0].result.isCancelled());
    EXPECT_EQ(outcomes[0].result.finished->action, AnnotationAction::save);
    EXPECT_EQ(outcomes[0].rect, QRectF(2020, 50, 200, 100));
    const QImage square = outcomes[0].result.finished->picture;
    EXPECT_EQ(square.size(), QSize(400, 200));
    EXPECT_EQ(qAlpha(square.pixel(0, 0)), 255);
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("screenshot.lastRegionGlobal")),
              QStringLiteral("{{2020, 50}, {200, 100}}"));

    // A rounded region (radius in points, the picture's in pixels) has transparent corners.
    delivery->region().setCornerRadius(10);
    delivery->finish(AnnotationAction::copy);
    ASSERT_EQ(outcomes.size(), 2u);
    const QImage rounded = outcomes[1].result.finished->picture;
    EXPECT_EQ(qAlpha(rounded.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(rounded.pixel(3, 3)), 0);
    EXPECT_EQ(qAlpha(rounded.pixel(6, 6)), 255);
    EXPECT_EQ(qAlpha(rounded.pixel(200, 100)), 255);
}

TEST_F(OverlayDeliveryTest, AFinishedRegionCarriesItsPixelsUnencodedAndTheyEncodeToTheRenderersPNG)
{
    // The corners are cut in the flattened picture's own pixels: the result must be the renderer's
    // rounded picture to the byte, for curves of every size, up to bands of rows that meet.
    struct Case {
        double scale;
        // In points; the picture's radius is in pixels.
        double radius;
    };
    const std::vector<Case> cases{{2, 0}, {2, 10}, {1, 7.3}, {1, 49.6}, {2, 60}, {1.5, 0.4}, {1, 0.6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "scale " << c.scale << ", radius " << c.radius);
        make(c.scale);
        delivery->completeSelection(QRectF(100, 50, 200, 100), std::nullopt);
        const auto flattened = annotation::DocumentRenderer::render(editor().document());
        ASSERT_TRUE(flattened);
        // A radius of half a point or less leaves the region square.
        const std::optional<QByteArray> png =
            c.radius > 0.5 ? annotation::DocumentRenderer::roundedPNG(*flattened, c.radius * c.scale)
                           : annotation::DocumentRenderer::renderPNG(editor().document());
        ASSERT_TRUE(png);
        delivery->region().setCornerRadius(c.radius);
        outcomes.clear();
        delivery->finish(AnnotationAction::copy);
        ASSERT_EQ(outcomes.size(), 1u);
        ASSERT_FALSE(outcomes[0].result.isCancelled());
        const AnnotationResult::Finished& finished = *outcomes[0].result.finished;
        // Nothing is encoded here; the pixels make the very PNG the renderer would have made.
        EXPECT_TRUE(finished.png.isEmpty());
        EXPECT_EQ(annotation::DocumentRenderer::encodePNG(finished.picture), *png);
    }
}

TEST_F(OverlayDeliveryTest, TheCanvasAndToolbarEndingsReachTheOwner)
{
    make(1);
    delivery->completeSelection(QRectF(100, 50, 200, 100), std::nullopt);
    editor().callbacksSet.onConfirm();
    editor().callbacksSet.onCancel();
    queue->runPending();
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0].result.finished->action, AnnotationAction::copy);
    EXPECT_TRUE(outcomes[1].result.isCancelled());
    EXPECT_EQ(outcomes[1].rect, std::nullopt);

    // Without an editor there is nothing to finish.
    delivery->abandonCommittedRegion();
    delivery->finish(AnnotationAction::copy);
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_TRUE(outcomes[2].result.isCancelled());
}

TEST_F(OverlayDeliveryTest, ACtrlDragOutsideDropsTheRegionAndItsEditor)
{
    make(1);
    delivery->completeSelection(QRectF(100, 50, 200, 100), std::nullopt);
    const QPointer<QWidget> canvas = editor().canvas();
    const QPointer<QWidget> toolbar = delivery->session()->toolbarContainer();
    auto& region = delivery->region();
    region.pressed(QPointF(600, 600), {.control = true}, 1);
    region.dragged(QPointF(620, 620), {});

    EXPECT_EQ(reselectedAt, std::vector<QPointF>{QPointF(600, 600)});
    EXPECT_FALSE(delivery->isAnnotating());
    EXPECT_EQ(delivery->session(), nullptr);
    EXPECT_TRUE(canvas.isNull());
    EXPECT_TRUE(toolbar.isNull());
    EXPECT_TRUE(delivery->composition().isEmpty());
    EXPECT_TRUE(outcomes.empty());
    // A new selection is annotated afresh.
    delivery->completeSelection(QRectF(600, 600, 20, 20), std::nullopt);
    EXPECT_EQ(editors.made, 2);
}

TEST_F(OverlayDeliveryTest, WhatLiesOverTheRegionHidesWhileItIsDraggedAndComesBackAtTheRelease)
{
    make(1);
    delivery->completeSelection(QRectF(100, 50, 200, 100), std::nullopt);
    view.show();
    auto& region = delivery->region();
    QWidget* canvas = editor().canvas();
    QWidget* chrome = delivery->session()->chrome();
    QWidget* toolbar = delivery->session()->toolbarContainer();
    // What the canvas shows, told apart from the view under it.
    canvas->setAutoFillBackground(true);
    QPalette red = canvas->palette();
    red.setColor(QPalette::Window, Qt::red);
    canvas->setPalette(red);
    const auto canvasShown = [&](QPoint point) { return view.grab().toImage().pixelColor(point) == Qt::red; };
    ASSERT_TRUE(canvasShown(QPoint(200, 100)));
    region.pressed(QPointF(200, 100), {}, 1);
    region.dragged(QPointF(230, 100), {});
    EXPECT_FALSE(canvasShown(QPoint(200, 100)));
    EXPECT_TRUE(chrome->isHidden());
    EXPECT_TRUE(toolbar->isHidden());
    region.released(QPointF(230, 100));
    EXPECT_TRUE(canvasShown(QPoint(300, 100)));
    EXPECT_FALSE(chrome->isHidden());
    EXPECT_FALSE(toolbar->isHidden());
    EXPECT_EQ(canvas->geometry(), QRect(130, 50, 200, 100));
    view.hide();
}

} // namespace tulvo::overlay_delivery_test

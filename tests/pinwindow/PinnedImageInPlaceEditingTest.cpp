#include "pinwindow/PinnedImageInPlaceEditing.h"

#include "../livetext/LiveTextTesting.h"
#include "PinWindowRig.h"
#include "annotation/AnnotationFileSaver.h"
#include "annotation/DocumentRenderer.h"
#include "core/CommandRegistry.h"
#include "core/UTI.h"
#include "editorview/AnnotationCanvasView.h"
#include "editorview/AnnotationToolbar.h"
#include "editorview/EditorCommands.h"
#include "fakes/FakeAnnotationSaveDialog.h"
#include "fakes/FakeEditorTranslationHost.h"
#include "fakes/FakePinnedImageTransformAnimating.h"
#include "fakes/FakeToasts.h"
#include "fakes/GIFBuilder.h"
#include "fakes/LogCapture.h"
#include "fakes/ManualExecutor.h"
#include "livetext/ImageAnalysisOverlayView.h"
#include "livetext/LiveTextImageSupport.h"
#include "livetext/ScreenshotTextRecognition.h"
#include "pinimage/AnnotationEditToolbarPanel.h"
#include "pinimage/PinnedContentSaver.h"
#include "pinimage/PinnedImageCropOverlay.h"
#include "pinimage/PinnedImageInteractiveHostView.h"
#include "pinimage/PinnedImagePicture.h"
#include "pinimage/PinnedImageView.h"
#include "pinsession/PinWindowHandle.h"
#include "pinsession/PinnedImageSessionController.h"
#include "pinwindow/PinnedImagePanel.h"
#include "pinwindow/PinnedImageTranslating.h"
#include "widgets/BarButton.h"

#include <QBuffer>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace tulvo::pinned_image_in_place_editing_test {

using testing::PinWindowRig;

// A picture whose every pixel tells where it came from: red = x, green = y.
QImage coordinateImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor(x % 256, y % 256, (x / 256) * 40 + (y / 256)));
    return image;
}

QImage decoded(const QByteArray& png)
{
    QImage image;
    image.loadFromData(png, "PNG");
    return image.convertToFormat(QImage::Format_ARGB32);
}

class PinnedImageInPlaceEditingTest : public ::testing::Test {
protected:
    PinnedImageInPlaceEditingTest() { editing.toolbar = editorview::ToolbarContext{.mainQueue = rig.queue}; }

    std::unique_ptr<PinnedImageWindowController> make(const PinnedContentPayload& payload)
    {
        editing.services = editor::EditorServices{.mainQueue = rig.queue, .clock = clock};
        PinnedImageWindowDeps deps = rig.deps();
        deps.editing = &editing;
        deps.toast = &toasts;
        PinnedImageWindowCallbacks callbacks;
        callbacks.onClose = [this] { ++rig.closes; };
        callbacks.onWillPresentModal = [this] { ++modalsPresented; };
        callbacks.onDidDismissModal = [this] { ++modalsDismissed; };
        return std::make_unique<PinnedImageWindowController>(payload, std::nullopt, std::nullopt, callbacks,
                                                             deps);
    }

    static PinnedImagePayload imagePayload(const QImage& image)
    {
        PinnedImagePayload payload;
        payload.image = image;
        payload.title = QStringLiteral("shot");
        return payload;
    }

    static PinnedImageInPlaceEditing& editingOf(PinnedImageWindowController& pin)
    {
        return *pin.inPlaceEditing();
    }

    // Turns the pin a quarter clockwise and mirrors it left to right, as the image view animates it.
    static void turnAndMirror(PinnedImageWindowController& pin)
    {
        PinnedImageSessionController& session = pin.sessionController();
        const auto settled = [&session] { return !session.isAnimatingTransform(); };
        session.rotate90DegreesClockwise();
        ASSERT_TRUE(QTest::qWaitFor(settled));
        session.flipHorizontally();
        ASSERT_TRUE(QTest::qWaitFor(settled));
    }

    PinWindowRig rig;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    PinnedImageEditingDeps editing;
    FakeToasts toasts;
    int modalsPresented = 0;
    int modalsDismissed = 0;
};

TEST_F(PinnedImageInPlaceEditingTest, ATurnedAndMirroredPinIsEditedAsShownAndKeepsItsShapeAfterwards)
{
    const QImage original = coordinateImage(300, 100);
    auto pin = make(imagePayload(original));
    turnAndMirror(*pin);
    ASSERT_EQ(pin->sessionController().rotationQuarterTurns(), 1);
    ASSERT_TRUE(pin->sessionController().flipHorizontal());
    const QRectF turnedFrame = pin->window()->frame();
    ASSERT_EQ(turnedFrame.size(), QSizeF(100, 300));

    pin->beginEditing();
    ASSERT_TRUE(pin->isEditing());
    const QImage shown = PinnedImageConversion::transformed(original, 1, true, false);
    EXPECT_EQ(editingOf(*pin).editController()->document().base, shown);
    EXPECT_EQ(pin->panel().content(), editingOf(*pin).canvas());

    editingOf(*pin).finishEditing(AnnotationAction::pin);

    EXPECT_FALSE(pin->isEditing());
    const PinnedImageSessionController& session = pin->sessionController();
    EXPECT_EQ(session.rotationQuarterTurns(), 0);
    EXPECT_FALSE(session.flipHorizontal());
    EXPECT_FALSE(session.flipVertical());
    EXPECT_EQ(pin->window()->frame(), turnedFrame);
    const PinnedImagePayload* edited = pin->payload().as<PinnedImagePayload>();
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(edited->image.convertToFormat(QImage::Format_ARGB32),
              shown.convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(edited->pasteboardType, UTI::png);
    EXPECT_EQ(edited->title, QStringLiteral("shot"));
    EXPECT_NE(qobject_cast<PinnedImageView*>(pin->panel().content()), nullptr);
}

TEST_F(PinnedImageInPlaceEditingTest, ACropAtTwiceTheScaleGivesTheNewBaseInPointsAndKeepsTheTopLeftCorner)
{
    rig.screens = {{{QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1080)}, 2.0}};
    auto pin = make(imagePayload(coordinateImage(800, 600)));
    PinnedImageSessionController& session = pin->sessionController();
    session.setScale(2, pin->window()->frame().topLeft(), PinnedStickerScaleAnimation::immediate);
    const QRectF before = pin->window()->frame();
    ASSERT_EQ(before.size(), QSizeF(800, 600));

    pin->beginEditing();
    EXPECT_FALSE(editingOf(*pin).editController()->offersPin) << "the pin shows its result already";
    editingOf(*pin).editController()->document.modify([](annotation::AnnotationDocument& document) {
        document.cropRect = annotation::Rect(0, 0, 400, 600);
    });
    editingOf(*pin).finishEditing(AnnotationAction::pin);

    EXPECT_EQ(session.initialSize(), QSizeF(200, 300));
    EXPECT_DOUBLE_EQ(session.scale(), 2);
    EXPECT_EQ(pin->window()->frame(), QRectF(before.topLeft(), QSizeF(400, 600)));
    EXPECT_EQ(pin->payload().as<PinnedImagePayload>()->image.size(), QSize(400, 600));
}

struct CornerCase {
    const char* name;
    double radiusInViewPixels;
    // Whether the pixel 10 pixels in from the corner on both axes is cut away.
    bool cornerCut;
};

class PinnedImageCornerRadiusTest : public PinnedImageInPlaceEditingTest,
                                    public ::testing::WithParamInterface<CornerCase> {};

TEST_P(PinnedImageCornerRadiusTest, TheGripsRadiusIsTakenFromViewPixelsToImagePixels)
{
    // 600 x 400 pixels at scale 2 show in a 300 x 200 window: one view pixel is two image pixels.
    rig.screens = {{{QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1080)}, 2.0}};
    auto pin = make(imagePayload(coordinateImage(600, 400)));
    pin->beginEditing();
    PinnedImageInPlaceEditing& edit = editingOf(*pin);
    ASSERT_DOUBLE_EQ(edit.canvas()->imageScale(), 0.5);
    edit.cropOverlay()->chrome().onCornerRadiusChanged(GetParam().radiusInViewPixels);

    const std::optional<QByteArray> png = edit.flattenedEditPNG();
    ASSERT_TRUE(png.has_value());
    const QImage flat = decoded(*png);
    EXPECT_EQ(flat.size(), QSize(600, 400));
    EXPECT_EQ(flat.pixelColor(10, 10).alpha() == 0, GetParam().cornerCut);
    EXPECT_EQ(flat.pixelColor(300, 200).alpha(), 255);
    if (GetParam().radiusInViewPixels > 0.5) {
        const auto expected = annotation::DocumentRenderer::roundedPNG(
            *annotation::DocumentRenderer::render(edit.editController()->document()),
            GetParam().radiusInViewPixels * 2);
        EXPECT_EQ(png, expected);
    }
}

// A radius of 20 view pixels is 40 image pixels: the point (10, 10) lies outside that arc but inside
// an arc of 20 pixels, which taking the radius unconverted would give.
INSTANTIATE_TEST_SUITE_P(Radii, PinnedImageCornerRadiusTest,
                         ::testing::Values(CornerCase{"none", 0, false}, CornerCase{"halfAPixel", 0.5, false},
                                           CornerCase{"twentyViewPixels", 20, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PinnedImageInPlaceEditingTest, FinishingWithCopyPutsThePNGOnTheClipboardAndThePinShowsIt)
{
    auto pin = make(imagePayload(coordinateImage(200, 120)));
    pin->beginEditing();
    editingOf(*pin).editController()->document.modify([](annotation::AnnotationDocument& document) {
        document.cropRect = annotation::Rect(50, 20, 100, 80);
    });

    editingOf(*pin).finishEditing(AnnotationAction::copy);

    EXPECT_FALSE(pin->isEditing());
    const std::vector<GeneralPasteboard::Item> items = rig.pasteboard.items();
    ASSERT_EQ(items.size(), 1u);
    ASSERT_FALSE(items.front().empty());
    EXPECT_EQ(items.front().front().uti, UTI::png);
    const PinnedImagePayload* shown = pin->payload().as<PinnedImagePayload>();
    EXPECT_EQ(items.front().front().data, shown->data);
    EXPECT_EQ(decoded(shown->data).size(), QSize(100, 80));
    EXPECT_EQ(decoded(shown->data).pixelColor(0, 0), QColor(50, 20, 0));
    EXPECT_EQ(rig.ledger.kind(rig.pasteboard.changeCount()), OwnPasteboardWrite::derived);
    EXPECT_EQ(pin->window()->frame().size(), QSizeF(100, 80));
}

TEST_F(PinnedImageInPlaceEditingTest, FinishingWithSaveUpdatesThePinBeforeTheDialogAndWritesTheFile)
{
    QTemporaryDir folder;
    FakeAnnotationSaveDialog dialog;
    dialog.holdsAnswers = true;
    dialog.answer = folder.filePath(QStringLiteral("pin.png"));
    ManualExecutor executor;
    executor.setRunsAtOnce(true);
    AnnotationFileSaver saver({dialog, clock, executor, rig.queue, QStringLiteral("Tulvo"), folder.path()});
    editing.saver = &saver;
    auto pin = make(imagePayload(coordinateImage(200, 120)));
    pin->beginEditing();
    editingOf(*pin).editController()->document.modify(
        [](annotation::AnnotationDocument& document) { document.cropRect = annotation::Rect(0, 0, 60, 40); });

    editingOf(*pin).finishEditing(AnnotationAction::save);

    ASSERT_EQ(dialog.asked.size(), 1u);
    EXPECT_FALSE(pin->isEditing());
    EXPECT_EQ(pin->payload().as<PinnedImagePayload>()->image.size(), QSize(60, 40));
    EXPECT_EQ(modalsPresented, 1);
    EXPECT_EQ(modalsDismissed, 0);
    EXPECT_EQ(rig.pasteboard.writes(), 0);

    dialog.answerHeld();
    rig.queue->runPending();
    EXPECT_EQ(modalsDismissed, 1);
    QFile written(*dialog.answer);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), pin->payload().as<PinnedImagePayload>()->data);
    EXPECT_TRUE(toasts.toasts.empty());
}

TEST_F(PinnedImageInPlaceEditingTest, AFailedSaveIsToldAsTheEditorTellsItAlsoAfterThePinClosed)
{
    struct Case {
        const char* name;
        // Where the dialog answers; none: the user cancelled.
        std::optional<QString> file;
        bool pinClosesFirst;
        bool told;
    };
    QTemporaryDir folder;
    const Case cases[] = {
        {"a folder that does not exist", folder.filePath(u"missing/pin.png"_qs), false, true},
        {"the pin closed before the answer", folder.filePath(u"missing/pin.png"_qs), true, true},
        {"cancelled", std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        toasts.toasts.clear();
        LogCapture log(u"tulvo.pin.editing"_qs);
        FakeAnnotationSaveDialog dialog;
        dialog.holdsAnswers = true;
        dialog.answer = c.file;
        ManualExecutor executor;
        executor.setRunsAtOnce(true);
        AnnotationFileSaver saver({dialog, clock, executor, rig.queue, u"Tulvo"_qs, folder.path()});
        editing.saver = &saver;
        auto pin = make(imagePayload(coordinateImage(80, 60)));
        pin->beginEditing();
        editingOf(*pin).finishEditing(AnnotationAction::save);
        ASSERT_EQ(dialog.asked.size(), 1u);
        if (c.pinClosesFirst) pin.reset();

        dialog.answerHeld();
        rig.queue->runPending();

        if (c.told) {
            EXPECT_EQ(toasts.toasts, (std::vector<FakeToasts::Toast>{{u"toast.couldNotSave"_qs, 2.4}}));
            EXPECT_EQ(log.lines().size(), 1u);
        } else {
            EXPECT_TRUE(toasts.toasts.empty());
            EXPECT_TRUE(log.lines().empty());
        }
        if (pin) {
            EXPECT_EQ(pin->payload().as<PinnedImagePayload>()->image.size(), QSize(80, 60));
        }
        EXPECT_FALSE(QFile::exists(folder.filePath(u"missing/pin.png"_qs)));
    }
}

TEST_F(PinnedImageInPlaceEditingTest, CancellingPutsThePinBackAsItWas)
{
    const QImage original = coordinateImage(300, 100);
    auto pin = make(imagePayload(original));
    turnAndMirror(*pin);
    const QRectF frame = pin->window()->frame();
    const PinnedContentPayload payload = pin->payload();

    pin->beginEditing();
    editingOf(*pin).editController()->document.modify(
        [](annotation::AnnotationDocument& document) { document.cropRect = annotation::Rect(0, 0, 40, 40); });
    editingOf(*pin).cancelEditing();

    EXPECT_FALSE(pin->isEditing());
    EXPECT_EQ(pin->payload().value, payload.value);
    EXPECT_EQ(pin->window()->frame(), frame);
    EXPECT_EQ(pin->sessionController().rotationQuarterTurns(), 1);
    EXPECT_TRUE(pin->sessionController().flipHorizontal());
    EXPECT_EQ(rig.pasteboard.writes(), 0);
    EXPECT_EQ(editingOf(*pin).cropOverlay(), nullptr);
    EXPECT_EQ(editingOf(*pin).toolbar(), nullptr);
}

TEST_F(PinnedImageInPlaceEditingTest, AnAnnotationSessionSendsItsResultOnceAndClosesWithoutOneWhenCancelled)
{
    for (const bool cancels : {true, false}) {
        SCOPED_TRACE(cancels ? "cancelled" : "finished");
        rig.closes = 0;
        auto pin = make(imagePayload(coordinateImage(120, 80)));
        std::vector<AnnotationResult> results;
        pin->setEditAnnotateOrigin(true);
        pin->setEditOnResult([&results](const AnnotationResult& result) { results.push_back(result); });
        pin->show(true);
        pin->beginEditing();
        ASSERT_TRUE(pin->isEditing());
        EXPECT_TRUE(editingOf(*pin).editController()->offersPin) << "a session may pin its result";

        if (cancels)
            editingOf(*pin).cancelEditing();
        else
            editingOf(*pin).finishEditing(AnnotationAction::pin);

        EXPECT_EQ(rig.closes, 1);
        EXPECT_EQ(pin->window(), nullptr);
        EXPECT_EQ(rig.pasteboard.writes(), 0);
        if (cancels) {
            EXPECT_TRUE(results.empty());
        } else {
            ASSERT_EQ(results.size(), 1u);
            ASSERT_TRUE(results.front().finished.has_value());
            EXPECT_EQ(results.front().finished->action, AnnotationAction::pin);
            EXPECT_EQ(decoded(results.front().finished->png).size(), QSize(120, 80));
        }
    }
}

TEST_F(PinnedImageInPlaceEditingTest, EditingDoesNotStartOnAVideoAnAnimationOrWhileTheImageTurns)
{
    PinnedImagePayload video = imagePayload(coordinateImage(80, 60));
    video.videoPath = QStringLiteral("/tmp/clip.mov");
    auto videoPin = make(video);
    videoPin->beginEditing();
    EXPECT_FALSE(videoPin->isEditing());

    PinnedImagePayload animated = imagePayload(coordinateImage(80, 60));
    animated.data = gif_builder::animatedGIF(80, 60, 12);
    auto animatedPin = make(animated);
    animatedPin->beginEditing();
    EXPECT_FALSE(animatedPin->isEditing());

    auto turning = make(imagePayload(coordinateImage(80, 60)));
    auto host = std::make_shared<FakePinnedImageTransformAnimating>();
    turning->sessionController().setAnimationHost(host);
    turning->sessionController().rotate90DegreesClockwise();
    ASSERT_TRUE(turning->sessionController().isAnimatingTransform());
    QWidget* const content = turning->panel().content();
    turning->beginEditing();
    EXPECT_FALSE(turning->isEditing());
    EXPECT_EQ(turning->panel().content(), content);

    host->finishAnimation();
    turning->beginEditing();
    EXPECT_TRUE(turning->isEditing());
}

TEST_F(PinnedImageInPlaceEditingTest, TheEditingKeysFinishCancelOrGoToTheEditor)
{
    auto pin = make(imagePayload(coordinateImage(120, 80)));
    const auto press = [&pin](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const QKeyEvent event(QEvent::KeyPress, key, modifiers);
        return pin->handleKey(event);
    };

    pin->beginEditing();
    // Zoom and the other pin keys belong to the editor now.
    EXPECT_FALSE(press(Qt::Key_Plus));
    EXPECT_FALSE(press(Qt::Key_S, Qt::ControlModifier | Qt::AltModifier));
    EXPECT_TRUE(press(Qt::Key_Escape));
    EXPECT_TRUE(pin->isEditing()); // cancelled once the key has been delivered
    rig.queue->runPending();
    EXPECT_FALSE(pin->isEditing());
    EXPECT_EQ(rig.pasteboard.writes(), 0);

    pin->beginEditing();
    editor::AnnotationEditorController& model = *editingOf(*pin).editController();
    model.document.modify([](annotation::AnnotationDocument& document) {
        document.elements.push_back(annotation::AnnotationElement{
            QUuid::createUuid(), annotation::AnnotationKind::rectangle(),
            annotation::Geometry::rect({10, 10, 20, 20}), annotation::AnnotationStyle{}});
    });
    model.selectedID = model.document->elements.front().id;
    EXPECT_FALSE(press(Qt::Key_Escape));

    EXPECT_TRUE(press(Qt::Key_Return));
    rig.queue->runPending();
    EXPECT_FALSE(pin->isEditing());
    EXPECT_EQ(rig.pasteboard.writes(), 1);
}

TEST_F(PinnedImageInPlaceEditingTest, ReturnAndTheMenusEditStartEditingOnlyWhereItIsOffered)
{
    const auto menuOffersEdit = [](PinnedImageWindowController& pin) {
        const std::unique_ptr<QMenu> menu = pin.buildContextMenu();
        const QList<QAction*> actions = menu->actions();
        return std::any_of(actions.begin(), actions.end(), [](const QAction* action) {
            return action->text().section(u'\t', 0, 0) == u"sticker.edit"_qs;
        });
    };
    const QKeyEvent returnKey(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);

    auto pin = make(imagePayload(coordinateImage(120, 80)));
    EXPECT_TRUE(menuOffersEdit(*pin));
    EXPECT_TRUE(pin->handleKey(returnKey));
    EXPECT_TRUE(pin->isEditing());
    editingOf(*pin).cancelEditing();
    ASSERT_FALSE(pin->isEditing());
    pin->perform(PinnedImageContextMenu::Action::editAnnotation);
    EXPECT_TRUE(pin->isEditing());

    // Without the editor's services nothing offers editing, and Return is left to others.
    auto plain =
        std::make_unique<PinnedImageWindowController>(imagePayload(coordinateImage(120, 80)), std::nullopt,
                                                      std::nullopt, PinnedImageWindowCallbacks{}, rig.deps());
    EXPECT_FALSE(menuOffersEdit(*plain));
    EXPECT_FALSE(plain->handleKey(returnKey));
    EXPECT_FALSE(plain->isEditing());
}

TEST_F(PinnedImageInPlaceEditingTest, TheCropOverlayAndToolbarFollowThePinAndGoWithIt)
{
    auto pin = make(imagePayload(coordinateImage(300, 200)));
    pin->show(true);
    pin->beginEditing();
    PinnedImageInPlaceEditing& edit = editingOf(*pin);
    QWidget& overlay = edit.cropOverlay()->panel();
    QWidget& toolbar = edit.toolbar()->panel();
    EXPECT_TRUE(overlay.isVisible());
    EXPECT_TRUE(toolbar.isVisible());
    EXPECT_EQ(overlay.geometry(), pin->panel().geometry().adjusted(-16, -16, 16, 16));
    EXPECT_EQ(edit.cropOverlay()->chrome().cropRect(), QRectF(0, 0, 300, 200));
    const QPoint toolbarBefore = toolbar.pos();

    pin->panel().move(pin->panel().pos() + QPoint(40, 25));

    EXPECT_EQ(overlay.geometry(), pin->panel().geometry().adjusted(-16, -16, 16, 16));
    EXPECT_EQ(toolbar.pos(), toolbarBefore + QPoint(40, 25));

    pin->panel().close();
    EXPECT_EQ(edit.cropOverlay(), nullptr);
    EXPECT_EQ(edit.toolbar(), nullptr);
}

TEST_F(PinnedImageInPlaceEditingTest, ThePointerOverACropHandleMakesTheOverlayTakeTheClick)
{
    auto pin = make(imagePayload(coordinateImage(300, 200)));
    pin->show(true);
    pin->beginEditing();
    PinnedImageInPlaceEditing& edit = editingOf(*pin);
    QWidget& overlay = edit.cropOverlay()->panel();
    const QPointF origin = pin->panel().geometry().topLeft();

    rig.pointer = origin + QPointF(150, 199);
    edit.updateCropHandleTracking();
    EXPECT_FALSE(overlay.testAttribute(Qt::WA_TransparentForMouseEvents));

    rig.pointer = origin + QPointF(150, 100);
    edit.updateCropHandleTracking();
    EXPECT_TRUE(overlay.testAttribute(Qt::WA_TransparentForMouseEvents));

    // The grip sits 14 pixels inside the upper-left corner.
    rig.pointer = origin + QPointF(14, 14);
    edit.updateCropHandleTracking();
    EXPECT_FALSE(overlay.testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(PinnedImageInPlaceEditingTest, WithoutCompositingTheCropOverlayIsCutToItsBorderHandlesAndGrip)
{
    for (const bool composites : {true, false}) {
        SCOPED_TRACE(composites ? "composited" : "not composited");
        rig.compositing.composites = composites;
        auto pin = make(imagePayload(coordinateImage(300, 200)));
        pin->show(true);
        pin->beginEditing();
        PinnedImageCropOverlay& overlay = *editingOf(*pin).cropOverlay();
        const QRegion mask = overlay.panel().mask();
        if (composites) {
            EXPECT_TRUE(mask.isEmpty());
            EXPECT_TRUE(overlay.panel().testAttribute(Qt::WA_TranslucentBackground));
            continue;
        }
        EXPECT_FALSE(overlay.panel().testAttribute(Qt::WA_TranslucentBackground));
        // Panel coordinates: the pin starts 16 pixels in.
        EXPECT_TRUE(mask.contains(QPoint(16 + 150, 16)));        // the top edge and its handle
        EXPECT_TRUE(mask.contains(QPoint(16 + 299, 16 + 199)));  // a corner
        EXPECT_TRUE(mask.contains(QPoint(16 + 14, 16 + 14)));    // the grip
        EXPECT_FALSE(mask.contains(QPoint(16 + 150, 16 + 100))); // the picture inside the crop
        EXPECT_FALSE(mask.contains(QPoint(2, 2)));               // the margin around the pin

        // The shape follows the crop.
        overlay.chrome().setRects(QRectF(0, 0, 300, 200), QRectF(50, 40, 100, 80));
        EXPECT_TRUE(overlay.panel().mask().contains(QPoint(16 + 100, 16 + 40)));
        EXPECT_FALSE(overlay.panel().mask().contains(QPoint(16 + 150, 16)));
    }
}

class PinnedImageEditingOCRTest : public PinnedImageInPlaceEditingTest {
protected:
    PinnedImageEditingOCRTest()
    {
        executor.setRunsAtOnce(true);
        editing.textRecognition = &recognition;
    }

    std::shared_ptr<testing::FakeCodeDetector> codes = std::make_shared<testing::FakeCodeDetector>();
    ManualExecutor executor;
    ScreenshotTextRecognition recognition{std::make_shared<LiveTextImageSupport>(), codes, rig.queue,
                                          executor};
};

TEST_F(PinnedImageEditingOCRTest, TheOCRModeReadsThePictureOnceAndLeavesNoTraceWhenTurnedOff)
{
    codes->setCodes(140, {DetectedCode{QStringLiteral("https://example.org"), QStringLiteral("QRCode"),
                                       QRectF(0.1, 0.1, 0.3, 0.3)}});
    auto pin = make(imagePayload(coordinateImage(140, 90)));
    pin->beginEditing();
    PinnedImageInPlaceEditing& edit = editingOf(*pin);
    editor::AnnotationEditorController& model = *edit.editController();

    EXPECT_FALSE(model.onCopyAllRecognizedText());
    EXPECT_EQ(rig.pasteboard.writes(), 0);

    model.ocrMode = true;
    model.ocrMode = true;
    rig.queue->runPending();
    ASSERT_NE(edit.ocrOverlay(), nullptr);
    EXPECT_EQ(edit.canvas()->findChildren<ImageAnalysisOverlayView*>().size(), 1);

    EXPECT_EQ(model.ocrState(), (editor::AnnotationEditorController::OCRState{
                                    editor::AnnotationEditorController::OCRState::Phase::ready, true}));
    EXPECT_EQ(edit.recognizedText(), QStringLiteral("https://example.org"));
    EXPECT_TRUE(model.onCopyAllRecognizedText());
    ASSERT_EQ(rig.pasteboard.items().size(), 1u);
    EXPECT_EQ(rig.pasteboard.items().front().front().data, QByteArray("https://example.org"));

    model.ocrMode = false;
    rig.queue->runPending();
    EXPECT_EQ(edit.ocrOverlay(), nullptr);
    EXPECT_EQ(model.ocrState(), editor::AnnotationEditorController::OCRState{});
    EXPECT_FALSE(edit.recognizedText().has_value());
}

// Translation that the test switches on and off; the editor's translate mode is a flag per editor.
class FakePinTranslation final : public PinnedImageTranslating {
public:
    bool isAvailable() const override { return available; }
    bool translateMode(const editor::AnnotationEditorController& model) const override
    {
        return std::ranges::count(toggled, &model) % 2 == 1;
    }
    void toggleTranslate(editor::AnnotationEditorController& model) override { toggled.push_back(&model); }
    void writeLog(const QString& line) override { log.push_back(line); }

    bool available = true;
    std::vector<const editor::AnnotationEditorController*> toggled;
    std::vector<QString> log;
};

class PinnedImageTranslateTest : public PinnedImageInPlaceEditingTest {
protected:
    std::unique_ptr<PinnedImageWindowController> makeTranslatable(const PinnedContentPayload& payload)
    {
        editing.services = editor::EditorServices{.mainQueue = rig.queue, .clock = clock};
        PinnedImageWindowDeps deps = rig.deps();
        deps.editing = &editing;
        deps.translation = &translation;
        return std::make_unique<PinnedImageWindowController>(payload, std::nullopt, std::nullopt,
                                                             PinnedImageWindowCallbacks{}, deps);
    }
    static bool menuOffersTranslate(PinnedImageWindowController& pin)
    {
        const std::unique_ptr<QMenu> menu = pin.buildContextMenu();
        const QList<QAction*> actions = menu->actions();
        return std::any_of(actions.begin(), actions.end(), [](const QAction* action) {
            return action->text().section(u'\t', 0, 0) == u"sticker.translate"_qs;
        });
    }

    FakePinTranslation translation;
};

TEST_F(PinnedImageTranslateTest, TranslateStartsEditingAndTurnsTheEditorsTranslateModeOnOnce)
{
    auto pin = makeTranslatable(imagePayload(coordinateImage(120, 80)));
    EXPECT_TRUE(menuOffersTranslate(*pin));
    pin->perform(PinnedImageContextMenu::Action::translate);
    ASSERT_TRUE(pin->isEditing());
    const editor::AnnotationEditorController* model = editingOf(*pin).editController();
    EXPECT_EQ(translation.toggled, (std::vector<const editor::AnnotationEditorController*>{model}));
    EXPECT_EQ(pin->editorTranslateMode(), true);
    // Asked again while translating: only the log line.
    pin->perform(PinnedImageContextMenu::Action::translate);
    EXPECT_EQ(translation.toggled.size(), 1u);
    EXPECT_EQ(translation.log, (std::vector<QString>{u"note  sticker translate tapped (editing=false)"_qs,
                                                     u"note  sticker translate tapped (editing=true)"_qs}));
}

// A pin at rest has let its decoded picture go: translating it (and so editing it) starts once the
// picture is decoded again in the background, from the very same pixels.
TEST_F(PinnedImageTranslateTest, TranslatingAPinAtRestStartsOnceItsPictureIsBack)
{
    const QImage original = coordinateImage(120, 80);
    PinnedImagePayload payload = imagePayload(original);
    QBuffer buffer(&payload.data);
    buffer.open(QIODevice::WriteOnly);
    original.save(&buffer, "PNG");
    payload.pasteboardType = UTI::png;
    editing.services = editor::EditorServices{.mainQueue = rig.queue, .clock = clock};
    ManualExecutor executor;
    PinnedImageWindowDeps deps = rig.deps();
    deps.editing = &editing;
    deps.translation = &translation;
    deps.executor = &executor;
    auto pin = std::make_unique<PinnedImageWindowController>(payload, std::nullopt, std::nullopt,
                                                             PinnedImageWindowCallbacks{}, deps);
    pin->show(false);
    pin->panel().repaint();
    // Something else has the keyboard: a pin with it keeps its picture for the keys.
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    QApplication::processEvents();
    const auto settle = [&] {
        do
            rig.queue->runPending();
        while (executor.runNext());
        rig.queue->runPending();
    };
    settle();
    rig.queue->clock().advance(PinnedImageInteractiveHostView::kRestSeconds);
    settle();
    ASSERT_FALSE(pin->panel().content()->findChild<PinnedImageInteractiveHostView*>()->picture().isDecoded());

    pin->perform(PinnedImageContextMenu::Action::translate);
    EXPECT_FALSE(pin->isEditing()) << "the picture is decoded in the background first";
    settle();
    ASSERT_TRUE(pin->isEditing());
    EXPECT_EQ(editingOf(*pin).editController()->document().base.convertToFormat(QImage::Format_ARGB32),
              original);
    EXPECT_EQ(translation.toggled.size(), 1u);
    EXPECT_EQ(pin->editorTranslateMode(), true);
}

TEST_F(PinnedImageTranslateTest, TheKeyAndTheMenuOfferTranslateOnlyWhileAnEngineCanBeUsed)
{
    translation.available = false;
    auto pin = makeTranslatable(imagePayload(coordinateImage(120, 80)));
    EXPECT_FALSE(menuOffersTranslate(*pin));
    const QKeyEvent tKey(QEvent::KeyPress, Qt::Key_T, Qt::ShiftModifier, u"T"_qs);
    EXPECT_FALSE(pin->handleKey(tKey));
    EXPECT_FALSE(pin->isEditing());
    EXPECT_TRUE(translation.log.empty());

    translation.available = true;
    EXPECT_TRUE(menuOffersTranslate(*pin));
    EXPECT_TRUE(pin->handleKey(tKey));
    EXPECT_TRUE(pin->isEditing());
    EXPECT_EQ(translation.toggled.size(), 1u);

    // A pin without in-place editing never offers it; nor does one without translation.
    auto plain =
        std::make_unique<PinnedImageWindowController>(imagePayload(coordinateImage(120, 80)), std::nullopt,
                                                      std::nullopt, PinnedImageWindowCallbacks{}, rig.deps());
    EXPECT_FALSE(menuOffersTranslate(*plain));
    EXPECT_EQ(plain->editorTranslateMode(), std::nullopt);
}

TEST_F(PinnedImageTranslateTest, APinThatCannotBeEditedOnlyLogsTheRequest)
{
    auto pin = makeTranslatable(PinnedTextPayload{u"hello"_qs, u"note"_qs, false});
    EXPECT_FALSE(menuOffersTranslate(*pin));
    pin->perform(PinnedImageContextMenu::Action::translate);
    EXPECT_FALSE(pin->isEditing());
    EXPECT_TRUE(translation.toggled.empty());
    EXPECT_EQ(translation.log, std::vector<QString>{u"note  sticker translate tapped (editing=false)"_qs});
}

TEST_F(PinnedImageTranslateTest, AnEditorOpenedByEditOffersTranslateWhereTheProgramTranslates)
{
    struct Case {
        const char* name;
        bool programTranslates;
        std::function<void(PinnedImageWindowController&)> begin;
    };
    const Case cases[] = {
        {"the menu's Edit", true,
         [](PinnedImageWindowController& pin) {
             pin.perform(PinnedImageContextMenu::Action::editAnnotation);
         }},
        {"Return", true,
         [](PinnedImageWindowController& pin) {
             EXPECT_TRUE(pin.handleKey(QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier)));
         }},
        {"the menu's Edit without translation", false,
         [](PinnedImageWindowController& pin) {
             pin.perform(PinnedImageContextMenu::Action::editAnnotation);
         }},
    };
    QTemporaryDir logs;
    FakeEditorTranslationHost host(clock, logs.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandRegistry registry;
        editorview::EditorCommands commands(registry, true, c.programTranslates);
        editing.toolbar.commands = &commands;
        editing.services = editor::EditorServices{
            .mainQueue = rig.queue, .clock = clock, .translation = c.programTranslates ? &host : nullptr};
        PinnedImageWindowDeps deps = rig.deps();
        deps.editing = &editing;
        deps.translation = c.programTranslates ? &translation : nullptr;
        auto pin = std::make_unique<PinnedImageWindowController>(imagePayload(coordinateImage(120, 80)),
                                                                 std::nullopt, std::nullopt,
                                                                 PinnedImageWindowCallbacks{}, deps);

        c.begin(*pin);
        ASSERT_TRUE(pin->isEditing());
        EXPECT_TRUE(translation.toggled.empty()) << "editing alone does not translate";
        const editor::AnnotationEditorController& model = *editingOf(*pin).editController();
        EXPECT_EQ(model.supportsTranslation, c.programTranslates);
        EXPECT_FALSE(model.translateMode());
        editorview::AnnotationToolbar& toolbar = editingOf(*pin).toolbar()->toolbar();
        const widgets::BarButton* button = toolbar.actionButton(u"translate"_qs);
        if (c.programTranslates) {
            ASSERT_NE(button, nullptr) << "the toolbar has no translate button";
            EXPECT_TRUE(button->isVisibleTo(&toolbar));
        } else {
            EXPECT_TRUE(!button || !button->isVisibleTo(&toolbar));
        }
    }
}

} // namespace tulvo::pinned_image_in_place_editing_test

#include "pinwindow/PinWindowRig.h"
#include "pinwindow/PinnedImageWindowController.h"

#include "fakes/FakeAnnotationSaveDialog.h"
#include "fakes/FakeTextRecognizer.h"
#include "fakes/FakeToasts.h"
#include "fakes/ManualExecutor.h"
#include "livetext/ImageAnalysis.h"
#include "livetext/ImageAnalysisOverlayView.h"
#include "livetext/LiveTextImageSupport.h"
#include "livetext/LiveTextOverlayLookup.h"
#include "pinchrome/PinnedImageZoomHUDWindow.h"
#include "pinimage/PinnedContentSaver.h"
#include "pinsession/PinnedImageSessionController.h"
#include "pinwindow/PinnedImagePanel.h"

#include <QBuffer>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tulvo {

namespace pin_window_actions_test {

using testing::PinWindowRig;

const QString kPlainText = QStringLiteral("public.utf8-plain-text");
const QString kPNG = QStringLiteral("public.png");

QByteArray pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class FakeVideoSaveDialog final : public PinnedVideoSaveDialog {
public:
    void askForVideoPath(const QString&, const QString&,
                         std::function<void(std::optional<QString>)> done) override
    {
        ++asked;
        done(answer);
    }
    std::optional<QString> answer;
    int asked = 0;
};

// A pin window with everything its actions use: savers whose dialogs answer as the test says, a
// toast, a text recognizer, Live Text over it, and background work that runs at once.
class PinWindowActionsTest : public ::testing::Test, public PinWindowRig {
protected:
    PinWindowActionsTest()
    {
        executor.setRunsAtOnce(true);
        recognizer->setLines(40, {RecognizedLine{QStringLiteral("Hello"), QRectF(0.1, 0.4, 0.8, 0.2), 0.9f}});
    }
    ~PinWindowActionsTest() override { queue->clock().close(); }

    PinnedImageWindowDeps actionDeps()
    {
        PinnedImageWindowDeps made = deps();
        made.imageSaver = &saver;
        made.videoSaver = &videoSaver;
        made.toast = &toasts;
        made.textRecognizer = recognizer.get();
        made.executor = &executor;
        made.supportsImageTextSelection = true;
        made.liveText = &liveText;
        return made;
    }

    std::unique_ptr<PinnedImageWindowController> makeWith(const PinnedContentPayload& payload,
                                                          const PinnedImageWindowDeps& made)
    {
        PinnedImageWindowCallbacks callbacks;
        callbacks.onClose = [this] { ++closes; };
        callbacks.onWillPresentModal = [this] { modalEvents.push_back("present"); };
        callbacks.onDidDismissModal = [this] { modalEvents.push_back("dismiss"); };
        return std::make_unique<PinnedImageWindowController>(payload, std::nullopt, std::nullopt, callbacks,
                                                             made);
    }

    static bool press(PinnedImageWindowController& controller, int key, Qt::KeyboardModifiers modifiers,
                      const QString& text)
    {
        const QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        return controller.handleKey(event);
    }

    static bool pressCtrlS(PinnedImageWindowController& controller)
    {
        return press(controller, Qt::Key_S, Qt::ControlModifier, QStringLiteral("\x13"));
    }

    // A still image of 40 x 20 pixels whose bytes are PNG.
    static PinnedImagePayload stillImage()
    {
        PinnedImagePayload payload = PinWindowRig::image({40, 20}, Qt::white);
        payload.data = pngOf(payload.image);
        payload.pasteboardType = kPNG;
        return payload;
    }

    QTemporaryDir folder;
    FakeAnnotationSaveDialog dialog;
    ManualExecutor executor;
    AnnotationFileSaver saver{
        {dialog, std::make_shared<ManualClock>(), executor, queue, QStringLiteral("Tulvo"), folder.path()}};
    FakeVideoSaveDialog videoDialog;
    PinnedVideoSaver videoSaver{{videoDialog, executor, queue}};
    FakeToasts toasts;
    std::shared_ptr<FakeTextRecognizer> recognizer = std::make_shared<FakeTextRecognizer>();
    LiveTextImageSupport liveText{std::make_shared<ImageAnalysisEngine>(recognizer, nullptr)};
    std::vector<std::string> modalEvents;
};

QStringList titles(const QMenu& menu)
{
    QStringList entries;
    for (const QAction* action : menu.actions())
        if (!action->isSeparator()) entries << action->text().section(QLatin1Char('\t'), 0, 0);
    return entries;
}

TEST_F(PinWindowActionsTest, AStillImageListsSavingAndReadingItsTextButNoTranslation)
{
    const auto controller = makeWith(stillImage(), actionDeps());
    const auto menu = controller->buildContextMenu();
    const QStringList expected{"sticker.selectText", "sticker.copyAllText",    "menu.copy",
                               "sticker.saveToFile", "menu.hideStickers",      "sticker.showShadow",
                               "sticker.zoomIn",     "sticker.zoomOut",        "sticker.resetZoom",
                               "sticker.rotate90",   "sticker.flipHorizontal", "sticker.flipVertical",
                               "sticker.close"};
    EXPECT_EQ(titles(*menu), expected);
    // Neither do the translation keys answer.
    controller->show(true);
    EXPECT_FALSE(press(*controller, Qt::Key_T, Qt::NoModifier, QStringLiteral("t")));
    EXPECT_FALSE(press(*controller, Qt::Key_T, Qt::ShiftModifier, QStringLiteral("T")));
    EXPECT_FALSE(press(*controller, Qt::Key_T, Qt::ControlModifier, QStringLiteral("\x14")));
}

struct SaveOffer {
    const char* name;
    bool video;
    bool imageSaver;
    bool videoSaver;
    bool offered;
};

const SaveOffer kSaveOffers[] = {
    {"stillWithImageSaver", false, true, false, true},
    {"stillWithOnlyVideoSaver", false, false, true, false},
    {"videoWithVideoSaver", true, false, true, true},
    {"videoWithOnlyImageSaver", true, true, false, false},
};

// A pin offers saving, in its menu and with Ctrl+S, only where a saver of its kind is given; where
// none is, Ctrl+S goes on unanswered.
TEST_F(PinWindowActionsTest, SavingIsOfferedOnlyWhereASaverOfTheKindIsGiven)
{
    for (const SaveOffer& offer : kSaveOffers) {
        SCOPED_TRACE(offer.name);
        PinnedImagePayload payload = stillImage();
        if (offer.video) payload.videoPath = folder.filePath(QStringLiteral("clip.mp4"));
        PinnedImageWindowDeps made = actionDeps();
        if (!offer.imageSaver) made.imageSaver = nullptr;
        if (!offer.videoSaver) made.videoSaver = nullptr;
        const auto controller = makeWith(payload, made);
        EXPECT_EQ(titles(*controller->buildContextMenu()).contains(QStringLiteral("sticker.saveToFile")),
                  offer.offered);
        EXPECT_EQ(pressCtrlS(*controller), offer.offered);
        EXPECT_EQ(dialog.asked.size() + size_t(videoDialog.asked), offer.offered ? 1u : 0u);
        dialog.asked.clear();
        videoDialog.asked = 0;
    }
}

TEST_F(PinWindowActionsTest, CtrlSSavesTheStillImageAsPNGWithThePinsBelowTheDialog)
{
    const PinnedImagePayload payload = stillImage();
    const auto controller = makeWith(payload, actionDeps());
    dialog.answer = folder.filePath(QStringLiteral("pin.png"));
    ASSERT_TRUE(pressCtrlS(*controller));
    queue->runPending();

    QFile saved(*dialog.answer);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), payload.data);
    EXPECT_EQ(modalEvents, (std::vector<std::string>{"present", "dismiss"}));
    EXPECT_TRUE(toasts.toasts.empty());
}

TEST_F(PinWindowActionsTest, AFailedSaveIsToldAndThePinsComeBack)
{
    const auto controller = makeWith(stillImage(), actionDeps());
    dialog.answer = folder.filePath(QStringLiteral("missing/pin.png"));
    controller->perform(PinnedImageContextMenu::Action::saveToFile);
    queue->runPending();

    ASSERT_EQ(toasts.toasts.size(), 1u);
    EXPECT_EQ(toasts.toasts[0].text, QStringLiteral("sticker.saveFailed"));
    EXPECT_EQ(modalEvents, (std::vector<std::string>{"present", "dismiss"}));
}

TEST_F(PinWindowActionsTest, ACancelledSaveTellsNothing)
{
    const auto controller = makeWith(stillImage(), actionDeps());
    ASSERT_TRUE(pressCtrlS(*controller));
    queue->runPending();
    EXPECT_EQ(dialog.asked.size(), 1u);
    EXPECT_TRUE(toasts.toasts.empty());
    EXPECT_EQ(modalEvents, (std::vector<std::string>{"present", "dismiss"}));
}

// While its dialog is open a pin asks no second time; the pins come back when the dialog is
// answered even when the pin has closed meanwhile.
TEST_F(PinWindowActionsTest, ASaveDialogIsAskedOnceAndItsAnswerOutlivesThePin)
{
    auto controller = makeWith(stillImage(), actionDeps());
    dialog.holdsAnswers = true;
    ASSERT_TRUE(pressCtrlS(*controller));
    ASSERT_TRUE(pressCtrlS(*controller));
    EXPECT_EQ(dialog.asked.size(), 1u);
    EXPECT_EQ(modalEvents, (std::vector<std::string>{"present"}));

    dialog.answerHeld();
    EXPECT_EQ(modalEvents, (std::vector<std::string>{"present", "dismiss"}));
    ASSERT_TRUE(pressCtrlS(*controller));
    EXPECT_EQ(dialog.asked.size(), 2u) << "answered, the pin saves again";

    controller.reset();
    dialog.answer = folder.filePath(QStringLiteral("missing/pin.png"));
    dialog.answerHeld();
    queue->runPending();
    EXPECT_EQ(modalEvents, (std::vector<std::string>{"present", "dismiss", "present", "dismiss"}));
    EXPECT_EQ(toasts.toasts.size(), 1u) << "the failure is still told";
}

TEST_F(PinWindowActionsTest, AMoviePinIsSavedAsACopyOfItsFile)
{
    PinnedImagePayload payload = stillImage();
    payload.videoPath = folder.filePath(QStringLiteral("clip.mp4"));
    QFile movie(*payload.videoPath);
    ASSERT_TRUE(movie.open(QIODevice::WriteOnly));
    movie.write("movie bytes");
    movie.close();
    const auto controller = makeWith(payload, actionDeps());
    videoDialog.answer = folder.filePath(QStringLiteral("copy.mp4"));

    ASSERT_TRUE(pressCtrlS(*controller));
    queue->runPending();
    QFile copy(*videoDialog.answer);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("movie bytes"));
    EXPECT_TRUE(dialog.asked.empty());
    EXPECT_EQ(modalEvents, (std::vector<std::string>{"present", "dismiss"}));
}

// Ctrl+C copies the pin itself, or the text selected in it while there is some.
TEST_F(PinWindowActionsTest, CtrlCCopiesTheSelectedTextWhileThereIsSomeElseThePin)
{
    const PinnedImagePayload payload = stillImage();
    const auto controller = makeWith(payload, actionDeps());
    controller->show(true);
    const auto pressCtrlC = [&] {
        return press(*controller, Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"));
    };

    ASSERT_TRUE(pressCtrlC());
    EXPECT_EQ(pasteboard.data(0, kPNG), payload.data);

    // Selecting text, with nothing selected yet: still the pin.
    controller->sessionController().beginImageTextSelection();
    queue->runPending();
    queue->runPending();
    ImageAnalysisOverlayView* overlay = LiveTextOverlayLookup::first(controller->panel().content());
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(overlay->analysis().has_value());
    const int beforeEmptySelection = pasteboard.changeCount();
    ASSERT_TRUE(pressCtrlC());
    EXPECT_EQ(pasteboard.changeCount(), beforeEmptySelection + 1);
    EXPECT_EQ(pasteboard.data(0, kPNG), payload.data);

    overlay->selectAll();
    ASSERT_TRUE(pressCtrlC());
    EXPECT_EQ(pasteboard.data(0, kPlainText), QByteArray("Hello"));
    EXPECT_FALSE(pasteboard.data(0, kPNG).has_value());
    EXPECT_EQ(ledger.kind(pasteboard.changeCount()), OwnPasteboardWrite::derived);
}

struct ReadText {
    const char* name;
    OCROutcome outcome;
    std::optional<QByteArray> copied;
};

// Copy All Text copies what the whole image reads, trimmed; an image without text, or a reading that
// fails, leaves the clipboard as it was.
TEST_F(PinWindowActionsTest, CopyAllTextCopiesTheTrimmedTextOrNothing)
{
    const ReadText cases[] = {
        {"text", OCROutcome::recognized(QStringLiteral("  Hello\nworld \n")), QByteArray("Hello\nworld")},
        {"blank", OCROutcome::recognized(QStringLiteral(" \n ")), std::nullopt},
        {"failed", OCROutcome::failed(), std::nullopt},
    };
    const PinnedImagePayload payload = stillImage();
    for (const ReadText& c : cases) {
        SCOPED_TRACE(c.name);
        recognizer->setOutcome(payload.data, c.outcome);
        const auto controller = makeWith(payload, actionDeps());
        const int before = pasteboard.changeCount();
        const size_t readsBefore = recognizer->seen().size();
        controller->perform(PinnedImageContextMenu::Action::copyAllImageText);
        queue->runPending();
        ASSERT_EQ(recognizer->seen().size(), readsBefore + 1) << "the image was read";
        if (c.copied) {
            EXPECT_EQ(pasteboard.changeCount(), before + 1);
            EXPECT_EQ(pasteboard.data(0, kPlainText), *c.copied);
        } else {
            EXPECT_EQ(pasteboard.changeCount(), before);
        }
    }
}

TEST_F(PinWindowActionsTest, WithoutARecognizerCopyAllTextIsNotListed)
{
    PinnedImageWindowDeps made = actionDeps();
    made.textRecognizer = nullptr;
    const auto controller = makeWith(stillImage(), made);
    EXPECT_FALSE(titles(*controller->buildContextMenu()).contains(QStringLiteral("sticker.copyAllText")));
}

// The zoom display is a window of its own: it moves with the pin the keyboard moves.
TEST_F(PinWindowActionsTest, TheZoomDisplayMovesWithThePin)
{
    const auto controller = makeWith(PinWindowRig::image({400, 200}), actionDeps());
    controller->show(true);
    auto* hud = dynamic_cast<PinnedImageZoomHUDWindow*>(&controller->sessionController().zoomHUD());
    ASSERT_NE(hud, nullptr);
    hud->show(100, controller->panel().geometry().center());
    const QRect shown = hud->panel().geometry();

    ASSERT_TRUE(press(*controller, Qt::Key_Right, Qt::ShiftModifier, {}));
    EXPECT_EQ(hud->panel().geometry(), shown.translated(10, 0));
}

} // namespace pin_window_actions_test

} // namespace tulvo

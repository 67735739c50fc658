#include "recordingchrome/QtRecordingHUDPanel.h"

#include "RecordingWindowsTestSupport.h"
#include "recordingchrome/AudioLevelMeter.h"
#include "recordingchrome/RecordingHUDBar.h"
#include "recordingsession/RecordingHUDModel.h"
#include "ui/CaptureChromeWindow.h"

#include <QMouseEvent>
#include <QWindow>

#include <limits>

namespace tulvo::recording_windows_testing {

using Session = RecordingHUDModel::Session;
using Control = RecordingHUDBar::Control;

class RecordingHUDTest : public RecordingWindowsTest {
protected:
    std::shared_ptr<RecordingHUDModel> makeModel(Session session = {})
    {
        return std::make_shared<RecordingHUDModel>(*texts, session);
    }

    // Every action counts its calls; the rectangle actions keep what they were given.
    RecordingHUDActions countingActions(bool withGrip)
    {
        RecordingHUDActions actions;
        actions.onStop = [this] { ++calls["stop"]; };
        actions.onCancel = [this] { ++calls["cancel"]; };
        actions.onTogglePause = [this] { ++calls["pause"]; };
        actions.onToggleAnnotate = [this] { ++calls["annotate"]; };
        actions.onToggleEffects = [this](std::optional<QRectF> frame) {
            ++calls["effects"];
            effectsFrame = frame;
        };
        actions.onToggleCamera = [this] { ++calls["camera"]; };
        actions.onCameraMenu = [this](std::optional<QRectF> frame) {
            ++calls["cameraMenu"];
            chevronFrame = frame;
        };
        if (withGrip) {
            actions.onMoveBegan = [this] { ++calls["moveBegan"]; };
            actions.onMove = [this](QSizeF offset) { moves.push_back(offset); };
        }
        return actions;
    }

    std::map<std::string, int> calls;
    std::optional<QRectF> effectsFrame;
    std::optional<QRectF> chevronFrame;
    std::vector<QSizeF> moves;
};

// ---- The bar ----

TEST_F(RecordingHUDTest, TimeCountsMinutesPastTheHourWithoutAnHoursField)
{
    auto model = makeModel();
    RecordingHUDBar bar(model, {}, *texts, nullptr, false);
    struct Case {
        double seconds;
        const char* text;
    };
    for (const Case c : {Case{0, "0:00"}, Case{1.5, "0:02"}, Case{3599, "59:59"}, Case{3600, "60:00"},
                         Case{3725, "62:05"}, Case{-3, "0:00"}}) {
        model->setElapsed(c.seconds);
        EXPECT_EQ(bar.timeText().toStdString(), c.text) << c.seconds;
    }
}

TEST_F(RecordingHUDTest, RowHasTheMeterOnlyWhenTheSessionShowsIt)
{
    auto quiet = makeModel({.format = RecordingFormat::gif, .showsAudioMeter = false});
    const RecordingHUDBar withoutMeter(quiet, {}, *texts, nullptr, false);
    EXPECT_EQ(withoutMeter.itemCount(), 10);
    EXPECT_EQ(withoutMeter.meter(), nullptr);
    EXPECT_EQ(withoutMeter.badgeText(), QStringLiteral("GIF"));

    auto loud = makeModel({.format = RecordingFormat::mp4, .showsAudioMeter = true});
    const RecordingHUDBar withMeter(loud, {}, *texts, nullptr, false);
    EXPECT_EQ(withMeter.itemCount(), 11);
    ASSERT_NE(withMeter.meter(), nullptr);
    EXPECT_EQ(withMeter.badgeText(), QStringLiteral("MP4"));
}

TEST_F(RecordingHUDTest, MeterFollowsTheModelsLevelAndGoesDarkOnPause)
{
    auto model = makeModel({.showsAudioMeter = true});
    const RecordingHUDBar bar(model, {}, *texts, nullptr, false);
    struct Case {
        float report;
        int lit;
    };
    for (const Case c : {Case{0.2F, 3}, Case{0.0F, 2}}) {
        model->reportAudioLevel(c.report);
        EXPECT_DOUBLE_EQ(bar.meter()->level(), model->audioLevel());
        EXPECT_EQ(AudioLevelMeter::litSegments(bar.meter()->level()), c.lit) << c.report;
    }
    // Exactly the second threshold lights two segments.
    bar.meter()->setLevel(0.08);
    EXPECT_EQ(AudioLevelMeter::litSegments(bar.meter()->level()), 2);
    model->setPaused(true);
    EXPECT_EQ(bar.meter()->level(), 0);
}

TEST_F(RecordingHUDTest, PauseSwitchesDotSymbolAndCaption)
{
    auto model = makeModel();
    const RecordingHUDBar bar(model, {}, *texts, nullptr, false);
    EXPECT_EQ(bar.dotColor(), RecordingHUDBar::recordingColor(false));
    EXPECT_EQ(bar.button(Control::pauseOrResume)->symbol(), QStringLiteral("pause.fill"));
    EXPECT_EQ(bar.button(Control::pauseOrResume)->caption(), texts->text(QStringLiteral("record.bar.pause")));
    model->setPaused(true);
    EXPECT_EQ(bar.dotColor(), RecordingHUDBar::pausedColor(false));
    EXPECT_EQ(bar.button(Control::pauseOrResume)->symbol(), QStringLiteral("play.fill"));
    EXPECT_EQ(bar.button(Control::pauseOrResume)->caption(),
              texts->text(QStringLiteral("record.bar.resume")));
}

TEST_F(RecordingHUDTest, StopCaptionCarriesTheShortcutWhenThereIsOne)
{
    const QString stop = texts->text(QStringLiteral("record.bar.stop"));
    const RecordingHUDBar withHint(makeModel({.stopShortcutHint = QStringLiteral("Ctrl+Shift+2")}), {},
                                   *texts, nullptr, false);
    EXPECT_EQ(withHint.button(Control::stop)->caption(), stop + QStringLiteral(" (Ctrl+Shift+2)"));
    const RecordingHUDBar withoutHint(makeModel(), {}, *texts, nullptr, false);
    EXPECT_EQ(withoutHint.button(Control::stop)->caption(), stop);
    EXPECT_EQ(withoutHint.button(Control::stop)->tint(), RecordingHUDBar::recordingColor(false));
}

TEST_F(RecordingHUDTest, CameraAndDrawingButtonsFollowAvailability)
{
    auto without = makeModel({.cameraAvailable = false, .cameraOn = true});
    const RecordingHUDBar noCamera(without, {}, *texts, nullptr, false);
    EXPECT_FALSE(noCamera.cameraButton()->isEnabled());
    EXPECT_EQ(noCamera.cameraSymbol(), QStringLiteral("person.crop.circle"));
    EXPECT_EQ(noCamera.cameraButton()->caption(),
              texts->text(QStringLiteral("record.bar.cameraUnavailable")));

    auto with = makeModel({.cameraAvailable = true, .cameraOn = true});
    const RecordingHUDBar camera(with, {}, *texts, nullptr, false);
    EXPECT_TRUE(camera.cameraButton()->isEnabled());
    EXPECT_TRUE(camera.cameraButton()->isActive());
    EXPECT_EQ(camera.cameraSymbol(), QStringLiteral("person.crop.circle.fill"));
    with->setCameraOn(false);
    EXPECT_FALSE(camera.cameraButton()->isActive());
    EXPECT_EQ(camera.cameraSymbol(), QStringLiteral("person.crop.circle"));

    with->setAnnotateAvailable(false);
    EXPECT_FALSE(camera.button(Control::annotate)->isEnabled());
    EXPECT_EQ(camera.button(Control::annotate)->caption(),
              texts->text(QStringLiteral("record.bar.annotatePresenting")));
    with->setAnnotateAvailable(true);
    with->setAnnotating(true);
    with->setEffectsOn(true);
    EXPECT_TRUE(camera.button(Control::annotate)->isEnabled());
    EXPECT_TRUE(camera.button(Control::annotate)->isActive());
    EXPECT_TRUE(camera.button(Control::effects)->isActive());
}

// ---- The panel ----

TEST_F(RecordingHUDTest, PanelSitsBelowTheRegionAndEveryButtonCallsItsAction)
{
    QtRecordingHUDPanel panel(deps());
    EXPECT_EQ(panel.frame(), std::nullopt);
    EXPECT_EQ(panel.side(), std::nullopt);
    // (400, 300, 600, 400) with y up on the 900-high primary screen.
    const QRectF region(400, 200, 600, 400);
    panel.show(region, makeModel({.cameraAvailable = true}), countingActions(false));
    QWidget* window = panel.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
    ASSERT_NE(window->windowHandle(), nullptr);
    EXPECT_TRUE(CaptureChromeWindow::isMarked(*window->windowHandle()));
    EXPECT_EQ(CaptureChromeWindow::sharingType(*window->windowHandle()), CaptureSharingType::none);
    EXPECT_EQ(panel.side(), RecordingHUDPanel::Side::below);
    const QRectF frame = *panel.frame();
    EXPECT_EQ(frame.top(), 600 + 12);
    EXPECT_NEAR(frame.center().x(), region.center().x(), 0.5);
    // No grip: the bar starts 10 from the plate's edge and the plate is 6 taller than it on each side.
    EXPECT_EQ(panel.grip(), nullptr);
    EXPECT_EQ(panel.bar()->geometry().left(), 10);
    EXPECT_EQ(frame.height(), RecordingHUDBar::kButtonSide + 12);

    RecordingHUDBar* bar = panel.bar();
    for (const Control control : {Control::annotate, Control::pauseOrResume, Control::cancel, Control::stop})
        bar->button(control)->click();
    bar->button(Control::effects)->click();
    EXPECT_EQ(calls["annotate"], 1);
    EXPECT_EQ(calls["pause"], 1);
    EXPECT_EQ(calls["cancel"], 1);
    EXPECT_EQ(calls["stop"], 1);
    EXPECT_EQ(calls["effects"], 1);
    // The effects button's place on the screen at the press.
    ASSERT_TRUE(effectsFrame.has_value());
    const QWidget* effects = bar->button(Control::effects);
    EXPECT_EQ(*effectsFrame, QRectF(QRect(effects->mapToGlobal(QPoint(0, 0)), effects->size())));
    EXPECT_TRUE(frame.contains(*effectsFrame));

    panel.close();
    EXPECT_EQ(panel.frame(), std::nullopt);
    panel.close();
    panel.reposition(QRectF(0, 0, 100, 100));
    EXPECT_EQ(panel.frame(), std::nullopt);
}

// Sound lost while recording shows as a notice after the meter; the plate widens to hold it and
// stays centred under the region.
TEST_F(RecordingHUDTest, LostSoundShowsANoticeThePlateMakesRoomFor)
{
    QtRecordingHUDPanel panel(deps());
    auto model = makeModel({.showsAudioMeter = true});
    const QRectF region(400, 200, 600, 400);
    panel.show(region, model, countingActions(false));
    RecordingHUDBar* bar = panel.bar();
    const int items = bar->itemCount();
    const QRectF before = *panel.frame();
    EXPECT_TRUE(bar->soundNotice().isEmpty());

    model->setSoundLost();
    EXPECT_EQ(bar->soundNotice(), texts->text(QStringLiteral("record.bar.soundLost")));
    EXPECT_FALSE(bar->soundNotice().isEmpty());
    EXPECT_EQ(bar->itemCount(), items + 1);
    const QRectF after = *panel.frame();
    EXPECT_GT(after.width(), before.width());
    EXPECT_NEAR(after.center().x(), region.center().x(), 0.5);
    const QWidget* notice = bar->findChild<QWidget*>(QStringLiteral("recordingSoundLost"));
    ASSERT_NE(notice, nullptr);
    EXPECT_LT(notice->geometry().right(), bar->width());
    EXPECT_GT(notice->geometry().left(), bar->meter()->geometry().right()) << "after the meter";

    model->setElapsed(5);
    EXPECT_EQ(bar->itemCount(), items + 1) << "one notice";
}

TEST_F(RecordingHUDTest, FullScreenRegionPutsThePanelInsideNearTheTop)
{
    QtRecordingHUDPanel panel(deps());
    panel.show(QRectF(0, 0, 1440, 900), makeModel(), countingActions(true));
    EXPECT_EQ(panel.side(), RecordingHUDPanel::Side::above);
    EXPECT_EQ(panel.frame()->top(), 25 + 8);
    // The grip: the bar starts 35 from the plate's edge.
    ASSERT_NE(panel.grip(), nullptr);
    EXPECT_EQ(panel.bar()->geometry().left(), 35);
    EXPECT_EQ(panel.grip()->geometry(), QRect(7, (panel.window()->height() - 24) / 2, 16, 24));
    EXPECT_EQ(panel.grip()->toolTip(), texts->text(QStringLiteral("record.move.hint")));
}

TEST_F(RecordingHUDTest, RepositionOnlyMovesAndStaysAboveOnceThere)
{
    QtRecordingHUDPanel panel(deps());
    panel.show(QRectF(400, 200, 600, 300), makeModel(), countingActions(false));
    const QSizeF size = panel.frame()->size();
    EXPECT_EQ(panel.side(), RecordingHUDPanel::Side::below);
    // Too near the bottom: above.
    panel.reposition(QRectF(400, 500, 600, 360));
    EXPECT_EQ(panel.side(), RecordingHUDPanel::Side::above);
    EXPECT_EQ(panel.frame()->bottom(), 500 - 12);
    // Room below again: it stays above while it fits there.
    panel.reposition(QRectF(400, 300, 600, 300));
    EXPECT_EQ(panel.side(), RecordingHUDPanel::Side::above);
    EXPECT_EQ(panel.frame()->size(), size);
}

TEST_F(RecordingHUDTest, GripReportsTotalOffsetsAndCarriesThePointerWhenTheBarJumps)
{
    QtRecordingHUDPanel panel(deps());
    panel.show(QRectF(400, 200, 600, 300), makeModel(), countingActions(true));
    RecordingMoveGrip* grip = panel.grip();
    ASSERT_NE(grip, nullptr);
    const QPointF gripOrigin = grip->mapToGlobal(QPointF(0, 0));
    const QPointF press = gripOrigin + QPointF(8, 12);
    const auto send = [grip](QEvent::Type type, QPointF global, Qt::MouseButtons buttons) {
        QMouseEvent event(type, grip->mapFromGlobal(global), global, Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(grip, &event);
    };
    screens->pointerAt = press;
    send(QEvent::MouseButtonPress, press, Qt::LeftButton);
    EXPECT_TRUE(grip->isDragging());
    EXPECT_EQ(calls["moveBegan"], 1);
    send(QEvent::MouseMove, press + QPointF(5, 7), Qt::LeftButton);
    send(QEvent::MouseMove, press + QPointF(9, 40), Qt::LeftButton);
    ASSERT_EQ(moves.size(), 2U);
    EXPECT_EQ(moves[0], QSizeF(5, 7));
    EXPECT_EQ(moves[1], QSizeF(9, 40));

    // The region is dragged low: the bar flips above it and the pointer follows the grip.
    const QPointF pointerBefore = press + QPointF(9, 40);
    screens->pointerAt = pointerBefore;
    panel.reposition(QRectF(409, 540, 600, 300));
    EXPECT_EQ(panel.side(), RecordingHUDPanel::Side::above);
    ASSERT_EQ(warps.size(), 1U);
    const QPointF gripNow = grip->mapToGlobal(QPointF(0, 0));
    EXPECT_EQ(warps[0], gripNow + QPointF(8, 12));
    // The next report continues from where the pointer landed, without a jump.
    const QPointF jump = warps[0] - pointerBefore;
    send(QEvent::MouseMove, warps[0] + QPointF(1, 1), Qt::LeftButton);
    ASSERT_EQ(moves.size(), 3U);
    EXPECT_EQ(moves[2], QSizeF(9 + 1, 40 + 1));
    EXPECT_GT(std::abs(jump.y()), 1);

    send(QEvent::MouseButtonRelease, warps[0] + QPointF(1, 1), Qt::NoButton);
    EXPECT_FALSE(grip->isDragging());
    // Outside a drag a jump moves nothing.
    grip->followBarJump();
    panel.reposition(QRectF(400, 200, 600, 300));
    EXPECT_EQ(warps.size(), 1U);
}

TEST_F(RecordingHUDTest, APointerAlreadyOnTheGripSpotIsNotMoved)
{
    QtRecordingHUDPanel panel(deps());
    panel.show(QRectF(400, 200, 600, 300), makeModel(), countingActions(true));
    RecordingMoveGrip* grip = panel.grip();
    const QPointF press = grip->mapToGlobal(QPointF(4, 4));
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(4, 4), press, Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(grip, &down);
    screens->pointerAt = press + QPointF(1, -1);
    grip->followBarJump();
    EXPECT_TRUE(warps.empty());
}

TEST_F(RecordingHUDTest, ATimeThatGainsADigitWidensThePanelAroundTheRegionsCentre)
{
    QtRecordingHUDPanel panel(deps());
    auto model = makeModel();
    const QRectF region(400, 200, 600, 300);
    panel.show(region, model, countingActions(false));
    const QRectF before = *panel.frame();
    model->setElapsed(3599);
    EXPECT_EQ(panel.frame()->size(), before.size());
    model->setElapsed(6000);
    const QRectF after = *panel.frame();
    EXPECT_GT(after.width(), before.width());
    EXPECT_NEAR(after.center().x(), region.center().x(), 0.5);
    EXPECT_EQ(after.top(), before.top());
}

TEST_F(RecordingHUDTest, AModelThatOutlivesItsPanelCanStillBeWritten)
{
    auto model = makeModel({.showsAudioMeter = true});
    {
        QtRecordingHUDPanel panel(deps());
        panel.show(QRectF(400, 200, 600, 300), model, countingActions(false));
    }
    // The window goes with the next turn of the event loop; the session writes on meanwhile.
    model->setElapsed(12);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    model->reportAudioLevel(0.5F);
    EXPECT_EQ(model.use_count(), 1);
}

// The frame rate follows the machine while recording: the badge tells each lower rate and drops it
// back at the setting's, and the plate grows and shrinks with it.
TEST_F(RecordingHUDTest, TheBadgeFollowsTheFrameRateAndThePlateFitsIt)
{
    QtRecordingHUDPanel panel(deps());
    auto model = makeModel({.format = RecordingFormat::mp4});
    panel.show(QRectF(400, 200, 600, 300), model, countingActions(true));
    ASSERT_NE(panel.bar(), nullptr);
    const int width = panel.window()->width();
    EXPECT_EQ(panel.bar()->badgeText(), QStringLiteral("MP4"));

    model->setReducedFrameRate(24);
    EXPECT_EQ(panel.bar()->badgeText(),
              QStringLiteral("MP4 ") + texts->text(QStringLiteral("record.bar.framesPerSecond"), 24));
    EXPECT_GT(panel.window()->width(), width);
    model->setReducedFrameRate(std::nullopt);
    EXPECT_EQ(panel.bar()->badgeText(), QStringLiteral("MP4"));
    EXPECT_EQ(panel.window()->width(), width);
}

TEST_F(RecordingHUDTest, PanelLooksRightInLightAndDark)
{
    for (const bool dark : {false, true}) {
        appearance.dark = dark;
        QtRecordingHUDPanel panel(deps());
        auto model = makeModel({.stopShortcutHint = QStringLiteral("Ctrl+Shift+2"),
                                .showsAudioMeter = true,
                                .annotateHoldSymbol = QStringLiteral("Super"),
                                .cameraAvailable = true,
                                .cameraOn = true,
                                .reducedPixels = QSize(3840, 2160),
                                .reducedFrameRate = 17});
        panel.show(QRectF(400, 200, 600, 300), model, countingActions(true));
        model->setElapsed(83);
        model->reportAudioLevel(0.3F);
        model->setEffectsOn(true);
        const QImage image = render(*panel.window(), QStringLiteral("recording-hud"));
        // The plate is drawn edge to edge and the recording dot is red.
        EXPECT_GT(qAlpha(image.pixel(image.width() / 2, 2)), 100);
        const QWidget* bar = panel.bar();
        const QPoint dot =
            bar->geometry().topLeft() + QPoint(RecordingHUDBar::kDotSize / 2, bar->height() / 2);
        const QColor dotColor = image.pixelColor(dot);
        EXPECT_GT(dotColor.red(), 200) << dark;
        EXPECT_LT(dotColor.green(), 100) << dark;
    }
}

} // namespace tulvo::recording_windows_testing

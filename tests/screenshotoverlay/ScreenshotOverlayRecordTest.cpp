#include "ModeCommandsRig.h"
#include "OverlayStateFixture.h"
#include "fakes/FakeCaptureFeedback.h"
#include "fakes/FakeInPlaceAnnotationEditor.h"
#include "fakes/WidgetTestApplication.h"
#include "recordingsession/RecordingArmedModel.h"
#include "recordingsession/RecordingArming.h"
#include "screenshotoverlay/RecordArmingBar.h"
#include "screenshotoverlay/ScreenshotOverlaySettings.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace tulvo::overlay_record_test {

using namespace overlay_testing;
using Effect = RecordingEffectsController::Effect;

// The recording side as the overlay sees it: real models over the fixture's settings, a plain
// widget for the bar (its actions kept for the test to press), and the previews' requests noted.
class FakeRecordingArming final : public RecordingArming, public RecordingArmedModel::CameraAccess {
public:
    explicit FakeRecordingArming(SettingsService& settings) : m_settings(settings) {}

    std::unique_ptr<RecordingArmedModel> makeModel() override
    {
        ++modelsMade;
        return std::make_unique<RecordingArmedModel>(
            RecordingArmedModel::Deps{m_settings, {Effect::spotlight, Effect::ripple}, *this, feedback});
    }
    QWidget* makeBar(RecordingArmedModel&, RecordingArmedBarActions made, bool, QWidget* parent) override
    {
        actions = std::move(made);
        auto* bar = new QWidget(parent);
        bar->setFixedSize(300, 60);
        return bar;
    }
    void updateCameraPreview(bool enabled, const QRectF& region) override
    {
        cameraPreviews.emplace_back(enabled, region);
        bubbleShows = enabled && cameraWorks;
    }
    bool presentCameraMenu() override
    {
        if (!bubbleShows) return false;
        ++menusOpened;
        return true;
    }
    void refreshEffectsPreview(const QRectF& region) override { effectsPreviews.push_back(region); }
    void endPreviews(bool recordingStarts) override { endings.push_back(recordingStarts); }
    void prepareCamera(std::function<void(bool ready)> answer) override { answer(cameraWorks); }

    RecordingArmedBarActions actions;
    int modelsMade = 0;
    std::vector<std::pair<bool, QRectF>> cameraPreviews;
    std::vector<QRectF> effectsPreviews;
    std::vector<bool> endings;
    bool cameraWorks = true;
    bool bubbleShows = false;
    int menusOpened = 0;
    FakeCaptureFeedback feedback;

private:
    SettingsService& m_settings;
};

class ScreenshotOverlayRecordTest : public OverlayStateFixture {
protected:
    // An overlay in `mode` on the test's screen, on a desktop of two displays.
    std::unique_ptr<ScreenshotOverlayState> overlayState(ScreenshotOverlay::Mode mode,
                                                         const OverlayServices& made)
    {
        CaptureScreen screen;
        screen.displayID = 7;
        screen.frame = QRect(kOrigin, kSize);
        screen.pixelFrame = QRect(kOrigin, kSize);
        screen.scale = 1;
        return std::make_unique<ScreenshotOverlayState>(
            screen, pattern({400, 300}), 1.0, mode,
            std::vector<QRectF>{QRectF(0, 0, 1280, 800), QRectF(screen.frame)}, made);
    }

    std::unique_ptr<ScreenshotOverlayState> armedState(bool withView = true)
    {
        OverlayServices withRecording = services();
        withRecording.recording = &arming;
        auto state = overlayState(ScreenshotOverlay::Mode::record, withRecording);
        auto callbacks = recorder.callbacks();
        callbacks.onRecordStart = [this](const ScreenRecorder::Pick& pick) { starts.push_back(pick); };
        callbacks.onBeganAnnotation = [this] { ++began; };
        state->setCallbacks(std::move(callbacks));
        state->setLog([this](const QString& line) { logLines.push_back(line); });
        state->snapshotOnScreenWindows({describedWindow(11, QRectF(1330, 140, 200, 100))});
        if (withView) {
            view.resize(kSize);
            state->setEditorParent(&view);
        }
        return state;
    }
    static void drag(ScreenshotOverlayState& state, QPointF from, QPointF to)
    {
        state.pressed(from, false);
        state.dragged(to, false);
        state.released(to, false);
    }

    QApplication* application = testing::widgetApplication();
    FakeRecordingArming arming{*settings.service};
    QWidget view;
    std::vector<ScreenRecorder::Pick> starts;
    int began = 0;
};

TEST_F(ScreenshotOverlayRecordTest, ADrawnRegionArmsUnderTheBarAndItsStartReportsTheRegionOnTheDesktop)
{
    auto state = armedState();
    drag(*state, QPointF(100, 20), QPointF(300, 120));

    EXPECT_TRUE(state->isArmed());
    EXPECT_EQ(state->phase(), ScreenshotOverlayState::Phase::annotating);
    EXPECT_EQ(state->committedSelection(), QRectF(100, 20, 200, 100));
    EXPECT_EQ(state->regionCornerRadius(), 0);
    EXPECT_EQ(began, 1);
    ASSERT_NE(state->armedBar(), nullptr);
    ASSERT_TRUE(state->armedBar()->shownFrame());
    // The bar stands below the armed region, clear of it.
    EXPECT_FALSE(state->armedBar()->shownFrame()->intersects(QRectF(100, 20, 200, 100)));
    // The previews come up over the region as it lies on the desktop; the camera is off.
    EXPECT_EQ(arming.cameraPreviews,
              (std::vector<std::pair<bool, QRectF>>{{false, global(QRectF(100, 20, 200, 100))}}));
    EXPECT_EQ(arming.effectsPreviews, std::vector<QRectF>{global(QRectF(100, 20, 200, 100))});
    EXPECT_TRUE(starts.empty());

    ASSERT_NE(state->recordFormatModel(), nullptr);
    state->recordFormatModel()->setFormat(RecordingFormat::gif);
    state->recordFormatModel()->setPinAfterGIF(true);
    ASSERT_TRUE(arming.actions.onStart);
    arming.actions.onStart();

    const ScreenRecorder::Pick expected{global(QRectF(100, 20, 200, 100)), std::nullopt, true, true};
    EXPECT_EQ(starts, std::vector<ScreenRecorder::Pick>{expected});
    EXPECT_EQ(arming.endings, std::vector<bool>{true});
    EXPECT_EQ(state->armedBar(), nullptr);
    EXPECT_NE(std::ranges::find(logLines, QStringLiteral("gifPin armed start: format=gif pin=true")),
              logLines.end());
    EXPECT_EQ(settings.service->current<ScreenshotOverlaySettings>().lastRegionGlobal,
              ScreenshotSelectionGeometry::regionText(global(QRectF(100, 20, 200, 100))));
    // Started once: a second start, Return or Esc does nothing more.
    arming.actions.onStart();
    state->keyPressed(Qt::Key_Return);
    state->keyPressed(Qt::Key_Escape);
    EXPECT_EQ(starts.size(), 1u);
    EXPECT_TRUE(recorder.outcomes.empty());
}

TEST_F(ScreenshotOverlayRecordTest, APickedWindowArmsWithItsIdAndReturnStartsIt)
{
    auto state = armedState(false);
    state->pointerMoved(QPointF(60, 50));
    state->pressed(QPointF(60, 50), false);
    state->released(QPointF(60, 50), false);
    ASSERT_TRUE(state->isArmed());
    EXPECT_EQ(state->recordWindowID(), 11u);
    // Without a view there is no bar; the keys still answer.
    EXPECT_EQ(state->armedBar(), nullptr);
    EXPECT_TRUE(state->keyPressed(Qt::Key_Return));
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].windowID, 11u);
    EXPECT_EQ(starts[0].screenRect, global(QRectF(50, 40, 200, 100)));
    EXPECT_FALSE(starts[0].gif);
}

TEST_F(ScreenshotOverlayRecordTest, EscapeAndTheBarsCancelEndTheArmedStateWithTheirPreviews)
{
    auto state = armedState();
    drag(*state, QPointF(100, 50), QPointF(300, 250));
    ASSERT_TRUE(arming.actions.onCancel);
    arming.actions.onCancel();
    ASSERT_EQ(recorder.outcomes.size(), 1u);
    EXPECT_TRUE(recorder.outcomes[0].result.isCancelled());
    EXPECT_EQ(arming.endings, std::vector<bool>{false});
    EXPECT_TRUE(starts.empty());

    auto second = armedState();
    drag(*second, QPointF(100, 50), QPointF(300, 250));
    EXPECT_TRUE(second->keyPressed(Qt::Key_Escape));
    EXPECT_EQ(recorder.outcomes.size(), 2u);
    EXPECT_EQ(arming.endings, (std::vector<bool>{false, false}));
    // An overlay closed while armed ends its previews too.
    auto third = armedState();
    drag(*third, QPointF(100, 50), QPointF(300, 250));
    third.reset();
    EXPECT_EQ(arming.endings, (std::vector<bool>{false, false, false}));
}

TEST_F(ScreenshotOverlayRecordTest, CtrlRTurnsTheArmedRegionIntoAScreenshot)
{
    auto state = armedState();
    drag(*state, QPointF(100, 50), QPointF(300, 250));
    EXPECT_TRUE(state->keyPressed(key(Qt::Key_R, Qt::ControlModifier)));
    EXPECT_FALSE(state->isArmed());
    EXPECT_EQ(state->mode(), ScreenshotOverlay::Mode::annotate);
    EXPECT_EQ(arming.endings, std::vector<bool>{false});
    // Without an editor the region is copied as it is, with its place on the desktop.
    ASSERT_EQ(recorder.outcomes.size(), 1u);
    EXPECT_FALSE(recorder.outcomes[0].result.isCancelled());
    EXPECT_EQ(recorder.outcomes[0].rect, global(QRectF(100, 50, 200, 200)));
    EXPECT_TRUE(starts.empty());
}

TEST_F(ScreenshotOverlayRecordTest, TheCameraMenuTurnsTheCameraOnFirstAndOpensWithItsBubble)
{
    auto state = armedState();
    drag(*state, QPointF(100, 50), QPointF(300, 250));
    ASSERT_TRUE(arming.actions.onCameraMenu);
    arming.actions.onCameraMenu();
    EXPECT_TRUE(state->recordFormatModel()->camera());
    EXPECT_EQ(arming.menusOpened, 1);
    EXPECT_EQ(arming.cameraPreviews.back(),
              (std::pair<bool, QRectF>{true, global(QRectF(100, 50, 200, 200))}));

    // A camera that cannot be used: the model beeps once and the camera goes off again; no menu.
    arming.cameraWorks = false;
    state->recordFormatModel()->setCamera(false);
    arming.actions.onCameraMenu();
    EXPECT_FALSE(state->recordFormatModel()->camera());
    EXPECT_EQ(arming.menusOpened, 1);
    EXPECT_EQ(arming.feedback.beeps, 1);
    EXPECT_FALSE(arming.cameraPreviews.back().first);
}

TEST_F(ScreenshotOverlayRecordTest, AnEffectSwitchedOnTheBarRefreshesThePreviewAndTheModelIsKept)
{
    auto state = armedState();
    drag(*state, QPointF(100, 50), QPointF(300, 250));
    const std::size_t before = arming.effectsPreviews.size();
    state->recordFormatModel()->setEffect(Effect::ripple, true);
    EXPECT_EQ(arming.effectsPreviews.size(), before + 1);
    EXPECT_EQ(arming.modelsMade, 1);
}

TEST_F(ScreenshotOverlayRecordTest, WithoutARecorderAPickInRecordModeEndsAsACancel)
{
    auto state = makeState({.mode = ScreenshotOverlay::Mode::record});
    drag(*state, QPointF(100, 50), QPointF(300, 250));
    EXPECT_FALSE(state->isArmed());
    ASSERT_EQ(recorder.outcomes.size(), 1u);
    EXPECT_TRUE(recorder.outcomes[0].result.isCancelled());
}

// A region marked up in place, switched from its editor's toolbar to a recording or a scrolling
// capture: the overlay offers each switch only where it leads somewhere, and the region goes on
// without its picture.
class InPlaceSwitchTest : public ScreenshotOverlayRecordTest {
protected:
    void SetUp() override
    {
        ScreenshotOverlayRecordTest::SetUp();
        editorFactory = &editors;
        view.resize(kSize);
    }

    std::unique_ptr<ScreenshotOverlayState> annotatingState(bool withRecorder = true,
                                                            bool withScrolling = true, bool withModes = true)
    {
        OverlayServices made = services();
        if (withRecorder) made.recording = &arming;
        // The capture has both modes, or neither.
        made.commands = withModes ? &allModes.commands : &shotMode.commands;
        auto state = overlayState(ScreenshotOverlay::Mode::annotate, made);
        auto callbacks = recorder.callbacks();
        callbacks.onRecordStart = [this](const ScreenRecorder::Pick& pick) { starts.push_back(pick); };
        callbacks.onBeganAnnotation = [this] { ++began; };
        if (withScrolling)
            callbacks.onScrollRegion = [this](const QRectF& rect, std::optional<std::uint32_t> windowID,
                                              const QImage&) { scrollPicks.emplace_back(rect, windowID); };
        state->setCallbacks(std::move(callbacks));
        state->setEditorParent(&view);
        drag(*state, QPointF(100, 50), QPointF(300, 150));
        return state;
    }

    const InPlaceAnnotationEditor::Callbacks& editorCallbacks() const { return editors.last->callbacksSet; }
    bool editorShown() const { return view.findChild<QWidget*>(QStringLiteral("fakeCanvas")) != nullptr; }

    FakeInPlaceAnnotationEditorFactory editors;
    overlay_testing::ModeCommandsRig allModes{false, true, false, true};
    std::vector<std::pair<QRectF, std::optional<std::uint32_t>>> scrollPicks;
};

TEST_F(InPlaceSwitchTest, TheEditorOffersASwitchOnlyWhereItLeadsSomewhere)
{
    struct Case {
        const char* name;
        bool recorder;
        bool scrolling;
        bool modes;
        bool offersRecording;
        bool offersScrolling;
    };
    const Case cases[] = {
        {"both", true, true, true, true, true},
        {"no recorder", false, true, true, false, true},
        {"no owner for a scrolling capture", true, false, true, true, false},
        {"the capture has neither mode", true, true, false, false, false},
        {"nothing", false, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto state = annotatingState(c.recorder, c.scrolling, c.modes);
        ASSERT_EQ(state->phase(), ScreenshotOverlayState::Phase::annotating);
        ASSERT_TRUE(editorShown());
        EXPECT_EQ(bool(editorCallbacks().onSwitchToRecording), c.offersRecording);
        EXPECT_EQ(bool(editorCallbacks().onSwitchToScrollCapture), c.offersScrolling);
        // The sentinels: the editor's other endings are always there.
        EXPECT_TRUE(editorCallbacks().onFinish);
        EXPECT_TRUE(editorCallbacks().onCancel);
    }
}

TEST_F(InPlaceSwitchTest, SwitchingToRecordingArmsTheRegionAsItStandsWithoutItsPicture)
{
    auto state = annotatingState();
    // The region moved while it was marked up: it is armed where it is now.
    ASSERT_TRUE(state->keyPressed(Qt::Key_Right));
    const std::optional<QRectF> region = state->committedSelection();
    ASSERT_TRUE(region);
    ASSERT_NE(*region, QRectF(100, 50, 200, 100));
    ASSERT_TRUE(editorCallbacks().onSwitchToRecording);
    editorCallbacks().onSwitchToRecording();
    // After the toolbar's own event: nothing has happened yet.
    EXPECT_FALSE(state->isArmed());
    mainQueue->runPending();

    EXPECT_TRUE(state->isArmed());
    EXPECT_EQ(state->mode(), ScreenshotOverlay::Mode::record);
    EXPECT_EQ(state->phase(), ScreenshotOverlayState::Phase::annotating);
    EXPECT_EQ(state->committedSelection(), *region);
    EXPECT_EQ(state->recordWindowID(), std::nullopt);
    ASSERT_NE(state->armedBar(), nullptr);
    // The editor is gone, its picture never delivered.
    EXPECT_FALSE(editorShown());
    EXPECT_TRUE(recorder.outcomes.empty());
    EXPECT_EQ(began, 2);

    ASSERT_TRUE(arming.actions.onStart);
    arming.actions.onStart();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].screenRect, global(*region));
    EXPECT_EQ(starts[0].windowID, std::nullopt);
    EXPECT_TRUE(recorder.outcomes.empty());
    EXPECT_TRUE(scrollPicks.empty());
}

TEST_F(InPlaceSwitchTest, SwitchingToAScrollingCaptureHandsOverTheRegionOnTheDesktopOnce)
{
    auto state = annotatingState();
    ASSERT_TRUE(editorCallbacks().onSwitchToScrollCapture);
    const auto switchToScroll = editorCallbacks().onSwitchToScrollCapture;
    switchToScroll();
    mainQueue->runPending();

    ASSERT_EQ(scrollPicks.size(), 1u);
    EXPECT_EQ(scrollPicks[0].first, global(QRectF(100, 50, 200, 100)));
    EXPECT_EQ(scrollPicks[0].second, std::nullopt);
    EXPECT_EQ(state->phase(), ScreenshotOverlayState::Phase::finished);
    // The editor stays until the owner closes the overlay, but nothing more comes out of it: no
    // picture, no second hand-over, no recording.
    const auto finish = editorCallbacks().onFinish;
    finish(AnnotationAction::copy);
    switchToScroll();
    mainQueue->runPending();
    EXPECT_FALSE(state->keyPressed(Qt::Key_Return));
    EXPECT_EQ(scrollPicks.size(), 1u);
    EXPECT_TRUE(recorder.outcomes.empty());
    EXPECT_FALSE(state->isArmed());
    EXPECT_TRUE(starts.empty());
}

TEST_F(InPlaceSwitchTest, ASwitchAfterTheEditingEndedDoesNothing)
{
    auto state = annotatingState();
    const auto switchToRecording = editorCallbacks().onSwitchToRecording;
    const auto cancel = editorCallbacks().onCancel;
    ASSERT_TRUE(switchToRecording);
    // The editing is cancelled, and the switch pressed before the cancel's turn comes.
    cancel();
    switchToRecording();
    mainQueue->runPending();
    ASSERT_EQ(recorder.outcomes.size(), 1u);
    EXPECT_TRUE(recorder.outcomes[0].result.isCancelled());
    EXPECT_FALSE(state->isArmed());
    EXPECT_EQ(state->mode(), ScreenshotOverlay::Mode::annotate);
    EXPECT_EQ(arming.modelsMade, 0);
}

} // namespace tulvo::overlay_record_test

#include "recordingsession/RecordingController.h"

#include "capture/CaptureSaveFolder.h"
#include "diagnostics/ScreenshotDiagnostics.h"
#include "editor/AnnotationElementClipboard.h"
#include "fakes/EffectLayerRecords.h"
#include "fakes/FakeCaptureFeedback.h"
#include "fakes/FakeDisplayCapturer.h"
#include "fakes/FakeEditorClipboard.h"
#include "fakes/FakeFileWorkspace.h"
#include "fakes/FakeRecordingAnnotationWindows.h"
#include "fakes/FakeRecordingSession.h"
#include "fakes/FakeRecordingWindows.h"
#include "fakes/FakeToasts.h"
#include "fakes/FakeWindowListing.h"
#include "fakes/KeyLocalizer.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/SettingsRig.h"
#include "livedrawing/LiveDrawingHostRig.h"
#include "multimedia/CameraSource.h"
#include "presentation/PresentationController.h"
#include "presentation/PresentationControllerAccess.h"
#include "presentation/PresentationControllerFixture.h"
#include "recordingsession/RecordingAnnotationController.h"
#include "recordingsession/RecordingCameraController.h"
#include "recordingsession/RecordingCameraMenu.h"
#include "recordingsession/RecordingCameraOptions.h"
#include "recordingsession/RecordingChromeRules.h"
#include "recordingsession/RecordingEffectsController.h"
#include "recordingsession/RecordingHUDModel.h"
#include "recordingsession/RecordingMedia.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tulvo {
namespace recording_chrome_test {

// What the session asked of its engine; kept by the test, so it outlives the engine.
struct ChromeEngineLog {
    int starts = 0;
    int stops = 0;
    int cancels = 0;
    std::vector<QRectF> sourceRects;
    // What the engine says it records at after its start.
    std::optional<QSize> reducedPixels;
    std::optional<int> reducedFrameRate;
    // Runs inside each start, where the engine would begin reading frames; then the start fails with
    // `startFailure`, when there is one.
    std::function<void()> duringStart;
    std::optional<RecordingError> startFailure;
    // The engine made last, while the session holds it.
    ScreenRecordingEngine* made = nullptr;
};

class ChromeEngine final : public ScreenRecordingEngine {
public:
    explicit ChromeEngine(ChromeEngineLog& log) : m_log(log) { m_log.made = this; }
    ~ChromeEngine() override
    {
        if (m_log.made == this) m_log.made = nullptr;
    }
    std::expected<void, RecordingError> start(const RecordingTarget&) override
    {
        ++m_log.starts;
        if (m_log.duringStart) m_log.duringStart();
        if (m_log.startFailure) return std::unexpected(*m_log.startFailure);
        return {};
    }
    void pause() override {}
    void resume() override {}
    void updateSourceRect(const QRectF& rect) override { m_log.sourceRects.push_back(rect); }
    std::expected<RecordedMovie, RecordingError> stop() override
    {
        ++m_log.stops;
        return std::unexpected(RecordingError{RecordingError::Kind::noFramesCaptured, std::nullopt});
    }
    void cancel() override { ++m_log.cancels; }
    std::optional<QSize> reducedPixels() const override { return m_log.reducedPixels; }
    std::optional<int> reducedFrameRate() const override { return m_log.reducedFrameRate; }

private:
    ChromeEngineLog& m_log;
};

class ChromeMediaRefusal final : public RecordingMedia {
public:
    std::expected<QString, RecordingError> mixIfNeeded(const QString& movie) override { return movie; }
    std::expected<QString, RecordingError> remuxToMP4(const QString&, const QString&) override
    {
        return std::unexpected(RecordingError{RecordingError::Kind::noFramesCaptured, std::nullopt});
    }
    std::expected<void, GIFExporter::Failure> exportAnimatedImage(const QString&, const QString&,
                                                                  const GIFExporter::Settings&,
                                                                  const GIFExporter::Progress&) override
    {
        return std::unexpected(GIFExporter::Failure{});
    }
};

// The effects overlay: whether it is there and where.
struct ChromeEffectsWindowState {
    bool alive = false;
    QRect frame;
};

class ChromeEffectsWindow final : public RecordingEffectsOverlay {
public:
    explicit ChromeEffectsWindow(ChromeEffectsWindowState& state) : m_state(state) { m_state.alive = true; }
    ~ChromeEffectsWindow() override { m_state.alive = false; }
    PresentationEffectsLayer& effects() override { return m_effects; }
    PresentationSpotlightLayer& spotlight() override { return m_spotlight; }
    void applyBackdrop(LiveAnnotationBackdrop) override {}
    QRect frame() const override { return m_state.frame; }
    void setFrame(const QRect& frame) override { m_state.frame = frame; }
    void orderFront() override {}
    void orderOut() override {}
    std::optional<std::uint32_t> windowID() const override { return 0x2a00007; }

private:
    ChromeEffectsWindowState& m_state;
    effects_testing::EffectsRecord m_effects;
    effects_testing::SpotlightRecord m_spotlight;
};

class ChromeEffectsWindows final : public RecordingEffectsOverlayFactory {
public:
    std::unique_ptr<RecordingEffectsOverlay> makeOverlay(const QRect& frame, RecordingCameraStage) override
    {
        state.frame = frame;
        return std::make_unique<ChromeEffectsWindow>(state);
    }
    ChromeEffectsWindowState state;
};

// The camera bubble's window: whether it is there and where (y up).
struct ChromeBubbleState {
    int live = 0;
    QRectF frame;
};

class ChromeBubbleWindow final : public RecordingCameraBubbleWindow {
public:
    explicit ChromeBubbleWindow(ChromeBubbleState& state) : m_state(state) { ++m_state.live; }
    ~ChromeBubbleWindow() override { --m_state.live; }
    void setGestures(Gestures) override {}
    void apply(const RecordingCameraOptions&) override {}
    void setFrame(QRectF frame, bool) override { m_state.frame = frame; }
    QRectF frame() const override { return m_state.frame; }
    void setLevel(int value) override { m_level = value; }
    int level() const override { return m_level; }
    void orderFront() override { m_visible = true; }
    void orderOut() override { m_visible = false; }
    bool isVisible() const override { return m_visible; }
    void showFrame(const QImage&) override {}
    void setPaused(bool) override {}
    QSizeF pictureSize() const override { return m_state.frame.size() - QSizeF(20, 20); }
    double backingScale() const override { return 1; }
    std::optional<std::uint32_t> windowID() const override { return 0x3a00001; }
    bool isFrontmostAt(QPointF) const override { return true; }

private:
    ChromeBubbleState& m_state;
    int m_level = 0;
    bool m_visible = false;
};

class ChromeCameraDesktop final : public RecordingCameraDesktop {
public:
    std::unique_ptr<RecordingCameraBubbleWindow> makeBubbleWindow(const RecordingCameraOptions&) override
    {
        return std::make_unique<ChromeBubbleWindow>(bubble);
    }
    double menuHeight(const std::vector<RecordingCameraMenuNode>&) override { return 100; }
    std::optional<RecordingCameraAction> popUpMenu(const std::vector<RecordingCameraMenuNode>&,
                                                   QPointF) override
    {
        return std::nullopt;
    }
    QPointF pointerLocation() const override { return {}; }
    std::vector<std::pair<QRectF, QRectF>> screens() const override
    {
        return {{QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1080)}};
    }
    void beep() override {}
    ChromeBubbleState bubble;
};

// One camera that opens at once and delivers nothing.
class ChromeOneCamera final : public CameraSource {
public:
    std::vector<CameraDevice> devices() const override { return cameras; }
    std::optional<CameraDevice> defaultDevice() const override
    {
        return cameras.empty() ? std::nullopt : std::optional(cameras.front());
    }
    bool isAuthorized() const override { return !cameras.empty(); }
    void start(const std::optional<QString>&, CameraQuality, FrameHandler, ErrorHandler) override
    {
        open = true;
    }
    void setQuality(CameraQuality) override {}
    void stop() override { open = false; }
    std::optional<CameraDevice> activeDevice() const override
    {
        return open ? defaultDevice() : std::nullopt;
    }
    std::vector<CameraDevice> cameras;
    bool open = false;
};

constexpr std::uint32_t kChromeDisplay = 5;
const QRectF kChromeRegion(100, 100, 400, 300);

} // namespace recording_chrome_test

using namespace recording_chrome_test;

// Presentation mode as the recording reaches it: the one the test made, or none.
class ChromePresentationAccess final : public PresentationControllerAccess {
public:
    PresentationController* presentationController() const override { return controller; }
    PresentationController* controller = nullptr;
};

class RecordingControllerChromeTest : public ::testing::Test {
public:
    RecordingControllerChromeTest()
    {
        executor.setRunsAtOnce(true);
        CaptureScreen screen;
        screen.displayID = kChromeDisplay;
        screen.frame = QRect(0, 0, 1920, 1080);
        screen.pixelFrame = screen.frame;
        screen.primary = true;
        displays.setScreens({screen});
        rig.service->set(&RecordingSettings::countdown, 0);
        camera = std::make_unique<RecordingCameraController>(RecordingCameraController::Deps{
            .settings = *rig.service,
            .camera = cameraSource,
            .desktop = cameraDesktop,
            .localizer = texts,
            .diagnostics = diagnostics,
            .mainQueue = mainQueue,
            .makeRenderer = {},
        });
        controller = makeController(nullptr);
    }

    std::unique_ptr<RecordingController> makeController(PresentationController* presentation)
    {
        presentationAccess.controller = presentation;
        auto made = std::make_unique<RecordingController>(RecordingController::Deps{
            .makeEngine =
                [this](const CaptureEngine::Settings&) { return std::make_unique<ChromeEngine>(engine); },
            .media = media,
            .executor = executor,
            .mainQueue = mainQueue,
            .clock = clock,
            .settings = *rig.service,
            .saveFolder = CaptureSaveFolder::captures(),
            .feedback = feedback,
            .texts = texts,
            .diagnostics = diagnostics,
            .workspace = workspace,
            .windows = windows,
            .displays = displays,
            .windowList = windowList,
            .presentation = Later<PresentationControllerAccess>(&presentationAccess),
            .makeAnnotationController =
                [this] {
                    auto made = std::make_unique<RecordingAnnotationController>(
                        RecordingAnnotationController::Deps{.windows = drawingWindows,
                                                            .keyboard = keyboard.monitor(),
                                                            .mainQueue = mainQueue,
                                                            .pasteboard = pasteboard});
                    drawing = made.get();
                    return made;
                },
            .makeEffectsController =
                [this] {
                    return std::make_unique<RecordingEffectsController>(RecordingEffectsController::Deps{
                        .settings = *rig.service,
                        .overlays = effectsWindows,
                        .desktop = effectsDesktop,
                        .keys = effectsKeys,
                        .menus = effectsMenus,
                        .texts = texts,
                        .mainQueue = mainQueue,
                        .target = BuildTarget::tulvoDirect,
                    });
                },
            .camera = camera.get(),
            .target = BuildTarget::tulvoDirect,
            .workingFolder = {},
        });
        return made;
    }

    ~RecordingControllerChromeTest() override
    {
        controller.reset();
        camera.reset();
        clock->close();
    }

    void startRegion(const QRectF& rect = kChromeRegion)
    {
        ASSERT_TRUE(session.open());
        controller->arm(session, {rect, std::nullopt, false, false});
        mainQueue->runPending();
        ASSERT_EQ(controller->state(), CaptureSession::State::capturing);
    }
    void startWindow(std::uint32_t id, const QRectF& bounds)
    {
        placeWindow(id, bounds);
        ASSERT_TRUE(session.open(CaptureSession::Source::window));
        controller->arm(session, {bounds, id, false, false});
        mainQueue->runPending();
        ASSERT_EQ(controller->state(), CaptureSession::State::capturing);
    }
    void placeWindow(std::uint32_t id, std::optional<QRectF> bounds)
    {
        WindowList list;
        if (bounds) {
            WindowDescription window;
            window.number = id;
            window.bounds = *bounds;
            list.push_back(window);
        }
        windowList.setWindows(list);
    }
    // Runs the engine's queue and the main queue until neither has work left.
    void settle()
    {
        for (int round = 0; round < 10; ++round) {
            executor.runAll();
            mainQueue->runPending();
        }
    }
    // Moves time on by `seconds` and runs what fell due.
    void wait(double seconds)
    {
        clock->advance(seconds);
        mainQueue->runPending();
    }

    FakeRecordingBorderWindow& border() { return *windows.borders.back(); }
    FakeRecordingHUDPanel& hud() { return *windows.panels.back(); }

    settings_testing::SettingsRig rig;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    ManualExecutor executor;
    KeyLocalizer texts;
    QTemporaryDir logFolder;
    ScreenshotDiagnostics diagnostics{logFolder.path(), clock, [](const QByteArray&) {}};
    ChromeEngineLog engine;
    ChromeMediaRefusal media;
    FakeCaptureFeedback feedback;
    FakeFileWorkspace workspace;
    FakeRecordingWindowFactory windows;
    FakeDisplayCapturer displays;
    FakeWindowListing windowList;
    editor::AnnotationElementClipboard elementClipboard;
    FakeRecordingAnnotationWindows drawingWindows{LiveCanvasServices{mainQueue, clock, &elementClipboard}};
    FakeEditorClipboard pasteboard;
    livedrawing_testing::LiveDrawingKeyboardRig keyboard{clock};
    RecordingAnnotationController* drawing = nullptr;
    ChromeEffectsWindows effectsWindows;
    effects_testing::DesktopStub effectsDesktop;
    effects_testing::KeysStub effectsKeys;
    effects_testing::MenusRecord effectsMenus;
    ChromeOneCamera cameraSource;
    ChromeCameraDesktop cameraDesktop;
    std::unique_ptr<RecordingCameraController> camera;
    ChromePresentationAccess presentationAccess;
    FakeRecordingSession session;
    std::unique_ptr<RecordingController> controller;
};

TEST_F(RecordingControllerChromeTest, ChromeComesUpWithTheRecordingAndNoWindowOutlivesItsEnd)
{
    const struct {
        const char* ending;
        std::function<void(RecordingControllerChromeTest&)> end;
    } cases[] = {
        {"stop", [](RecordingControllerChromeTest& test) { test.controller->stop(); }},
        {"stop button", [](RecordingControllerChromeTest& test) { test.hud().actions.onStop(); }},
        {"cancel button", [](RecordingControllerChromeTest& test) { test.hud().actions.onCancel(); }},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.ending);
        cameraSource.cameras = {CameraDevice{QStringLiteral("cam"), QStringLiteral("Camera")}};
        rig.service->set(&RecordingSettings::cameraEnabled, true);
        startRegion();

        EXPECT_TRUE(border().onScreen);
        EXPECT_EQ(border().region, kChromeRegion);
        ASSERT_TRUE(hud().onScreen);
        EXPECT_EQ(hud().region, kChromeRegion);
        ASSERT_TRUE(hud().model);
        EXPECT_TRUE(hud().model->isCameraOn());
        EXPECT_GT(drawingWindows.liveWindows, 0);
        EXPECT_TRUE(effectsWindows.state.alive);
        EXPECT_EQ(effectsWindows.state.frame, kChromeRegion.toRect());
        EXPECT_EQ(cameraDesktop.bubble.live, 1);
        // The bubble lies inside the region, which is y up from the bottom of the 1080-high display.
        EXPECT_TRUE(QRectF(100, 1080 - 400, 400, 300).contains(cameraDesktop.bubble.frame));

        // The elapsed time reaches the tray every half second.
        const std::size_t before = session.ticks.size();
        wait(0.5);
        EXPECT_EQ(session.ticks.size(), before + 1);

        row.end(*this);
        settle();
        EXPECT_EQ(controller->state(), CaptureSession::State::idle);
        EXPECT_FALSE(border().onScreen);
        EXPECT_FALSE(hud().onScreen);
        EXPECT_EQ(drawingWindows.liveWindows, 0);
        EXPECT_FALSE(effectsWindows.state.alive);
        EXPECT_EQ(cameraDesktop.bubble.live, 0);
        // Sentinel: two seconds on, no tick has reached the tray.
        const std::size_t after = session.ticks.size();
        wait(2);
        EXPECT_EQ(session.ticks.size(), after);
    }
}

TEST_F(RecordingControllerChromeTest, CapturedOverlaysAreUpBeforeTheEngineStartsAndGoWhenTheStartEnds)
{
    cameraSource.cameras = {CameraDevice{QStringLiteral("cam"), QStringLiteral("Camera")}};
    rig.service->set(&RecordingSettings::cameraEnabled, true);
    const struct {
        const char* name;
        std::optional<RecordingError> failure;
        // Stopped while the engine is still starting.
        bool stopsWhileStarting;
        CaptureSession::State after;
    } cases[] = {
        {"started", std::nullopt, false, CaptureSession::State::capturing},
        {"failed", RecordingError{RecordingError::Kind::noFramesCaptured, std::nullopt}, false,
         CaptureSession::State::idle},
        {"stopped while starting", std::nullopt, true, CaptureSession::State::idle},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        struct Seen {
            int drawingWindows = 0;
            bool effects = false;
            int bubbles = 0;
        } seen;
        engine.duringStart = [this, &seen] {
            seen = {drawingWindows.liveWindows, effectsWindows.state.alive, cameraDesktop.bubble.live};
        };
        engine.startFailure = row.failure;
        executor.setRunsAtOnce(!row.stopsWhileStarting);
        ASSERT_TRUE(session.open());
        controller->arm(session, {kChromeRegion, std::nullopt, false, false});
        if (row.stopsWhileStarting) {
            // The engine has not begun: what is up now is what its first frame would show.
            ASSERT_EQ(controller->state(), CaptureSession::State::starting);
            engine.duringStart();
            engine.duringStart = nullptr;
            controller->stop();
        }
        settle();

        EXPECT_GT(seen.drawingWindows, 0);
        EXPECT_TRUE(seen.effects);
        EXPECT_EQ(seen.bubbles, 1);
        EXPECT_EQ(controller->state(), row.after);
        const bool running = row.after == CaptureSession::State::capturing;
        EXPECT_EQ(drawingWindows.liveWindows > 0, running);
        EXPECT_EQ(effectsWindows.state.alive, running);
        EXPECT_EQ(cameraDesktop.bubble.live, running ? 1 : 0);
        if (running) {
            ASSERT_TRUE(hud().model);
            EXPECT_TRUE(hud().model->isAnnotateAvailable());
            EXPECT_TRUE(hud().model->isCameraOn());
            controller->stop();
            settle();
        }
        ASSERT_EQ(controller->state(), CaptureSession::State::idle);
    }
}

TEST_F(RecordingControllerChromeTest, TheBarTellsTheSizeAndFrameRateTheEngineRecordsAt)
{
    engine.reducedPixels = QSize(3840, 2160);
    engine.reducedFrameRate = 14;
    startRegion();
    ASSERT_TRUE(hud().model);
    EXPECT_EQ(hud().model->badgeText(), u"MP4 3840\u00D72160 \u00B7 record.bar.framesPerSecond|14"_qs);
}

// The rate follows the machine while recording: each change the engine tells reaches the bar, and
// back at the setting's the rate leaves the badge.
TEST_F(RecordingControllerChromeTest, TheBarFollowsEachFrameRateTheEngineChangesTo)
{
    startRegion();
    ASSERT_TRUE(hud().model);
    ASSERT_NE(engine.made, nullptr);
    ASSERT_TRUE(engine.made->onFrameRateChanged);
    EXPECT_EQ(hud().model->badgeText(), u"MP4"_qs);
    engine.made->onFrameRateChanged(24);
    EXPECT_EQ(hud().model->badgeText(), u"MP4 record.bar.framesPerSecond|24"_qs);
    engine.made->onFrameRateChanged(19);
    EXPECT_EQ(hud().model->badgeText(), u"MP4 record.bar.framesPerSecond|19"_qs);
    engine.made->onFrameRateChanged(30);
    EXPECT_EQ(hud().model->badgeText(), u"MP4"_qs);
}

TEST_F(RecordingControllerChromeTest, GripDragMovesEverythingAndStopsAtTheScreensEdge)
{
    startRegion();
    RecordingHUDActions& actions = hud().actions;
    ASSERT_TRUE(actions.onMove);
    ASSERT_TRUE(actions.onMoveBegan);

    actions.onMoveBegan();
    actions.onMove(QSizeF(5000, -60));
    executor.runAll();
    // Clamped into the 1920 × 1080 display; the size stays.
    const QRectF atEdge(1520, 40, 400, 300);
    EXPECT_EQ(border().region, atEdge);
    EXPECT_EQ(hud().region, atEdge);
    EXPECT_EQ(effectsWindows.state.frame, atEdge.toRect());
    ASSERT_FALSE(engine.sourceRects.empty());
    EXPECT_EQ(engine.sourceRects.back(), atEdge);

    // The next drag starts where the last one left the region.
    actions.onMoveBegan();
    actions.onMove(QSizeF(-20.4, 10.5));
    executor.runAll();
    EXPECT_EQ(border().region, QRectF(1500, 51, 400, 300));
    EXPECT_EQ(engine.sourceRects.back(), QRectF(1500, 51, 400, 300));

    // A drag that ends where it began sends nothing to the engine.
    const std::size_t sent = engine.sourceRects.size();
    actions.onMoveBegan();
    actions.onMove(QSizeF(0.2, -0.3));
    executor.runAll();
    EXPECT_EQ(engine.sourceRects.size(), sent);
}

TEST_F(RecordingControllerChromeTest, OnlyARegionOffersTheMoveGrip)
{
    startWindow(42, QRectF(200, 150, 640, 480));
    EXPECT_FALSE(hud().actions.onMove);
    controller->stop();
    settle();

    displays.setPointer(QPoint(10, 10));
    ASSERT_TRUE(session.open(CaptureSession::Source::display));
    controller->armFullScreen(session);
    mainQueue->runPending();
    ASSERT_EQ(controller->state(), CaptureSession::State::capturing);
    EXPECT_FALSE(hud().actions.onMove);
}

TEST_F(RecordingControllerChromeTest, FollowedWindowMovesTheCaptureButNotItsSize)
{
    const QRectF start(200, 150, 640, 480);
    startWindow(42, start);

    // Moved by 100 × 50 and made larger: the recorded area moves, its size stays.
    placeWindow(42, QRectF(300, 200, 900, 700));
    wait(RecordingController::kWindowFollowInterval);
    executor.runAll();
    const QRectF moved(300, 200, 640, 480);
    EXPECT_EQ(border().region, moved);
    EXPECT_EQ(hud().region, moved);
    EXPECT_EQ(effectsWindows.state.frame, moved.toRect());
    ASSERT_FALSE(engine.sourceRects.empty());
    EXPECT_EQ(engine.sourceRects.back(), moved);

    // A still window costs the engine nothing.
    const std::size_t sent = engine.sourceRects.size();
    wait(RecordingController::kWindowFollowInterval);
    executor.runAll();
    EXPECT_EQ(engine.sourceRects.size(), sent);
}

TEST_F(RecordingControllerChromeTest, VanishedWindowEndsTheRecordingOnlyOnTheSecondMissingTick)
{
    startWindow(42, QRectF(200, 150, 640, 480));

    placeWindow(42, std::nullopt);
    wait(RecordingController::kWindowFollowInterval);
    EXPECT_EQ(controller->state(), CaptureSession::State::capturing);
    // Back on the next tick: the count starts again.
    placeWindow(42, QRectF(200, 150, 640, 480));
    wait(RecordingController::kWindowFollowInterval);
    placeWindow(42, std::nullopt);
    wait(RecordingController::kWindowFollowInterval);
    EXPECT_EQ(controller->state(), CaptureSession::State::capturing);

    EXPECT_EQ(engine.stops, 0);

    wait(RecordingController::kWindowFollowInterval);
    settle();
    EXPECT_EQ(controller->state(), CaptureSession::State::idle);
    EXPECT_EQ(engine.stops, 1);
    EXPECT_FALSE(border().onScreen);
}

TEST_F(RecordingControllerChromeTest, WindowGoneAtTheStartIsNotFollowed)
{
    placeWindow(42, QRectF(200, 150, 640, 480));
    ASSERT_TRUE(session.open(CaptureSession::Source::window));
    controller->arm(session, {QRectF(200, 150, 640, 480), 42, false, false});
    placeWindow(42, std::nullopt);
    mainQueue->runPending();
    ASSERT_EQ(controller->state(), CaptureSession::State::capturing);
    wait(5 * RecordingController::kWindowFollowInterval);
    EXPECT_EQ(controller->state(), CaptureSession::State::capturing);
}

TEST_F(RecordingControllerChromeTest, DrawingMenuDrivesTheEffects)
{
    startRegion();
    ASSERT_NE(drawing, nullptr);
    ASSERT_TRUE(drawing->effectRowsProvider);
    std::vector<LiveContextMenuEffectRow> rows = drawing->effectRowsProvider();
    ASSERT_EQ(rows.size(), 4u);
    for (int index = 0; index < 4; ++index) {
        EXPECT_EQ(rows[index].id, index);
        ASSERT_TRUE(rows[index].keyEquivalent);
        EXPECT_EQ(rows[index].keyEquivalent->key, QString::number(index + 1));
        EXPECT_FALSE(rows[index].isOn);
    }

    drawing->onToggleEffect(1);
    EXPECT_TRUE(drawing->effectRowsProvider()[1].isOn);
    EXPECT_TRUE(hud().model->isEffectsOn());
    drawing->onToggleEffect(9); // no such effect
    EXPECT_EQ(drawing->effectRowsProvider()[1].isOn, true);

    // The drawing toolbar's backdrop button cycles the effects' backdrop and shows it.
    drawing->onCycleBackdrop();
    EXPECT_EQ(drawing->toolbarModel().backdrop(), LiveAnnotationBackdrop::whiteboard);

    // Locked drawing from the heads-up display shows in its model.
    hud().actions.onToggleAnnotate();
    EXPECT_TRUE(hud().model->isAnnotating());
}

// The same session beside a running presentation mode.
class RecordingControllerPresentingTest : public RecordingControllerChromeTest {
public:
    RecordingControllerPresentingTest()
    {
        presentationRig.desktop.displays = {
            PresentationScreen{kChromeDisplay, QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080), 1.0}};
        presentation = &presentationRig.controller();
        controller = makeController(presentation);
    }
    ~RecordingControllerPresentingTest() override
    {
        controller.reset();
        presentationRig.destroyController();
    }

    // On the recording's settings, clock and main queue.
    presentation_testing::PresentationRig presentationRig{rig, clock, mainQueue};
    PresentationController* presentation = nullptr;
};

TEST_F(RecordingControllerPresentingTest, PresentationModeHoldsTheDrawingWhileItRuns)
{
    startRegion();
    ASSERT_NE(drawing, nullptr);
    EXPECT_FALSE(drawing->isSuspended());
    hud().actions.onToggleAnnotate();
    EXPECT_TRUE(hud().model->isAnnotating());

    presentation->start(false);
    ASSERT_TRUE(presentation->isActive());
    EXPECT_TRUE(drawing->isSuspended());
    EXPECT_FALSE(hud().model->isAnnotating());
    EXPECT_FALSE(hud().model->isAnnotateAvailable());

    presentation->stop();
    EXPECT_FALSE(drawing->isSuspended());
    EXPECT_TRUE(hud().model->isAnnotateAvailable());
    // Drawing does not come back by itself.
    EXPECT_FALSE(hud().model->isAnnotating());

    // After the recording the mode's changes reach no drawing (the sanitizer build would see one
    // that is gone) and bring none back.
    controller->stop();
    settle();
    presentation->start(false);
    presentation->stop();
    EXPECT_EQ(drawingWindows.liveWindows, 0);
}

TEST_F(RecordingControllerPresentingTest, RecordingStartedDuringAPresentationBeginsWithoutDrawing)
{
    presentation->start(false);
    ASSERT_TRUE(presentation->isActive());
    startRegion();
    ASSERT_NE(drawing, nullptr);
    EXPECT_TRUE(drawing->isSuspended());
    EXPECT_FALSE(hud().model->isAnnotateAvailable());
    hud().actions.onToggleAnnotate();
    EXPECT_FALSE(hud().model->isAnnotating());
}

TEST(RecordingChromeRulesTest, HoldToDrawKeyHasTheDesktopsName)
{
    const struct {
        DoubleTapModifier modifier;
        const BuildTarget& target;
        std::optional<QString> name;
    } cases[] = {
        {DoubleTapModifier::command, BuildTarget::tulvoDirect, QStringLiteral("Ctrl")},
        {DoubleTapModifier::option, BuildTarget::tulvoDirect, QStringLiteral("Alt")},
        {DoubleTapModifier::control, BuildTarget::tulvoDirect, QStringLiteral("Super")},
        {DoubleTapModifier::off, BuildTarget::tulvoDirect, std::nullopt},
        {DoubleTapModifier::control, BuildTarget::tulvoAppStore, std::nullopt},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(RecordingChromeRules::holdToDrawName(row.modifier, row.target), row.name);
        EXPECT_EQ(RecordingChromeRules::drawModifier(row.modifier, row.target).has_value(),
                  row.name.has_value());
    }
}

TEST(RecordingChromeRulesTest, OnlyTheFirstNineEffectRowsGetDigitKeys)
{
    using Effect = RecordingEffectsController::Effect;
    std::vector<Effect> many;
    for (int index = 0; index < 10; ++index)
        many.push_back(Effect::ripple);
    RecordingEffectsController::Options options;
    options.ripple = true;
    KeyLocalizer texts;
    const auto rows = RecordingChromeRules::effectRows(options, many, texts);
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[8].keyEquivalent->key, QStringLiteral("9"));
    EXPECT_FALSE(rows[9].keyEquivalent);
    EXPECT_TRUE(rows[9].isOn);
    EXPECT_EQ(rows[9].id, 1);
}

TEST(RecordingChromeRulesTest, YUpCountsFromThePrimaryDisplaysBottom)
{
    EXPECT_EQ(RecordingChromeRules::yUp(QRectF(100, 100, 400, 300), 1080), QRectF(100, 680, 400, 300));
    FakeDisplayCapturer displays;
    CaptureScreen left;
    left.displayID = 1;
    left.frame = QRect(-1280, 0, 1280, 1024);
    CaptureScreen primary;
    primary.displayID = 2;
    primary.frame = QRect(0, 0, 1920, 1080);
    primary.primary = true;
    displays.setScreens({left, primary});
    EXPECT_EQ(RecordingChromeRules::primaryBottom(displays), 1080);
    EXPECT_EQ(RecordingChromeRules::screenFrame(displays, 1), QRect(-1280, 0, 1280, 1024));
    EXPECT_FALSE(RecordingChromeRules::screenFrame(displays, 9));
}

} // namespace tulvo

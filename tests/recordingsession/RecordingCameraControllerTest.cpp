#include "recordingsession/RecordingCameraController.h"

#include "diagnostics/ScreenshotDiagnostics.h"
#include "fakes/FakeCameraSource.h"
#include "fakes/KeyLocalizer.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/SettingsRig.h"
#include "recordingsession/RecordingCameraMenu.h"
#include "recordingsession/RecordingCameraOptions.h"
#include "recordingsession/RecordingCameraPreferences.h"
#include "recordingtargets/RecordingSettings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tulvo {

namespace camera_controller_test {

struct WindowLog {
    int live = 0;
    int made = 0;
};

class FakeBubbleWindow final : public RecordingCameraBubbleWindow {
public:
    explicit FakeBubbleWindow(WindowLog& log, std::uint32_t id) : m_log(log), m_id(id)
    {
        ++m_log.live;
        ++m_log.made;
    }
    ~FakeBubbleWindow() override { --m_log.live; }

    void setGestures(Gestures value) override { gestures = std::move(value); }
    void apply(const RecordingCameraOptions& options) override { applied = options; }
    void setFrame(QRectF value, bool animated) override
    {
        frameValue = value;
        lastAnimated = animated;
        ++frameSets;
    }
    QRectF frame() const override { return frameValue; }
    void setLevel(int value) override { levelValue = value; }
    int level() const override { return levelValue; }
    void orderFront() override { visible = true; }
    void orderOut() override { visible = false; }
    bool isVisible() const override { return visible; }
    void showFrame(const QImage& frame) override { shown = frame; }
    void setPaused(bool value) override { paused = value; }
    QSizeF pictureSize() const override { return frameValue.size() - QSizeF(20, 20); }
    double backingScale() const override { return 1; }
    std::optional<std::uint32_t> windowID() const override { return m_id; }
    bool isFrontmostAt(QPointF) const override { return frontmost; }

    Gestures gestures;
    std::optional<RecordingCameraOptions> applied;
    QRectF frameValue;
    bool lastAnimated = false;
    int frameSets = 0;
    int levelValue = 0;
    bool visible = false;
    QImage shown;
    bool paused = false;
    bool frontmost = true;

private:
    WindowLog& m_log;
    std::uint32_t m_id;
};

class FakeCameraDesktop final : public RecordingCameraDesktop {
public:
    std::unique_ptr<RecordingCameraBubbleWindow> makeBubbleWindow(const RecordingCameraOptions&) override
    {
        auto made = std::make_unique<FakeBubbleWindow>(windows, nextID++);
        last = made.get();
        return made;
    }
    double menuHeight(const std::vector<RecordingCameraMenuNode>&) override { return menuHeightValue; }
    std::optional<RecordingCameraAction> popUpMenu(const std::vector<RecordingCameraMenuNode>& nodes,
                                                   QPointF topLeft) override
    {
        menuLocation = topLeft;
        if (duringMenu) duringMenu();
        if (!choose) return std::nullopt;
        return find(nodes);
    }
    QPointF pointerLocation() const override { return pointer; }
    std::vector<std::pair<QRectF, QRectF>> screens() const override { return screenList; }
    void beep() override { ++beeps; }

    // The first enabled action of the tree that `choose` accepts, as a user can pick it.
    std::optional<RecordingCameraAction> find(const std::vector<RecordingCameraMenuNode>& nodes)
    {
        for (const auto& node : nodes) {
            if (!node.isEnabled) continue;
            if (node.kind == RecordingCameraMenuNode::Kind::action && choose(*node.action))
                return node.action;
            if (node.kind == RecordingCameraMenuNode::Kind::submenu)
                if (const auto found = find(node.children)) return found;
        }
        return std::nullopt;
    }

    WindowLog windows;
    std::uint32_t nextID = 7001;
    FakeBubbleWindow* last = nullptr;
    double menuHeightValue = 300;
    std::function<bool(const RecordingCameraAction&)> choose;
    std::function<void()> duringMenu;
    std::optional<QPointF> menuLocation;
    QPointF pointer{5, 6};
    std::vector<std::pair<QRectF, QRectF>> screenList{{QRectF(0, 0, 1920, 1080), QRectF(0, 30, 1920, 1020)}};
    int beeps = 0;
};

} // namespace camera_controller_test

using namespace camera_controller_test;

class RecordingCameraControllerTest : public ::testing::Test {
protected:
    RecordingCameraControllerTest()
    {
        camera.cameras = {{QStringLiteral("cam-a"), QStringLiteral("Camera A")},
                          {QStringLiteral("cam-b"), QStringLiteral("Camera B")}};
        controller = std::make_unique<RecordingCameraController>(RecordingCameraController::Deps{
            .settings = *rig.service,
            .camera = camera,
            .desktop = desktop,
            .localizer = localizer,
            .diagnostics = diagnostics,
            .mainQueue = mainQueue,
            .makeRenderer = {},
        });
        controller->onEnabledChange = [this] { ++enabledChanges; };
        controller->onOverlayWindowsChanged = [this] { ++windowChanges; };
    }

    RecordingCameraOptions on() const
    {
        RecordingCameraOptions options;
        options.enabled = true;
        return options;
    }

    FakeBubbleWindow& window() { return *desktop.last; }
    const RecordingSettings& settings() const { return rig.service->current<RecordingSettings>(); }

    settings_testing::SettingsRig rig;
    FakeCameraSource camera;
    FakeCameraDesktop desktop;
    KeyLocalizer localizer;
    QTemporaryDir logFolder;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    ScreenshotDiagnostics diagnostics{logFolder.path(), clock, [](const QByteArray&) {}};
    std::unique_ptr<RecordingCameraController> controller;
    int enabledChanges = 0;
    int windowChanges = 0;
    const QRectF region{0, 0, 1000, 800};
};

TEST_F(RecordingCameraControllerTest, ArmedPreviewIsTakenOverByTheRecordingWithoutReopeningTheCamera)
{
    controller->showArmedPreview(region, on());
    ASSERT_EQ(desktop.windows.live, 1);
    EXPECT_EQ(window().level(), kRecordingCameraArmingLevel);
    EXPECT_TRUE(window().isVisible());
    // Automatic side 160 in an 800-high region, 10 points of shadow room, bottom right, 16 inside.
    EXPECT_EQ(window().frame(), QRectF(804, 16, 180, 180));
    EXPECT_EQ(controller->overlayWindowID(), std::optional<std::uint32_t>(7001));
    EXPECT_EQ(static_cast<int>(camera.starts.size()), 1);
    EXPECT_EQ(enabledChanges, 1);
    EXPECT_EQ(windowChanges, 1);

    controller->handOffArmedPreview();
    controller->endArmedPreview(false); // the overlay closes; the recording is about to take over
    EXPECT_EQ(desktop.windows.live, 1);

    ASSERT_TRUE(controller->takeArmedPreview());
    controller->endArmedPreview(true); // leaves a taken preview alone
    EXPECT_EQ(desktop.windows.live, 1);
    controller->reconfigure(region, on(), RecordingCameraStage::recording);
    EXPECT_EQ(window().level(), kRecordingCameraRecordingLevel);
    EXPECT_EQ(desktop.windows.made, 1);
    EXPECT_EQ(static_cast<int>(camera.starts.size()), 1);
    EXPECT_EQ(camera.stops, 0);

    controller->hideBubble();
    EXPECT_EQ(desktop.windows.live, 0);
    EXPECT_EQ(camera.stops, 1);
    EXPECT_FALSE(controller->overlayWindowID());
    EXPECT_FALSE(controller->takeArmedPreview());
}

TEST_F(RecordingCameraControllerTest, PreviewTurnedOffOrEndedClosesTheCamera)
{
    controller->showArmedPreview(region, on());
    RecordingCameraOptions off = on();
    off.enabled = false;
    controller->showArmedPreview(region, off);
    EXPECT_EQ(desktop.windows.live, 0);
    EXPECT_EQ(camera.stops, 1);
    EXPECT_FALSE(controller->hasArmedPreview());

    controller->showArmedPreview(region, on());
    controller->endArmedPreview(false);
    EXPECT_EQ(desktop.windows.live, 0);
    EXPECT_EQ(camera.stops, 2);
}

TEST_F(RecordingCameraControllerTest, PicturesReachTheBubbleOnlyFromTheOpenCamera)
{
    controller->reconfigure(region, on(), RecordingCameraStage::recording);
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    camera.deliver(picture);
    EXPECT_TRUE(window().shown.isNull()); // not before the main thread runs it
    mainQueue->runPending();
    EXPECT_EQ(window().shown, picture);
}

TEST_F(RecordingCameraControllerTest, UnusableCameraShowsNoBubbleAndLogs)
{
    struct Case {
        const char* name;
        bool hasCamera;
        QRectF region;
    };
    const Case cases[] = {
        {"no camera", false, QRectF(0, 0, 1000, 800)},
        {"region too small for 72 points", true, QRectF(0, 0, 100, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        camera.cameras = c.hasCamera
                             ? std::vector<CameraDevice>{{QStringLiteral("cam-a"), QStringLiteral("A")}}
                             : std::vector<CameraDevice>{};
        controller->prepare(c.region, on());
        EXPECT_FALSE(controller->isAvailable());
        EXPECT_EQ(desktop.windows.live, 0);
        controller->toggle();
        EXPECT_FALSE(settings().cameraEnabled);
    }
    EXPECT_EQ(desktop.beeps, 2);
    QFile log(diagnostics.filePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("camera: unavailable for this session (region"));
}

TEST_F(RecordingCameraControllerTest, CaptureFailureTakesTheBubbleAwayAndTells)
{
    controller->reconfigure(region, on(), RecordingCameraStage::recording);
    enabledChanges = windowChanges = 0;
    camera.fail(CameraError::noUsableInput);
    mainQueue->runPending();
    EXPECT_EQ(desktop.windows.live, 0);
    EXPECT_FALSE(controller->isAvailable());
    EXPECT_EQ(enabledChanges, 1);
    EXPECT_EQ(windowChanges, 1);
}

TEST_F(RecordingCameraControllerTest, OnlyAnotherCameraReopensTheCapture)
{
    controller->reconfigure(region, on(), RecordingCameraStage::recording);
    RecordingCameraOptions mirrored = on();
    mirrored.mirrored = true;
    controller->reconfigure(region, mirrored, RecordingCameraStage::recording);
    EXPECT_EQ(static_cast<int>(camera.starts.size()), 1);

    RecordingCameraOptions other = mirrored;
    other.deviceID = QStringLiteral("cam-b");
    controller->reconfigure(region, other, RecordingCameraStage::recording);
    EXPECT_EQ(static_cast<int>(camera.starts.size()), 2);
    EXPECT_EQ(camera.stops, 1);
    EXPECT_EQ(camera.starts.back().deviceID, std::optional<QString>(QStringLiteral("cam-b")));
    EXPECT_EQ(desktop.windows.live, 1);
}

TEST_F(RecordingCameraControllerTest, QualityFollowsZoomWhileArmingOnly)
{
    controller->showArmedPreview(region, on());
    RecordingCameraOptions zoomed = on();
    zoomed.zoom = 1.5;
    controller->showArmedPreview(region, zoomed);
    EXPECT_EQ(camera.qualityChanges, std::vector<CameraQuality>{CameraQuality::hd1080});

    controller->takeArmedPreview();
    RecordingCameraOptions back = on();
    controller->reconfigure(region, back, RecordingCameraStage::recording);
    EXPECT_EQ(camera.qualityChanges.size(), 1u);
}

TEST_F(RecordingCameraControllerTest, LateCameraAnswerAfterTurningOffIsDropped)
{
    rig.service->set(&RecordingSettings::cameraEnabled, true);
    std::vector<bool> answers;
    controller->prepareCamera([&](bool ready) { answers.push_back(ready); });
    controller->prepareCamera([&](bool ready) { answers.push_back(ready); });
    EXPECT_TRUE(answers.empty()); // the answer comes on a later turn
    mainQueue->runPending();
    EXPECT_EQ(answers, (std::vector<bool>{true, true}));

    answers.clear();
    controller->prepareCamera([&](bool ready) { answers.push_back(ready); });
    rig.service->set(&RecordingSettings::cameraEnabled, false);
    mainQueue->runPending();
    EXPECT_TRUE(answers.empty());

    rig.service->set(&RecordingSettings::cameraEnabled, true);
    camera.cameras.clear();
    controller->prepareCamera([&](bool ready) { answers.push_back(ready); });
    mainQueue->runPending();
    EXPECT_EQ(answers, std::vector<bool>{false});
}

TEST_F(RecordingCameraControllerTest, PinchWithoutAltScalesTheAutomaticSide)
{
    controller->reconfigure(region, on(), RecordingCameraStage::recording);
    const QPointF inside = window().frame().center();
    ASSERT_TRUE(window().gestures.onMagnify(0.5, false, inside));
    // 160 automatic + 0.5 × 160.
    EXPECT_EQ(settings().cameraSize, 240);
    EXPECT_EQ(window().frame().size(), QSizeF(260, 260));

    // Alt zooms by 1.5 × the magnification.
    ASSERT_TRUE(window().gestures.onMagnify(0.2, true, window().frame().center()));
    EXPECT_DOUBLE_EQ(controller->options().zoom, 1.3);

    // Outside the picture (the shadow margin), under another window, or no magnification: not used.
    const QRectF frame = window().frame();
    EXPECT_FALSE(window().gestures.onMagnify(0.5, false, frame.topLeft() + QPointF(5, 5)));
    EXPECT_FALSE(window().gestures.onMagnify(0, false, frame.center()));
    window().frontmost = false;
    EXPECT_FALSE(window().gestures.onMagnify(0.5, false, frame.center()));
    EXPECT_EQ(settings().cameraSize, 240);
}

TEST_F(RecordingCameraControllerTest, DragSnapsToTheCentreLineAndStoresTheRelativePosition)
{
    controller->reconfigure(region, on(), RecordingCameraStage::recording);
    // Box 180: the x travel is 1000 − 180 − 32 = 788; the centred origin is 16 + 394 = 410.
    struct Case {
        double offsetFromCentre;
        double expectedX;
    };
    const Case cases[] = {{17, 410}, {-17, 410}, {19, 429}, {-19, 391}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offsetFromCentre);
        window().gestures.onDragBegan();
        const QPointF start = window().frame().topLeft();
        window().gestures.onDrag(QSizeF(410 + c.offsetFromCentre - start.x(), 116 - start.y()));
        EXPECT_EQ(window().frame().x(), c.expectedX);
        window().gestures.onDragEnded();
        ASSERT_TRUE(settings().cameraRelativeX);
        EXPECT_NEAR(*settings().cameraRelativeX, (c.expectedX - 16) / 788, 1e-9);
        // y up: 100 points above the bottom inset, of a 800 − 180 − 32 = 588 travel.
        EXPECT_NEAR(*settings().cameraRelativeY, 100.0 / 588, 1e-9);
    }
    // The stored place survives a new bubble.
    controller->hideBubble();
    controller->reconfigure(region, on(), RecordingCameraStage::recording);
    EXPECT_EQ(window().frame().topLeft(), QPointF(391, 116));
}

TEST_F(RecordingCameraControllerTest, FollowAndCornerMovesKeepThePlace)
{
    controller->reconfigure(region, on(), RecordingCameraStage::recording);
    controller->follow(region.translated(100, 50));
    EXPECT_EQ(window().frame(), QRectF(904, 66, 180, 180));
    EXPECT_FALSE(window().lastAnimated);

    const int sets = window().frameSets;
    controller->moveToCorner(RecordingCameraCorner::bottomRight); // already there
    EXPECT_EQ(window().frameSets, sets);

    controller->moveToCorner(RecordingCameraCorner::topLeft);
    EXPECT_EQ(window().frame(), QRectF(116, 654, 180, 180));
    EXPECT_TRUE(window().lastAnimated);
    EXPECT_EQ(settings().cameraRelativeX, std::optional<double>(0));
    EXPECT_EQ(settings().cameraRelativeY, std::optional<double>(1));
}

TEST_F(RecordingCameraControllerTest, SizeAndZoomStayInRangeAndAreStored)
{
    controller->reconfigure(region, on(), RecordingCameraStage::recording);
    controller->adjustSize(-1000);
    EXPECT_EQ(settings().cameraSize, 72);
    controller->adjustSize(10000);
    // The largest circle in 1000 × 800: min(min(948, 700), min(748, 560)) = 560.
    EXPECT_EQ(settings().cameraSize, 560);

    controller->adjustZoom(0.00005);
    EXPECT_EQ(controller->options().zoom, 1);
    controller->adjustZoom(5);
    EXPECT_EQ(controller->options().zoom, 2.5);
    const RecordingCameraPreferences preferences(*rig.service);
    EXPECT_EQ(preferences.framing(std::nullopt).zoom, 2.5);
    controller->adjustZoom(-5);
    EXPECT_EQ(controller->options().zoom, 1);
    EXPECT_EQ(controller->options().pan, QPointF(0, 0));
}

TEST_F(RecordingCameraControllerTest, SwitchingOnAndOffIsStoredAndPauseDims)
{
    controller->reconfigure(region, RecordingCameraOptions{}, RecordingCameraStage::recording);
    EXPECT_EQ(desktop.windows.live, 0);
    controller->setEnabled(false); // nothing to do
    EXPECT_EQ(enabledChanges, 0);
    controller->toggle();
    EXPECT_TRUE(settings().cameraEnabled);
    EXPECT_EQ(desktop.windows.live, 1);
    controller->setEnabled(true); // already on
    EXPECT_EQ(desktop.windows.made, 1);

    controller->setPaused(true);
    EXPECT_TRUE(window().paused);
    controller->setEnabled(false);
    EXPECT_FALSE(settings().cameraEnabled);
    EXPECT_EQ(desktop.windows.live, 0);
    controller->setEnabled(true);
    EXPECT_TRUE(window().paused); // a bubble shown while paused shows the pause at once
    EXPECT_EQ(desktop.beeps, 0);
}

TEST_F(RecordingCameraControllerTest, MenuChoicesAreStoredAndApplied)
{
    controller->reconfigure(region, on(), RecordingCameraStage::recording);
    using Kind = RecordingCameraAction::Kind;
    const auto choose = [this](std::function<bool(const RecordingCameraAction&)> pick) {
        desktop.choose = std::move(pick);
        controller->presentMenu();
    };

    choose([](const RecordingCameraAction& a) {
        return a.kind == Kind::shape && a.shape == RecordingCameraShape::wide;
    });
    EXPECT_EQ(settings().cameraShape, RecordingCameraShape::wide);
    ASSERT_TRUE(window().applied);
    EXPECT_EQ(window().applied->shape, RecordingCameraShape::wide);
    EXPECT_EQ(window().frame().size(), QSizeF(180, 110)); // 160 × 90 picture

    choose([](const RecordingCameraAction& a) { return a.kind == Kind::toggleMirror; });
    EXPECT_TRUE(settings().cameraMirrored);
    choose([](const RecordingCameraAction& a) {
        return a.kind == Kind::border && a.border == RecordingCameraBorder::none;
    });
    EXPECT_EQ(settings().cameraBorder, std::optional<QString>(QStringLiteral("none")));
    choose([](const RecordingCameraAction& a) { return a.kind == Kind::toggleShadow; });
    EXPECT_FALSE(settings().cameraShadow);
    choose([](const RecordingCameraAction& a) { return a.kind == Kind::size && a.value == 220; });
    EXPECT_EQ(settings().cameraSize, 220);

    // Zoom is kept per camera: another camera brings back its own framing.
    choose([](const RecordingCameraAction& a) { return a.kind == Kind::zoom && a.value == 2; });
    EXPECT_EQ(controller->options().zoom, 2);
    RecordingCameraPreferences(*rig.service).setFraming({1.5, QPointF(0.25, 0)}, QStringLiteral("cam-b"));
    choose([](const RecordingCameraAction& a) {
        return a.kind == Kind::device && a.deviceID == QStringLiteral("cam-b");
    });
    EXPECT_EQ(settings().cameraDeviceID, std::optional<QString>(QStringLiteral("cam-b")));
    EXPECT_EQ(controller->options().zoom, 1.5);
    EXPECT_EQ(controller->options().pan, QPointF(0.25, 0));
    EXPECT_EQ(camera.starts.back().deviceID, std::optional<QString>(QStringLiteral("cam-b")));

    choose([](const RecordingCameraAction& a) { return a.kind == Kind::resetFraming; });
    EXPECT_EQ(controller->options().zoom, 1);
    EXPECT_EQ(RecordingCameraPreferences(*rig.service).framing(QStringLiteral("cam-b")).zoom, 1);

    choose([](const RecordingCameraAction& a) {
        return a.kind == Kind::corner && a.corner == RecordingCameraCorner::topLeft;
    });
    EXPECT_EQ(settings().cameraRelativeY, std::optional<double>(1));

    // Closing the menu without a choice changes nothing.
    const RecordingSettings before = settings();
    desktop.choose = {};
    controller->presentMenu();
    EXPECT_EQ(settings(), before);
}

TEST_F(RecordingCameraControllerTest, MenuLowersAnArmingBubbleWhileOpenAndPlacesItself)
{
    controller->showArmedPreview(region, on());
    std::vector<int> levelsDuringMenu;
    bool openDuringMenu = false;
    desktop.duringMenu = [&] {
        levelsDuringMenu.push_back(window().level());
        openDuringMenu = controller->isMenuOpen();
    };
    controller->presentMenu();
    EXPECT_EQ(levelsDuringMenu, std::vector<int>{kRecordingCameraMenuLevel});
    EXPECT_TRUE(openDuringMenu);
    EXPECT_FALSE(controller->isMenuOpen());
    EXPECT_EQ(window().level(), kRecordingCameraArmingLevel);
    EXPECT_EQ(desktop.menuLocation, std::optional<QPointF>(desktop.pointer));

    // Below a rectangle when the menu fits above the screen's visible bottom (y 30 up), else above.
    controller->presentMenu(QRectF(100, 500, 40, 20));
    EXPECT_EQ(desktop.menuLocation, std::optional<QPointF>(QPointF(100, 496)));
    controller->presentMenu(QRectF(100, 200, 40, 20));
    EXPECT_EQ(desktop.menuLocation, std::optional<QPointF>(QPointF(100, 524)));

    controller->takeArmedPreview();
    controller->reconfigure(region, on(), RecordingCameraStage::recording);
    levelsDuringMenu.clear();
    controller->presentMenu();
    EXPECT_EQ(levelsDuringMenu, std::vector<int>{kRecordingCameraRecordingLevel});
}

} // namespace tulvo

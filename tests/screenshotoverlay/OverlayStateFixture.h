#pragma once

// An overlay's state over a display right of another one (so that local and global coordinates
// differ), with its settings in a temporary file, a desktop that records what it is asked, a main
// queue and background executor the test turns, and stand-ins for element mode
// and edge snapping.

#include "OverlayTestSupport.h"
#include "fakes/FakeElementDetector.h"
#include "fakes/FakeOverlayDesktop.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/SettingsRig.h"
#include "screenshotoverlay/ModeCommandsRig.h"
#include "screenshotoverlay/ScreenshotOverlaySettings.h"
#include "screenshotoverlay/ScreenshotOverlayState.h"
#include "screenshotoverlay/ScreenshotSelectionGeometry.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace tulvo::overlay_testing {

// Element mode as the overlay sees it: on while the test lets it, with a chain of frames the test
// sets (innermost first) and a level the overlay steps.
class FakeElementMode final : public ScreenshotOverlayState::ElementMode {
public:
    bool isActive() const override { return active; }
    bool enter(QPointF local) override
    {
        enteredAt.push_back(local);
        active = available;
        return active;
    }
    void exit() override
    {
        ++exits;
        active = false;
        level = 0;
    }
    void pointerMoved(QPointF local) override { movedTo.push_back(local); }
    void clear() override
    {
        ++clears;
        chain.clear();
        level = 0;
    }
    std::optional<QRectF> pickedFrame() const override
    {
        if (level < 0 || level >= static_cast<int>(chain.size())) return std::nullopt;
        return chain[static_cast<std::size_t>(level)];
    }
    bool hasChain() const override { return !chain.empty(); }
    bool needsPermission() const override { return permissionMissing; }
    void stepLevel(int delta) override
    {
        if (chain.empty()) return;
        level = std::clamp(level + delta, 0, static_cast<int>(chain.size()) - 1);
    }
    void copyPickedText() override { ++copyRequests; }

    bool available = true;
    bool active = false;
    std::vector<QRectF> chain;
    int level = 0;
    std::vector<QPointF> enteredAt;
    std::vector<QPointF> movedTo;
    int exits = 0;
    int clears = 0;
    int copyRequests = 0;
    bool permissionMissing = false;
};

// Snaps every point onto the nearest multiple of `grid` on each axis and counts what it was asked.
class FakeEdgeSnap final : public ScreenshotOverlayState::EdgeSnap {
public:
    void reset() override { ++resets; }
    QPointF snapped(QPointF local) override
    {
        asked.push_back(local);
        return QPointF(std::round(local.x() / grid) * grid, std::round(local.y() / grid) * grid);
    }

    double grid = 50;
    int resets = 0;
    std::vector<QPointF> asked;
};

inline WindowDescription describedWindow(std::int64_t number, QRectF bounds, int layer = WindowLevel::normal,
                                         std::int64_t pid = 0)
{
    WindowDescription description;
    description.layer = layer;
    description.ownerPID = pid != 0 ? pid : 4000 + number;
    description.number = number;
    description.alpha = 1.0;
    description.bounds = bounds;
    return description;
}

class OverlayStateFixture : public ::testing::Test {
protected:
    // The display: 400 x 300 logical pixels at kOrigin on the desktop.
    static constexpr QPoint kOrigin{1280, 100};
    static constexpr QSize kSize{400, 300};

    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    OverlayServices services(bool withElements = false, bool withRecognizer = false, bool withCommands = true)
    {
        ModeCommandsRig& rig = withRecognizer ? textModes : shotMode;
        return OverlayServices{.mainQueue = mainQueue,
                               .settings = settings.service.get(),
                               .desktop = desktop,
                               .elements = withElements ? detector : nullptr,
                               .executor = executor.get(),
                               .editors = editorFactory,
                               .ownPid = 0,
                               .texts = overlayTexts,
                               .commands = withCommands ? &rig.commands : nullptr};
    }

    struct Options {
        std::optional<QImage> frozen = pattern({400, 300});
        double scale = 1.0;
        ScreenshotOverlay::Mode mode = ScreenshotOverlay::Mode::annotate;
        bool withElements = false;
        bool withRecognizer = false;
        bool controlHeldAtStart = false;
        // Without the overlay's commands no single key is answered.
        bool withCommands = true;
    };

    // Two windows: A (local 50,40 200x100, id 11) in front of B (local 200,100 150x150, id 12).
    std::unique_ptr<ScreenshotOverlayState> makeState(Options options)
    {
        CaptureScreen screen;
        screen.displayID = 7;
        screen.frame = QRect(kOrigin, kSize);
        screen.pixelFrame = QRect(kOrigin, kSize * options.scale);
        screen.scale = options.scale;
        auto state = std::make_unique<ScreenshotOverlayState>(
            screen, std::move(options.frozen), options.scale, options.mode,
            std::vector<QRectF>{QRectF(0, 0, 1280, 800), QRectF(screen.frame)},
            services(options.withElements, options.withRecognizer, options.withCommands),
            options.controlHeldAtStart);
        state->setCallbacks(recorder.callbacks());
        state->setLog([this](const QString& line) { logLines.push_back(line); });
        state->setHintRefresh([this] { ++hintRefreshes; });
        state->snapshotOnScreenWindows({describedWindow(11, QRectF(1330, 140, 200, 100)),
                                        describedWindow(12, QRectF(1480, 200, 150, 150))});
        return state;
    }
    std::unique_ptr<ScreenshotOverlayState> makeState() { return makeState(Options{}); }

    static OverlayKey key(int qtKey, Qt::KeyboardModifiers modifiers = {}, std::uint32_t keyCode = 0)
    {
        return OverlayKey{.key = qtKey, .modifiers = modifiers, .keyCode = keyCode};
    }

    // Stores the last region as a finished capture would, in global coordinates (none: forgets it).
    void storeLastRegion(const std::optional<QRectF>& global)
    {
        settings.service->set(&ScreenshotOverlaySettings::lastRegionGlobal,
                              global ? std::optional(ScreenshotSelectionGeometry::regionText(*global))
                                     : std::nullopt);
    }

    static QRectF global(const QRectF& local) { return local.translated(kOrigin); }

    QTemporaryDir folder;
    // The overlay's settings; `defaults` are the values in the file, which a test that stores a
    // value the way an older version left it reloads with settings.reopen().
    settings_testing::SettingsRig settings;
    UserDefaults* defaults = settings.defaults.get();
    std::shared_ptr<FakeOverlayDesktop> desktop = std::make_shared<FakeOverlayDesktop>();
    std::shared_ptr<ManualMainQueue> mainQueue =
        std::make_shared<ManualMainQueue>(std::make_shared<ManualClock>());
    // The desktop's elements, when the overlay is made with them.
    std::shared_ptr<FakeElementDetector> detector = std::make_shared<FakeElementDetector>(mainQueue);
    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
    // Where a chosen region is marked up in place; none: it is copied as it is.
    InPlaceAnnotationEditorFactory* editorFactory = nullptr;
    // The mode commands as the program registers them with and without text recognition.
    ModeCommandsRig textModes{true};
    ModeCommandsRig shotMode{false};
    OutcomeRecorder recorder;
    std::vector<QString> logLines;
    int hintRefreshes = 0;
    // The application's texts, which a test may lend the overlay.
    const Localizer* overlayTexts = nullptr;
};

} // namespace tulvo::overlay_testing

#pragma once

// What a region screenshot controller runs over in tests: fake displays, windows, feedback and
// permission, hand-driven time and work, settings in a folder of the test's own. The overlays and
// the diagnostics are the test's choice.

#include "capture/RegionScreenshotController.h"
#include "capture/ScreenRecordingPermission.h"
#include "fakes/FakeCaptureFeedback.h"
#include "fakes/FakeDisplayCapturer.h"
#include "fakes/FakePermissionPlatform.h"
#include "fakes/FakeWindowImageCapturer.h"
#include "fakes/FakeWindowListing.h"
#include "fakes/KeyLocalizer.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "settings/SettingsService.h"
#include "settings/SettingsStore.h"
#include "settings/UserDefaults.h"

#include <QTemporaryDir>

#include <chrono>
#include <memory>

namespace tulvo {

struct RegionSessionFakes {
    // The controller's dependencies over these fakes, with `overlays`, `diagnostics` and
    // `stallProbe`. The early freeze is decided by whether its grab has run, not by real time.
    RegionScreenshotController::Deps sessionDeps(ScreenshotOverlayFactory& overlays,
                                                 std::shared_ptr<ScreenshotDiagnostics> diagnostics,
                                                 RunLoopStallProbe& stallProbe)
    {
        return RegionScreenshotController::Deps{
            .capturer = capturer,
            .windowImages = windowImages,
            .windowListing = listing,
            .overlays = overlays,
            .mainQueue = mainQueue,
            .executor = executor,
            .clock = clock,
            .diagnostics = std::move(diagnostics),
            .stallProbe = stallProbe,
            .feedback = feedback,
            .permission = permission,
            .settings = settings,
            .localizer = localizer,
            .earlyFreezeWait = std::chrono::milliseconds(0),
        };
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    ManualExecutor executor;
    std::shared_ptr<FakeDisplayCapturer> capturer = std::make_shared<FakeDisplayCapturer>();
    std::shared_ptr<FakeWindowImageCapturer> windowImages = std::make_shared<FakeWindowImageCapturer>();
    FakeWindowListing listing;
    FakeCaptureFeedback feedback;
    FakePermissionPlatform permissionPlatform;
    ScreenRecordingPermission permission{permissionPlatform};
    QTemporaryDir folder;
    UserDefaults defaults{folder.filePath(QStringLiteral("settings.json"))};
    SettingsStore store{defaults};
    SettingsService settings{store};
    KeyLocalizer localizer;
};

} // namespace tulvo

#pragma once

// The services the application makes once per process (SharedServices, which the modules are handed)
// over the desktop's platform services and the clipboard watched since the process began. The
// composition root (AppDelegate) makes them at start-up; tests make them over fakes.
//
// Main thread; copies share the same services.

#include "core/SharedServices.h"
#include "pasteboard/WatchedClipboard.h"
#include "quicklook/QuickLookController.h"

#include <QString>

#include <memory>

namespace tulvo {

struct CaptureServicesDeps;
class Clock;
class MainQueue;
class PlatformServices;

struct AppServices : SharedServices {
    std::shared_ptr<PlatformServices> platform;
    // Watched from the first moment the program could; none without a platform.
    std::shared_ptr<const WatchedClipboard> watchedClipboard;

    // The services over `localization` and `platform`, with the system clock, the Qt application's
    // main queue and a thread pool where none is given. The clipboard is the one `watchedClipboard`
    // has watched since earlier, or else the platform's, watched from here on.
    static AppServices make(std::shared_ptr<LocalizationManager> localization,
                            std::shared_ptr<PlatformServices> platform,
                            std::shared_ptr<const Clock> clock = {},
                            std::shared_ptr<MainQueue> mainQueue = {},
                            std::shared_ptr<BackgroundExecutor> executor = {},
                            std::shared_ptr<const WatchedClipboard> watchedClipboard = {});

    // What the history is opened and recorded with: these services' clock, texts, clipboard and
    // queues.
    CaptureServicesDeps historyDeps() const;

    // The preview window's panels, as the preview window of these services has them.
    QuickLookPanelAccess quickLookPanels() const;
};

} // namespace tulvo

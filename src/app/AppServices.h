#pragma once

// The services the application makes once per process over the desktop's platform services and the
// clipboard watched since the process began: the one clock, main queue and background executor, the
// texts, the registry of commands, the ledger of the program's own clipboard writes, access to the
// files that clips name, the permission answers, the players, the file thumbnails and the preview
// window, the engines text recognition reads with, the desktop's compositing and installed
// applications, the capture log and the router of pinches. The composition root (AppDelegate) makes
// them at start-up and provides each to the modules as the std::shared_ptr<T> they name in their
// needs; tests make them over fakes.
//
// The permissions are made by a later launch step than the modules: a module that reads them at
// each use keeps a reference to the provided pointer, not a copy.
//
// Main thread; copies share the same services.

#include "pasteboard/WatchedClipboard.h"
#include "quicklook/QuickLookController.h"

#include <QString>

#include <memory>

namespace tulvo {

struct CaptureServicesDeps;
class ModuleResolver;
class PlatformServices;
class BackgroundExecutor;
class Clock;
class CodeDetecting;
class CommandRegistry;
class DesktopCompositing;
class FileWorkspace;
class InstalledApplications;
class LoadedMultimedia;
class LocalizationManager;
class MainQueue;
class MediaPlayerMaking;
class OCREngine;
class OwnPasteboardLedger;
class PinnedStickerMagnifyEventRouter;
class QuickLookThumbnailCache;
class ScreenshotDiagnostics;
class SecurityScopedFileAccess;
class SharedQuickLookWindow;
class SystemPermissions;

struct AppServices {
    std::shared_ptr<const Clock> clock;
    std::shared_ptr<MainQueue> mainQueue;
    std::shared_ptr<BackgroundExecutor> executor;
    // The texts of the application; it goes after everything that shows them.
    std::shared_ptr<LocalizationManager> localization;
    // The one registry of the running program's commands and features: each module adds its own
    // while it runs; the tray, the menus, the key filters and the global shortcuts read it.
    std::shared_ptr<CommandRegistry> commands;
    // The platform's players and sounds (loaded on first use); none: not in this build.
    std::shared_ptr<LoadedMultimedia> multimedia;
    // Its players, for the previews and the Quick Look window.
    std::shared_ptr<MediaPlayerMaking> players;
    // Every writer to the general clipboard and the clipboard monitor share it.
    std::shared_ptr<OwnPasteboardLedger> ownPasteboardWrites;
    // Gets the history's bookmark store once the history is open.
    std::shared_ptr<SecurityScopedFileAccess> fileAccess;
    std::shared_ptr<QuickLookThumbnailCache> thumbnails;
    // The preview window: none until it is first asked for, then always the same one.
    std::shared_ptr<SharedQuickLookWindow> quickLookWindow;
    // Opening and revealing files through the desktop.
    std::shared_ptr<FileWorkspace> files;
    // Whether the desktop composites translucent windows, and the applications installed on it.
    std::shared_ptr<DesktopCompositing> compositing;
    std::shared_ptr<InstalledApplications> installedApplications;
    // Made by its launch step (probing the permissions); null before.
    std::shared_ptr<SystemPermissions> permissions;
    // The engines text recognition reads text and codes with (made with the modules, loaded on first
    // use); the settings ask the text engine what is installed.
    std::shared_ptr<OCREngine> ocrEngine;
    std::shared_ptr<CodeDetecting> codeDetector;
    // The capture log beside the launch log, which screen capture and screen recording write.
    std::shared_ptr<ScreenshotDiagnostics> captureLog;
    // Where pinches over the program's floating windows go (the pins, the camera bubble, the
    // translation cards); made with the modules, it outlives them.
    std::shared_ptr<PinnedStickerMagnifyEventRouter> pinches;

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

    // Offers each service to `modules` as the std::shared_ptr<T> the modules name; the pointers are
    // these members, so a service made later is found there from then on. The services must outlive
    // the resolver.
    void provideTo(ModuleResolver& modules);
};

} // namespace tulvo

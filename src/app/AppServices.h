#pragma once

// The services the application makes once per process and hands to the features that need them:
// the one clock, main queue and background executor, the texts, the desktop's platform services, the ledger
// of the program's own clipboard writes, access to the files that clips name, the permission answers, the
// file thumbnail cache, the preview window and Live Text support. The composition root (AppDelegate) makes
// them at start-up; tests make them over fakes.
//
// Main thread; copies share the same services.

#include "pasteboard/WatchedClipboard.h"
#include "quicklook/QuickLookController.h"

#include <QString>

#include <memory>

namespace tulvo {

class BackgroundExecutor;
class CommandRegistry;
struct CaptureServicesDeps;
class Clock;
class FileWorkspace;
class LiveTextImageSupport;
class LoadedMultimedia;
class OCREngine;
class MediaPlayerMaking;
class LocalizationManager;
class MainQueue;
class OwnPasteboardLedger;
class PlatformServices;
class QuickLookThumbnailCache;
class SharedQuickLookWindow;
class SecurityScopedFileAccess;
class SystemPermissions;
class ScreenshotTextRecognition;
class TextRecognizing;

struct AppServices {
    std::shared_ptr<const Clock> clock;
    std::shared_ptr<MainQueue> mainQueue;
    std::shared_ptr<BackgroundExecutor> executor;
    // The texts of the application; it goes after everything that shows them.
    std::shared_ptr<LocalizationManager> localization;
    std::shared_ptr<PlatformServices> platform;
    // The platform's players and sounds (loaded on first use); none: not in this build.
    std::shared_ptr<LoadedMultimedia> multimedia;
    // Its players, for the previews and the Quick Look window.
    std::shared_ptr<MediaPlayerMaking> players;
    // Every writer to the general clipboard and the clipboard monitor share it.
    std::shared_ptr<OwnPasteboardLedger> ownPasteboardWrites;
    // Gets the history's bookmark store once the history is open.
    std::shared_ptr<SecurityScopedFileAccess> fileAccess;
    std::shared_ptr<QuickLookThumbnailCache> thumbnails;
    // Made by their launch steps (probing the permissions, setting up text recognition); null before.
    std::shared_ptr<SystemPermissions> permissions;
    std::shared_ptr<LiveTextImageSupport> liveText;
    std::shared_ptr<TextRecognizing> textRecognizer;
    // The engine it reads with (made with the modules); the settings ask it what is installed.
    std::shared_ptr<OCREngine> ocrEngine;
    // The text and QR codes of captured regions, read with the recognizer and the code reader.
    std::shared_ptr<ScreenshotTextRecognition> screenshotText;
    // Opening and revealing files through the desktop.
    std::shared_ptr<FileWorkspace> files;
    // The one registry of the running program's commands and features: each module adds its own
    // while it runs; the tray, the menus, the key filters and the global shortcuts read it.
    std::shared_ptr<CommandRegistry> commands;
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

    // The preview window: none until it is first asked for, then always the same one, kept as long
    // as these services.
    std::shared_ptr<SharedQuickLookWindow> quickLookWindow;
    QuickLookPanelAccess quickLookPanels() const;
};

} // namespace tulvo

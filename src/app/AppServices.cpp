#include "app/AppServices.h"

#include "app/PlatformServices.h"
#include "core/Clock.h"
#include "core/CommandRegistry.h"
#include "core/ModuleResolver.h"
#include "core/QtMainQueue.h"
#include "core/ThreadPoolExecutor.h"
#include "history/CaptureServices.h"
#include "localization/Localization.h"
#include "media/MediaPlayer.h"
#include "multimedia/LoadedMultimedia.h"
#include "pasteboard/OwnPasteboardLedger.h"
#include "platform/GeneralPasteboard.h"
#include "platform/dbus/DesktopFileWorkspace.h"
#include "quicklook/QuickLookThumbnail.h"
#include "quicklook/SharedQuickLookWindow.h"
#include "system/SecurityScopedFileAccess.h"

namespace tulvo {

CaptureServicesDeps AppServices::historyDeps() const
{
    return CaptureServicesDeps{
        .clock = clock,
        .texts = localization,
        .platform = platform,
        .ownWrites = ownPasteboardWrites,
        .fileAccess = fileAccess,
        .executor = executor,
        .mainQueue = mainQueue,
        .watchedClipboard = watchedClipboard,
    };
}

AppServices AppServices::make(std::shared_ptr<LocalizationManager> localization,
                              std::shared_ptr<PlatformServices> platform, std::shared_ptr<const Clock> clock,
                              std::shared_ptr<MainQueue> mainQueue,
                              std::shared_ptr<BackgroundExecutor> executor,
                              std::shared_ptr<const WatchedClipboard> watchedClipboard)
{
    AppServices services;
    services.clock = clock ? std::move(clock) : std::make_shared<SystemClock>();
    services.mainQueue = mainQueue ? std::move(mainQueue) : std::make_shared<QtMainQueue>(services.clock);
    services.executor = executor ? std::move(executor) : std::make_shared<ThreadPoolExecutor>();
    services.localization = std::move(localization);
    services.platform = std::move(platform);
    if (services.platform) {
        services.watchedClipboard = watchedClipboard ? std::move(watchedClipboard)
                                                     : watchClipboard(services.platform->openPasteboard());
        services.multimedia = services.platform->multimedia();
        services.files = services.platform->makeFileWorkspace();
        services.compositing = services.platform;
        services.installedApplications = services.platform->installedApplications();
        services.platform->watchPasswordFields(services.mainQueue, services.executor);
    } else {
        services.files = std::make_shared<DesktopFileWorkspace>();
    }
    services.ownPasteboardWrites = std::make_shared<OwnPasteboardLedger>();
    services.fileAccess = std::make_shared<SecurityScopedFileAccess>();
    services.commands = std::make_shared<CommandRegistry>();
    services.thumbnails = std::make_shared<QuickLookThumbnailCache>(services.fileAccess);
    services.players =
        std::make_shared<LoadedMediaPlayers>(services.multimedia, services.mainQueue, services.executor);
    services.quickLookWindow = std::make_shared<SharedQuickLookWindow>(
        services.fileAccess, services.localization, services.mainQueue, services.executor, services.players);
    return services;
}

QuickLookPanelAccess AppServices::quickLookPanels() const
{
    return quickLookWindow->panels();
}

void AppServices::provideTo(ModuleResolver& modules)
{
    modules.provide<std::shared_ptr<const Clock>>(clock);
    modules.provide<std::shared_ptr<MainQueue>>(mainQueue);
    modules.provide<std::shared_ptr<BackgroundExecutor>>(executor);
    modules.provide<std::shared_ptr<LocalizationManager>>(localization);
    modules.provide<std::shared_ptr<CommandRegistry>>(commands);
    modules.provide<std::shared_ptr<LoadedMultimedia>>(multimedia);
    modules.provide<std::shared_ptr<MediaPlayerMaking>>(players);
    modules.provide<std::shared_ptr<OwnPasteboardLedger>>(ownPasteboardWrites);
    modules.provide<std::shared_ptr<SecurityScopedFileAccess>>(fileAccess);
    modules.provide<std::shared_ptr<QuickLookThumbnailCache>>(thumbnails);
    modules.provide<std::shared_ptr<SharedQuickLookWindow>>(quickLookWindow);
    modules.provide<std::shared_ptr<FileWorkspace>>(files);
    modules.provide<std::shared_ptr<DesktopCompositing>>(compositing);
    modules.provide<std::shared_ptr<InstalledApplications>>(installedApplications);
    modules.provide<std::shared_ptr<SystemPermissions>>(permissions);
    modules.provide<std::shared_ptr<OCREngine>>(ocrEngine);
    modules.provide<std::shared_ptr<CodeDetecting>>(codeDetector);
    modules.provide<std::shared_ptr<ScreenshotDiagnostics>>(captureLog);
    modules.provide<std::shared_ptr<PinnedStickerMagnifyEventRouter>>(pinches);
}

} // namespace tulvo

#include "app/AppDelegate.h"
#include "app/AppServices.h"
#include "app/TrayShell.h"
#include "core/Clock.h"
#include "core/FreedMemory.h"
#include "core/ThreadPoolExecutor.h"
#include "diagnostics/LaunchDiagnostics.h"
#include "diagnostics/QuitOnSignal.h"
#include "history/CaptureServices.h"
#include "localization/Localization.h"
#include "platform/dbus/SessionBusProbe.h"
#include "platform/x11/X11Pasteboard.h"
#include "product/BuildTarget.h"
#include "system/SecurityScopedFileAccess.h"

#include <QApplication>
#include <QFontDatabase>

#include <future>

#include <stdlib.h>

int main(int argc, char* argv[])
{
    // First of all, so that a launch that hangs or dies can be told from the log alone.
    tulvo::LaunchDiagnostics::begin();
    // Before any thread allocates: pictures decoded and read on the pools go back to the system once
    // freed, instead of staying in each pool thread's heap.
    if (!tulvo::returnFreedMemoryPromptly())
        tulvo::LaunchDiagnostics::log(QStringLiteral("app"),
                                      QStringLiteral("the allocator kept its own thresholds"));
    // Whether the session bus answers is asked on a thread of its own while the clipboard opens: Qt
    // waits on the bus without end, so one that never answers must be known before Qt starts.
    std::future<tulvo::SessionBusProbe::Answer> sessionBus =
        std::async(std::launch::async, [] { return tulvo::SessionBusProbe::probeSessionBus(); });
    // Next, before anything slow (Qt's start included): a copy made from here on, or since the process
    // started and still on the clipboard now, is recorded once recording starts. Without a clipboard
    // here the delegate opens it itself, and says why it cannot.
    std::shared_ptr<const tulvo::WatchedClipboard> watchedClipboard;
    if (auto pasteboard = tulvo::X11Pasteboard::open())
        watchedClipboard =
            tulvo::watchClipboard(std::shared_ptr<tulvo::GeneralPasteboard>(std::move(*pasteboard)));

    // A silent bus is replaced by none before any other thread reads the environment: the keyring,
    // the desktop's portal, the file manager and notifications then report themselves unavailable at once.
    if (const auto answer = sessionBus.get(); answer == tulvo::SessionBusProbe::Answer::silent) {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", tulvo::SessionBusProbe::kNoBusAddress, 1);
        tulvo::LaunchDiagnostics::log(
            QStringLiteral("app"),
            QStringLiteral("the session bus %1 within %2 ms; starting without it: the keyring, the desktop "
                           "portal, the file manager and notifications are unavailable")
                .arg(QLatin1String(tulvo::SessionBusProbe::describe(answer)))
                .arg(tulvo::SessionBusProbe::kDeadline.count()));
    }

    // The history opens on a thread of its own while Qt starts, with the clock and the workers the
    // application keeps. No organization name: the data folder is $XDG_DATA_HOME/Tulvo, not Tulvo/Tulvo.
    QApplication::setApplicationName(tulvo::BuildTarget::current().displayName());
    tulvo::AppDelegate::installStorageDiagnostics();
    const auto clock = std::make_shared<tulvo::SystemClock>();
    const auto executor = std::make_shared<tulvo::ThreadPoolExecutor>();
    const QString dataFolder = tulvo::CaptureServices::defaultDataFolder();
    tulvo::CaptureServices::HistoryOpening history =
        tulvo::CaptureServices::openHistoryAhead(dataFolder, clock, executor);

    tulvo::LaunchDiagnostics::stage(QStringLiteral("QApplication"));
    QApplication app(argc, argv);
    // The font configuration is read and the fonts listed beside the rest of launching, so the first
    // text laid out (the panel's, at the end) does not wait for them. The font database may be read
    // from any thread; the future waits, before the application goes, for a launch ended early.
    const std::future<void> fontsListed =
        std::async(std::launch::async, [] { (void)QFontDatabase::families(); });
    QApplication::setDesktopFileName(tulvo::BuildTarget::current().bundleIdentifier());
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(tulvo::TrayShell::appIcon());
    // SIGTERM and SIGINT quit like the Quit command: what is under way finishes, then the event loop
    // ends and the shut-down below runs. Before the delegate exists, the loop just ends.
    tulvo::AppDelegate* quitting = nullptr;
    tulvo::QuitOnSignal quitOnSignal([&quitting] {
        if (quitting)
            quitting->beginQuitting();
        else
            QCoreApplication::quit();
    });

    tulvo::LaunchDiagnostics::stage(QStringLiteral("AppDelegate.init"));
    const auto report = [](const QString& message) {
        tulvo::LaunchDiagnostics::log(QStringLiteral("app"), message);
    };
    tulvo::AppDelegate::Environment environment = tulvo::AppDelegate::standardEnvironment();
    environment.watchedClipboard = std::move(watchedClipboard);
    environment.clock = clock;
    environment.executor = executor;
    environment.dataFolder = dataFolder;
    environment.openingHistory = std::move(history);
    tulvo::AppDelegate delegate(std::move(environment), report);
    quitting = &delegate;
    QObject::connect(&delegate, &tulvo::AppDelegate::quitRequested, &app, &QApplication::quit);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate,
                     [&delegate] { delegate.applicationWillTerminate(); });

    // Launching finishes inside the event loop, as the desktop expects of a starting application.
    delegate.services().mainQueue->async([&delegate] { delegate.applicationDidFinishLaunching(); });

    tulvo::LaunchDiagnostics::stage(QStringLiteral("QApplication.exec"));
    const int status = app.exec();
    quitting = nullptr;
    return status;
}

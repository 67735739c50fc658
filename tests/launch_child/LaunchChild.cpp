// A process that begins the launch diagnostics (in the state folder its environment names) and then
// ends in the way the test asks, so the test can read what the log and the state file say about it.
//
//   crash [spent]  marks a stage and a breadcrumb, then fails as TULVO_CRASH_TEST says; with "spent"
//                  the log budget is used up first.
//   quit           runs an event loop that SIGTERM and SIGINT quit cleanly; prints "ready" once the
//                  loop runs.
//   hang           the same, but its shut-down never ends.
//   wait           finishes launching, prints "ready" and waits for a signal, without an event loop.
//   exit           finishes launching and returns from main.

#include "core/Clock.h"
#include "core/QtMainQueue.h"
#include "core/ThreadPoolExecutor.h"
#include "diagnostics/LaunchDiagnostics.h"
#include "diagnostics/LaunchDiagnosticsTesting.h"
#include "diagnostics/QuitOnSignal.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>

#include <unistd.h>

namespace launch_child {

void announceReady()
{
    std::printf("ready\n");
    std::fflush(stdout);
}

} // namespace launch_child

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s crash [spent] | quit | hang | wait | exit\n", argv[0]);
        return 2;
    }
    const char* mode = argv[1];
    tulvo::LaunchDiagnostics::begin();
    // The inventory at the end of launching runs here, as on the application's executor.
    tulvo::ThreadPoolExecutor executor(1, "launch.child");

    if (std::strcmp(mode, "crash") == 0) {
        tulvo::LaunchDiagnostics::stage(QStringLiteral("loading"));
        tulvo::LaunchDiagnostics::breadcrumb(QStringLiteral("crash site"));
        if (argc > 2 && std::strcmp(argv[2], "spent") == 0) {
            tulvo::LaunchDiagnostics::testing::setSessionBytes(8'388'600);
            tulvo::LaunchDiagnostics::log(QStringLiteral("this line crosses the budget"));
            tulvo::LaunchDiagnostics::log(QStringLiteral("this line is over the budget"));
        }
        tulvo::LaunchDiagnostics::runCrashTestIfRequested();
        return 3;
    }
    if (std::strcmp(mode, "quit") == 0 || std::strcmp(mode, "hang") == 0) {
        const bool hangs = std::strcmp(mode, "hang") == 0;
        QCoreApplication app(argc, argv);
        tulvo::QuitOnSignal quitOnSignal([] { QCoreApplication::quit(); });
        QObject::connect(&app, &QCoreApplication::aboutToQuit, [hangs] {
            if (hangs) {
                tulvo::LaunchDiagnostics::log(QStringLiteral("shutting down slowly"));
                for (;;)
                    ::pause();
            }
            tulvo::LaunchDiagnostics::willTerminate();
        });
        tulvo::LaunchDiagnostics::launchDidFinish(
            executor, std::make_shared<tulvo::QtMainQueue>(std::make_shared<tulvo::SystemClock>()));
        QTimer::singleShot(0, &app, &launch_child::announceReady);
        return QCoreApplication::exec();
    }
    if (std::strcmp(mode, "wait") == 0) {
        tulvo::LaunchDiagnostics::launchDidFinish(executor, nullptr);
        launch_child::announceReady();
        for (;;)
            ::pause();
    }
    if (std::strcmp(mode, "exit") == 0) {
        tulvo::LaunchDiagnostics::launchDidFinish(executor, nullptr);
        tulvo::LaunchDiagnostics::testing::waitForInventory(30.0);
        return 0;
    }
    std::fprintf(stderr, "unknown mode %s\n", mode);
    return 2;
}

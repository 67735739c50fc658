#pragma once

// The base of the application's tests on a real display: the suite's own X server (Xvfb with
// openbox, started by the first test and ended with the suite), the X client tools the tests drive
// other clients with, and a temporary home of the test's own. Also the base of the tests that run
// the application itself there.

#include "AppTestApplication.h"
#include "core/Clock.h"
#include "core/SearchQuery.h"
#include "fakes/SettingsRig.h"
#include "fakes/XvfbSession.h"
#include "history/CaptureServices.h"
#include "hotkeys/HotkeySettings.h"
#include "panel/PanelSettings.h"
#include "settings/SettingsStore.h"
#include "settings/UserDefaults.h"
#include "settingswindow/GeneralSettings.h"
#include "storage/ClipStoreSQLite.h"

#include <QFile>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tulvo::testing {

class X11AppTest : public ::testing::Test {
protected:
    static void TearDownTestSuite() { x11.end(); }

    // Derived tests call this first and stop when it failed (HasFatalFailure()).
    void SetUp() override
    {
        appTestApplication();
        const auto tool = missingX11Tool();
        ASSERT_FALSE(tool) << tool->toStdString() << " is not installed";
        ASSERT_TRUE(home.isValid());
        auto acquired = x11.acquire();
        ASSERT_TRUE(acquired.has_value()) << acquired.error().toStdString();
        session = *acquired;
    }

    // Runs xdotool on the suite's display; whether it succeeded.
    static bool xdotool(const QStringList& arguments)
    {
        const ChildRun run = runChild(u"xdotool"_qs, arguments);
        return run.finished && run.exitCode == 0;
    }

    // Presses keys as xdotool names them ("ctrl+shift+v", "Escape"), whatever modifiers are down.
    static bool press(const QString& keys) { return xdotool({u"key"_qs, u"--clearmodifiers"_qs, keys}); }

    // Drags with the left button from `from` to `to` (global), by way of the point halfway;
    // whether xdotool did it.
    static bool drag(QPoint from, QPoint to)
    {
        return xdotool({u"mousemove"_qs, QString::number(from.x()), QString::number(from.y()),
                        u"mousedown"_qs, u"1"_qs, u"mousemove"_qs, QString::number((from.x() + to.x()) / 2),
                        QString::number((from.y() + to.y()) / 2), u"mousemove"_qs, QString::number(to.x()),
                        QString::number(to.y()), u"mouseup"_qs, u"1"_qs});
    }

    // The whole screen as the X server has it now; null when it cannot be read.
    static QImage screen()
    {
        const ChildRun grabbed = runChild(u"import"_qs, {u"-window"_qs, u"root"_qs, u"png:-"_qs});
        if (!grabbed.finished || grabbed.exitCode != 0) return {};
        return QImage::fromData(grabbed.output, "PNG").convertToFormat(QImage::Format_RGB32);
    }

    // The PNG on the clipboard, decoded; null when there is none.
    static QImage clipboardImage()
    {
        const ChildRun run =
            runChild(u"xclip"_qs, {u"-selection"_qs, u"clipboard"_qs, u"-t"_qs, u"image/png"_qs, u"-o"_qs});
        if (!run.finished || run.exitCode != 0) return {};
        return QImage::fromData(run.output, "PNG");
    }

    // How many pixels of `shot` are `colour`.
    static qint64 pixelsOf(const QImage& shot, QRgb colour)
    {
        qint64 count = 0;
        for (int y = 0; y < shot.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
            for (int x = 0; x < shot.width(); ++x)
                count += line[x] == colour;
        }
        return count;
    }

    // The environment of a client on the suite's display.
    QProcessEnvironment displayEnvironment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QT_QPA_PLATFORM"_qs, u"xcb"_qs);
        environment.insert(u"DISPLAY"_qs, session->display());
        return environment;
    }

    // The first visible window of the process `processID`; empty when it shows none.
    static QString visibleWindowOf(qint64 processID)
    {
        const ChildRun found = runChild(u"xdotool"_qs, {u"search"_qs, u"--sync"_qs, u"--onlyvisible"_qs,
                                                        u"--pid"_qs, QString::number(processID)});
        if (!found.finished || found.exitCode != 0) return {};
        return QString::fromUtf8(found.output).split(u'\n', Qt::SkipEmptyParts).value(0);
    }

    // Starts `target` as the text window (writing what is typed into it to typedPath()) and makes it
    // the active window; its window id, empty when it did not start, show or become active.
    QString startTextWindow(QProcess& target, const QProcessEnvironment& environment) const
    {
        target.setProcessEnvironment(environment);
        target.start(QStringLiteral(TULVO_PASTE_TARGET), {typedPath()});
        if (!target.waitForStarted(10000)) return {};
        const QString window = visibleWindowOf(target.processId());
        if (window.isEmpty() || !activateWindow(window)) return {};
        return window;
    }

    // The file the text window writes its text to, and that text.
    QString typedPath() const { return home.filePath(u"typed.txt"_qs); }
    QString typed() const
    {
        QFile file(typedPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    static inline SuiteXvfbSession x11;
    QTemporaryDir home;
    XvfbSession* session = nullptr;
};

// The tests that run the application itself in the test's home, beside the text window.
class X11AppProcessTest : public X11AppTest {
protected:
    void TearDown() override
    {
        for (QProcess* process : {&application, &target}) {
            if (process->state() == QProcess::NotRunning) continue;
            process->kill();
            process->waitForFinished(5000);
        }
    }

    // The display's environment with the test's home as the user's; a test may add to it.
    virtual QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = displayEnvironment();
        environment.insert(u"HOME"_qs, home.path());
        environment.insert(u"XDG_CONFIG_HOME"_qs, home.filePath(u"config"_qs));
        environment.insert(u"XDG_DATA_HOME"_qs, home.filePath(u"data"_qs));
        environment.insert(u"XDG_STATE_HOME"_qs, home.filePath(u"state"_qs));
        environment.insert(u"XDG_CACHE_HOME"_qs, home.filePath(u"cache"_qs));
        // The desktop libraries' caches that live to the end are not this test's business.
        environment.insert(u"LSAN_OPTIONS"_qs, u"detect_leaks=0"_qs);
        // A session bus that is not there: without any address, libdbus launches a bus of its own from
        // Qt's D-Bus thread, and that fork can stop the sanitized program's launch for good. A test that
        // needs a bus puts its own address here.
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_qs, u"unix:path="_qs + home.filePath(u"no-bus"_qs));
        return environment;
    }

    // The newest ten clips of the history the application keeps in the test's home, newest first.
    std::vector<ClipItem> history() const
    {
        auto opened =
            CaptureServices::openHistory(home.filePath(u"data/Tulvo"_qs), std::make_shared<SystemClock>());
        if (!opened) return {};
        auto page = opened->store->page(SearchQuery{}, std::nullopt, false, 10, std::nullopt);
        return page ? page->items : std::vector<ClipItem>{};
    }

    // Starts the text window in the test's home and makes it the active one; its window id.
    QString startTarget() { return startTextWindow(target, environment()); }

    // Whether the application shows any window now.
    bool applicationShowsAWindow() const { return !visibleWindowOf(application.processId()).isEmpty(); }

    // Where the application's visible windows are on the screen.
    std::vector<QRect> visibleFrames() const
    {
        const ChildRun found = runChild(u"xdotool"_qs, {u"search"_qs, u"--onlyvisible"_qs, u"--pid"_qs,
                                                        QString::number(application.processId())});
        if (!found.finished || found.exitCode != 0) return {};
        std::vector<QRect> frames;
        for (const QString& window : QString::fromUtf8(found.output).split(u'\n', Qt::SkipEmptyParts)) {
            const ChildRun geometry =
                runChild(u"xdotool"_qs, {u"getwindowgeometry"_qs, u"--shell"_qs, window});
            if (!geometry.finished || geometry.exitCode != 0) continue;
            // "X=.. Y=.. WIDTH=.. HEIGHT=.." lines of --shell.
            std::map<QString, int> values;
            for (const QString& line : QString::fromUtf8(geometry.output).split(u'\n', Qt::SkipEmptyParts))
                if (const qsizetype equals = line.indexOf(u'='); equals > 0)
                    values[line.left(equals)] = line.mid(equals + 1).toInt();
            frames.emplace_back(values[u"X"_qs], values[u"Y"_qs], values[u"WIDTH"_qs], values[u"HEIGHT"_qs]);
        }
        return frames;
    }

    // Whether the application shows a window as large as the display: its selection overlay.
    bool overlayShown() const
    {
        return std::ranges::any_of(visibleFrames(),
                                   [](const QRect& frame) { return frame.size() == QSize(1280, 800); });
    }

    // The program the tests run: this build's, or the one $TULVO_APP_UNDER_TEST names (another build
    // of the same tree, e.g. the Release build for its figures).
    static QString applicationUnderTest()
    {
        const QString other = qEnvironmentVariable("TULVO_APP_UNDER_TEST");
        return other.isEmpty() ? QStringLiteral(TULVO_APP) : other;
    }

    // Changes an area's record in the settings file the application starts with next.
    template <SettingsRecord R> void storeRecord(const std::function<void(R&)>& adjust) const
    {
        UserDefaults defaults(home.filePath(u"config/Tulvo/settings.json"_qs));
        settings_testing::storeRecord(defaults, adjust);
    }

    // Starts the application (its settings changed first by `adjust`, its shortcuts by `shortcuts`) and
    // waits until it has finished launching. The panel does not open at launch.
    bool startApplication(const std::function<void(PanelSettings&)>& adjust = {},
                          const std::function<void(HotkeySettings&)>& shortcuts = {})
    {
        if (adjust) storeRecord(adjust);
        storeRecord<GeneralSettings>([](GeneralSettings& launch) { launch.showPanelAtStartup = false; });
        if (shortcuts) storeRecord(shortcuts);
        application.setProcessEnvironment(environment());
        application.setProcessChannelMode(QProcess::MergedChannels);
        // One reader, also when a test starts the application again.
        QObject::disconnect(&application, &QProcess::readyRead, nullptr, nullptr);
        QObject::connect(&application, &QProcess::readyRead, [this] { output += application.readAll(); });
        application.start(applicationUnderTest(), {});
        if (!application.waitForStarted(10000)) return false;
        if (QTest::qWaitFor([&] { return output.contains("launch complete"); }, 30000)) return true;
        // A launch that hangs says where: the stacks of its threads join the failure's context.
        const ChildRun stacks = runChild(u"gdb"_qs,
                                         {u"-p"_qs, QString::number(application.processId()), u"-batch"_qs,
                                          u"-ex"_qs, u"thread apply all bt 30"_qs},
                                         {}, 60.0);
        launchStacks = "\n---------- the stacks of the launch that did not complete\n" + stacks.output;
        return false;
    }

    // Opens the panel on the newest clip (Ctrl+Shift+V) and pins it (Ctrl+Shift+P) until, within a
    // round of `roundMs`, `pinShows` holds with the panel put away: the panel's preview can show the
    // very pixels a pin shows. The clip may reach the history after the panel opened, so each round
    // presses the pin shortcut again; the panel shortcut only while the panel is away, since it
    // toggles the panel. Whether the pin showed.
    bool pinNewestClip(const std::function<bool()>& pinShows, int rounds, int roundMs) const
    {
        const auto panelShows = [] {
            const ChildRun found =
                runChild(u"xdotool"_qs, {u"search"_qs, u"--onlyvisible"_qs, u"--name"_qs, u"^Tulvo$"_qs});
            return found.finished && found.exitCode == 0;
        };
        for (int round = 0; round < rounds; ++round) {
            if (!panelShows()) {
                xdotool({u"key"_qs, u"--clearmodifiers"_qs, u"ctrl+shift+v"_qs});
                if (!QTest::qWaitFor(panelShows, roundMs)) continue;
            }
            xdotool({u"key"_qs, u"--clearmodifiers"_qs, u"ctrl+shift+p"_qs});
            if (QTest::qWaitFor([&] { return !panelShows() && pinShows(); }, roundMs)) return true;
        }
        return false;
    }

    // The application's last output, for a failure's message.
    QString failureContext() const { return QString::fromUtf8(output.right(4000) + launchStacks); }

    QProcess target;
    QProcess application;
    QByteArray output;
    QByteArray launchStacks;
};

} // namespace tulvo::testing

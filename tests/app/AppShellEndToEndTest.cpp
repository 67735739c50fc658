// The application itself on a real X display with a window manager: its open-panel shortcut, pressed
// as a user would, opens the panel with the keyboard; Escape hides it and hands the keyboard back to
// the window the user was in; a clip chosen with Return is pasted there.

#include "X11AppTest.h"
#include "app/CaptureServices.h"
#include "core/Clock.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/XvfbSession.h"
#include "hotkeys/HotkeyBinding.h"
#include "settings/AppSettings.h"
#include "settings/SettingsStore.h"
#include "settings/UserDefaults.h"
#include "storage/ClipStoreSQLite.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace tulvo::testing {

// Each test runs the application in a home of its own, beside the text window it starts first.
class AppShellEndToEndTest : public X11AppTest {
protected:
    void SetUp() override
    {
        X11AppTest::SetUp();
        if (HasFatalFailure()) return;
    }

    void TearDown() override
    {
        for (QProcess* process : {&application, &target}) {
            if (process->state() == QProcess::NotRunning) continue;
            process->kill();
            process->waitForFinished(5000);
        }
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QT_QPA_PLATFORM"_qs, u"xcb"_qs);
        environment.insert(u"DISPLAY"_qs, session->display());
        environment.insert(u"HOME"_qs, home.path());
        environment.insert(u"XDG_CONFIG_HOME"_qs, home.filePath(u"config"_qs));
        environment.insert(u"XDG_DATA_HOME"_qs, home.filePath(u"data"_qs));
        environment.insert(u"XDG_STATE_HOME"_qs, home.filePath(u"state"_qs));
        environment.insert(u"XDG_CACHE_HOME"_qs, home.filePath(u"cache"_qs));
        // The desktop libraries' caches that live to the end are not this test's business.
        environment.insert(u"LSAN_OPTIONS"_qs, u"detect_leaks=0"_qs);
        return environment;
    }

    // Starts the text window and makes it the active one; its window id.
    QString startTarget()
    {
        target.setProcessEnvironment(environment());
        target.start(QStringLiteral(TULVO_PASTE_TARGET), {typedPath()});
        if (!target.waitForStarted(10000)) return {};
        const QString window = windowOf(target.processId());
        if (window.isEmpty() || !activateWindow(window)) return {};
        return window;
    }

    // Starts the application and waits until it has finished launching. The panel does not open at
    // launch: each test opens it with the shortcut.
    bool startApplication()
    {
        UserDefaults defaults(home.filePath(u"config/Tulvo/settings.json"_qs));
        SettingsStore settingsStore(defaults);
        AppSettings settings = settingsStore.load();
        settings.showPanelAtStartup = false;
        settingsStore.save(settings);
        application.setProcessEnvironment(environment());
        application.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&application, &QProcess::readyRead, [this] { output += application.readAll(); });
        application.start(QStringLiteral(TULVO_APP), {});
        if (!application.waitForStarted(10000)) return false;
        return QTest::qWaitFor([&] { return output.contains("launch complete"); }, 30000);
    }

    QString windowOf(qint64 processID) const
    {
        const ChildRun found = runChild(u"xdotool"_qs, {u"search"_qs, u"--sync"_qs, u"--onlyvisible"_qs,
                                                        u"--pid"_qs, QString::number(processID)});
        if (!found.finished || found.exitCode != 0) return {};
        return QString::fromUtf8(found.output).split(u'\n', Qt::SkipEmptyParts).value(0);
    }

    static QString xdotool(const QStringList& arguments)
    {
        const ChildRun run = runChild(u"xdotool"_qs, arguments);
        return run.finished && run.exitCode == 0 ? QString::fromUtf8(run.output).trimmed() : QString();
    }

    static QString activeWindow() { return xdotool({u"getactivewindow"_qs}); }
    static QString activeWindowProcess() { return xdotool({u"getactivewindow"_qs, u"getwindowpid"_qs}); }

    // Presses keys as xdotool names them ("ctrl+shift+v", "Escape").
    static bool press(const QString& keys)
    {
        const ChildRun run = runChild(u"xdotool"_qs, {u"key"_qs, u"--clearmodifiers"_qs, keys});
        return run.finished && run.exitCode == 0;
    }

    // The default open-panel shortcut of the settings, as xdotool names it.
    static QString openPanelKeys()
    {
        return hotkey_binding::displayName(*AppSettings::defaults().openPanelHotkey).toLower();
    }

    // Waits (running the event loop) until `condition` holds.
    static bool eventually(const std::function<bool()>& condition)
    {
        return QTest::qWaitFor(condition, 20000);
    }

    QString typedPath() const { return home.filePath(u"typed.txt"_qs); }
    QString typed() const
    {
        QFile file(typedPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The number of clips in the application's history.
    std::int64_t historyCount() const
    {
        auto history = CaptureServices::openHistory(home.filePath(u"data/Tulvo"_qs), *shippedLocalization(),
                                                    std::make_shared<SystemClock>());
        if (!history) return -1;
        const auto count = history->store->count(std::nullopt);
        return count ? *count : -1;
    }

    QString failureContext() const { return QString::fromUtf8(output.right(4000)); }

    QProcess target;
    QProcess application;
    QByteArray output;
};

TEST_F(AppShellEndToEndTest, TheShortcutOpensThePanelWithTheKeyboardAndEscapeGivesItBack)
{
    const QString targetWindow = startTarget();
    ASSERT_FALSE(targetWindow.isEmpty());
    ASSERT_TRUE(startApplication()) << failureContext().toStdString();
    ASSERT_TRUE(output.contains(
        "hotkey " + hotkey_binding::displayName(*AppSettings::defaults().openPanelHotkey).toUtf8() +
        " registered: true"))
        << failureContext().toStdString();
    ASSERT_EQ(activeWindow(), targetWindow);

    ASSERT_TRUE(press(openPanelKeys()));
    const QString ownProcess = QString::number(application.processId());
    ASSERT_TRUE(eventually([&] { return activeWindowProcess() == ownProcess; }))
        << failureContext().toStdString();
    const QString panelWindow = activeWindow();
    EXPECT_NE(panelWindow, targetWindow);
    // The keyboard is the panel's: the X focus is on it.
    EXPECT_EQ(xdotool({u"getwindowfocus"_qs, u"getwindowpid"_qs}), ownProcess);

    ASSERT_TRUE(press(u"Escape"_qs));
    ASSERT_TRUE(eventually([&] { return activeWindow() == targetWindow; })) << failureContext().toStdString();
    EXPECT_NE(xdotool({u"search"_qs, u"--onlyvisible"_qs, u"--pid"_qs, ownProcess}), panelWindow)
        << "the panel is hidden";

    // The same shortcut opens it again, and pressed once more closes it.
    ASSERT_TRUE(press(openPanelKeys()));
    ASSERT_TRUE(eventually([&] { return activeWindowProcess() == ownProcess; }));
    ASSERT_TRUE(press(openPanelKeys()));
    ASSERT_TRUE(eventually([&] { return activeWindow() == targetWindow; })) << failureContext().toStdString();

    // Asked to end, it takes everything down in order.
    application.terminate();
    ASSERT_TRUE(application.waitForFinished(20000));
    EXPECT_EQ(application.exitStatus(), QProcess::NormalExit) << failureContext().toStdString();
    EXPECT_EQ(application.exitCode(), 0) << failureContext().toStdString();
}

TEST_F(AppShellEndToEndTest, AClipChosenWithReturnIsPastedIntoTheWindowThePanelWasOpenedOver)
{
    const QString targetWindow = startTarget();
    ASSERT_FALSE(targetWindow.isEmpty());
    ASSERT_TRUE(startApplication()) << failureContext().toStdString();

    // Another application copies a text: it becomes the newest clip.
    const QByteArray text = "pasted from the panel";
    const ChildRun copy =
        runChild(u"xclip"_qs, {u"-selection"_qs, u"clipboard"_qs, u"-t"_qs, u"UTF8_STRING"_qs, u"-i"_qs},
                 text, 20.0, ChildOutput::discard);
    ASSERT_TRUE(copy.finished && copy.exitCode == 0);
    ASSERT_TRUE(eventually([&] { return historyCount() == 1; })) << failureContext().toStdString();
    ASSERT_TRUE(activateWindow(targetWindow));

    ASSERT_TRUE(press(openPanelKeys()));
    const QString ownProcess = QString::number(application.processId());
    ASSERT_TRUE(eventually([&] { return activeWindowProcess() == ownProcess; }))
        << failureContext().toStdString();
    ASSERT_TRUE(press(u"Return"_qs));
    ASSERT_TRUE(eventually([&] { return typed() == QString::fromUtf8(text); }))
        << typed().toStdString() << "\n"
        << failureContext().toStdString();
    EXPECT_EQ(activeWindow(), targetWindow);
}

} // namespace tulvo::testing

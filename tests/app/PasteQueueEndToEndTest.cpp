// The paste queue on a real X display with a window manager: three stored clips are queued, Ctrl+V
// is pressed three times in another application's text window as a user would, the window receives
// the three texts in order, and the clipboard holds what the user had copied before.

#include "AppTestServices.h"
#include "X11AppTest.h"
#include "core/SerialQueue.h"
#include "core/UTI.h"
#include "expansion/PasteServices.h"
#include "fakes/XvfbSession.h"
#include "history/CaptureServices.h"
#include "hotkeys/HotkeyBinding.h"
#include "pasteboard/ClipboardMonitor.h"
#include "pastequeueui/PasteQueueController.h"
#include "platform/PasteKeyGrabbing.h"
#include "platform/SyntheticEvents.h"
#include "settings/SettingsStore.h"
#include "settings/UserDefaults.h"
#include "storage/ClipStoreSQLite.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <gtest/gtest.h>

namespace tulvo::testing {

class PasteQueueEndToEndTest : public X11AppTest {
protected:
    void SetUp() override
    {
        X11AppTest::SetUp();
        if (HasFatalFailure()) return;
        const auto report = [this](const QString& message) { reports << message; };
        services = x11AppServices(session->display());
        capture = std::make_unique<CaptureServices>(services.historyDeps(), report, CaptureConfig::defaults(),
                                                    home.filePath(u"data"_qs));
        paste = startedPasteServices(services, *capture, report);
        ASSERT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
        ASSERT_NE(paste->keystroke(), nullptr);
        grab = services.platform->makePasteKeyGrabbing(services.mainQueue, services.clock);
        ASSERT_NE(grab, nullptr);
        reads = std::make_unique<SerialQueue>(*services.executor, "paste queue test reads");

        PasteQueueController::Services queueServices;
        queueServices.store = capture->store();
        queueServices.pasteboard = capture->pasteboard().get();
        queueServices.ownWrites = services.ownPasteboardWrites;
        queueServices.clock = services.clock;
        queueServices.mainQueue = services.mainQueue;
        queueServices.executor = services.executor;
        queueServices.readQueue = reads.get();
        queueServices.keyGrabbing = grab.get();
        queueServices.texts = services.localization;
        keys = std::make_unique<SyntheticPasteQueueKeys>(paste->keystroke());
        queueServices.keyPosting = keys.get();
        controller = std::make_unique<PasteQueueController>(std::move(queueServices));
        controller->keystrokeIsTulvos = [] { return false; };
    }

    void TearDown() override
    {
        controller.reset();
        grab.reset();
        reads.reset();
        if (target.state() != QProcess::NotRunning) {
            target.kill();
            target.waitForFinished(5000);
        }
        paste.reset();
        capture.reset();
    }

    QString startTarget() { return startTextWindow(target, displayEnvironment()); }

    ClipItem store(const QString& text)
    {
        const QByteArray bytes = text.toUtf8();
        auto stored = capture->store()->ingest(CapturedClip{ClipKind::text,
                                                            ClipSubkind::none,
                                                            {{UTI::plainText, bytes}},
                                                            text,
                                                            text,
                                                            u"hash-"_qs + text,
                                                            std::nullopt,
                                                            std::nullopt,
                                                            bytes.size(),
                                                            1.0});
        EXPECT_TRUE(stored.has_value());
        return stored ? *stored : ClipItem{};
    }

    // As a user does, while the program runs on: it decides on the press while the keys are down.
    static bool pressCtrlV()
    {
        QProcess xdotool;
        xdotool.start(u"xdotool"_qs, {u"key"_qs, u"--clearmodifiers"_qs, u"ctrl+v"_qs});
        return xdotool.waitForStarted(10000) &&
               QTest::qWaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, 20000) &&
               xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
    }

    static QString clipboardText()
    {
        const ChildRun run = runChild(u"xclip"_qs, {u"-selection"_qs, u"clipboard"_qs, u"-o"_qs});
        return run.finished && run.exitCode == 0 ? QString::fromUtf8(run.output) : QString();
    }

    static bool eventually(const std::function<bool()>& condition)
    {
        return QTest::qWaitFor(condition, 20000);
    }

    QStringList reports;
    AppServices services;
    std::unique_ptr<CaptureServices> capture;
    std::unique_ptr<PasteServices> paste;
    std::unique_ptr<PasteKeyGrabbing> grab;
    std::unique_ptr<SerialQueue> reads;
    std::unique_ptr<SyntheticPasteQueueKeys> keys;
    std::unique_ptr<PasteQueueController> controller;
    QProcess target;
};

TEST_F(PasteQueueEndToEndTest, ThreeQueuedClipsArePastedOnePerCtrlVAndTheEarlierCopyComesBack)
{
    const std::vector<ClipItem> clips = {store(u"first line "_qs), store(u"second line "_qs),
                                         store(u"third line"_qs)};
    // What the user had copied before the queue, from another application.
    const ChildRun copy =
        runChild(u"xclip"_qs, {u"-selection"_qs, u"clipboard"_qs, u"-t"_qs, u"UTF8_STRING"_qs, u"-i"_qs},
                 "copied before the queue", 20.0, ChildOutput::discard);
    ASSERT_TRUE(copy.finished && copy.exitCode == 0);
    ASSERT_TRUE(eventually([] { return clipboardText() == u"copied before the queue"_qs; }));
    const auto historyCount = [this] {
        auto count = capture->store()->count(std::nullopt);
        return count ? *count : -1;
    };
    ASSERT_TRUE(eventually([&] { return historyCount() == 4; })) << historyCount();
    ASSERT_FALSE(startTarget().isEmpty());

    ASSERT_EQ(controller->start(clips, false, false), PasteQueueController::StartResult::started);
    // The list never takes the keyboard from the window the user pastes into.
    ASSERT_NE(controller->hud().window(), nullptr);

    const std::vector<QString> expected = {u"first line "_qs, u"first line second line "_qs,
                                           u"first line second line third line"_qs};
    for (const QString& text : expected) {
        ASSERT_TRUE(pressCtrlV());
        ASSERT_TRUE(eventually([&] { return typed() == text; })) << typed().toStdString();
    }
    ASSERT_TRUE(eventually([&] { return !controller->isRunning(); }));
    EXPECT_EQ(clipboardText(), u"copied before the queue"_qs);
    // Neither the queue's entries nor the restored content were recorded as new copies.
    capture->monitor()->waitForPendingIngests();
    EXPECT_EQ(historyCount(), 4);
}

} // namespace tulvo::testing

namespace tulvo::testing {

// The application itself: its paste-queue shortcut starts a queue that collects copies, the list
// shows on every workspace without taking the keyboard, copies join the queue, and the shortcut
// ends it again.
class PasteQueueAppEndToEndTest : public X11AppProcessTest {
protected:
    static GlobalHotkeyBinding queueHotkey()
    {
        // Ctrl+Shift+Q.
        return {12, GlobalHotkeyBinding::kCommand | GlobalHotkeyBinding::kShift};
    }

    // The application, with the paste queue's shortcut set.
    bool startApplication()
    {
        return X11AppProcessTest::startApplication(
            {}, [](HotkeySettings& shortcuts) { shortcuts.pasteQueue = queueHotkey(); });
    }

    // xdotool while the test's own events go on.
    static bool xdotool(const QStringList& arguments)
    {
        QProcess process;
        process.start(u"xdotool"_qs, arguments);
        return process.waitForStarted(10000) &&
               QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 20000) &&
               process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    static QString run(const QString& program, const QStringList& arguments)
    {
        const ChildRun done = runChild(program, arguments);
        return done.finished && done.exitCode == 0 ? QString::fromUtf8(done.output).trimmed() : QString();
    }
    static bool copy(const QByteArray& text)
    {
        const ChildRun done =
            runChild(u"xclip"_qs, {u"-selection"_qs, u"clipboard"_qs, u"-t"_qs, u"UTF8_STRING"_qs, u"-i"_qs},
                     text, 20.0, ChildOutput::discard);
        return done.finished && done.exitCode == 0;
    }
    static bool eventually(const std::function<bool()>& condition)
    {
        return QTest::qWaitFor(condition, 20000);
    }
};

TEST_F(PasteQueueAppEndToEndTest, TheShortcutStartsACollectingQueueThatTakesEachCopyAndEndsIt)
{
    const QString targetWindow = startTarget();
    ASSERT_FALSE(targetWindow.isEmpty());
    ASSERT_TRUE(startApplication()) << failureContext().toStdString();
    ASSERT_TRUE(activateWindow(targetWindow));

    const QString keys = hotkey_binding::displayName(queueHotkey()).toLower();
    ASSERT_TRUE(press(keys));
    ASSERT_TRUE(eventually([&] { return output.contains("paste queue: start items=0 collecting=true"); }))
        << failureContext().toStdString();
    // The list is on screen, on every workspace, and the target keeps the keyboard.
    QString list;
    ASSERT_TRUE(eventually([&] {
        list = run(u"xdotool"_qs, {u"search"_qs, u"--onlyvisible"_qs, u"--name"_qs, u"^Paste Queue$"_qs});
        return !list.isEmpty();
    }));
    EXPECT_TRUE(eventually([&] {
        return run(u"xprop"_qs, {u"-id"_qs, list.split(u'\n').front(), u"_NET_WM_DESKTOP"_qs})
            .endsWith(u"= 4294967295"_qs);
    }));
    EXPECT_EQ(run(u"xdotool"_qs, {u"getactivewindow"_qs}), targetWindow);
    EXPECT_EQ(run(u"xdotool"_qs, {u"getwindowfocus"_qs}), targetWindow);

    ASSERT_TRUE(copy("one "));
    ASSERT_TRUE(eventually([&] { return output.contains("paste queue: appended → 1"); }))
        << failureContext().toStdString();
    ASSERT_TRUE(copy("two"));
    ASSERT_TRUE(eventually([&] { return output.contains("paste queue: appended → 2"); }))
        << failureContext().toStdString();
    EXPECT_EQ(run(u"xdotool"_qs, {u"getwindowfocus"_qs}), targetWindow);

    // The shortcut again ends the queue; the list goes.
    ASSERT_TRUE(press(keys));
    ASSERT_TRUE(eventually([&] { return output.contains("paste queue: finished"); }))
        << failureContext().toStdString();
    EXPECT_TRUE(eventually([&] {
        return run(u"xdotool"_qs, {u"search"_qs, u"--onlyvisible"_qs, u"--name"_qs, u"^Paste Queue$"_qs})
            .isEmpty();
    }));
}

} // namespace tulvo::testing

namespace tulvo::testing {

TEST_F(PasteQueueAppEndToEndTest, CollectedCopiesArePastedOnePerCtrlVAsTheUserTypesIt)
{
    // The application decides on each press while the user's keys are still down: pressed and let
    // go at once, and with Ctrl held over several V taps.
    const QString targetWindow = startTarget();
    ASSERT_FALSE(targetWindow.isEmpty());
    ASSERT_TRUE(startApplication()) << failureContext().toStdString();
    ASSERT_TRUE(activateWindow(targetWindow));
    ASSERT_TRUE(press(hotkey_binding::displayName(queueHotkey()).toLower()));
    ASSERT_TRUE(eventually([&] { return output.contains("paste queue: start items=0 collecting=true"); }))
        << failureContext().toStdString();
    const QByteArray copies[] = {"one ", "two ", "three"};
    for (std::size_t i = 0; i < std::size(copies); ++i) {
        ASSERT_TRUE(copy(copies[i]));
        const QByteArray appended = "paste queue: appended → " + QByteArray::number(qsizetype(i + 1));
        ASSERT_TRUE(eventually([&] { return output.contains(appended); })) << failureContext().toStdString();
    }

    ASSERT_TRUE(xdotool({u"key"_qs, u"--clearmodifiers"_qs, u"ctrl+v"_qs}));
    ASSERT_TRUE(eventually([&] { return typed() == u"one "_qs; })) << typed().toStdString() << "\n"
                                                                   << failureContext().toStdString();

    ASSERT_TRUE(xdotool({u"keydown"_qs, u"ctrl"_qs}));
    ASSERT_TRUE(xdotool({u"key"_qs, u"v"_qs}));
    ASSERT_TRUE(eventually([&] { return typed() == u"one two "_qs; })) << typed().toStdString() << "\n"
                                                                       << failureContext().toStdString();
    ASSERT_TRUE(xdotool({u"key"_qs, u"v"_qs}));
    const bool third = eventually([&] { return typed() == u"one two three"_qs; });
    ASSERT_TRUE(xdotool({u"keyup"_qs, u"ctrl"_qs}));
    ASSERT_TRUE(third) << typed().toStdString() << "\n" << failureContext().toStdString();

    // Everything collected is pasted: the collecting queue stays open, and the clipboard holds the
    // user's last copy again (made during the queue, before its first paste).
    ASSERT_TRUE(eventually([&] { return output.contains("paste queue: restored the pre-queue pasteboard"); }))
        << failureContext().toStdString();
    EXPECT_EQ(run(u"xclip"_qs, {u"-selection"_qs, u"clipboard"_qs, u"-o"_qs}), u"three"_qs);
    EXPECT_EQ(typed(), u"one two three"_qs);
}

} // namespace tulvo::testing

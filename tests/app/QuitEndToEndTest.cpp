// Quitting the program as a user or the desktop does it, on a real display with openbox and no
// compositor, from each state a user can leave it in: idle, a screenshot's card up, a picture pinned,
// the selection overlay open, a recording armed, counting down, running (MP4 and GIF) or paused, an
// audio-only recording running, a scrolling capture running, the panel's save dialog up, the settings
// window open, presentation mode showing the keys typed. Each case starts the program, brings the
// state about and quits it, by SIGTERM (as a logout sends it) or by the Quit command (the one the
// tray's Quit runs, reached here through the panel: Xvfb has no tray). The program exits with status
// 0 within kExitWithinMs, the sanitizer build reports nothing, no keyboard or pointer grab is held once
// its modules have finished (checked while it still runs, where the test catches it there), and what
// was under way is delivered as its own command would deliver it: a recording's movie or sound file
// lands in the save folder and in the history, as Stop gives it; a scrolling capture's picture is
// stored as a screenshot, as Return gives it; a selection, an armed recording and a countdown are given
// up, as Escape gives them up. With sync on, a server that is down or one that takes the connection
// and never answers does not hold the end up: the attempt under way is given up.

#include "TestSoundServer.h"
#include "X11AppTest.h"
#include "capture/CaptureFileSettings.h"
#include "core/ClipKind.h"
#include "fakes/PrivatePostgresCluster.h"
#include "fakes/PrivateSessionBus.h"
#include "fakes/X11GrabProbe.h"
#include "hotkeys/HotkeyBinding.h"
#include "presentation/PresentationSettings.h"
#include "recordingtargets/RecordingSettings.h"
#include "scrollcapture/ScrollCaptureSettings.h"
#include "sync/SyncServerIdentity.h"
#include "sync/SyncSettings.h"
#include "syncdata/SyncKey.h"

#include <QDBusConnectionInterface>
#include <QStandardPaths>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <iostream>
#include <optional>
#include <vector>

namespace tulvo::testing {

namespace quit_end_to_end_detail {

// How soon the program must be gone once asked to quit, milliseconds.
constexpr qint64 kExitWithinMs = 2000;
// Ctrl+Alt+9 pauses and resumes a recording (the key codes of the shared vocabulary: 25 is 9).
constexpr GlobalHotkeyBinding kPauseShortcut{25,
                                             GlobalHotkeyBinding::kCommand | GlobalHotkeyBinding::kOption};
// Ctrl+Alt+P starts presentation mode (35 is P).
constexpr GlobalHotkeyBinding kPresentationShortcut{35, GlobalHotkeyBinding::kCommand |
                                                            GlobalHotkeyBinding::kOption};
// Ctrl+Alt+R starts and stops an audio recording (15 is R).
constexpr GlobalHotkeyBinding kAudioShortcut{15,
                                             GlobalHotkeyBinding::kCommand | GlobalHotkeyBinding::kOption};
// The region a recording is armed over.
constexpr QPoint kRegionFrom{300, 240};
constexpr QPoint kRegionTo{620, 480};

enum class QuitBy { signal, command };
enum class Delivered { nothing, mp4, gif, screenshot, m4a };

} // namespace quit_end_to_end_detail

class QuitEndToEndTest : public X11AppProcessTest {
protected:
    using Steps = std::function<void(QuitEndToEndTest&)>;
    struct Case {
        const char* name;
        // The settings of the case, before the program starts (none: the defaults).
        std::function<void(RecordingSettings&)> recording;
        // Brings the state about; a fatal failure stops the case.
        Steps bringAbout;
        quit_end_to_end_detail::Delivered delivered;
        // Before the program starts (none: nothing more).
        Steps prepare = {};
    };

    QString saveFolder() const { return home.filePath(u"saved"_qs); }
    QStringList saved(const QString& pattern) const
    {
        return QDir(saveFolder()).entryList({pattern}, QDir::Files);
    }

    bool waitFor(const std::function<bool()>& condition, int ms = 20000) const
    {
        return QTest::qWaitFor(condition, ms);
    }

    // ---- The states

    // The selection overlay, up and holding the keyboard and the pointer.
    void openOverlay()
    {
        const qsizetype held = output.count("overlay: holding the keyboard and pointer");
        ASSERT_TRUE(press(u"ctrl+shift+2"_qs));
        ASSERT_TRUE(waitFor([&] { return output.count("overlay: holding the keyboard and pointer") > held; }))
            << failureContext().toStdString();
    }
    // A region dragged in the overlay's record mode: the recording is armed, its bar up.
    void armRecording()
    {
        openOverlay();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(xdotool({u"key"_qs, u"r"_qs}));
        ASSERT_TRUE(drag(quit_end_to_end_detail::kRegionFrom, quit_end_to_end_detail::kRegionTo));
        // The overlay takes the drag's end before the next key.
        QTest::qWait(300);
    }
    // The armed recording started with Return; with a countdown it counts down now.
    void startRecording()
    {
        armRecording();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(xdotool({u"key"_qs, u"Return"_qs}));
        // The overlay goes before the countdown or the recording begins.
        ASSERT_TRUE(waitFor([&] { return !overlayShown(); })) << failureContext().toStdString();
    }
    // The recording's engine runs and has recorded a little.
    void recordAWhile()
    {
        startRecording();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(waitFor([&] { return output.contains("recording capture:"); }))
            << failureContext().toStdString();
        QTest::qWait(800);
    }
    // A screenshot of a region taken with Return: copied, stored, its card up.
    void takeScreenshot()
    {
        const std::size_t before = history().size();
        openOverlay();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(drag(quit_end_to_end_detail::kRegionFrom, quit_end_to_end_detail::kRegionTo));
        QTest::qWait(200);
        ASSERT_TRUE(press(u"Return"_qs));
        ASSERT_TRUE(waitFor([&] { return history().size() > before; })) << failureContext().toStdString();
    }

    // A scrolling capture of a document that scrolls by wheel lines, picked in the overlay (L, then a
    // region over the document) and scrolled by hand a few lines: its border and bar are up, the
    // overlay gone, the views taken so far stitched.
    void scrollCapture()
    {
        storeRecord<ScrollCaptureSettings>(
            [](ScrollCaptureSettings& settings) { settings.autoScroll = false; });
        QFile script(home.filePath(u"document.py"_qs));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(R"(import tkinter as tk
root = tk.Tk()
root.overrideredirect(True)
root.geometry('400x360+250+200')
c = tk.Canvas(root, width=400, height=360, bg='white', highlightthickness=0, yscrollincrement=20,
              scrollregion=(0, 0, 400, 3000))
c.pack()
for i in range(150):
    c.create_rectangle(0, i * 20, 40 + (i * 73) % 330, (i + 1) * 20,
                       fill='#%02x%02x%02x' % ((i * 37) % 200 + 30, (i * 91) % 200 + 30, (i * 53) % 200 + 30),
                       outline='')
def scroll(lines):
    c.yview_scroll(lines, 'units')
    print('at %d' % (int(c.canvasy(0)) // 20), flush=True)
c.bind_all('<Button-4>', lambda e: scroll(-1))
c.bind_all('<Button-5>', lambda e: scroll(1))
root.update()
print('shown', flush=True)
root.mainloop()
)");
        script.close();
        document.setProcessEnvironment(environment());
        document.start(u"python3"_qs, {script.fileName()});
        ASSERT_TRUE(document.waitForStarted(10000));
        QByteArray told;
        const auto documentSays = [&](const QByteArray& line) {
            return waitFor([&] {
                       document.waitForReadyRead(50);
                       told += document.readAllStandardOutput();
                       return told.contains(line) || document.state() == QProcess::NotRunning;
                   }) &&
                   told.contains(line);
        };
        ASSERT_TRUE(documentSays("shown\n")) << document.readAllStandardError().toStdString();
        openOverlay();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(xdotool({u"key"_qs, u"l"_qs}));
        ASSERT_TRUE(drag({260, 210}, {640, 550}));
        ASSERT_TRUE(waitFor([&] { return !overlayShown() && applicationShowsAWindow(); }))
            << failureContext().toStdString();
        ASSERT_TRUE(xdotool({u"mousemove"_qs, u"450"_qs, u"380"_qs}));
        ASSERT_TRUE(xdotool({u"click"_qs, u"--repeat"_qs, u"8"_qs, u"--delay"_qs, u"60"_qs, u"5"_qs}));
        ASSERT_TRUE(documentSays("at 8\n")) << told.toStdString();
        // The session's ticks take the last view (several a second).
        QTest::qWait(700);
    }
    // A picture another client copied, pinned from the panel.
    void pinPicture()
    {
        QImage picture(160, 120, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const QString file = home.filePath(u"picture.png"_qs);
        ASSERT_TRUE(picture.save(file, "PNG"));
        copier.setProcessEnvironment(environment());
        copier.start(u"xclip"_qs,
                     {u"-selection"_qs, u"clipboard"_qs, u"-t"_qs, u"image/png"_qs, u"-i"_qs, file});
        ASSERT_TRUE(copier.waitForStarted(10000));
        ASSERT_TRUE(waitFor([&] {
            return std::ranges::any_of(history(),
                                       [](const ClipItem& item) { return item.kind == ClipKind::image; });
        })) << failureContext().toStdString();
        ASSERT_TRUE(pinNewestClip([&] { return applicationShowsAWindow(); }, 10, 3000))
            << failureContext().toStdString();
    }
    // The panel open on a text clip, with the save dialog Ctrl+D asks for up over it.
    void saveDialogUp()
    {
        copier.setProcessEnvironment(environment());
        copier.start(u"xclip"_qs, {u"-selection"_qs, u"clipboard"_qs, u"-i"_qs});
        ASSERT_TRUE(copier.waitForStarted(10000));
        copier.write("words to save");
        copier.closeWriteChannel();
        ASSERT_TRUE(waitFor([&] { return !history().empty(); })) << failureContext().toStdString();
        ASSERT_TRUE(press(u"ctrl+shift+v"_qs));
        ASSERT_TRUE(waitFor(&panelShows)) << failureContext().toStdString();
        const std::size_t windows = visibleFrames().size();
        ASSERT_TRUE(press(u"ctrl+d"_qs));
        ASSERT_TRUE(waitFor([&] { return visibleFrames().size() > windows; }))
            << failureContext().toStdString();
    }

    // An audio-only recording, its panel up, recording the sound server's sine a while.
    void recordSound()
    {
        ASSERT_TRUE(press(u"ctrl+alt+r"_qs));
        ASSERT_TRUE(waitFor([&] { return applicationShowsAWindow(); })) << failureContext().toStdString();
        QTest::qWait(1000);
    }

    // The settings window, shown from the panel with Ctrl+,.
    void openSettings()
    {
        ASSERT_TRUE(press(u"ctrl+shift+v"_qs));
        ASSERT_TRUE(waitFor(&panelShows)) << failureContext().toStdString();
        ASSERT_TRUE(press(u"ctrl+comma"_qs));
        ASSERT_TRUE(waitFor([&] { return output.contains("[settings] window shown on general"); }))
            << failureContext().toStdString();
    }
    // Presentation mode drawing over the screen, showing the keys typed.
    void present()
    {
        storeRecord<PresentationSettings>(
            [](PresentationSettings& presentation) { presentation.effectKeyDisplay = true; });
        ASSERT_TRUE(press(u"ctrl+alt+p"_qs));
        ASSERT_TRUE(waitFor([&] { return applicationShowsAWindow(); })) << failureContext().toStdString();
        ASSERT_TRUE(xdotool({u"type"_qs, u"abc"_qs}));
    }

    // ---- Quitting

    // Whether the panel is on the screen.
    static bool panelShows()
    {
        const ChildRun found =
            runChild(u"xdotool"_qs, {u"search"_qs, u"--onlyvisible"_qs, u"--name"_qs, u"^Tulvo$"_qs});
        return found.finished && found.exitCode == 0;
    }
    // Asks the program to quit; the time from then on counts.
    void quit(quit_end_to_end_detail::QuitBy how, QElapsedTimer& asked)
    {
        if (how == quit_end_to_end_detail::QuitBy::signal) {
            asked.start();
            application.terminate();
            return;
        }
        // The Quit command, as the tray's Quit runs it, from the panel's Ctrl+Q.
        ASSERT_TRUE(press(u"ctrl+shift+v"_qs));
        ASSERT_TRUE(waitFor(&panelShows)) << failureContext().toStdString();
        asked.start();
        ASSERT_TRUE(press(u"ctrl+q"_qs));
    }

    // Whether another client can take the keyboard and the pointer now.
    bool inputIsFree() const
    {
        xcb_connection_t* connection = xcb_connect(session->display().toLatin1().constData(), nullptr);
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            return false;
        }
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const bool free = x11KeyboardIsFree(connection, root) && x11PointerIsFree(connection, root);
        xcb_disconnect(connection);
        return free;
    }

    // The state letter of /proc/<pid>/stat: 'T' stopped, 'Z' gone but not yet reaped.
    static char processState(pid_t pid)
    {
        QFile stat(u"/proc/%1/stat"_qs.arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) return 0;
        const QByteArray line = stat.readAll();
        const qsizetype at = line.lastIndexOf(')');
        return at >= 0 && at + 2 < line.size() ? line[at + 2] : 0;
    }

    void run(const Case& c, quit_end_to_end_detail::QuitBy how)
    {
        using namespace quit_end_to_end_detail;
        const char* byName = how == QuitBy::signal ? "SIGTERM" : "Quit";
        SCOPED_TRACE(std::string(c.name) + " by " + byName);
        QDir(saveFolder()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(saveFolder()));
        storeRecord<CaptureFileSettings>(
            [this](CaptureFileSettings& settings) { settings.saveFolderLegacyPath = saveFolder(); });
        storeRecord<RecordingSettings>([&](RecordingSettings& recording) {
            recording = RecordingSettings{};
            recording.countdown = 0;
            if (c.recording) c.recording(recording);
        });
        if (c.prepare) c.prepare(*this);
        if (HasFatalFailure()) return;
        output.clear();
        ASSERT_TRUE(startApplication({}, [](HotkeySettings& shortcuts) {
            shortcuts.recordingPause = kPauseShortcut;
            shortcuts.presentation = kPresentationShortcut;
            shortcuts.audioRecording = kAudioShortcut;
        })) << failureContext().toStdString();
        c.bringAbout(*this);
        if (HasFatalFailure()) return;

        QElapsedTimer asked;
        quit(how, asked);
        if (HasFatalFailure()) return;
        // Once the modules have finished, while the program still holds its X connection, another
        // client can take the keyboard and the pointer: the program is frozen for the check there
        // (SIGSTOP), so that its end, where the X server drops every grab it held, cannot come first.
        constexpr QByteArrayView kFinished = "quitting: the modules have finished";
        const pid_t pid = pid_t(application.processId());
        qint64 frozenMs = 0;
        std::optional<bool> freeWhenFinished;
        bool gone = false;
        while (pid > 0 && !gone && !freeWhenFinished && asked.elapsed() < 10000) {
            application.waitForReadyRead(2);
            output += application.readAll();
            if (!output.contains(kFinished)) {
                gone = application.state() == QProcess::NotRunning;
                continue;
            }
            QElapsedTimer frozen;
            frozen.start();
            if (::kill(pid, SIGSTOP) != 0) break;
            // Stopped ('T'), not already gone ('Z'): its X connection is still open.
            char state = processState(pid);
            while (state != 'T' && state != 'Z' && state != 0 && frozen.elapsed() < 500)
                state = processState(pid);
            if (state == 'T') freeWhenFinished = inputIsFree();
            ::kill(pid, SIGCONT);
            frozenMs += frozen.elapsed();
            gone = state != 'T';
        }
        const bool ended = application.waitForFinished(10000);
        const qint64 ms = asked.elapsed() - frozenMs;
        output += application.readAll();
        std::cout << "[ figure   ] quit " << c.name << " by " << byName << ": " << ms << " ms" << std::endl;
        ASSERT_TRUE(ended) << "still running " << ms << " ms after the quit\n"
                           << failureContext().toStdString();
        EXPECT_EQ(application.exitStatus(), QProcess::NormalExit) << failureContext().toStdString();
        EXPECT_EQ(application.exitCode(), 0) << failureContext().toStdString();
        EXPECT_LT(ms, kExitWithinMs) << failureContext().toStdString();
        for (const char* report : {"Sanitizer", "runtime error:"}) {
            const qsizetype at = output.indexOf(report);
            EXPECT_EQ(at, -1) << output.mid(std::max<qsizetype>(0, at - 200), 12000).toStdString();
        }
        // An end that comes before the test could freeze the program (a busy machine) leaves this run
        // unchecked, and says so: the X server has dropped every grab by then.
        if (freeWhenFinished) {
            EXPECT_TRUE(*freeWhenFinished)
                << "the keyboard or the pointer was still held once the modules finished";
        } else {
            std::cout << "[ figure   ] quit " << c.name << " by " << byName
                      << ": ended before the grab check could be made" << std::endl;
        }

        const QStringList movies = saved(u"*.mp4"_qs) + saved(u"*.gif"_qs);
        if (c.delivered == Delivered::m4a) {
            // As Stop gives it: the file in the save folder, and in the history as an audio clip.
            const QStringList sounds = saved(u"*.m4a"_qs);
            ASSERT_EQ(sounds.size(), 1) << failureContext().toStdString();
            EXPECT_TRUE(std::ranges::any_of(history(),
                                            [&](const ClipItem& item) {
                                                return item.subkind == ClipSubkind::audioFile &&
                                                       item.preview.contains(sounds.front());
                                            }))
                << "the history does not hold " << sounds.front().toStdString() << "\n"
                << failureContext().toStdString();
            return;
        }
        if (c.delivered == Delivered::screenshot) {
            // As Return gives it: the picture is stored as a screenshot.
            EXPECT_TRUE(std::ranges::any_of(
                history(), [](const ClipItem& item) { return item.subkind == ClipSubkind::screenshot; }))
                << "the history holds no screenshot\n"
                << failureContext().toStdString();
            return;
        }
        if (c.delivered == Delivered::nothing) {
            EXPECT_TRUE(movies.isEmpty()) << movies.join(u", "_qs).toStdString();
            return;
        }
        const QStringList wanted = saved(c.delivered == Delivered::gif ? u"*.gif"_qs : u"*.mp4"_qs);
        ASSERT_EQ(wanted.size(), 1) << failureContext().toStdString();
        // As Stop files them: a movie as a recording, a GIF as the image file it is.
        const ClipSubkind subkind =
            c.delivered == Delivered::gif ? ClipSubkind::imageFile : ClipSubkind::recording;
        EXPECT_TRUE(std::ranges::any_of(history(),
                                        [&](const ClipItem& item) {
                                            return item.subkind == subkind &&
                                                   item.preview.contains(wanted.front());
                                        }))
            << "the history does not hold " << wanted.front().toStdString() << "\n"
            << failureContext().toStdString();
    }

    // What a case left running goes before the next.
    void endRun()
    {
        for (QProcess* process : {&application, &copier, &document}) {
            if (process->state() == QProcess::NotRunning) continue;
            process->kill();
            process->waitForFinished(5000);
        }
    }

    // With a sound server of the test's own: the program records from it.
    QProcessEnvironment environment() const override
    {
        QProcessEnvironment environment = X11AppProcessTest::environment();
        if (!socket.isEmpty()) {
            environment.insert(u"PULSE_SERVER"_qs, u"unix:"_qs + socket);
            environment.insert(u"PULSE_RUNTIME_PATH"_qs, home.filePath(u"pulse"_qs));
        }
        return environment;
    }
    void TearDown() override
    {
        X11AppProcessTest::TearDown();
        stopTestSoundServer(sound);
    }
    QProcess sound;
    QString socket;

    // Another client that owns the clipboard, for the cases that copy.
    QProcess copier;
    // The document a scrolling capture scrolls.
    QProcess document;

    static Case soundCase()
    {
        return {"an audio recording running",
                {},
                [](QuitEndToEndTest& t) { t.recordSound(); },
                quit_end_to_end_detail::Delivered::m4a};
    }

    static std::vector<Case> cases(bool windowUp)
    {
        using quit_end_to_end_detail::Delivered;
        const auto gif = [](RecordingSettings& recording) { recording.format = u"gif"_qs; };
        if (windowUp)
            return {
                {"the overlay open", {}, [](QuitEndToEndTest& t) { t.openOverlay(); }, Delivered::nothing},
                {"a recording armed", {}, [](QuitEndToEndTest& t) { t.armRecording(); }, Delivered::nothing},
                {"the settings window open",
                 {},
                 [](QuitEndToEndTest& t) { t.openSettings(); },
                 Delivered::nothing},
                {"a scrolling capture running",
                 {},
                 [](QuitEndToEndTest& t) { t.scrollCapture(); },
                 Delivered::screenshot},
                {"the panel's save dialog up",
                 {},
                 [](QuitEndToEndTest& t) { t.saveDialogUp(); },
                 Delivered::nothing},
                {"presentation showing the keys",
                 {},
                 [](QuitEndToEndTest& t) { t.present(); },
                 Delivered::nothing},
            };
        return {
            {"idle", {}, [](QuitEndToEndTest&) {}, Delivered::nothing},
            {"a screenshot's card up",
             {},
             [](QuitEndToEndTest& t) { t.takeScreenshot(); },
             Delivered::nothing},
            {"a picture pinned", {}, [](QuitEndToEndTest& t) { t.pinPicture(); }, Delivered::nothing},
            {"a recording counting down", [](RecordingSettings& recording) { recording.countdown = 3; },
             [](QuitEndToEndTest& t) { t.startRecording(); }, Delivered::nothing},
            {"an MP4 recording running", {}, [](QuitEndToEndTest& t) { t.recordAWhile(); }, Delivered::mp4},
            {"a GIF recording running", gif, [](QuitEndToEndTest& t) { t.recordAWhile(); }, Delivered::gif},
            {"a recording paused",
             {},
             [](QuitEndToEndTest& t) {
                 t.recordAWhile();
                 if (t.HasFatalFailure()) return;
                 ASSERT_TRUE(press(u"ctrl+alt+9"_qs));
                 QTest::qWait(300);
             },
             Delivered::mp4},
        };
    }
};

// Each entry of ctest runs one suite: the cases spread over four.
class QuitBySignalEndToEndTest : public QuitEndToEndTest {};
class QuitWhileRecordingSoundEndToEndTest : public QuitEndToEndTest {};
class QuitByCommandEndToEndTest : public QuitEndToEndTest {};
class QuitWithAWindowUpEndToEndTest : public QuitEndToEndTest {};

TEST_F(QuitBySignalEndToEndTest, EachStateEndsCleanlyInTimeWithWhatWasUnderWayDelivered)
{
    if (HasFatalFailure()) return;
    for (const Case& c : cases(false)) {
        run(c, quit_end_to_end_detail::QuitBy::signal);
        endRun();
    }
}

TEST_F(QuitByCommandEndToEndTest, EachStateEndsCleanlyInTimeWithWhatWasUnderWayDelivered)
{
    if (HasFatalFailure()) return;
    for (const Case& c : cases(false)) {
        run(c, quit_end_to_end_detail::QuitBy::command);
        endRun();
    }
}

// The overlay and presentation hold the keyboard, the settings window hides the panel: the desktop's
// SIGTERM reaches the program then.
TEST_F(QuitWithAWindowUpEndToEndTest, WhatIsUpIsGivenUpAndTheProgramEndsInTime)
{
    if (HasFatalFailure()) return;
    for (const Case& c : cases(true)) {
        run(c, quit_end_to_end_detail::QuitBy::signal);
        endRun();
    }
}

} // namespace tulvo::testing

namespace tulvo::testing {

// A sound server of the test's own is up for these: an audio-only recording is delivered as Stop
// delivers it, by either quit.
TEST_F(QuitWhileRecordingSoundEndToEndTest, TheRecordingsFileLandsInTheSaveFolderAndTheHistory)
{
    if (HasFatalFailure()) return;
    if (const QString why = startTestSoundServer(sound, home.filePath(u"pulse"_qs), socket); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const Case c = soundCase();
    for (const quit_end_to_end_detail::QuitBy how :
         {quit_end_to_end_detail::QuitBy::signal, quit_end_to_end_detail::QuitBy::command}) {
        run(c, how);
        endRun();
    }
}

} // namespace tulvo::testing

namespace tulvo::testing {

namespace quit_end_to_end_detail {

// The sync end-to-end test's secret writer, in this same test program: run with this variable set,
// it stores the "account\tsecret" lines of its input in the keyring of its session bus.
constexpr auto kWriteSecretsVariable = "TULVO_SYNC_END_TO_END_WRITE_SECRETS";
constexpr auto kKeyringPassword = "tulvo-test";
constexpr auto kSyncDatabase = "tulvo";
constexpr auto kSyncAccount = "alice";

} // namespace quit_end_to_end_detail

// Sync on: the engine connects once the keyring holds the server's sync key, so these runs have a
// session bus and a GNOME keyring of their own, made once for all of them.
class QuitWithSyncOnEndToEndTest : public QuitEndToEndTest {
protected:
    QString runtimeFolder() const { return home.filePath(u"run"_qs); }

    QProcessEnvironment environment() const override
    {
        QProcessEnvironment environment = QuitEndToEndTest::environment();
        // The keyring's control socket stays in the test's home.
        environment.insert(u"XDG_RUNTIME_DIR"_qs, runtimeFolder());
        if (bus) environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_qs, bus->address());
        // The engine says when it connects and how the attempt ended.
        environment.insert(u"TULVO_SYNC_DEBUG"_qs, u"1"_qs);
        environment.remove(QString::fromLatin1(quit_end_to_end_detail::kWriteSecretsVariable));
        return environment;
    }

    void TearDown() override
    {
        QuitEndToEndTest::TearDown();
        if (keyring.state() != QProcess::NotRunning) {
            keyring.kill();
            keyring.waitForFinished(5000);
        }
        bus.reset();
        stopped.reset();
        if (silent >= 0) ::close(silent);
    }

    // The bus and the unlocked keyring; why they cannot be had here, if so.
    QString startKeyring()
    {
        for (const QString& tool : {u"dbus-daemon"_qs, u"gnome-keyring-daemon"_qs})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                return tool + u" is missing (packages dbus-daemon, gnome-keyring): sync's key lives in "
                              u"the secret service"_qs;
        EXPECT_TRUE(QDir().mkpath(runtimeFolder()));
        EXPECT_TRUE(QFile::setPermissions(runtimeFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                               QFileDevice::ExeOwner));
        const QString busFolder = home.filePath(u"bus"_qs);
        EXPECT_TRUE(QDir().mkpath(busFolder));
        auto started = PrivateSessionBus::start(busFolder, u"quit-with-sync"_qs);
        if (!started) {
            ADD_FAILURE() << started.error().toStdString();
            return {};
        }
        bus = std::move(*started);
        keyring.setProcessEnvironment(environment());
        keyring.setProcessChannelMode(QProcess::MergedChannels);
        keyring.start(u"gnome-keyring-daemon"_qs,
                      {u"--foreground"_qs, u"--unlock"_qs, u"--components=secrets"_qs});
        if (!keyring.waitForStarted(10000)) {
            ADD_FAILURE() << "the keyring daemon did not start";
            return {};
        }
        keyring.write(quit_end_to_end_detail::kKeyringPassword);
        keyring.closeWriteChannel();
        const QDBusConnection connection = bus->connection();
        EXPECT_TRUE(waitFor([&] {
            return keyring.state() == QProcess::NotRunning ||
                   connection.interface()->isServiceRegistered(u"org.freedesktop.secrets"_qs);
        }));
        EXPECT_EQ(keyring.state(), QProcess::Running) << keyring.readAll().toStdString();
        return {};
    }

    // A password and one sync key for each server, as the sync page stores them.
    void storeSecrets(const std::vector<SyncServerSettings>& servers)
    {
        const SyncKey key = SyncKey::generate();
        QByteArray lines;
        for (const SyncServerSettings& server : servers)
            lines += (server.passwordAccount() + u"\tnot-used\n"_qs + server.keyAccount() + u'\t' +
                      key.storedText() + u'\n')
                         .toUtf8();
        QProcess writer;
        QProcessEnvironment writerEnvironment = environment();
        writerEnvironment.insert(QString::fromLatin1(quit_end_to_end_detail::kWriteSecretsVariable), u"1"_qs);
        writer.setProcessEnvironment(writerEnvironment);
        writer.setProcessChannelMode(QProcess::MergedChannels);
        writer.start(QCoreApplication::applicationFilePath(), {});
        ASSERT_TRUE(writer.waitForStarted(10000));
        writer.write(lines);
        writer.closeWriteChannel();
        ASSERT_TRUE(writer.waitForFinished(30000));
        ASSERT_EQ(writer.exitCode(), 0) << "the secrets were not stored:\n" << writer.readAll().toStdString();
    }

public:
    // The rows' steps, which reach them through the matrix's case.
    static QuitWithSyncOnEndToEndTest& of(QuitEndToEndTest& t)
    {
        return static_cast<QuitWithSyncOnEndToEndTest&>(t);
    }
    // The attempt has failed and the engine waits to try again.
    void awaitFailedAttempt()
    {
        ASSERT_TRUE(waitFor([&] { return output.contains("[TulvoSync] start: connect:"); }))
            << failureContext().toStdString();
    }
    // Connecting, and no answer can come: the server reads nothing.
    void awaitAttemptInFlight()
    {
        ASSERT_TRUE(waitFor([&] { return output.contains("[TulvoSync] start: connecting to the server"); }))
            << failureContext().toStdString();
        // The connection has reached the server, which leaves it waiting in its queue.
        ASSERT_TRUE(waitFor([&] {
            pollfd queued{silent, POLLIN, 0};
            return ::poll(&queued, 1, 0) == 1;
        })) << failureContext().toStdString();
        ASSERT_FALSE(output.contains("[TulvoSync] start: connect:")) << failureContext().toStdString();
    }
    // The connections of an earlier run leave the silent server's queue, so the next run's shows anew.
    void emptySilentQueue()
    {
        pollfd queued{silent, POLLIN, 0};
        while (::poll(&queued, 1, 0) == 1) {
            const int taken = ::accept4(silent, nullptr, nullptr, SOCK_CLOEXEC);
            if (taken < 0) break;
            ::close(taken);
        }
    }
    void syncWith(const SyncServerSettings& server)
    {
        storeRecord<SyncSettings>([&](SyncSettings& sync) {
            sync.enabled = true;
            sync.serverHost = server.host;
            sync.serverPort = server.port;
            sync.serverDatabase = server.database;
            sync.serverUser = server.user;
        });
    }

protected:
    // A loopback port that takes connections (the kernel completes them) and never answers.
    int listenSilently()
    {
        silent = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (silent < 0 || ::bind(silent, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(silent, 16) != 0 ||
            ::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return 0;
        return ntohs(address.sin_port);
    }

    std::unique_ptr<PrivateSessionBus> bus;
    QProcess keyring;
    std::unique_ptr<PrivatePostgresCluster> stopped;
    int silent = -1;
};

TEST_F(QuitWithSyncOnEndToEndTest, TheConnectionUnderWayDoesNotHoldTheEndUp)
{
    using namespace quit_end_to_end_detail;
    if (HasFatalFailure()) return;
    if (auto reason = PrivatePostgresCluster::unavailableReason()) GTEST_SKIP() << reason->toStdString();
    if (const QString why = startKeyring(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    if (HasFailure()) return;

    // A server that ran and was stopped: its socket is gone, the connection is refused at once.
    auto cluster = PrivatePostgresCluster::start();
    ASSERT_TRUE(cluster.has_value()) << cluster.error().toStdString();
    stopped = std::move(*cluster);
    const SyncServerSettings down{stopped->socketFolder(), stopped->port(),
                                  QString::fromLatin1(kSyncDatabase), QString::fromLatin1(kSyncAccount)};
    ASSERT_TRUE(stopped->stopServer());
    const int port = listenSilently();
    ASSERT_GT(port, 0) << "no loopback port to listen on";
    const SyncServerSettings mute{u"127.0.0.1"_qs, port, QString::fromLatin1(kSyncDatabase),
                                  QString::fromLatin1(kSyncAccount)};
    storeSecrets({down, mute});
    if (HasFatalFailure()) return;

    const std::vector<Case> rows{
        {"sync on, its server stopped",
         {},
         [](QuitEndToEndTest& t) { of(t).awaitFailedAttempt(); },
         Delivered::nothing,
         [down](QuitEndToEndTest& t) { of(t).syncWith(down); }},
        {"sync on, its server silent",
         {},
         [](QuitEndToEndTest& t) { of(t).awaitAttemptInFlight(); },
         Delivered::nothing,
         [mute](QuitEndToEndTest& t) {
             of(t).emptySilentQueue();
             of(t).syncWith(mute);
         }},
    };
    for (const Case& c : rows)
        for (const QuitBy how : {QuitBy::signal, QuitBy::command}) {
            run(c, how);
            endRun();
        }
}

} // namespace tulvo::testing

// Screen recording as a user makes it on a real X display, with a private sound server playing a
// sine as the system's sound: the screenshot shortcut, record mode, a region dragged over another
// program's window that turns from red to blue and back every second, the armed bar's start, a
// pause in the middle, the recording shortcut to stop. An MP4 lands in the save folder whose frames
// show both colours in turn and whose length leaves the pause out; the history holds it and the
// capture card shows it.

#include "X11AppTest.h"
#include "audiorecording/PrivatePulseServer.h"
#include "capture/CaptureFileSettings.h"
#include "core/ClipKind.h"
#include "hotkeys/HotkeyBinding.h"
#include "media/VideoThumbnailMaker.h"
#include "recordingtargets/RecordingSettings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tulvo::testing {

namespace screen_recording_end_to_end_detail {

// Where the other program's window is, and the region dragged inside it.
constexpr QRect kColoured{300, 200, 400, 300};
constexpr QPoint kRegionFrom{340, 240};
constexpr QPoint kRegionTo{660, 460};
// Ctrl+Alt+9 pauses and resumes (the key codes of the shared vocabulary: 25 is 9).
constexpr GlobalHotkeyBinding kPauseShortcut{25,
                                             GlobalHotkeyBinding::kCommand | GlobalHotkeyBinding::kOption};
// How long each stretch of the recording runs, and the pause between them, milliseconds.
constexpr int kStretchMs = 2000;
constexpr int kPauseMs = 2000;

// A window of its own program that is red, then blue, then red again, a second each, for as long as
// it runs, and says "ready" once it shows.
QString colourScript()
{
    return QStringLiteral(R"(import tkinter
root = tkinter.Tk()
root.overrideredirect(True)
root.geometry("%1x%2+%3+%4")
root.configure(background="#ff0000")
colours = ["#ff0000", "#0000ff"]
state = {"at": 0}
def flip():
    state["at"] = 1 - state["at"]
    root.configure(background=colours[state["at"]])
    root.after(1000, flip)
def ready():
    print("ready", flush=True)
    root.after(1000, flip)
root.after(300, ready)
root.mainloop()
)")
        .arg(kColoured.width())
        .arg(kColoured.height())
        .arg(kColoured.x())
        .arg(kColoured.y());
}

enum class Colour { red, blue, other };

// The colour of one decoded frame's middle.
Colour colourOf(QRgb pixel)
{
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    if (r > 180 && g < 70 && b < 70) return Colour::red;
    if (b > 180 && r < 70 && g < 70) return Colour::blue;
    return Colour::other;
}

} // namespace screen_recording_end_to_end_detail

class ScreenRecordingEndToEndTest : public X11AppProcessTest {
protected:
    void TearDown() override
    {
        X11AppProcessTest::TearDown();
        if (colour.state() != QProcess::NotRunning) {
            colour.kill();
            colour.waitForFinished(5000);
        }
        sound.stop();
    }

    QProcessEnvironment environment() const override
    {
        QProcessEnvironment environment = X11AppProcessTest::environment();
        environment.insert(u"PULSE_SERVER"_qs, u"unix:"_qs + sound.socket);
        return environment;
    }

    QString saveFolder() const { return home.filePath(u"saved"_qs); }
    QStringList movies() const { return QDir(saveFolder()).entryList({u"*.mp4"_qs}, QDir::Files); }

    // The middle pixel of the movie's frames, four a second, in order.
    static std::vector<QRgb> frameColours(const QString& movie)
    {
        QProcess ffmpeg;
        ffmpeg.start(u"ffmpeg"_qs, {u"-v"_qs, u"error"_qs, u"-i"_qs, movie, u"-vf"_qs, u"fps=4,scale=8:8"_qs,
                                    u"-f"_qs, u"rawvideo"_qs, u"-pix_fmt"_qs, u"rgb24"_qs, u"-"_qs});
        if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) return {};
        const QByteArray raw = ffmpeg.readAllStandardOutput();
        constexpr int frameBytes = 8 * 8 * 3;
        std::vector<QRgb> colours;
        for (qsizetype at = 0; at + frameBytes <= raw.size(); at += frameBytes) {
            const auto* middle = reinterpret_cast<const uchar*>(raw.constData() + at + (4 * 8 + 4) * 3);
            colours.push_back(qRgb(middle[0], middle[1], middle[2]));
        }
        return colours;
    }

    audiorecording_test::PrivatePulseServer sound;
    QProcess colour;
};

TEST_F(ScreenRecordingEndToEndTest, ARegionRecordedWithAPauseIsAMovieOfBothColoursWithoutThePause)
{
    using namespace screen_recording_end_to_end_detail;
    if (HasFatalFailure()) return;
    if (const QString why = sound.start(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    ASSERT_TRUE(QDir().mkpath(saveFolder()));
    storeRecord<CaptureFileSettings>(
        [this](CaptureFileSettings& settings) { settings.saveFolderLegacyPath = saveFolder(); });
    colour.setProcessChannelMode(QProcess::MergedChannels);
    colour.start(u"python3"_qs, {u"-c"_qs, colourScript()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return colour.readAll().contains("ready"); }, 20000))
        << "the coloured window did not show";
    storeRecord<RecordingSettings>([](RecordingSettings& recording) {
        recording.countdown = 0;
        recording.capturesSystemAudio = true;
    });
    storeRecord<CaptureFileSettings>(
        [this](CaptureFileSettings& settings) { settings.saveFolderLegacyPath = saveFolder(); });
    ASSERT_TRUE(startApplication({}, [](HotkeySettings& shortcuts) { shortcuts.recordingPause = kPauseShortcut; }))
        << failureContext().toStdString();
    ASSERT_TRUE(output.contains("recording hotkey Shift+Super+2 registered: true"))
        << failureContext().toStdString();

    // Record mode of the screenshot overlay, a region inside the window, started with Return.
    ASSERT_TRUE(xdotool({u"key"_qs, u"--clearmodifiers"_qs, u"ctrl+shift+2"_qs}));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return output.contains("overlay: holding the keyboard and pointer"); }, 20000))
        << failureContext().toStdString();
    ASSERT_TRUE(xdotool({u"key"_qs, u"r"_qs}));
    ASSERT_TRUE(
        xdotool({u"mousemove"_qs, QString::number(kRegionFrom.x()), QString::number(kRegionFrom.y()),
                 u"mousedown"_qs, u"1"_qs, u"mousemove"_qs, u"500"_qs, u"350"_qs, u"mousemove"_qs,
                 QString::number(kRegionTo.x()), QString::number(kRegionTo.y()), u"mouseup"_qs, u"1"_qs}));
    QTest::qWait(300);
    ASSERT_TRUE(xdotool({u"key"_qs, u"Return"_qs}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return output.contains("recording capture:"); }, 20000))
        << failureContext().toStdString();
    QElapsedTimer recording;
    recording.start();

    QTest::qWait(kStretchMs);
    QElapsedTimer paused;
    ASSERT_TRUE(xdotool({u"key"_qs, u"--clearmodifiers"_qs, u"ctrl+alt+9"_qs}));
    paused.start();
    QTest::qWait(kPauseMs);
    ASSERT_TRUE(xdotool({u"key"_qs, u"--clearmodifiers"_qs, u"ctrl+alt+9"_qs}));
    const double pauseSeconds = double(paused.elapsed()) / 1000.0;
    QTest::qWait(kStretchMs);
    ASSERT_TRUE(xdotool({u"key"_qs, u"--clearmodifiers"_qs, u"super+shift+2"_qs}));
    const double wallSeconds = double(recording.elapsed()) / 1000.0;

    ASSERT_TRUE(QTest::qWaitFor([&] { return movies().size() == 1; }, 30000))
        << failureContext().toStdString();
    const QString movie = QDir(saveFolder()).filePath(movies().front());
    EXPECT_TRUE(movies().front().startsWith(u"Tulvo Recording "_qs)) << movie.toStdString();
    const std::optional<double> seconds = VideoThumbnailMaker::durationSeconds(movie);
    ASSERT_TRUE(seconds);
    // The pause is left out: the movie is the time recorded less the pause (the engine's start
    // after the line the test waits for may take a little more).
    EXPECT_LE(*seconds, wallSeconds - pauseSeconds + 0.2)
        << "wall " << wallSeconds << " pause " << pauseSeconds;
    EXPECT_GE(*seconds, wallSeconds - pauseSeconds - 1.0)
        << "wall " << wallSeconds << " pause " << pauseSeconds;

    // Red and blue in turn, as the window showed them, and nothing else.
    std::vector<Colour> seen;
    for (const QRgb pixel : frameColours(movie)) {
        const Colour now = colourOf(pixel);
        ASSERT_NE(now, Colour::other) << std::hex << pixel;
        if (seen.empty() || seen.back() != now) seen.push_back(now);
    }
    ASSERT_GE(seen.size(), 3u);
    for (std::size_t at = 1; at < seen.size(); ++at)
        EXPECT_NE(seen[at], seen[at - 1]);

    // The system's sound is in it.
    QProcess probe;
    probe.start(u"ffprobe"_qs, {u"-v"_qs, u"error"_qs, u"-select_streams"_qs, u"a"_qs, u"-show_entries"_qs,
                                u"stream=codec_type"_qs, u"-of"_qs, u"csv=p=0"_qs, movie});
    ASSERT_TRUE(probe.waitForFinished(30000));
    EXPECT_TRUE(probe.readAllStandardOutput().contains("audio"));

    // The history holds it, and its card shows.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::ranges::any_of(history(), [&](const ClipItem& item) {
                return item.subkind == ClipSubkind::recording && item.preview.contains(movies().front());
            });
        },
        20000))
        << failureContext().toStdString();
    EXPECT_TRUE(applicationShowsAWindow());
}

} // namespace tulvo::testing

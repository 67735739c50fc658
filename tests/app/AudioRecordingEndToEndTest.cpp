// Audio-only recording as a user makes it on a real X display: a private sound server whose default
// source plays a sine, the audio recording shortcut pressed, the recording's panel shown for a few
// seconds, the shortcut pressed again. An audio file of the sine lands in the save folder, no longer
// than the time from the first press to the finished file, and the history holds it as an audio clip.

#include "TestSoundServer.h"
#include "X11AppTest.h"
#include "capture/CaptureFileSettings.h"
#include "core/ClipKind.h"
#include "core/Clock.h"
#include "core/SearchQuery.h"
#include "history/CaptureServices.h"
#include "hotkeys/HotkeyBinding.h"
#include "media/AudioWaveform.h"
#include "media/VideoThumbnailMaker.h"
#include "storage/ClipStoreSQLite.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace tulvo::testing {

namespace audio_recording_end_to_end_detail {

// Ctrl+Alt+R (the key codes of the shared vocabulary).
constexpr GlobalHotkeyBinding kShortcut{15, GlobalHotkeyBinding::kCommand | GlobalHotkeyBinding::kOption};
// How long the test lets the recording run once its panel shows, milliseconds.
constexpr int kRecordingMs = 3000;
// How far ahead of the clock the sound server may deliver a source's sound, seconds.
constexpr double kServerBufferSeconds = 1.0;

} // namespace audio_recording_end_to_end_detail

class AudioRecordingEndToEndTest : public X11AppProcessTest {
protected:
    void TearDown() override
    {
        X11AppProcessTest::TearDown();
        stopTestSoundServer(sound);
    }

    // A sound server of the test's own: a null sink as output, and a sine as the default source.
    // Empty when it runs; else why not.
    QString startSoundServer() { return startTestSoundServer(sound, home.filePath(u"pulse"_qs), socket); }

    QProcessEnvironment environment() const override
    {
        QProcessEnvironment environment = X11AppProcessTest::environment();
        environment.insert(u"PULSE_SERVER"_qs, u"unix:"_qs + socket);
        environment.insert(u"PULSE_RUNTIME_PATH"_qs, home.filePath(u"pulse"_qs));
        return environment;
    }

    QStringList audioFiles() const { return QDir(saveFolder()).entryList({u"*.m4a"_qs}, QDir::Files); }
    QString saveFolder() const { return home.filePath(u"saved"_qs); }

    // The history's clips in short, for a failure's message.
    QString historyText() const
    {
        QString text;
        for (const ClipItem& item : history())
            text += rawName(item.subkind) + u' ' + item.preview + u'\n';
        return text;
    }

    QProcess sound;
    QString socket;
};

TEST_F(AudioRecordingEndToEndTest, TheShortcutRecordsTheDefaultSourceIntoTheSaveFolderAndTheHistory)
{
    using namespace audio_recording_end_to_end_detail;
    if (HasFatalFailure()) return;
    if (const QString why = startSoundServer(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    ASSERT_TRUE(QDir().mkpath(saveFolder()));
    storeRecord<CaptureFileSettings>(
        [this](CaptureFileSettings& settings) { settings.saveFolderLegacyPath = saveFolder(); });
    ASSERT_TRUE(startApplication({}, [](HotkeySettings& shortcuts) { shortcuts.audioRecording = kShortcut; }))
        << failureContext().toStdString();
    const QByteArray shortcut = hotkey_binding::displayName(kShortcut).toUtf8();
    ASSERT_TRUE(output.contains("audio recording hotkey " + shortcut + " registered: true"))
        << failureContext().toStdString();
    ASSERT_FALSE(applicationShowsAWindow());

    // From before the first press until the file is there: the recording lies within.
    QElapsedTimer recordingBound;
    recordingBound.start();
    ASSERT_TRUE(xdotool({u"key"_qs, u"--clearmodifiers"_qs, u"ctrl+alt+r"_qs}));
    // The recording's panel shows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return applicationShowsAWindow(); }, 20000))
        << failureContext().toStdString();
    QTest::qWait(kRecordingMs);
    ASSERT_TRUE(xdotool({u"key"_qs, u"--clearmodifiers"_qs, u"ctrl+alt+r"_qs}));

    ASSERT_TRUE(QTest::qWaitFor([&] { return audioFiles().size() == 1; }, 30000))
        << failureContext().toStdString();
    const double boundSeconds = double(recordingBound.elapsed()) / 1000.0;
    const QString file = QDir(saveFolder()).filePath(audioFiles().front());
    EXPECT_TRUE(audioFiles().front().contains(u" Audio "_qs)) << file.toStdString();
    // Written as a whole: the finished file is there under its name only once complete.
    const std::optional<double> seconds = VideoThumbnailMaker::durationSeconds(file);
    ASSERT_TRUE(seconds);
    // Not empty, and not longer than the time from the first press to the finished file: the engine
    // starts after the press and stops before the file is written. The sound server hands a source's
    // first buffers over at once, up to a second ahead of the clock, so that much more may come.
    EXPECT_GT(*seconds, 0.2);
    EXPECT_LE(*seconds, boundSeconds + kServerBufferSeconds);
    // The sine is in it.
    const auto levels = AudioWaveformLoader::waveform(file);
    ASSERT_TRUE(levels && *levels);
    ASSERT_FALSE((*levels)->empty());
    EXPECT_GT(*std::ranges::max_element(**levels), 0.1f);

    // The history holds it as an audio clip.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const std::vector<ClipItem> items = history();
            return std::ranges::any_of(items, [&](const ClipItem& item) {
                return item.subkind == ClipSubkind::audioFile && item.preview.contains(audioFiles().front());
            });
        },
        20000))
        << historyText().toStdString() << failureContext().toStdString();
    EXPECT_FALSE(output.contains("audio recording failed")) << failureContext().toStdString();
}

} // namespace tulvo::testing

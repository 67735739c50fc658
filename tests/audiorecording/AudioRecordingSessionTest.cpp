#include "audiorecording/AudioRecordingSession.h"

#include "capture/CaptureOutputSink.h"
#include "diagnostics/TulvoLog.h"
#include "pasteboard/OwnPasteboardLedger.h"

#include "fakes/FakeAudioRecorder.h"
#include "fakes/FakeCaptureFeedback.h"
#include "fakes/FakePasteboard.h"
#include "fakes/KeyLocalizer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tulvo {

namespace audio_recording_session_test {

// Keeps the files handed to it.
class MediaSink final : public CaptureOutputSink {
public:
    using CaptureOutputSink::CaptureOutputSink;
    void deliver(const QByteArray&, bool) override {}
    void deliver(const QUrl& mediaFile) override { media.push_back(mediaFile); }
    std::vector<QUrl> media;
};

// The capture side as the sound recorder sees it: whether the screen is recorded, who joined, and
// how often it heard of a change.
class ScreenSide final : public ScreenRecordingActivity {
public:
    bool isRecording() const override { return recording; }
    Subscription addSoundRecording(SoundRecording& sound) override
    {
        joined = &sound;
        return Subscription([this] { joined = nullptr; });
    }
    void soundRecordingChanged() override { ++changes; }

    bool recording = false;
    SoundRecording* joined = nullptr;
    int changes = 0;
};

} // namespace audio_recording_session_test

using namespace audio_recording_session_test;
using AudioState = AudioRecorder::State;
using Ending = AudioRecorder::Ending;

class AudioRecordingSessionTest : public ::testing::Test {
protected:
    AudioRecordingSessionTest()
    {
        TulvoLog::setSink([this](const QString& line) { logged.push_back(line); });
    }
    ~AudioRecordingSessionTest() override
    {
        session.reset();
        TulvoLog::setSink({});
    }

    FakePasteboard pasteboard;
    OwnPasteboardLedger ledger;
    MediaSink sink{pasteboard, ledger};
    FakeCaptureFeedback feedback;
    KeyLocalizer texts;
    ScreenSide screen;
    FakeAudioRecorder recorder;
    FakeAudioRecordingDisplay display;
    std::vector<QString> logged;
    std::unique_ptr<AudioRecordingSession> session = std::make_unique<AudioRecordingSession>(
        AudioRecordingSession::Deps{recorder, display, screen, sink, feedback, texts});
};

TEST_F(AudioRecordingSessionTest, ItJoinsTheScreenSideAndListensToTheRecorderUntilItGoes)
{
    EXPECT_EQ(screen.joined, session.get());
    EXPECT_NE(recorder.listener, nullptr);
    session->toggle();
    const std::function<void()> stopButton = display.onStop;

    session.reset();
    EXPECT_EQ(screen.joined, nullptr);
    EXPECT_EQ(recorder.listener, nullptr);
    EXPECT_FALSE(display.visible);
    // A button pressed on the way out reaches nothing.
    stopButton();
    EXPECT_TRUE(recorder.stops.empty());
}

TEST_F(AudioRecordingSessionTest, TheToggleStartsWithThePanelThenEndsKeepingTheFileAndClosesIt)
{
    session->toggle();
    EXPECT_EQ(recorder.state(), AudioState::recording);
    EXPECT_EQ(display.shows, 1);
    EXPECT_TRUE(display.visible);
    EXPECT_TRUE(session->isRecordingSound());
    EXPECT_EQ(screen.changes, 1);

    session->toggle();
    EXPECT_EQ(recorder.stops, std::vector<Ending>{Ending::keep});
    EXPECT_FALSE(display.visible);
    EXPECT_FALSE(session->isRecordingSound());
    EXPECT_EQ(screen.changes, 2);
    EXPECT_EQ(recorder.starts, 1);
}

TEST_F(AudioRecordingSessionTest, NoSoundRecordingStartsWhileTheScreenIsRecordedButOneRunningEnds)
{
    screen.recording = true;
    session->toggle();
    EXPECT_EQ(recorder.starts, 0);
    EXPECT_EQ(display.shows, 0);
    EXPECT_EQ(recorder.state(), AudioState::idle);

    recorder.setState(AudioState::recording);
    session->toggle();
    EXPECT_EQ(recorder.state(), AudioState::idle);
    EXPECT_EQ(recorder.stops, std::vector<Ending>{Ending::keep});
}

TEST_F(AudioRecordingSessionTest, ThePanelsButtonsPauseStopAndAskToDiscard)
{
    session->toggle();
    display.onPause();
    EXPECT_EQ(recorder.state(), AudioState::paused);
    EXPECT_TRUE(display.paused);
    display.onPause();
    EXPECT_EQ(recorder.state(), AudioState::recording);
    EXPECT_FALSE(display.paused);

    display.onDiscard();
    EXPECT_EQ(recorder.questions.size(), 1u);
    EXPECT_EQ(recorder.state(), AudioState::paused);
    recorder.answer(false);
    display.onStop();
    EXPECT_EQ(recorder.stops, std::vector<Ending>{Ending::keep});
    EXPECT_FALSE(display.visible);
}

TEST_F(AudioRecordingSessionTest, WhilePausedTheToggleFinishesAndKeepsTheFile)
{
    session->toggle();
    session->togglePause();
    EXPECT_EQ(session->state(), AudioState::paused);
    EXPECT_TRUE(session->isRecordingSound());
    session->toggle();
    EXPECT_EQ(recorder.stops, std::vector<Ending>{Ending::keep});
    EXPECT_EQ(recorder.starts, 1);
    EXPECT_FALSE(display.visible);
}

TEST_F(AudioRecordingSessionTest, WhileIdlePauseAndDiscardDoNothingAndShowNothing)
{
    session->togglePause();
    session->discard();
    EXPECT_EQ(recorder.pauseToggles, 0);
    EXPECT_TRUE(recorder.questions.empty());
    EXPECT_EQ(display.shows, 0);
    EXPECT_TRUE(display.pausedHistory.empty());
    EXPECT_EQ(screen.changes, 0);
}

TEST_F(AudioRecordingSessionTest, ADiscardPausesWhileAskingThenFollowsTheAnswer)
{
    struct Case {
        const char* name;
        bool pausedBefore;
        bool discard;
        AudioState after;
        bool panelVisible;
    };
    const Case cases[] = {
        {"running, confirmed", false, true, AudioState::idle, false},
        {"running, declined", false, false, AudioState::recording, true},
        // A recording the user had paused resumes too when the discard is declined.
        {"paused, declined", true, false, AudioState::recording, true},
        {"paused, confirmed", true, true, AudioState::idle, false},
    };
    for (const Case& example : cases) {
        SCOPED_TRACE(example.name);
        recorder.setState(AudioState::idle);
        display = FakeAudioRecordingDisplay();
        recorder.stops.clear();
        session->toggle();
        if (example.pausedBefore) session->togglePause();

        session->discard();
        ASSERT_EQ(recorder.questions.size(), 1u);
        EXPECT_EQ(recorder.state(), AudioState::paused);
        EXPECT_TRUE(display.paused);
        EXPECT_TRUE(display.visible);

        recorder.answer(example.discard);
        EXPECT_EQ(recorder.state(), example.after);
        EXPECT_EQ(display.visible, example.panelVisible);
        EXPECT_EQ(display.paused, false);
        EXPECT_EQ(recorder.stops,
                  example.discard ? std::vector<Ending>{Ending::discard} : std::vector<Ending>{});
    }
}

TEST_F(AudioRecordingSessionTest, TheRecordersReportsReachThePanelTheSinkAndTheScreenSide)
{
    session->toggle();
    ASSERT_NE(recorder.listener, nullptr);
    recorder.listener->recorderTicked(2.0);
    recorder.listener->recorderHeard(0.4f);
    EXPECT_EQ(display.elapsed, 2.0);
    EXPECT_FLOAT_EQ(display.level, 0.4f);

    // The recorder pausing by itself (the discard question, a pause key) shows on the panel.
    recorder.setState(AudioState::paused);
    EXPECT_TRUE(display.paused);
    // A recording that ends by itself (its length limit) closes the panel.
    recorder.setState(AudioState::idle);
    EXPECT_FALSE(display.visible);
    EXPECT_EQ(screen.changes, 3);

    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/tmp/Tulvo Audio 2026-12-17 at 23.59.00.m4a"));
    recorder.lastFinishedValue = CaptureCardFinishedAudio{file, {0.1f, 0.9f}, 3.2};
    recorder.listener->recorderFinished(file);
    EXPECT_EQ(sink.media, std::vector<QUrl>{file});
    ASSERT_TRUE(session->lastFinishedSound());
    EXPECT_EQ(session->lastFinishedSound()->url, file);
    EXPECT_EQ(session->lastFinishedSound()->waveform, (std::vector<float>{0.1f, 0.9f}));
}

TEST_F(AudioRecordingSessionTest, AFailureIsLoggedClosesThePanelAndSaysSo)
{
    session->toggle();
    recorder.listener->recorderFailed(QStringLiteral("No audio was captured"));
    EXPECT_EQ(logged,
              std::vector<QString>{QStringLiteral("[Tulvo] audio recording failed: No audio was captured")});
    EXPECT_FALSE(display.visible);
    EXPECT_EQ(feedback.toasts,
              (std::vector<FakeCaptureFeedback::Toast>{
                  {QStringLiteral("audio.recordingFailed"), AudioRecordingSession::kFailedToastSeconds}}));
}

TEST_F(AudioRecordingSessionTest, AStartThatFailsBeforeReturningShowsNoPanel)
{
    recorder.failStartAtOnce = QStringLiteral("No audio was captured");
    session->toggle();
    EXPECT_EQ(display.shows, 0);
    EXPECT_EQ(logged.size(), 1u);
    EXPECT_EQ(feedback.toasts.size(), 1u);
}

} // namespace tulvo

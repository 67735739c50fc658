#include "audiorecording/AudioCaptureEngine.h"

#include "FakeAudioMovieFile.h"
#include "core/ThreadPoolExecutor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace tulvo {

namespace audiorecording_test {

// Sound sources the test feeds by hand. A capture's handler is called from the test thread, as a
// capture thread would call it.
class FakeAudioInputs final : public AudioInputs {
public:
    class Capture final : public AudioCapture {
    public:
        Capture(FakeAudioInputs& inputs, SampleHandler* slot) : m_inputs(inputs), m_slot(slot)
        {
            ++m_inputs.running;
        }
        ~Capture() override
        {
            --m_inputs.running;
            *m_slot = nullptr;
        }

    private:
        FakeAudioInputs& m_inputs;
        SampleHandler* m_slot;
    };

    std::vector<AudioInputDevice> devices{{"mic-1", "Built-in"}};
    bool microphoneOpens = true;
    std::optional<RecordingError> systemAudioError;
    std::optional<std::optional<QString>> askedDevice;
    int running = 0;
    int listings = 0;
    SampleHandler microphone;
    SampleHandler systemAudio;

    std::vector<AudioInputDevice> microphones() override
    {
        ++listings;
        return devices;
    }
    std::unique_ptr<AudioCapture> captureMicrophone(const std::optional<QString>& deviceID,
                                                    SampleHandler handler, LossHandler) override
    {
        askedDevice = deviceID;
        if (!microphoneOpens) return nullptr;
        microphone = std::move(handler);
        return std::make_unique<Capture>(*this, &microphone);
    }
    std::expected<std::unique_ptr<AudioCapture>, RecordingError>
    captureSystemAudio(SampleHandler handler, LossHandler) override
    {
        if (systemAudioError) return std::unexpected(*systemAudioError);
        systemAudio = std::move(handler);
        return std::make_unique<Capture>(*this, &systemAudio);
    }
};

} // namespace audiorecording_test

using audiorecording_test::FakeAudioInputs;
using audiorecording_test::FakeFileLog;
using audiorecording_test::fakeOpener;
using audiorecording_test::tone;

class AudioCaptureEngineTest : public ::testing::Test {
protected:
    AudioCaptureEngine& makeEngine()
    {
        engine = std::make_unique<AudioCaptureEngine>(
            AudioCaptureEngine::Deps{executor, std::shared_ptr<AudioInputs>(&inputs, [](AudioInputs*) {}),
                                     fakeOpener(file), [this] { return clockNs.load(); }});
        engine->onAudioLevel = [this](float level) {
            const std::lock_guard lock(levelsLock);
            levels.push_back(level);
        };
        return *engine;
    }
    std::expected<void, RecordingError> start(bool microphone, bool systemAudio,
                                              std::optional<QString> device = std::nullopt)
    {
        return makeEngine().start("/tmp/raw.mov", AudioWriterQuality::voice, microphone, systemAudio, device);
    }
    std::vector<float> reportedLevels()
    {
        engine->capturedDuration(); // drains the sample queue
        const std::lock_guard lock(levelsLock);
        return levels;
    }

    ThreadPoolExecutor executor{2};
    FakeAudioInputs inputs;
    FakeFileLog file;
    std::atomic<std::int64_t> clockNs = 1'000'000'000;
    std::mutex levelsLock;
    std::vector<float> levels;
    std::unique_ptr<AudioCaptureEngine> engine;
};

TEST_F(AudioCaptureEngineTest, WithoutAnySourceTheWriterCannotBeConfigured)
{
    struct Case {
        bool microphone;
        bool hasDevices;
    };
    for (const Case row : {Case{false, true}, Case{true, false}}) {
        inputs.devices = row.hasDevices ? inputs.devices : std::vector<AudioInputDevice>{};
        inputs.listings = 0;
        const auto started = start(row.microphone, false);
        ASSERT_FALSE(started);
        EXPECT_EQ(started.error().description(), "Could not configure the video writer");
        EXPECT_TRUE(file.opened.empty());
        EXPECT_EQ(inputs.running, 0);
        // The microphone is not looked for when it is not asked for.
        EXPECT_EQ(inputs.listings, row.microphone ? 1 : 0);
    }
}

TEST_F(AudioCaptureEngineTest, AFailedStartUndoesEveryStep)
{
    struct Case {
        const char* name;
        bool microphone;
        bool microphoneOpens;
        bool systemAudio;
        bool systemAudioFails;
        QString error;
    };
    const Case cases[] = {
        {"microphone will not open", true, false, false, false, "No audio was captured"},
        {"system audio fails alone", false, true, true, true, "System audio could not be captured: refused"},
        {"both fail", true, false, true, true, "No audio was captured"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        file = FakeFileLog{};
        inputs.microphoneOpens = row.microphoneOpens;
        inputs.systemAudioError =
            row.systemAudioFails
                ? std::optional(RecordingError{RecordingError::Kind::writerFailed,
                                               QStringLiteral("System audio could not be captured: refused")})
                : std::nullopt;
        const auto started = start(row.microphone, row.systemAudio);
        ASSERT_FALSE(started);
        EXPECT_EQ(started.error().description(), row.error);
        EXPECT_EQ(file.opened.size(), 1u);
        EXPECT_TRUE(file.cancelled); // the file is deleted
        EXPECT_EQ(file.alive, 0);
        EXPECT_EQ(inputs.running, 0);
        EXPECT_EQ(engine->capturedDuration(), 0);
        const auto stopped = engine->stop();
        ASSERT_FALSE(stopped);
        EXPECT_EQ(stopped.error().kind, RecordingError::Kind::noAudioCaptured);
    }
}

TEST_F(AudioCaptureEngineTest, SystemAudioFailingIsDroppedWhenTheMicrophoneRuns)
{
    inputs.systemAudioError = RecordingError{RecordingError::Kind::displayNotFound, {}};
    ASSERT_TRUE(start(true, true, QStringLiteral("mic-1")));
    EXPECT_EQ(inputs.askedDevice, std::optional<QString>(QStringLiteral("mic-1")));
    EXPECT_EQ(inputs.running, 1);
    EXPECT_TRUE(engine->capturesSystemAudio());
    ASSERT_EQ(file.opened.size(), 1u);
    EXPECT_EQ(file.opened[0].trackCount, 2); // the system-audio track stays, and receives nothing
    engine->cancel();
    EXPECT_EQ(inputs.running, 0);
    EXPECT_TRUE(file.cancelled);
}

TEST_F(AudioCaptureEngineTest, PausedBuffersAreNeitherWrittenNorMeasured)
{
    ASSERT_TRUE(start(true, true));
    inputs.microphone(tone(1'000'000'000, 4800, 48000, 1, 0.2f));
    inputs.systemAudio(tone(1'000'000'000, 4800, 48000, 2, 0.3f));
    EXPECT_NEAR(engine->capturedDuration(), 0.1, 1e-9);
    const std::size_t writtenBefore = file.appended.size();
    const std::size_t levelsBefore = reportedLevels().size();

    engine->pause();
    clockNs += 1'000'000'000;
    inputs.microphone(tone(2'000'000'000, 4800, 48000, 1, 0.9f));
    inputs.systemAudio(tone(2'000'000'000, 4800, 48000, 2, 0.9f));
    EXPECT_NEAR(engine->capturedDuration(), 0.1, 1e-9);
    EXPECT_EQ(file.appended.size(), writtenBefore);
    EXPECT_EQ(reportedLevels().size(), levelsBefore);

    engine->resume();
    inputs.microphone(tone(3'000'000'000, 4800, 48000, 1, 0.4f));
    EXPECT_NEAR(engine->capturedDuration(), 0.2, 1e-9);

    const auto stopped = engine->stop();
    ASSERT_TRUE(stopped);
    EXPECT_EQ(*stopped, "/tmp/raw.mov");
    EXPECT_TRUE(file.finished);
    EXPECT_EQ(inputs.running, 0);
    EXPECT_EQ(engine->capturedDuration(), 0);
    const auto again = engine->stop();
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().description(), "No audio was captured");
}

TEST_F(AudioCaptureEngineTest, LevelsAreTheLoudestPeakAtMostEveryFiftiethOfASecond)
{
    ASSERT_TRUE(start(true, false));
    // Each buffer is handled (and reads the clock) before the clock moves on.
    const auto feed = [this](std::int64_t advanceNs, float level) {
        clockNs += advanceNs;
        inputs.microphone(tone(0, 480, 48000, 1, level));
        engine->capturedDuration();
    };
    feed(0, 0.2f);          // the first buffer reports at once
    feed(30'000'000, 0.6f); // 0.03 s later: only kept
    feed(10'000'000, 0.1f);
    EXPECT_EQ(reportedLevels(), (std::vector<float>{0.2f}));
    feed(10'000'000, 0.3f); // 0.05 s after the first report: the loudest since then
    feed(50'000'000, 0.1f); // the pending peak was reset by the report
    EXPECT_EQ(reportedLevels(), (std::vector<float>{0.2f, 0.6f, 0.1f}));
    engine->cancel();
}

} // namespace tulvo

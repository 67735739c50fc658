#include "audiorecording/AudioWriter.h"

#include "FakeAudioMovieFile.h"

#include <gtest/gtest.h>

namespace tulvo {
namespace {

using audiorecording_test::FakeFileLog;
using audiorecording_test::fakeOpener;
using audiorecording_test::tone;

constexpr std::int64_t kSecond = 1'000'000'000;

TEST(AudioWriter, WithNoSourceFailsSetupWithoutCreatingAFile)
{
    FakeFileLog log;
    const auto writer =
        AudioWriter::create("/tmp/x.mov", AudioWriterQuality::standard, false, false, fakeOpener(log));
    ASSERT_FALSE(writer);
    EXPECT_EQ(writer.error().kind, RecordingError::Kind::writerSetupFailed);
    EXPECT_EQ(writer.error().description(), "Could not configure the video writer");
    EXPECT_TRUE(log.opened.empty());
}

TEST(AudioWriter, OpensOneTrackPerSourceAndPassesTheFileError)
{
    struct Case {
        bool microphone;
        bool systemAudio;
        int tracks;
        AudioWriter::Clock clock;
    };
    for (const Case row : {Case{true, false, 1, AudioWriter::Clock::microphone},
                           Case{false, true, 1, AudioWriter::Clock::systemAudio},
                           Case{true, true, 2, AudioWriter::Clock::microphone}}) {
        FakeFileLog log;
        const auto writer = AudioWriter::create("/tmp/raw.mov", AudioWriterQuality::high, row.microphone,
                                                row.systemAudio, fakeOpener(log));
        ASSERT_TRUE(writer);
        ASSERT_EQ(log.opened.size(), 1u);
        EXPECT_EQ(log.opened[0].trackCount, row.tracks);
        EXPECT_EQ(log.opened[0].quality, AudioWriterQuality::high);
        EXPECT_EQ((*writer)->clock(), row.clock);
        EXPECT_EQ((*writer)->needsDownmix(), row.microphone && row.systemAudio);
        EXPECT_EQ((*writer)->outputPath(), "/tmp/raw.mov");
    }

    FakeFileLog failing;
    failing.failOpen =
        RecordingError{RecordingError::Kind::writerFailed, QStringLiteral("The file already exists")};
    const auto writer =
        AudioWriter::create("/tmp/raw.mov", AudioWriterQuality::voice, true, false, fakeOpener(failing));
    ASSERT_FALSE(writer);
    EXPECT_EQ(writer.error(), *failing.failOpen);
}

TEST(AudioWriter, TheClockSourceStartsTheSessionAndEarlierOtherBuffersAreDropped)
{
    FakeFileLog log;
    auto writer =
        *AudioWriter::create("/tmp/raw.mov", AudioWriterQuality::standard, true, true, fakeOpener(log));
    writer->appendSystemAudio(tone(1 * kSecond, 480));
    writer->appendSystemAudio(tone(2 * kSecond, 480));
    EXPECT_FALSE(log.sessionStart);
    EXPECT_TRUE(log.appended.empty());

    writer->appendMicrophone(tone(3 * kSecond, 480));
    writer->appendSystemAudio(tone(3 * kSecond + 1, 480));
    EXPECT_EQ(log.sessionStart, 3 * kSecond);
    // Microphone on track 0, system audio on track 1; only the clock source counts.
    EXPECT_EQ(log.appended,
              (std::vector<std::pair<int, std::int64_t>>{{0, 3 * kSecond}, {1, 3 * kSecond + 1}}));
    EXPECT_EQ(writer->appendedPackets(), 1);
    EXPECT_EQ(writer->droppedPackets(), 0);

    log.refuseAppends = true;
    writer->appendSystemAudio(tone(4 * kSecond, 480));
    writer->appendMicrophone(tone(4 * kSecond, 480));
    EXPECT_EQ(writer->appendedPackets(), 1);
    EXPECT_EQ(writer->droppedPackets(), 2);
}

TEST(AudioWriter, SystemAudioAloneIsTheClock)
{
    FakeFileLog log;
    auto writer =
        *AudioWriter::create("/tmp/raw.mov", AudioWriterQuality::standard, false, true, fakeOpener(log));
    writer->appendMicrophone(tone(kSecond, 480)); // no such track: ignored
    writer->appendSystemAudio(tone(2 * kSecond, 480));
    writer->appendSystemAudio(tone(3 * kSecond, 480));
    EXPECT_EQ(log.sessionStart, 2 * kSecond);
    EXPECT_EQ(writer->appendedPackets(), 2);
    EXPECT_EQ(log.appended.size(), 2u);
}

TEST(AudioWriter, DurationIsTheSoundOfTheBuffersNotACountOfPackets)
{
    FakeFileLog log;
    auto writer =
        *AudioWriter::create("/tmp/raw.mov", AudioWriterQuality::standard, true, true, fakeOpener(log));
    // Real sound servers hand over buffers of any size and rate: 94 buffers of 480 frames at 48 kHz
    // hold 0.94 s, not 94 packets of 1024 frames (2.005 s).
    for (int i = 0; i < 94; ++i)
        writer->appendMicrophone(tone(i * kSecond / 100, 480));
    EXPECT_NEAR(writer->capturedDuration(), 0.94, 1e-9);
    writer->appendMicrophone(tone(kSecond, 4410, 44100));
    EXPECT_NEAR(writer->capturedDuration(), 1.04, 1e-9);
    writer->appendSystemAudio(tone(kSecond, 48000)); // not the clock: no change
    EXPECT_NEAR(writer->capturedDuration(), 1.04, 1e-9);
    EXPECT_EQ(writer->appendedPackets(), 95);
}

TEST(AudioWriter, FinishWithoutClockBuffersDeletesTheFile)
{
    FakeFileLog log;
    auto writer =
        *AudioWriter::create("/tmp/raw.mov", AudioWriterQuality::standard, true, true, fakeOpener(log));
    writer->appendSystemAudio(tone(kSecond, 480));
    const auto finished = writer->finish();
    ASSERT_FALSE(finished);
    EXPECT_EQ(finished.error().description(), "No audio was captured");
    EXPECT_TRUE(log.cancelled);
    EXPECT_FALSE(log.finished);

    FakeFileLog kept;
    auto recorded =
        *AudioWriter::create("/tmp/raw.mov", AudioWriterQuality::standard, true, false, fakeOpener(kept));
    recorded->appendMicrophone(tone(kSecond, 480));
    EXPECT_TRUE(recorded->finish());
    EXPECT_TRUE(kept.finished);
    EXPECT_FALSE(kept.cancelled);
    recorded.reset();
    EXPECT_FALSE(kept.cancelled); // a finished file is not deleted when the writer goes
}

} // namespace
} // namespace tulvo

#include "audiorecording/AudioMedia.h"
#include "audiorecording/AudioWriter.h"
#include "audiorecording/FFmpegOutput.h"

#include "fakes/MovieProbe.h"
#include "fakes/TestMedia.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tulvo {

namespace audiorecording_test {

constexpr std::int64_t kNsPerSecond = 1'000'000'000;

// `seconds` of sound in buffers of 10 ms at `rate`: noise of `amplitude` (so that the encoder needs
// its whole bit rate) while `loud` says so for the buffer's time, silence otherwise.
inline std::vector<AudioSample> sineBuffers(double seconds, int rate, int channels, float amplitude,
                                            const std::function<bool(double)>& loud = {})
{
    std::vector<AudioSample> buffers;
    std::uint32_t noise = 12345;
    const int frames = rate / 100;
    const int count = int(std::lround(seconds * 100));
    for (int b = 0; b < count; ++b) {
        AudioSample sample;
        sample.channels = channels;
        sample.sampleRate = rate;
        sample.ptsNanoseconds = kNsPerSecond + std::int64_t(b) * kNsPerSecond / 100;
        const bool on = !loud || loud(b / 100.0);
        for (int i = 0; i < frames * channels; ++i) {
            noise = noise * 1664525u + 1013904223u;
            const float value = float(noise >> 8) / float(1u << 24) * 2.0f - 1.0f;
            sample.samples.push_back(on ? amplitude * value : 0.0f);
        }
        buffers.push_back(std::move(sample));
    }
    return buffers;
}

} // namespace audiorecording_test

using audiorecording_test::sineBuffers;
using movie_probe::Movie;
using movie_probe::probe;

class AudioMediaTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return QDir(folder.path()).filePath(name); }

    // A raw recording made by the writer: the microphone loud during `micLoud`, the system audio (when
    // asked) during `systemLoud`.
    QString writeRaw(const QString& name, AudioWriterQuality quality, bool systemAudio,
                     const std::function<bool(double)>& micLoud = {},
                     const std::function<bool(double)>& systemLoud = {})
    {
        const QString raw = path(name);
        auto writer = AudioWriter::create(raw, quality, true, systemAudio, &openAudioMovieFile);
        EXPECT_TRUE(writer);
        if (!writer) return raw;
        // The microphone at 44.1 kHz mono, the system audio at 48 kHz stereo, as sound servers hand them.
        const auto mic = sineBuffers(2.0, 44100, 1, 0.5f, micLoud);
        const auto system = sineBuffers(2.0, 48000, 2, 0.5f, systemLoud);
        for (std::size_t i = 0; i < mic.size(); ++i) {
            (*writer)->appendMicrophone(mic[i]);
            if (systemAudio) (*writer)->appendSystemAudio(system[i]);
        }
        EXPECT_NEAR((*writer)->capturedDuration(), 2.0, 1e-9);
        EXPECT_TRUE((*writer)->finish());
        return raw;
    }

    QStringList folderEntries() const
    {
        return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir folder;
};

TEST_F(AudioMediaTest, TheRawFileHasOneAacTrackPerSourceAtTheChosenQuality)
{
    struct Case {
        const char* name;
        AudioWriterQuality quality;
    };
    for (const Case row :
         {Case{"voice", AudioWriterQuality::voice}, Case{"standard", AudioWriterQuality::standard},
          Case{"high", AudioWriterQuality::high}}) {
        SCOPED_TRACE(row.name);
        // Any extension receives a QuickTime movie.
        const QString raw = writeRaw(QString::fromLatin1(row.name) + ".raw", row.quality, false);
        const auto file = probe(raw);
        ASSERT_TRUE(file);
        EXPECT_TRUE(file->formatName.contains("mov"));
        EXPECT_NEAR(file->durationSeconds, 2.0, 0.05);
        ASSERT_EQ(file->tracks.size(), 1u);
        const auto& track = file->tracks[0];
        EXPECT_EQ(track.codec, AV_CODEC_ID_AAC);
        EXPECT_EQ(track.sampleRate, 48000);
        EXPECT_EQ(track.channels, row.quality.channels);
        EXPECT_NEAR(double(track.bitRate), double(row.quality.bitrate), 0.2 * row.quality.bitrate);
        ASSERT_FALSE(track.halfSecondLevels.empty());
        EXPECT_GT(track.halfSecondLevels[1], 0.2); // noise of 0.5 has a level of about 0.29
    }
}

TEST_F(AudioMediaTest, TheRawFileIsCreatedOnlyWhereNoFileIs)
{
    const QString existing = path("taken.mov");
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    const auto opened = openAudioMovieFile(existing, AudioWriterQuality::voice, 1);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().kind, RecordingError::Kind::writerFailed);
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "keep me");

    // Cancelling deletes the file the writer made.
    auto fresh = openAudioMovieFile(path("fresh.mov"), AudioWriterQuality::voice, 1);
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(QFile::exists(path("fresh.mov")));
    (*fresh)->cancel();
    EXPECT_FALSE(QFile::exists(path("fresh.mov")));
}

TEST_F(AudioMediaTest, AnOutputThatIsNotClosedLeavesNoFile)
{
    // How a mix or a finalization that fails half-way cleans up after itself.
    {
        auto output = audiomedia_detail::createOutput(path("half.mov"), "mov");
        ASSERT_TRUE(output);
        auto track = audiomedia_detail::AacTrack::create(**output, 2, 128000);
        ASSERT_TRUE(track);
        ASSERT_TRUE(audiomedia_detail::writeHeader(**output));
        EXPECT_TRUE(QFile::exists(path("half.mov")));
    }
    EXPECT_TRUE(folderEntries().isEmpty());
}

TEST_F(AudioMediaTest, OneTrackIsCopiedIntoTheAudioFileUnchanged)
{
    const QString raw = writeRaw("raw.mov", AudioWriterQuality::voice, false);
    const auto source = probe(raw);
    ASSERT_TRUE(source);
    const QString destination = path("Tulvo Audio.m4a");
    const auto finalized = AudioTrackFinalizer::finalize(raw, destination);
    ASSERT_TRUE(finalized) << finalized.error().description().toStdString();
    EXPECT_EQ(*finalized, destination);
    EXPECT_FALSE(QFile::exists(raw));
    EXPECT_EQ(folderEntries(), QStringList{"Tulvo Audio.m4a"}); // no temporary file left

    const auto output = probe(destination);
    ASSERT_TRUE(output);
    EXPECT_TRUE(output->formatName.contains("mp4"));
    ASSERT_EQ(output->tracks.size(), 1u);
    const auto& in = source->tracks[0];
    const auto& out = output->tracks[0];
    EXPECT_EQ(out.codec, AV_CODEC_ID_AAC);
    EXPECT_EQ(out.sampleRate, 48000);
    EXPECT_EQ(out.channels, 1);
    EXPECT_EQ(out.extradata, in.extradata);
    EXPECT_EQ(out.packets, in.packets);
    EXPECT_NEAR(output->durationSeconds, 2.0, 0.05);
}

TEST_F(AudioMediaTest, TwoTracksAreSummedIntoOneStereoTrack)
{
    // The microphone sounds in the first second, the system audio in the second: the sum has both.
    const QString raw = writeRaw(
        "raw.mov", AudioWriterQuality::voice, true, [](double t) { return t < 1.0; },
        [](double t) { return t >= 1.0; });
    ASSERT_EQ(probe(raw)->tracks.size(), 2u);
    const QString destination = path("mixed.m4a");
    const auto finalized = AudioTrackFinalizer::finalize(raw, destination);
    ASSERT_TRUE(finalized) << finalized.error().description().toStdString();
    EXPECT_FALSE(QFile::exists(raw));

    const auto output = probe(destination);
    ASSERT_TRUE(output);
    ASSERT_EQ(output->tracks.size(), 1u);
    const auto& track = output->tracks[0];
    EXPECT_EQ(track.codec, AV_CODEC_ID_AAC);
    EXPECT_EQ(track.sampleRate, 48000);
    EXPECT_EQ(track.channels, 2);
    EXPECT_NEAR(double(track.bitRate), 192000.0, 0.2 * 192000);
    EXPECT_NEAR(output->durationSeconds, 2.0, 0.05);
    ASSERT_GE(track.halfSecondLevels.size(), 4u);
    for (const std::size_t half : {0u, 1u, 2u, 3u})
        EXPECT_GT(track.halfSecondLevels[half], 0.1) << "half second " << half;
}

TEST_F(AudioMediaTest, AnExistingFileIsNeverReplaced)
{
    const QString destination = path("Tulvo Audio.m4a");
    for (const QString& taken : {destination, path("Tulvo Audio 2.m4a")}) {
        QFile file(taken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("earlier recording");
    }
    const QString raw = writeRaw("raw.mov", AudioWriterQuality::voice, false);
    const auto finalized = AudioTrackFinalizer::finalize(raw, destination);
    ASSERT_TRUE(finalized);
    EXPECT_EQ(*finalized, path("Tulvo Audio 3.m4a"));
    for (const QString& taken : {destination, path("Tulvo Audio 2.m4a")}) {
        QFile file(taken);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "earlier recording");
    }
    EXPECT_TRUE(probe(*finalized));
}

TEST_F(AudioMediaTest, AFailedFinalizationKeepsTheSourceAndLeavesNothingAtTheDestination)
{
    const QString noAudio = path("video-only.mov");
    ASSERT_TRUE(test_media::runFfmpeg(
        {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=1", "-c:v", "mpeg4", noAudio}));
    const QString garbage = path("garbage.mov");
    {
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    struct Case {
        QString source;
        std::optional<RecordingError::Kind> kind;
    };
    for (const Case& row :
         {Case{noAudio, RecordingError::Kind::noAudioCaptured}, Case{garbage, std::nullopt}}) {
        const QStringList before = folderEntries();
        const auto finalized = AudioTrackFinalizer::finalize(row.source, path("out.m4a"));
        ASSERT_FALSE(finalized);
        if (row.kind) {
            EXPECT_EQ(finalized.error().kind, *row.kind);
        }
        EXPECT_EQ(folderEntries(), before); // source kept, no destination, no temporary file
    }
}

TEST_F(AudioMediaTest, TheMixerSumsTheAudioTracksOfAMovieAndCopiesItsVideo)
{
    struct Case {
        const char* name;
        int audioTracks;
        bool video;
        bool mixed;
    };
    const Case cases[] = {
        {"no audio", 0, true, false},          {"one audio track", 1, true, false},
        {"no video", 2, false, false},         {"two audio tracks", 2, true, true},
        {"three audio tracks", 3, true, true},
    };
    const QString temporary = path("private");
    ASSERT_TRUE(QDir().mkpath(temporary));
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const QString movie = path(QString::fromLatin1(row.name) + ".mov");
        QStringList arguments;
        if (row.video)
            arguments << "-f"
                      << "lavfi"
                      << "-i"
                      << "testsrc=size=64x48:rate=10:duration=1";
        for (int i = 0; i < row.audioTracks; ++i)
            arguments << "-f"
                      << "lavfi"
                      << "-i" << QString("sine=frequency=%1:sample_rate=44100:duration=1").arg(300 + 200 * i);
        for (int i = 0; i < int(row.video) + row.audioTracks; ++i)
            arguments << "-map" << QString::number(i);
        if (row.video)
            arguments << "-c:v"
                      << "mpeg4";
        arguments << "-c:a"
                  << "aac" << movie;
        ASSERT_TRUE(test_media::runFfmpeg(arguments));
        const auto original = probe(movie);
        ASSERT_TRUE(original);

        const auto result = RecordingAudioMixer::mixIfNeeded(movie, temporary);
        ASSERT_TRUE(result) << result.error().description().toStdString();
        EXPECT_TRUE(QFile::exists(movie));
        if (!row.mixed) {
            EXPECT_EQ(*result, movie);
            EXPECT_TRUE(QDir(temporary).isEmpty());
            continue;
        }
        EXPECT_TRUE(result->startsWith(temporary + "/"));
        EXPECT_TRUE(result->endsWith(".mov"));
        const auto mixed = probe(*result);
        ASSERT_TRUE(mixed);
        ASSERT_EQ(mixed->ofType(AVMEDIA_TYPE_VIDEO).size(), 1u);
        EXPECT_EQ(mixed->ofType(AVMEDIA_TYPE_VIDEO)[0]->packets,
                  original->ofType(AVMEDIA_TYPE_VIDEO)[0]->packets);
        ASSERT_EQ(mixed->ofType(AVMEDIA_TYPE_AUDIO).size(), 1u);
        const auto& audio = *mixed->ofType(AVMEDIA_TYPE_AUDIO)[0];
        EXPECT_EQ(audio.codec, AV_CODEC_ID_AAC);
        EXPECT_EQ(audio.sampleRate, 48000);
        EXPECT_EQ(audio.channels, 2);
        EXPECT_NEAR(double(audio.bitRate), 128000.0, 0.25 * 128000);
        EXPECT_NEAR(mixed->durationSeconds, 1.0, 0.1);
        // Each lavfi sine has a level of about 0.088: the sum of n of them is louder than any one.
        double single = 0;
        for (const auto* track : original->ofType(AVMEDIA_TYPE_AUDIO))
            single = std::max(single, track->halfSecondLevels.at(0));
        ASSERT_FALSE(audio.halfSecondLevels.empty());
        EXPECT_GT(audio.halfSecondLevels[0], single * 1.2);
        ASSERT_TRUE(QFile::remove(*result));
    }
}

} // namespace tulvo

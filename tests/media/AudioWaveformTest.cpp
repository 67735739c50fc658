#include "media/AudioWaveform.h"

#include "fakes/TestMedia.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

namespace tulvo {
namespace audio_waveform_test {

// ---- Folding of level reports ----

struct FoldCase {
    const char* name;
    std::vector<float> peaks;
    std::vector<float> expected;
    int reportsPerBucket;
    int capacity = WaveformAccumulator::defaultCapacity;
};

std::vector<float> ramp(int count)
{
    std::vector<float> values(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        values[static_cast<std::size_t>(i)] = static_cast<float>(i + 1) / 1000.0f;
    return values;
}

// Pairs of the ramp merged: the larger, i.e. the second, of each pair.
std::vector<float> evenRampValues(int pairs)
{
    std::vector<float> values;
    for (int i = 0; i < pairs; ++i)
        values.push_back(static_cast<float>(2 * i + 2) / 1000.0f);
    return values;
}

class WaveformFold : public ::testing::TestWithParam<FoldCase> {};

TEST_P(WaveformFold, GathersReportsIntoAtMostCapacityBars)
{
    WaveformAccumulator accumulator(GetParam().capacity);
    for (const float peak : GetParam().peaks)
        accumulator.add(peak);
    EXPECT_EQ(accumulator.samples(), GetParam().expected);
    EXPECT_EQ(accumulator.reportsPerBucket(), GetParam().reportsPerBucket);
    EXPECT_EQ(accumulator.isEmpty(), GetParam().expected.empty());
}

std::vector<FoldCase> foldCases()
{
    std::vector<FoldCase> cases;
    cases.push_back({"nothing", {}, {}, 1});
    cases.push_back({"fewValuesAsTheyCame", {0.1f, 0.5f, 0.2f}, {0.1f, 0.5f, 0.2f}, 1});
    cases.push_back({"clampedToZeroAndOne",
                     {1.7f, -0.3f, std::numeric_limits<float>::quiet_NaN(), 0.0f},
                     {1.0f, 0.0f, 1.0f, 0.0f},
                     1});
    // A full list of odd length carries its last bar over alone.
    cases.push_back({"oddLastBarCarriedOver", {0.1f, 0.3f, 0.2f}, {0.3f, 0.2f}, 2, 3});
    // The smallest capacity folds at every second finished bar.
    cases.push_back({"capacityTwo", {0.1f, 0.3f, 0.2f, 0.6f, 0.5f}, {0.6f, 0.5f}, 4, 2});
    cases.push_back({"justUnderTheLimit", ramp(239), ramp(239), 1});
    // The 240th value folds the list into 120 pair maxima.
    cases.push_back({"atTheLimitFoldsPairs", ramp(240), evenRampValues(120), 2});
    // After the fold one bucket holds two buffers: a lone 241st is the partly filled bucket.
    {
        std::vector<float> expected = evenRampValues(120);
        expected.push_back(0.241f);
        cases.push_back({"partBucketAppended", ramp(241), expected, 2});
    }
    {
        std::vector<float> expected = evenRampValues(121);
        cases.push_back({"twoBuffersPerBucketAfterFold", ramp(242), expected, 2});
    }
    // 480 buffers fill 240 two-buffer buckets: a second fold, four buffers a bucket.
    {
        std::vector<float> expected;
        for (int i = 0; i < 120; ++i)
            expected.push_back(static_cast<float>(4 * i + 4) / 1000.0f);
        cases.push_back({"secondFold", ramp(480), expected, 4});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, WaveformFold, ::testing::ValuesIn(foldCases()),
                         [](const ::testing::TestParamInfo<FoldCase>& info) { return info.param.name; });

TEST(WaveformFoldBounds, NeverHoldsMoreThan240ValuesAndKeepsTheLoudestPeak)
{
    WaveformAccumulator accumulator;
    float loudest = 0;
    for (int n = 1; n <= 5000; ++n) {
        // A pseudo-random level per buffer.
        const float peak = static_cast<float>((n * 7919) % 1000) / 1000.0f;
        loudest = std::max(loudest, peak);
        accumulator.add(peak);
        const std::vector<float> values = accumulator.samples();
        ASSERT_LE(values.size(), 240u) << n;
        ASSERT_FALSE(values.empty());
        ASSERT_EQ(*std::max_element(values.begin(), values.end()), loudest) << n;
    }
}

TEST(WaveformAccumulatorShape, CapacityBelowTwoBecomesTwo)
{
    for (const auto& [given, kept] : {std::pair{-5, 2}, {0, 2}, {1, 2}, {2, 2}, {3, 3}, {240, 240}})
        EXPECT_EQ(WaveformAccumulator(given).capacity(), kept) << given;
    EXPECT_EQ(WaveformAccumulator().capacity(), 240);
}

TEST(WaveformAccumulatorShape, SilenceNeedsBarsAllAtMostOneThousandth)
{
    struct Case {
        std::vector<float> reports;
        bool silent;
    };
    for (const Case& c : std::vector<Case>{{{}, false},
                                           {{0.0f}, true},
                                           {{0.001f, 0.0f, 0.001f}, true},
                                           {{0.0f, 0.0011f}, false},
                                           {{-1.0f}, true}}) {
        WaveformAccumulator accumulator;
        for (const float report : c.reports)
            accumulator.add(report);
        EXPECT_EQ(accumulator.isSilent(), c.silent) << ::testing::PrintToString(c.reports);
    }
}

TEST(WaveformAccumulatorShape, EqualWhenEveryFieldIsEqual)
{
    WaveformAccumulator a(2);
    WaveformAccumulator b(2);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, WaveformAccumulator(3));
    a.add(0.5f);
    EXPECT_NE(a, b);
    b.add(0.5f);
    EXPECT_EQ(a, b);
    // The same bars to look at, but one has folded and now waits for two reports a bar.
    a.add(0.5f);
    WaveformAccumulator c(2);
    c.add(0.5f);
    ASSERT_EQ(a.samples(), c.samples());
    EXPECT_NE(a, c);
}

// ---- Decoding ----

class AudioWaveformFile : public ::testing::Test {
protected:
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir folder;
};

// The error of a failed load; none for one that succeeded.
std::optional<WaveformError>
failure(const std::expected<std::optional<std::vector<float>>, WaveformError>& result)
{
    if (result) return std::nullopt;
    return result.error();
}

constexpr double kPi = 3.14159265358979323846;

TEST_F(AudioWaveformFile, LoudFirstHalfAndSilentSecondHalfOfAMonoFile)
{
    // One second at 8,000 samples a second: 31.25 buffers of 256 samples, so 32 values.
    const QString path =
        write(QStringLiteral("half.wav"), test_media::pcmWav(8000, 1, 8000, [](int frame, int) {
                  return frame < 4096 ? 0.5 * std::sin(2 * kPi * 440 * frame / 8000.0) : 0.0;
              }));
    const auto result = AudioWaveformLoader::waveform(path);
    ASSERT_TRUE(result.has_value());
    ASSERT_TRUE(result->has_value());
    const std::vector<float>& peaks = **result;
    ASSERT_EQ(peaks.size(), 32u);
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_NEAR(peaks[i], 0.5, 0.02) << i;
    for (std::size_t i = 16; i < peaks.size(); ++i)
        EXPECT_EQ(peaks[i], 0.0f) << i;
}

TEST_F(AudioWaveformFile, StereoAtAnotherRateIsMixedDownAndMeasuredIn32MillisecondBuffers)
{
    // Left at 0.6 and right at 0.2 mix down to 0.4; one second at 44.1 kHz is still 32 buffers.
    const QString path =
        write(QStringLiteral("stereo.wav"),
              test_media::pcmWav(44100, 2, 44100, [](int, int channel) { return channel == 0 ? 0.6 : 0.2; }));
    const auto result = AudioWaveformLoader::waveform(path);
    ASSERT_TRUE(result.has_value() && result->has_value());
    ASSERT_EQ((*result)->size(), 32u);
    for (const float peak : **result)
        EXPECT_NEAR(peak, 0.4, 0.001);
}

TEST_F(AudioWaveformFile, ReadsOnlyTheFirst600Seconds)
{
    // Silent for 600 seconds, loud after: the loud part is never read.
    constexpr int rate = 1000;
    const QString path =
        write(QStringLiteral("long.wav"), test_media::pcmWav(rate, 1, 700 * rate, [](int frame, int) {
                  return frame < 600 * rate ? 0.0 : 0.9;
              }));
    const auto result = AudioWaveformLoader::waveform(path);
    ASSERT_TRUE(result.has_value() && result->has_value());
    const std::vector<float>& peaks = **result;
    ASSERT_FALSE(peaks.empty());
    EXPECT_LE(peaks.size(), 240u);
    EXPECT_EQ(*std::max_element(peaks.begin(), peaks.end()), 0.0f);

    // The same file loud in its last second before 600 seconds shows it at the end.
    const QString shorter =
        write(QStringLiteral("edge.wav"), test_media::pcmWav(rate, 1, 700 * rate, [](int frame, int) {
                  return frame >= 599 * rate && frame < 600 * rate ? 0.9 : 0.0;
              }));
    const auto edge = AudioWaveformLoader::waveform(shorter);
    ASSERT_TRUE(edge.has_value() && edge->has_value());
    EXPECT_NEAR((*edge)->back(), 0.9, 0.01);
}

TEST_F(AudioWaveformFile, AnEmptyTrackGivesNoValues)
{
    const QString path =
        write(QStringLiteral("empty.wav"), test_media::pcmWav(8000, 1, 0, [](int, int) { return 0.0; }));
    const auto result = AudioWaveformLoader::waveform(path);
    ASSERT_TRUE(result.has_value());
    ASSERT_TRUE(result->has_value());
    EXPECT_TRUE((*result)->empty());
}

TEST_F(AudioWaveformFile, AFileWithoutSoundOrAnUnreadableOneGivesNothing)
{
    // A picture opens as a video stream without audio.
    const QString picture = write(QStringLiteral("picture.png"), test_media::encodedImage(16, 16, "PNG"));
    const auto noTrack = AudioWaveformLoader::waveform(picture);
    ASSERT_TRUE(noTrack.has_value());
    EXPECT_FALSE(noTrack->has_value());

    const QString junk = write(QStringLiteral("junk.wav"), QByteArray("not a sound file at all"));
    EXPECT_EQ(failure(AudioWaveformLoader::waveform(junk)), WaveformError::unreadable);
    EXPECT_EQ(failure(AudioWaveformLoader::waveform(folder.filePath(QStringLiteral("missing.wav")))),
              WaveformError::unreadable);
    // A folder is not read.
    EXPECT_EQ(failure(AudioWaveformLoader::waveform(folder.path())), WaveformError::unreadable);
}

TEST_F(AudioWaveformFile, ACancelledLoadEndsAsCancelled)
{
    const QString path =
        write(QStringLiteral("tone.wav"), test_media::pcmWav(8000, 1, 8000, [](int, int) { return 0.3; }));
    EXPECT_EQ(failure(AudioWaveformLoader::waveform(path, [] { return true; })), WaveformError::cancelled);

    // A full run asks at least once per buffer (32 of them).
    int checks = 0;
    const auto whole = AudioWaveformLoader::waveform(path, [&checks] {
        ++checks;
        return false;
    });
    ASSERT_TRUE(whole.has_value() && whole->has_value());
    EXPECT_GE(checks, 32);

    // Cancelled halfway through the decoding.
    for (const int cancelAt : {checks / 2, checks - 1}) {
        int asked = 0;
        const auto cut =
            AudioWaveformLoader::waveform(path, [&asked, cancelAt] { return ++asked >= cancelAt; });
        EXPECT_EQ(failure(cut), WaveformError::cancelled) << cancelAt;
        EXPECT_GE(asked, cancelAt);
    }
}

} // namespace audio_waveform_test
} // namespace tulvo

#include "audiorecording/AudioRecordingQuality.h"
#include "audiorecording/PeakLevel.h"

#include <gtest/gtest.h>

#include <vector>

namespace tulvo {
namespace {

struct QualityCase {
    const char16_t* raw;
    AudioRecordingQuality quality;
    const char* titleKey;
    int channels;
    int bitrate;
};

TEST(AudioRecordingQuality, EachPresetHasItsRawNameTitleChannelsAndBitRate)
{
    const QualityCase cases[] = {
        {u"voice", AudioRecordingQuality::voice, "audio.quality.voice", 1, 64000},
        {u"standard", AudioRecordingQuality::standard, "audio.quality.standard", 1, 128000},
        {u"high", AudioRecordingQuality::high, "audio.quality.high", 2, 256000},
    };
    const auto all = allCases<AudioRecordingQuality>();
    ASSERT_EQ(all.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const QualityCase& row = cases[i];
        SCOPED_TRACE(QString::fromUtf16(row.raw).toStdString());
        EXPECT_EQ(all[i], row.quality);
        EXPECT_EQ(fromRaw<AudioRecordingQuality>(QStringView(row.raw)), row.quality);
        EXPECT_EQ(titleKey(row.quality), QString::fromLatin1(row.titleKey));
        EXPECT_EQ(writerQuality(row.quality), (AudioWriterQuality{row.channels, row.bitrate}));
    }
    EXPECT_EQ(AudioWriterQuality::voice, writerQuality(AudioRecordingQuality::voice));
    EXPECT_EQ(AudioWriterQuality::high, writerQuality(AudioRecordingQuality::high));
}

TEST(AudioRecordingQuality, OnlyTheExactRawNamesAreRecognised)
{
    for (const char16_t* raw : {u"High", u"VOICE", u"", u"medium", u" high"})
        EXPECT_EQ(fromRaw<AudioRecordingQuality>(QStringView(raw)), std::nullopt);
}

TEST(PeakLevel, LooksAtEveryFourthSampleAndCapsAtOne)
{
    struct Case {
        std::vector<float> samples;
        std::optional<float> peak;
    };
    const Case cases[] = {
        {{}, std::nullopt},
        {{0.25f}, 0.25f},
        {{-0.5f, 0.9f, 0.9f, 0.9f, 0.1f}, 0.5f}, // louder samples off the stride are not seen
        {{0.1f, 0, 0, 0, -0.75f}, 0.75f},
        {{1.7f}, 1.0f},
    };
    for (const Case& row : cases)
        EXPECT_EQ(peakLevel(std::span<const float>(row.samples)), row.peak);

    const std::vector<std::int16_t> half{-16384, 32767, 32767, 32767};
    EXPECT_EQ(peakLevel(std::span<const std::int16_t>(half)), 0.5f);
    const std::vector<std::int16_t> full{0, 0, 0, 0, -32768};
    EXPECT_EQ(peakLevel(std::span<const std::int16_t>(full)), 1.0f);
}

} // namespace
} // namespace tulvo

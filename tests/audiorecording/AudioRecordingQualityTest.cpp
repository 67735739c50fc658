#include "audiorecording/AudioRecordingQuality.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace tulvo {

namespace audiorecording_test {

// Texts of the keys it was given; any other key is its own text.
class TableLocalizer final : public Localizer {
public:
    explicit TableLocalizer(std::map<QString, QString> table) : m_table(std::move(table)) {}
    QString string(const QString& key) const override
    {
        const auto found = m_table.find(key);
        return found == m_table.end() ? key : found->second;
    }
    QString string(const QString& key, std::span<const LocalizationArgument>) const override
    {
        return string(key);
    }

private:
    std::map<QString, QString> m_table;
};

} // namespace audiorecording_test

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

TEST(AudioRecordingQuality, TheTitleIsTheTextOfItsKey)
{
    const audiorecording_test::TableLocalizer texts(
        {{"audio.quality.voice", "Voice"}, {"audio.quality.high", "High"}});
    EXPECT_EQ(localizedName(AudioRecordingQuality::voice, texts), "Voice");
    EXPECT_EQ(localizedName(AudioRecordingQuality::high, texts), "High");
    EXPECT_EQ(localizedName(AudioRecordingQuality::standard, texts), "audio.quality.standard");
}

TEST(AudioRecordingQuality, OnlyTheExactRawNamesAreRecognised)
{
    for (const char16_t* raw : {u"High", u"VOICE", u"", u"medium", u" high"})
        EXPECT_EQ(fromRaw<AudioRecordingQuality>(QStringView(raw)), std::nullopt);
}

} // namespace
} // namespace tulvo

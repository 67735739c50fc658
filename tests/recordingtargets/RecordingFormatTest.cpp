#include "recordingtargets/RecordingFormat.h"

#include "fakes/SettingsRig.h"
#include "recordingtargets/RecordingSettings.h"

#include <gtest/gtest.h>

namespace tulvo::testing {

TEST(RecordingFormatTest, FormatsAreNamedByTheirExtension)
{
    EXPECT_EQ(allCases<RecordingFormat>(), (std::array{RecordingFormat::mp4, RecordingFormat::gif}));
    EXPECT_EQ(RecordingFormats::fileExtension(RecordingFormat::mp4), u"mp4"_qs);
    EXPECT_EQ(RecordingFormats::fileExtension(RecordingFormat::gif), u"gif"_qs);
    EXPECT_EQ(fromRaw<RecordingFormat>(u"gif"), RecordingFormat::gif);
    EXPECT_FALSE(fromRaw<RecordingFormat>(u"GIF"));
}

TEST(RecordingFormatTest, OnlyAStoredGifIsReadAsGif)
{
    const struct {
        std::optional<UserDefaults::Value> stored;
        RecordingFormat preferred;
    } cases[] = {
        {std::nullopt, RecordingFormat::mp4},
        {UserDefaults::Value(u"gif"_qs), RecordingFormat::gif},
        {UserDefaults::Value(u"mp4"_qs), RecordingFormat::mp4},
        {UserDefaults::Value(u"GIF"_qs), RecordingFormat::mp4},
        {UserDefaults::Value(u"webm"_qs), RecordingFormat::mp4},
        {UserDefaults::Value(std::int64_t{1}), RecordingFormat::mp4},
        {UserDefaults::Value(QByteArray("gif")), RecordingFormat::mp4},
    };
    for (const auto& row : cases) {
        settings_testing::SettingsRig settings;
        if (row.stored)
            settings.defaults->setObject(QString::fromLatin1(RecordingFormats::kDefaultsKey), *row.stored);
        settings.reopen();
        EXPECT_EQ(RecordingFormats::loadPreferred(settings.service->current<RecordingSettings>()),
                  row.preferred);
    }
}

TEST(RecordingFormatTest, TheChoiceIsKeptUnderItsKeyAcrossLaunches)
{
    settings_testing::SettingsRig settings;
    RecordingFormats::savePreferred(RecordingFormat::gif, *settings.service);
    EXPECT_EQ(settings.reread().objectForKey(QString::fromLatin1(RecordingFormats::kDefaultsKey)),
              UserDefaults::Value(u"gif"_qs));
    settings.reopen();
    EXPECT_EQ(RecordingFormats::loadPreferred(settings.service->current<RecordingSettings>()),
              RecordingFormat::gif);

    RecordingFormats::savePreferred(RecordingFormat::mp4, *settings.service);
    settings.reopen();
    EXPECT_EQ(RecordingFormats::loadPreferred(settings.service->current<RecordingSettings>()),
              RecordingFormat::mp4);
}

} // namespace tulvo::testing

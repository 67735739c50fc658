#include "audiorecording/AudioRecordingSettings.h"

#include "fakes/SettingsRig.h"
#include "fakes/StoredValueCases.h"
#include "fakes/WrittenSettingsFile.h"
#include "settings/SettingsStore.h"
#include "settings/UserDefaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace tulvo::testing {
namespace {

using V = UserDefaults::Value;

// Every field away from its default: the values the program saved into the settings file it wrote
// while it kept one record (tests/settings/data/settings-v1.json).
AudioRecordingSettings changedAudioRecording()
{
    AudioRecordingSettings s;
    s.inputDeviceID = QString(); // an empty identifier stays empty
    s.maxMinutes = 90;
    s.quality = AudioRecordingQuality::high;
    s.capturesSystemAudio = true;
    return s;
}

class AudioRecordingSettingsTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    UserDefaults defaults{folder.filePath(u"settings.json"_qs)};
    SettingsStore store{defaults};
};

TEST_F(AudioRecordingSettingsTest, DefaultsAreThoseOfAFreshInstallationAndNoneIsRegistered)
{
    const AudioRecordingSettings d;
    EXPECT_EQ(d.inputDeviceID, std::nullopt);
    EXPECT_EQ(d.maxMinutes, 0);
    EXPECT_EQ(d.quality, AudioRecordingQuality::standard);
    EXPECT_FALSE(d.capturesSystemAudio);
    EXPECT_EQ(store.load<AudioRecordingSettings>(), d);
    for (const StoredField<AudioRecordingSettings>& field : AudioRecordingSettings::storedFields())
        for (const QString& key : field.keys)
            EXPECT_EQ(defaults.objectForKey(key), std::nullopt) << key.toStdString();
}

TEST_F(AudioRecordingSettingsTest, TheTableNamesEveryKeyASaveWrites)
{
    const QStringList everyKey{u"audioRecordingInputDeviceID"_qs, u"audioRecordingMaxMinutes"_qs,
                               u"audioRecordingQuality"_qs, u"audioRecordingCapturesSystemAudio"_qs};
    QStringList tableKeys;
    for (const StoredField<AudioRecordingSettings>& field : AudioRecordingSettings::storedFields())
        tableKeys += field.keys;
    EXPECT_EQ(tableKeys, everyKey);

    store.save(changedAudioRecording());
    QStringList written = everyKey;
    written.sort();
    EXPECT_EQ(defaults.persistentKeys(), written);

    // A device set back to the default removes its key.
    AudioRecordingSettings settings = changedAudioRecording();
    settings.inputDeviceID = std::nullopt;
    store.save(settings);
    EXPECT_EQ(defaults.persistentObjectForKey(u"audioRecordingInputDeviceID"_qs), std::nullopt);
}

TEST_F(AudioRecordingSettingsTest, ARecordWithEveryFieldChangedSurvivesASaveAndALoad)
{
    const AudioRecordingSettings changed = changedAudioRecording();
    store.save(changed);
    UserDefaults again(defaults.filePath());
    EXPECT_EQ(SettingsStore(again).load<AudioRecordingSettings>(), changed);
}

TEST_F(AudioRecordingSettingsTest, ReadsTheFileTheProgramWroteBefore)
{
    WrittenSettingsFile file;
    EXPECT_EQ(file.load<AudioRecordingSettings>(), changedAudioRecording());
}

TEST_F(AudioRecordingSettingsTest, StoredValuesLoadWithTheirFallbacks)
{
    const auto same = [](AudioRecordingSettings&) {};
    const settings_testing::StoredValueCase<AudioRecordingSettings> cases[] = {
        {"unknown audio quality", "audioRecordingQuality", u"lossless"_qs, same},
        {"known audio quality", "audioRecordingQuality", u"voice"_qs,
         [](AudioRecordingSettings& s) { s.quality = AudioRecordingQuality::voice; }},
        {"device identifier as data", "audioRecordingInputDeviceID", QByteArray("mic"), same},
        {"device identifier", "audioRecordingInputDeviceID", u"alsa:usb"_qs,
         [](AudioRecordingSettings& s) { s.inputDeviceID = u"alsa:usb"_qs; }},
    };
    settings_testing::expectStoredValuesLoad<AudioRecordingSettings>(cases);
}

} // namespace
} // namespace tulvo::testing

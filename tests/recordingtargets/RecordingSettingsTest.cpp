#include "recordingtargets/RecordingSettings.h"

#include "fakes/SettingsRig.h"
#include "fakes/StoredValueCases.h"
#include "fakes/WrittenSettingsFile.h"
#include "settings/SettingsService.h"
#include "settings/SettingsStore.h"
#include "settings/StoredFieldKinds.h"
#include "settings/UserDefaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <vector>

namespace tulvo::testing {
namespace {

using V = UserDefaults::Value;
using settings_testing::SettingsRig;

// Every field away from its default: the values the program saved into the settings file it wrote
// while it kept one record (tests/settings/data/settings-v1.json).
RecordingSettings changedRecording()
{
    RecordingSettings s;
    s.fps = 60;
    s.gifFPS = 15;
    s.scale = 1;
    s.showsCursor = false;
    s.countdown = 0;
    s.capturesSystemAudio = true;
    s.capturesMic = true;
    s.format = u"gif"_qs;
    s.drawModifier = DoubleTapModifier::off;
    s.pinAfterGIF = true;
    s.effectSpotlight = true;
    s.effectRipple = true;
    s.effectKeyDisplay = true;
    s.effectDimSpotlight = true;
    s.effectColor = u"green"_qs;
    s.cameraEnabled = true;
    s.cameraDeviceID = u"cam-1"_qs;
    s.cameraSize = 120;
    s.cameraShape = RecordingCameraShape::wide;
    s.cameraMirrored = true;
    s.cameraBackground = RecordingCameraBackground::blur;
    s.cameraQuality = RecordingCameraQuality::hd1080;
    s.cameraRelativeX = 0.25;
    s.cameraRelativeY = 0.75;
    s.cameraBorder = u"accent"_qs;
    s.cameraShadow = false;
    s.cameraCenterStage = true;
    s.cameraFramings = {{u"systemDefault"_qs, {.zoom = 2, .panX = 0.5, .panY = -0.25}},
                        {u"usb.cam"_qs, {.zoom = 1.5, .panX = std::nullopt, .panY = 1}}};
    return s;
}

class RecordingSettingsTest : public ::testing::Test {
protected:
    std::optional<V> stored(const char* key) const
    {
        return defaults.persistentObjectForKey(QString::fromLatin1(key));
    }
    void stash(const char* key, V value) { defaults.setObject(QString::fromLatin1(key), std::move(value)); }

    QTemporaryDir folder;
    UserDefaults defaults{folder.filePath(u"settings.json"_qs)};
    SettingsStore store{defaults};
};

TEST_F(RecordingSettingsTest, DefaultsAreThoseOfAFreshInstallation)
{
    const RecordingSettings d;
    EXPECT_EQ(d.fps, 30);
    EXPECT_EQ(d.gifFPS, 10);
    EXPECT_EQ(d.scale, 2);
    EXPECT_TRUE(d.showsCursor);
    EXPECT_EQ(d.countdown, 3);
    EXPECT_FALSE(d.capturesSystemAudio);
    EXPECT_FALSE(d.capturesMic);
    EXPECT_EQ(d.format, std::nullopt);
    EXPECT_EQ(d.drawModifier, DoubleTapModifier::control);
    EXPECT_FALSE(d.pinAfterGIF);
    EXPECT_EQ(d.effectSpotlight, std::nullopt);
    EXPECT_EQ(d.effectColor, std::nullopt);
    EXPECT_FALSE(d.cameraEnabled);
    EXPECT_EQ(d.cameraDeviceID, std::nullopt);
    EXPECT_EQ(d.cameraSize, 0);
    EXPECT_EQ(d.cameraShape, RecordingCameraShape::circle);
    EXPECT_FALSE(d.cameraMirrored);
    EXPECT_EQ(d.cameraBackground, RecordingCameraBackground::none);
    EXPECT_EQ(d.cameraQuality, RecordingCameraQuality::hd720);
    EXPECT_EQ(d.cameraRelativeX, std::nullopt);
    EXPECT_TRUE(d.cameraShadow);
    EXPECT_FALSE(d.cameraCenterStage);
    EXPECT_TRUE(d.cameraFramings.empty());
    EXPECT_EQ(store.load<RecordingSettings>(), d) << "nothing stored";
}

TEST_F(RecordingSettingsTest, ALoadRegistersTheDefaultsOthersReadWithoutWritingThem)
{
    const UserDefaults::Dictionary expected = {
        {u"recordingFPS"_qs, V(std::int64_t{30})},      {u"recordingGIFFPS"_qs, V(std::int64_t{10})},
        {u"recordingScale"_qs, V(std::int64_t{2})},     {u"recordingShowsCursor"_qs, true},
        {u"recordingCountdown"_qs, V(std::int64_t{3})}, {u"annotationDrawModifier"_qs, u"control"_qs},
    };
    store.load<RecordingSettings>();
    for (const auto& [key, value] : expected) {
        EXPECT_EQ(defaults.objectForKey(key), value) << key.toStdString();
        EXPECT_EQ(defaults.persistentObjectForKey(key), std::nullopt) << key.toStdString();
    }
    // The other keys answer nothing until written.
    for (const StoredField<RecordingSettings>& field : RecordingSettings::storedFields()) {
        for (const QString& key : field.keys) {
            if (expected.contains(key)) continue;
            EXPECT_EQ(defaults.objectForKey(key), std::nullopt) << key.toStdString();
        }
    }
}

TEST_F(RecordingSettingsTest, TheTableNamesEveryKeyASaveWrites)
{
    const QStringList everyKey{u"recordingFPS"_qs,
                               u"recordingGIFFPS"_qs,
                               u"recordingScale"_qs,
                               u"recordingShowsCursor"_qs,
                               u"recordingCountdown"_qs,
                               u"recordingCaptureSystemAudio"_qs,
                               u"recordingCaptureMic"_qs,
                               u"recordingCameraEnabled"_qs,
                               u"recordingCameraDeviceID"_qs,
                               u"recordingCameraSize"_qs,
                               u"recordingCameraShape"_qs,
                               u"recordingCameraMirrored"_qs,
                               u"recordingCameraBackground"_qs,
                               u"recordingCameraQuality"_qs,
                               u"recording.format"_qs,
                               u"annotationDrawModifier"_qs,
                               u"recording.pinAfterGIF"_qs,
                               u"recording.effects.spotlight"_qs,
                               u"recording.effects.ripple"_qs,
                               u"recording.effects.keyDisplay"_qs,
                               u"recording.effects.dimSpotlight"_qs,
                               u"recording.effects.color"_qs,
                               u"recording.camera.relativeX"_qs,
                               u"recording.camera.relativeY"_qs,
                               u"recording.camera.border"_qs,
                               u"recording.camera.shadow"_qs,
                               u"recording.camera.centerStage"_qs};
    QStringList tableKeys;
    for (const StoredField<RecordingSettings>& field : RecordingSettings::storedFields())
        tableKeys += field.keys;
    EXPECT_EQ(tableKeys, everyKey);

    // A record with every optional part present writes exactly those keys and the framings, keyed by
    // camera.
    store.save(changedRecording());
    QStringList written = everyKey;
    written << u"recording.camera.framing.systemDefault.zoom"_qs
            << u"recording.camera.framing.systemDefault.panX"_qs
            << u"recording.camera.framing.systemDefault.panY"_qs
            << u"recording.camera.framing.usb.cam.zoom"_qs << u"recording.camera.framing.usb.cam.panY"_qs;
    written.sort();
    EXPECT_EQ(defaults.persistentKeys(), written);
}

TEST_F(RecordingSettingsTest, ARecordWithEveryFieldChangedSurvivesASaveAndALoad)
{
    const RecordingSettings changed = changedRecording();
    store.save(changed);
    EXPECT_EQ(SettingsStore(defaults).load<RecordingSettings>(), changed);
    UserDefaults again(defaults.filePath());
    EXPECT_EQ(SettingsStore(again).load<RecordingSettings>(), changed) << "as the next launch reads it";
}

TEST_F(RecordingSettingsTest, ReadsTheFileTheProgramWroteBefore)
{
    WrittenSettingsFile file;
    EXPECT_EQ(file.load<RecordingSettings>(), changedRecording());
}

TEST_F(RecordingSettingsTest, StoredValuesLoadWithTheirFallbacks)
{
    const auto same = [](RecordingSettings&) {};
    const settings_testing::StoredValueCase<RecordingSettings> cases[] = {
        {"unknown annotation modifier", "annotationDrawModifier", u"fn"_qs, same},
        {"known annotation modifier", "annotationDrawModifier", u"option"_qs,
         [](RecordingSettings& s) { s.drawModifier = DoubleTapModifier::option; }},
        {"unknown camera shape", "recordingCameraShape", u"hexagon"_qs, same},
        {"small camera size", "recordingCameraSize", V(std::int64_t{40}),
         [](RecordingSettings& s) { s.cameraSize = 72; }},
        {"camera size", "recordingCameraSize", V(std::int64_t{200}),
         [](RecordingSettings& s) { s.cameraSize = 200; }},
        {"negative camera size", "recordingCameraSize", V(std::int64_t{-3}), same},
        {"camera size as text", "recordingCameraSize", u"100"_qs, same},
        {"empty device identifier", "recordingCameraDeviceID", QString(),
         [](RecordingSettings& s) { s.cameraDeviceID = QString(); }},
        {"largest frame rate", "recordingFPS", V(std::numeric_limits<std::int64_t>::max()),
         [](RecordingSettings& s) { s.fps = 60; }},
        {"frame rate beyond 32 bits", "recordingFPS", V(std::int64_t{1} << 32),
         [](RecordingSettings& s) { s.fps = 60; }},
        {"frame rate too high", "recordingFPS", V(std::int64_t{61}), [](RecordingSettings& s) { s.fps = 60; }},
        {"frame rate offered", "recordingFPS", V(std::int64_t{24}), [](RecordingSettings& s) { s.fps = 24; }},
        {"frame rate zero", "recordingFPS", V(std::int64_t{0}), [](RecordingSettings& s) { s.fps = 1; }},
        {"smallest frame rate", "recordingFPS", V(std::numeric_limits<std::int64_t>::min()),
         [](RecordingSettings& s) { s.fps = 1; }},
    };
    settings_testing::expectStoredValuesLoad<RecordingSettings>(cases);
}

TEST_F(RecordingSettingsTest, ACameraSizeSetBelowTheSmallestBubbleIsKeptAt72)
{
    SettingsRig rig;
    rig.service->set(&RecordingSettings::cameraSize, 10);
    EXPECT_EQ(rig.service->current<RecordingSettings>().cameraSize, 72);
    EXPECT_EQ(rig.reloaded<RecordingSettings>().cameraSize, 72);
    rig.service->set(&RecordingSettings::cameraSize, 0);
    EXPECT_EQ(rig.service->current<RecordingSettings>().cameraSize, 0) << "0 is the automatic size";
}

TEST_F(RecordingSettingsTest, ADeviceSetBackToTheDefaultRemovesItsKey)
{
    store.save(changedRecording());
    RecordingSettings settings = changedRecording();
    settings.cameraDeviceID = std::nullopt;
    store.save(settings);
    EXPECT_EQ(stored("recordingCameraDeviceID"), std::nullopt);
}

TEST_F(RecordingSettingsTest, TheKeysTheRecordingKeptByItselfKeepTheirStoredForm)
{
    struct Case {
        const char* key;
        V stored;
        std::function<bool(const RecordingSettings&)> loaded;
    };
    const std::vector<Case> cases{
        // A switch stored off is apart from one never stored.
        {"recording.effects.ripple", V(true),
         [](const RecordingSettings& s) { return s.effectRipple == true; }},
        {"recording.effects.keyDisplay", V(false),
         [](const RecordingSettings& s) { return s.effectKeyDisplay == false; }},
        // A form the recording read but never wrote stays as it is too.
        {"recording.effects.spotlight", V(std::int64_t{1}),
         [](const RecordingSettings& s) { return s.effectSpotlight == true; }},
    };
    {
        UserDefaults written(defaults.filePath());
        for (const Case& c : cases)
            written.setObject(QString::fromLatin1(c.key), c.stored);
    }
    UserDefaults reopened(defaults.filePath());
    SettingsStore reopenedStore(reopened);
    SettingsService service(reopenedStore);
    for (const Case& c : cases)
        EXPECT_TRUE(c.loaded(service.current<RecordingSettings>())) << c.key;

    // Any change saves the whole record; these keys keep what they held, in the form they held it.
    service.set(&RecordingSettings::fps, 24);
    const UserDefaults reread(defaults.filePath());
    for (const Case& c : cases)
        EXPECT_EQ(reread.persistentObjectForKey(QString::fromLatin1(c.key)), c.stored) << c.key;
    // A kept key never written gains nothing from a save.
    EXPECT_EQ(reread.persistentObjectForKey(u"recording.effects.color"_qs), std::nullopt);
    EXPECT_EQ(reread.persistentObjectForKey(u"recording.format"_qs), std::nullopt);
}

TEST_F(RecordingSettingsTest, CameraFramingsAreKeyedByCamera)
{
    // Camera ids may hold dots; the component is the last part. Stored texts read as numbers; keys
    // that name no component are not framings.
    stash("recording.camera.framing.usb.0-1.zoom", 2.0);
    stash("recording.camera.framing.usb.0-1.panX", V(u"0.5"_qs));
    stash("recording.camera.framing.systemDefault.panY", V(std::int64_t{1}));
    stash("recording.camera.framing.systemDefault.tilt", 3.0);
    stash("recording.camera.framing.nothing", 3.0);
    RecordingSettings settings = store.load<RecordingSettings>();
    EXPECT_EQ(settings.cameraFramings,
              (std::map<QString, RecordingCameraStoredFraming>{
                  {u"usb.0-1"_qs, {.zoom = 2, .panX = 0.5, .panY = std::nullopt}},
                  {u"systemDefault"_qs, {.zoom = std::nullopt, .panX = std::nullopt, .panY = 1}}}));

    // A save writes what changed, leaves what reads the same in its stored form and removes what the
    // record no longer has; keys that are no framing stay.
    settings.cameraFramings.erase(u"systemDefault"_qs);
    settings.cameraFramings[u"usb.0-1"_qs].panY = -0.25;
    settings.cameraFramings[u"cam"_qs] = {.zoom = 1.5, .panX = std::nullopt, .panY = std::nullopt};
    store.save(settings);
    EXPECT_EQ(stored("recording.camera.framing.usb.0-1.zoom"), V(2.0));
    EXPECT_EQ(stored("recording.camera.framing.usb.0-1.panX"), V(u"0.5"_qs));
    EXPECT_EQ(stored("recording.camera.framing.usb.0-1.panY"), V(-0.25));
    EXPECT_EQ(stored("recording.camera.framing.cam.zoom"), V(1.5));
    EXPECT_EQ(stored("recording.camera.framing.systemDefault.panY"), std::nullopt);
    EXPECT_EQ(stored("recording.camera.framing.systemDefault.tilt"), V(3.0));
    EXPECT_EQ(stored("recording.camera.framing.nothing"), V(3.0));
    EXPECT_EQ(store.load<RecordingSettings>().cameraFramings, settings.cameraFramings);
}

TEST_F(RecordingSettingsTest, OnlyAStoredFalseTurnsTheCameraShadowOff)
{
    struct Case {
        std::optional<V> stored;
        bool shadow;
    };
    for (const Case& c : {Case{std::nullopt, true}, Case{V(false), false}, Case{V(true), true},
                          Case{V(u"no"_qs), true}, Case{V(std::int64_t{0}), true}}) {
        if (c.stored)
            stash("recording.camera.shadow", *c.stored);
        else
            defaults.removeObject(u"recording.camera.shadow"_qs);
        EXPECT_EQ(store.load<RecordingSettings>().cameraShadow, c.shadow);
    }
}

// Another area's record.
struct OtherSettings {
    bool on = false;
    bool operator==(const OtherSettings&) const = default;
    static std::span<const StoredField<OtherSettings>> storedFields()
    {
        static const std::vector<StoredField<OtherSettings>> fields{
            stored_field::field<stored_field::Flag>(&OtherSettings::on, "test.other")};
        return fields;
    }
};

TEST_F(RecordingSettingsTest, SubscribersHearOfChangesOfTheRecordOnly)
{
    SettingsRig rig;
    std::vector<std::int64_t> told;
    const Subscription subscription = rig.service->subscribe<RecordingSettings>(
        [&told](const RecordingSettings& previous, const RecordingSettings& current) {
            EXPECT_NE(previous, current);
            told.push_back(current.fps);
        });
    rig.service->set(&RecordingSettings::fps, 24);
    rig.service->set(&RecordingSettings::fps, 24);
    rig.service->set(&OtherSettings::on, true);
    EXPECT_EQ(told, std::vector<std::int64_t>{24})
        << "an edit that changes nothing, or another record, tells nobody";
}

} // namespace
} // namespace tulvo::testing

#include "capturesettings/CaptureDevicePickers.h"

#include "audiorecording/AudioRecordingSettings.h"
#include "fakes/FakeCaptureSettingsRequests.h"
#include "recordingtargets/RecordingSettings.h"
#include "settingswindow/SettingsWindowFixture.h"

#include <QComboBox>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace tulvo {
namespace capture_device_pickers_test {

// The key the device of `kind` is stored under.
QString storedKey(CaptureDeviceKind kind)
{
    return kind == CaptureDeviceKind::audio ? QStringLiteral("audioRecordingInputDeviceID")
                                            : QStringLiteral("recordingCameraDeviceID");
}

QString keyOf(CaptureDeviceKind kind, const char* which)
{
    return (kind == CaptureDeviceKind::audio ? QStringLiteral("capture.audio.input.")
                                             : QStringLiteral("capture.rec.camera.device.")) +
           QLatin1String(which);
}

class CaptureDevicePickersTest : public SettingsWindowFixture,
                                 public ::testing::WithParamInterface<CaptureDeviceKind> {
protected:
    void SetUp() override
    {
        windowDeps = std::make_unique<SettingsWindowDeps>(deps());
        root = std::make_unique<SettingsRootView>(*windowDeps);
    }
    void TearDown() override
    {
        picker.reset();
        cameraSwitch.reset();
        root.reset();
        clock->close();
    }
    CaptureDeviceKind kind() const { return GetParam(); }
    std::optional<QString> stored() const
    {
        return kind() == CaptureDeviceKind::audio ? settings.current<AudioRecordingSettings>().inputDeviceID
                                                  : settings.current<RecordingSettings>().cameraDeviceID;
    }
    void store(std::optional<QString> id)
    {
        if (kind() == CaptureDeviceKind::audio)
            settings.set(&AudioRecordingSettings::inputDeviceID, std::move(id));
        else
            settings.set(&RecordingSettings::cameraDeviceID, std::move(id));
    }
    // A picker that has come on screen and been told `devices`.
    CaptureDevicePicker& shown(std::vector<CaptureDevice> devices)
    {
        picker = std::make_unique<CaptureDevicePicker>(kind(), *root, requests);
        picker->show();
        EXPECT_EQ(requests.deviceAsks.size(), 1u);
        EXPECT_EQ(requests.deviceAsks.front().kind, kind());
        EXPECT_TRUE(requests.answerDevices(std::move(devices)));
        return *picker;
    }
    QStringList entries() const
    {
        QStringList texts;
        for (int index = 0; index < picker->count(); ++index)
            texts << picker->itemText(index);
        return texts;
    }
    QString text(const char* which) const { return texts->string(keyOf(kind(), which)); }
    void choose(int index)
    {
        picker->setCurrentIndex(index);
        Q_EMIT picker->activated(index);
    }

    FakeCaptureSettingsRequests requests;
    std::unique_ptr<SettingsWindowDeps> windowDeps;
    std::unique_ptr<SettingsRootView> root;
    std::unique_ptr<CaptureDevicePicker> picker;
    std::unique_ptr<RecordingCameraEnableSwitch> cameraSwitch;
};

const std::vector<CaptureDevice> kTwoDevices{{QStringLiteral("usb-1"), QStringLiteral("Desk")},
                                             {QStringLiteral("built-in"), QStringLiteral("Laptop")}};

TEST_P(CaptureDevicePickersTest, ListsTheDefaultTheDevicesAndAnUnavailableStoredChoice)
{
    struct Case {
        const char* name;
        std::optional<QString> stored;
        std::vector<CaptureDevice> devices;
        // The device names after the default entry; "!" stands for the unavailable entry.
        QStringList rest;
        int selected;
    };
    const std::vector<CaptureDevice> sameNames{{QStringLiteral("a"), QStringLiteral("USB Device")},
                                               {QStringLiteral("b"), QStringLiteral("USB Device")}};
    const std::vector<Case> cases{
        {"nothing stored", std::nullopt, kTwoDevices, {QStringLiteral("Desk"), QStringLiteral("Laptop")}, 0},
        {"a present device",
         QStringLiteral("built-in"),
         kTwoDevices,
         {QStringLiteral("Desk"), QStringLiteral("Laptop")},
         2},
        {"an unplugged device",
         QStringLiteral("gone"),
         kTwoDevices,
         {QStringLiteral("Desk"), QStringLiteral("Laptop"), QStringLiteral("!")},
         3},
        {"no devices at all", std::nullopt, {}, {}, 0},
        {"no devices, one stored", QStringLiteral("gone"), {}, {QStringLiteral("!")}, 1},
        {"an id that differs only in case",
         QStringLiteral("USB-1"),
         kTwoDevices,
         {QStringLiteral("Desk"), QStringLiteral("Laptop"), QStringLiteral("!")},
         3},
        {"two devices of one name",
         QStringLiteral("b"),
         sameNames,
         {QStringLiteral("USB Device"), QStringLiteral("USB Device")},
         2},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        requests.deviceAsks.clear();
        store(each.stored);
        shown(each.devices);
        QStringList expected{text("default")};
        for (const QString& rest : each.rest)
            expected << (rest == QStringLiteral("!") ? text("unavailable") : rest);
        EXPECT_EQ(entries(), expected);
        EXPECT_EQ(picker->currentIndex(), each.selected);
        EXPECT_EQ(stored(), each.stored) << "showing the picker changes nothing stored";
    }
}

TEST_P(CaptureDevicePickersTest, ChoosingAnEntryStoresItsDeviceAndTheDefaultRemovesTheKey)
{
    const std::vector<CaptureDevice> sameNames{{QStringLiteral("a"), QStringLiteral("USB Device")},
                                               {QStringLiteral("b"), QStringLiteral("USB Device")}};
    const QString key = storedKey(kind());
    store(QStringLiteral("gone"));
    ASSERT_TRUE(defaults.objectForKey(key).has_value());
    shown(sameNames);
    ASSERT_EQ(picker->count(), 4);

    choose(3);
    EXPECT_EQ(stored(), QStringLiteral("gone")) << "the unavailable entry keeps the stored device";
    EXPECT_EQ(picker->currentIndex(), 3);

    choose(2);
    EXPECT_EQ(stored(), QStringLiteral("b"));
    EXPECT_EQ(entries(),
              (QStringList{text("default"), QStringLiteral("USB Device"), QStringLiteral("USB Device")}))
        << "the unavailable entry goes once another is chosen";
    choose(1);
    EXPECT_EQ(stored(), QStringLiteral("a")) << "a device of the same name stores its own identifier";

    choose(0);
    EXPECT_EQ(stored(), std::nullopt);
    EXPECT_FALSE(defaults.objectForKey(key).has_value());
    EXPECT_EQ(picker->currentIndex(), 0);
}

TEST_P(CaptureDevicePickersTest, AsksAgainEachTimeItComesOnScreenAndFollowsTheRecord)
{
    shown(kTwoDevices);
    const std::vector<CaptureDevice> plugged{
        kTwoDevices[0], kTwoDevices[1], {QStringLiteral("new"), QStringLiteral("Headset")}};
    EXPECT_EQ(picker->count(), 3) << "a device plugged in meanwhile is not listed before the next showing";

    picker->hide();
    EXPECT_TRUE(requests.deviceAsks.empty());
    picker->show();
    ASSERT_EQ(requests.deviceAsks.size(), 1u);
    EXPECT_EQ(requests.deviceAsks.front().kind, kind());
    requests.answerDevices(plugged);
    EXPECT_EQ(entries().last(), QStringLiteral("Headset"));
    EXPECT_EQ(picker->devices(), plugged);

    store(QStringLiteral("new"));
    EXPECT_EQ(picker->currentText(), QStringLiteral("Headset")) << "a choice made elsewhere shows";
    store(std::nullopt);
    EXPECT_EQ(picker->currentIndex(), 0);
}

// Two showings ask twice; when the answers come in reverse order, the older one must not replace the
// newer list.
TEST_P(CaptureDevicePickersTest, AnAnswerToAnEarlierAskIsDropped)
{
    picker = std::make_unique<CaptureDevicePicker>(kind(), *root, requests);
    picker->show();
    picker->hide();
    picker->show();
    ASSERT_EQ(requests.deviceAsks.size(), 2u);
    const std::vector<CaptureDevice> newer{{QStringLiteral("n"), QStringLiteral("Newer")}};
    requests.deviceAsks[1].done(newer);
    requests.deviceAsks[0].done({{QStringLiteral("o"), QStringLiteral("Older")}});
    EXPECT_EQ(picker->devices(), newer);
    EXPECT_EQ(entries(), (QStringList{text("default"), QStringLiteral("Newer")}));
}

TEST_P(CaptureDevicePickersTest, AnAnswerAfterThePickerIsGoneIsIgnored)
{
    picker = std::make_unique<CaptureDevicePicker>(kind(), *root, requests);
    picker->show();
    picker.reset();
    ASSERT_TRUE(requests.answerDevices(kTwoDevices)); // the sanitizer catches a use of the freed picker
    EXPECT_EQ(stored(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CaptureDevicePickersTest,
                         ::testing::Values(CaptureDeviceKind::audio, CaptureDeviceKind::video),
                         [](const auto& info) {
                             return info.param == CaptureDeviceKind::audio ? std::string("audio")
                                                                           : std::string("video");
                         });

class RecordingCameraEnableSwitchTest : public CaptureDevicePickersTest {
protected:
    RecordingCameraEnableSwitch& made()
    {
        cameraSwitch = std::make_unique<RecordingCameraEnableSwitch>(*root, requests);
        return *cameraSwitch;
    }
    bool enabled() const { return settings.current<RecordingSettings>().cameraEnabled; }
};

TEST_F(RecordingCameraEnableSwitchTest, TurningOnAsksForTheCameraAndTurnsOffWhenItCannotBeUsed)
{
    for (const bool usable : {true, false}) {
        SCOPED_TRACE(usable);
        settings.set(&RecordingSettings::cameraEnabled, false);
        requests.cameraAsks.clear();
        auto& toggle = made();
        EXPECT_FALSE(toggle.isChecked());
        toggle.click();
        EXPECT_TRUE(enabled()) << "on is written at once";
        EXPECT_TRUE(toggle.isChecked()) << "and stays on while the answer is awaited";
        ASSERT_TRUE(requests.answerCamera(usable));
        EXPECT_EQ(enabled(), usable);
        EXPECT_EQ(toggle.isChecked(), usable);
    }
}

TEST_F(RecordingCameraEnableSwitchTest, TurningOffNeverAsks)
{
    settings.set(&RecordingSettings::cameraEnabled, true);
    auto& toggle = made();
    EXPECT_TRUE(toggle.isChecked());
    toggle.click();
    EXPECT_FALSE(enabled());
    EXPECT_TRUE(requests.cameraAsks.empty());
}

// Off and on again while the first check is out: the first check's "no" comes late and must not turn
// off the switch the second turn stands for; only the latest check decides.
TEST_F(RecordingCameraEnableSwitchTest, ALateAnswerToAnEarlierTurnIsDropped)
{
    struct Case {
        const char* name;
        bool reverse;
        bool firstAnswer;
        bool latestAnswer;
        bool expected;
    };
    for (const Case& each : std::vector<Case>{{"in order, latest yes", false, false, true, true},
                                              {"reversed, latest yes", true, false, true, true},
                                              {"in order, latest no", false, true, false, false},
                                              {"reversed, latest no", true, true, false, false}}) {
        SCOPED_TRACE(each.name);
        settings.set(&RecordingSettings::cameraEnabled, false);
        requests.cameraAsks.clear();
        auto& toggle = made();
        toggle.click();
        toggle.click();
        toggle.click();
        ASSERT_EQ(requests.cameraAsks.size(), 2u);
        auto first = requests.cameraAsks[0];
        auto latest = requests.cameraAsks[1];
        if (each.reverse) {
            latest(each.latestAnswer);
            first(each.firstAnswer);
        } else {
            first(each.firstAnswer);
            latest(each.latestAnswer);
        }
        EXPECT_EQ(enabled(), each.expected);
        EXPECT_EQ(toggle.isChecked(), each.expected);
    }
}

TEST_F(RecordingCameraEnableSwitchTest, FollowsTheRecordAndIgnoresAnAnswerAfterItIsGone)
{
    auto& toggle = made();
    settings.set(&RecordingSettings::cameraEnabled, true);
    EXPECT_TRUE(toggle.isChecked());
    settings.set(&RecordingSettings::cameraEnabled, false);
    toggle.click();
    cameraSwitch.reset();
    ASSERT_TRUE(requests.answerCamera(false)); // the sanitizer catches a use of the freed switch
    EXPECT_TRUE(enabled());
}

} // namespace capture_device_pickers_test
} // namespace tulvo

#include "capturesettings/SettingsAudioPage.h"

#include "audiorecording/AudioRecordingQuality.h"
#include "audiorecording/AudioRecordingSettings.h"
#include "capture/ScreenCaptureSettings.h"
#include "capturesettings/CaptureCardRows.h"
#include "capturesettings/CaptureDevicePickers.h"
#include "capturesettings/CaptureSaveFolderRow.h"
#include "fakes/FakeCaptureSettingsRequests.h"
#include "panelsettings/RenderedLook.h"
#include "recordingtargets/RecordingSettings.h"
#include "settingswindow/SettingsKit.h"
#include "settingswindow/SettingsPageFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <memory>
#include <set>
#include <vector>

namespace tulvo {
namespace settings_audio_page_test {

class SettingsAudioPageTest : public SettingsPageFixture<SettingsAudioPage, FakeCaptureSettingsRequests> {
protected:
    const AudioRecordingSettings& audio() const { return settings.current<AudioRecordingSettings>(); }
    static QStringList entries(const QComboBox& picker)
    {
        QStringList list;
        for (int index = 0; index < picker.count(); ++index)
            list << picker.itemText(index);
        return list;
    }
    QString minutes(int count) const
    {
        return texts->text(QStringLiteral("capture.audio.maxLength.minutes"), count);
    }
    SettingsSwitch* cardSwitch() const
    {
        return page->captureCardRow()->findChild<SettingsSwitch*>(
            QString::fromLatin1(capture_card_rows::kSwitchName));
    }
    bool showsNotSet(const SettingsRow& row) const
    {
        for (QLabel* label : row.findChildren<QLabel*>())
            if (label->text() == text("hotkey.notSet")) return true;
        return false;
    }
};

TEST_F(SettingsAudioPageTest, AFreshInstallationShowsTheDefaults)
{
    auto& shown = open();
    for (SettingsRow* row : {shown.recordShortcutRow(), shown.pauseShortcutRow()}) {
        EXPECT_TRUE(keysShown(*row).isEmpty());
        EXPECT_TRUE(showsNotSet(*row));
    }
    ASSERT_TRUE(cardSwitch());
    EXPECT_TRUE(cardSwitch()->isChecked());
    EXPECT_EQ(shown.inputDevicePicker()->kind(), CaptureDeviceKind::audio);
    EXPECT_EQ(shown.inputDevicePicker()->currentText(), text("capture.audio.input.default"));
    EXPECT_EQ(entries(*shown.qualityPicker()),
              (QStringList{text("audio.quality.voice"), text("audio.quality.standard"),
                           text("audio.quality.high")}));
    EXPECT_EQ(shown.qualityPicker()->currentText(), text("audio.quality.standard"));
    EXPECT_FALSE(shown.systemAudioSwitch()->isChecked());
    EXPECT_EQ(entries(*shown.maxLengthPicker()),
              (QStringList{text("capture.audio.maxLength.off"), minutes(15), minutes(30), minutes(60),
                           minutes(120)}));
    EXPECT_EQ(shown.maxLengthPicker()->currentIndex(), 0);

    EXPECT_EQ(shown.group(SettingsAnchor::captureAudio), shown.optionsGroup());
    EXPECT_EQ(shown.optionsGroup()->rowCount(), 6);
    EXPECT_TRUE(shown.saveFolderRow()->findChild<CaptureSaveFolderPicker*>());
}

TEST_F(SettingsAudioPageTest, EachControlStoresItsChoiceAndFollowsTheRecord)
{
    auto& shown = open();
    choose(*shown.maxLengthPicker(), minutes(30));
    EXPECT_EQ(audio().maxMinutes, 30);
    choose(*shown.maxLengthPicker(), text("capture.audio.maxLength.off"));
    EXPECT_EQ(audio().maxMinutes, 0);
    choose(*shown.qualityPicker(), text("audio.quality.high"));
    EXPECT_EQ(audio().quality, AudioRecordingQuality::high);
    shown.systemAudioSwitch()->click();
    EXPECT_TRUE(audio().capturesSystemAudio);
    cardSwitch()->click();
    EXPECT_FALSE(settings.current<ScreenCaptureSettings>().cardEnabled);

    settings.update<AudioRecordingSettings>([](AudioRecordingSettings& s) {
        s.quality = AudioRecordingQuality::voice;
        s.maxMinutes = 120;
        s.capturesSystemAudio = false;
    });
    settings.set(&ScreenCaptureSettings::cardEnabled, true);
    EXPECT_EQ(shown.qualityPicker()->currentText(), text("audio.quality.voice"));
    EXPECT_EQ(shown.maxLengthPicker()->currentText(), minutes(120));
    EXPECT_FALSE(shown.systemAudioSwitch()->isChecked());
    EXPECT_TRUE(cardSwitch()->isChecked());
}

TEST_F(SettingsAudioPageTest, AMaximumLengthThatIsNoChoiceShowsNoneAndStaysStored)
{
    settings.set(&AudioRecordingSettings::maxMinutes, 45);
    auto& shown = open();
    EXPECT_EQ(shown.maxLengthPicker()->currentIndex(), -1);
    choose(*shown.qualityPicker(), text("audio.quality.voice"));
    EXPECT_EQ(audio().maxMinutes, 45) << "another change of the record leaves it alone";
    EXPECT_EQ(shown.maxLengthPicker()->currentIndex(), -1);
    choose(*shown.maxLengthPicker(), minutes(60));
    EXPECT_EQ(audio().maxMinutes, 60);
}

TEST_F(SettingsAudioPageTest, TheMicrophonePickerListsTheMicrophonesAndStoresTheChoice)
{
    auto& shown = open();
    shown.resize(640, 900);
    shown.show();
    ASSERT_EQ(pageRequests.deviceAsks.size(), 1u);
    EXPECT_EQ(pageRequests.deviceAsks.front().kind, CaptureDeviceKind::audio);
    pageRequests.answerDevices({{QStringLiteral("alsa:usb"), QStringLiteral("USB Microphone")}});
    choose(*shown.inputDevicePicker(), QStringLiteral("USB Microphone"));
    EXPECT_EQ(audio().inputDeviceID, QStringLiteral("alsa:usb"));
    EXPECT_EQ(settings.current<RecordingSettings>().cameraDeviceID, std::nullopt);
}

TEST_F(SettingsAudioPageTest, ShortcutRowsFollowTheRecordAndJumpToTheirShortcut)
{
    auto& shown = open();
    settings.set(&HotkeySettings::audioRecording, GlobalHotkeyBinding{0, GlobalHotkeyBinding::kCommand});
    EXPECT_EQ(keysShown(*shown.recordShortcutRow()), QStringList{QStringLiteral("Ctrl+A")});
    EXPECT_TRUE(showsNotSet(*shown.pauseShortcutRow()));

    struct Case {
        SettingsRow* (SettingsAudioPage::*row)() const;
        const char* id;
    };
    for (const Case& each : {Case{&SettingsAudioPage::recordShortcutRow, "audioRecording"},
                             Case{&SettingsAudioPage::pauseShortcutRow, "audioRecordingPause"}}) {
        SCOPED_TRACE(each.id);
        root->navigator().setSelection(SettingsSection::audio);
        auto* change = (shown.*each.row)()->findChild<QPushButton*>();
        ASSERT_TRUE(change);
        change->click();
        EXPECT_EQ(root->navigator().selection(), SettingsSection::shortcuts);
        EXPECT_EQ(root->navigator().pendingAnchor(), SettingsAnchor::shortcutsGlobal);
        EXPECT_EQ(root->navigator().pendingShortcutID(), QString::fromLatin1(each.id));
    }
}

TEST_F(SettingsAudioPageTest, EveryControlIsReachedWithTabAndDrawsInBothLooks)
{
    SettingsWindowController controller(deps());
    for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        auto& shown = openInLook(controller, mode, QSize(620, 820));
        pageRequests.answerDevices({{QStringLiteral("alsa:usb"), QStringLiteral("USB Microphone")}});

        const std::vector<QWidget*> wanted{shown.saveFolderRow()->findChild<CaptureSaveFolderPicker*>(),
                                           cardSwitch(),
                                           shown.inputDevicePicker(),
                                           shown.qualityPicker(),
                                           shown.systemAudioSwitch(),
                                           shown.maxLengthPicker()};
        expectReachedWithTab(shown.recordShortcutRow(), wanted);
        shown.qualityPicker()->setFocus(Qt::TabFocusReason);
        grabInLook(shown, mode == AppearanceMode::dark, QStringLiteral("audio-settings"));
    }
}

} // namespace settings_audio_page_test
} // namespace tulvo

#include "capturesettings/SettingsRecordingPage.h"

#include "capturesettings/CaptureDevicePickers.h"
#include "capturesettings/RecordingDefaultControls.h"
#include "fakes/FakeCaptureSettingsRequests.h"
#include "panelsettings/RenderedLook.h"
#include "presentation/PresentationSettings.h"
#include "presentationsettings/PresentationSettingsPage.h"
#include "recordingtargets/RecordingSettings.h"
#include "settingswindow/SettingsKit.h"
#include "settingswindow/SettingsPageFixture.h"
#include "settingswindow/SettingsPermissionBanner.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSlider>

#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace tulvo {
namespace settings_recording_page_test {

using Effect = RecordingEffectsController::Effect;

constexpr BuildTarget kAppStore{BuildProduct::tulvo, BuildChannel::appStore};

class SettingsRecordingPageTest
    : public SettingsPageFixture<SettingsRecordingPage, FakeCaptureSettingsRequests> {
protected:
    static std::vector<std::pair<qlonglong, QString>> entries(const QComboBox& picker)
    {
        std::vector<std::pair<qlonglong, QString>> all;
        for (int index = 0; index < picker.count(); ++index)
            all.emplace_back(picker.itemData(index).toLongLong(), picker.itemText(index));
        return all;
    }
    const RecordingSettings& recording() const { return settings.current<RecordingSettings>(); }
    QString customSize(int points) const
    {
        return texts->text(QStringLiteral("record.camera.size.custom"), points);
    }
};

TEST_F(SettingsRecordingPageTest, AFreshInstallationShowsTheDefaults)
{
    auto& shown = open();
    EXPECT_EQ(shown.frameRatePicker()->currentText(), QStringLiteral("30 fps"));
    EXPECT_EQ(shown.gifFrameRatePicker()->currentText(), QStringLiteral("10 fps"));
    EXPECT_EQ(shown.scalePicker()->selection(), std::optional<int>(0));
    EXPECT_EQ(shown.scalePicker()->segment(0)->text(), QStringLiteral("High resolution (2x)"));
    EXPECT_TRUE(shown.cursorSwitch()->isChecked());
    EXPECT_EQ(shown.countdownPicker()->currentText(), QStringLiteral("3 s"));
    EXPECT_FALSE(shown.systemAudioSwitch()->isChecked());
    EXPECT_FALSE(shown.microphoneSwitch()->isChecked());
    ASSERT_TRUE(shown.drawModifierPicker());
    EXPECT_EQ(shown.drawModifierPicker()->currentData().toInt(), int(DoubleTapModifier::control));
    EXPECT_FALSE(shown.cameraSwitch()->isChecked());
    EXPECT_EQ(shown.cameraDevicePicker()->kind(), CaptureDeviceKind::video);
    EXPECT_EQ(shown.cameraDevicePicker()->selection(), std::nullopt);
    EXPECT_EQ(shown.cameraShapePicker()->selection(), std::optional<int>(int(RecordingCameraShape::circle)));
    EXPECT_EQ(entries(*shown.cameraSizePicker()),
              (std::vector<std::pair<qlonglong, QString>>{{0, text("record.camera.size.auto")},
                                                          {120, text("record.camera.size.small")},
                                                          {160, text("record.camera.size.medium")},
                                                          {220, text("record.camera.size.large")}}));
    EXPECT_EQ(shown.cameraSizePicker()->currentIndex(), 0);
    EXPECT_FALSE(shown.cameraMirrorSwitch()->isChecked());
    EXPECT_EQ(shown.cameraBackgroundPicker()->currentData().toInt(), int(RecordingCameraBackground::none));
    EXPECT_EQ(shown.cameraQualityPicker()->currentData().toInt(), int(RecordingCameraQuality::hd720));
    EXPECT_EQ(shown.recordingFormatPicker()->format(), RecordingFormat::mp4);
    EXPECT_EQ(shown.permissionBanner()->permission(), TulvoSystemPermission::screenRecording);
    EXPECT_EQ(shown.group(SettingsAnchor::captureRecording), shown.recordingGroup());
    EXPECT_EQ(shown.group(SettingsAnchor::captureCamera), shown.cameraGroup());
    EXPECT_EQ(shown.cameraGroup()->rowCount(), 7);
    EXPECT_EQ(pageRequests.presentationChanges, 0) << "showing the page tells presentation mode nothing";
}

TEST_F(SettingsRecordingPageTest, TheScreenCaptureBannerTakesNoRoomWhileCaptureIsGranted)
{
    for (bool granted : {false, true}) {
        permissionPlatform->screenCapture = granted;
        auto& shown = open();
        shown.resize(640, 900);
        shown.show();
        ASSERT_EQ(shown.column()->layout()->itemAt(0)->widget(), shown.permissionBanner());
        EXPECT_EQ(shown.permissionBanner()->isVisible(), !granted) << granted;
    }
}

TEST_F(SettingsRecordingPageTest, TheSizePickerAddsTheStoredCustomSizeUntilAPresetIsChosen)
{
    settings.set(&RecordingSettings::cameraSize, 160);
    EXPECT_EQ(open().cameraSizePicker()->count(), 4);
    EXPECT_EQ(page->cameraSizePicker()->currentText(), text("record.camera.size.medium"));

    settings.set(&RecordingSettings::cameraSize, 200);
    auto& shown = open();
    ASSERT_EQ(shown.cameraSizePicker()->count(), 5);
    EXPECT_EQ(shown.cameraSizePicker()->itemText(4), customSize(200));
    EXPECT_EQ(shown.cameraSizePicker()->currentIndex(), 4);

    choose(*shown.cameraSizePicker(), text("record.camera.size.large"));
    EXPECT_EQ(recording().cameraSize, 220);
    EXPECT_EQ(shown.cameraSizePicker()->count(), 4);
    EXPECT_EQ(shown.cameraSizePicker()->currentText(), text("record.camera.size.large"));

    // The bubble resized while the page is open: the custom entry comes back, selected.
    settings.set(&RecordingSettings::cameraSize, 260);
    ASSERT_EQ(shown.cameraSizePicker()->count(), 5);
    EXPECT_EQ(shown.cameraSizePicker()->currentText(), customSize(260));
    choose(*shown.cameraSizePicker(), text("record.camera.size.auto"));
    EXPECT_EQ(recording().cameraSize, 0);
    EXPECT_EQ(shown.cameraSizePicker()->count(), 4);
}

TEST_F(SettingsRecordingPageTest, AStoredSizeBelowTheSmallestBubbleLoadsAs72)
{
    struct Case {
        std::int64_t stored;
        std::int64_t shown;
        int entries;
    };
    for (const Case& c :
         {Case{50, 72, 5}, Case{1, 72, 5}, Case{72, 72, 5}, Case{-5, 0, 4}, Case{120, 120, 4}}) {
        defaults.setInteger(QStringLiteral("recordingCameraSize"), c.stored);
        SettingsStore reloadedStore{defaults};
        SettingsService reloaded{reloadedStore};
        auto& shown = open(BuildTarget::tulvoDirect, &reloaded);
        EXPECT_EQ(shown.cameraSizePicker()->count(), c.entries) << c.stored;
        EXPECT_EQ(shown.cameraSizePicker()->currentData().toLongLong(), c.shown) << c.stored;
        if (c.entries == 5) {
            EXPECT_EQ(shown.cameraSizePicker()->currentText(), customSize(int(c.shown)));
        }
        page.reset();
        root.reset();
    }
}

TEST_F(SettingsRecordingPageTest, AStoredValueThatIsNoChoiceShowsNoItemAndIsNotRewritten)
{
    settings.update<RecordingSettings>([](RecordingSettings& s) {
        s.fps = 25;
        s.gifFPS = 12;
        s.scale = 3;
        s.countdown = 4;
    });
    auto& shown = open();
    EXPECT_EQ(shown.frameRatePicker()->currentIndex(), -1);
    EXPECT_EQ(shown.gifFrameRatePicker()->currentIndex(), -1);
    EXPECT_EQ(shown.scalePicker()->selection(), std::nullopt);
    EXPECT_EQ(shown.countdownPicker()->currentIndex(), -1);
    EXPECT_EQ(recording().fps, 25);
    EXPECT_EQ(recording().gifFPS, 12);
    EXPECT_EQ(recording().scale, 3);
    EXPECT_EQ(recording().countdown, 4);

    choose(*shown.frameRatePicker(), QStringLiteral("24 fps"));
    EXPECT_EQ(recording().fps, 24);
    shown.scalePicker()->segment(1)->click();
    EXPECT_EQ(recording().scale, 1);
    EXPECT_EQ(shown.scalePicker()->selection(), std::optional<int>(1));
}

TEST_F(SettingsRecordingPageTest, EachControlWritesItsField)
{
    auto& shown = open();
    choose(*shown.frameRatePicker(), QStringLiteral("60 fps"));
    choose(*shown.gifFrameRatePicker(), QStringLiteral("25 fps"));
    shown.scalePicker()->segment(1)->click();
    shown.cursorSwitch()->click();
    choose(*shown.countdownPicker(), text("capture.rec.countdown.off"));
    shown.systemAudioSwitch()->click();
    shown.microphoneSwitch()->click();
    choose(*shown.drawModifierPicker(), doubleTapLabel(DoubleTapModifier::option, *texts));
    shown.cameraShapePicker()->segment(int(RecordingCameraShape::wide))->click();
    choose(*shown.cameraSizePicker(), text("record.camera.size.small"));
    shown.cameraMirrorSwitch()->click();
    choose(*shown.cameraBackgroundPicker(), text("record.camera.background.blur"));
    choose(*shown.cameraQualityPicker(), text("record.camera.quality.hd1080"));
    shown.recordingFormatPicker()->formatSegment(RecordingFormat::gif)->click();
    shown.effectToggle(Effect::keyDisplay)->click();
    shown.colorSwatches()->button(RecordingEffectColor::red)->click();

    const RecordingSettings& s = recording();
    EXPECT_EQ(s.fps, 60);
    EXPECT_EQ(s.gifFPS, 25);
    EXPECT_EQ(s.scale, 1);
    EXPECT_FALSE(s.showsCursor);
    EXPECT_EQ(s.countdown, 0);
    EXPECT_TRUE(s.capturesSystemAudio);
    EXPECT_TRUE(s.capturesMic);
    EXPECT_EQ(s.drawModifier, DoubleTapModifier::option);
    EXPECT_EQ(s.cameraShape, RecordingCameraShape::wide);
    EXPECT_EQ(s.cameraSize, 120);
    EXPECT_TRUE(s.cameraMirrored);
    EXPECT_EQ(s.cameraBackground, RecordingCameraBackground::blur);
    EXPECT_EQ(s.cameraQuality, RecordingCameraQuality::hd1080);
    EXPECT_EQ(s.format, QStringLiteral("gif")) << "the format the next recording reads";
    EXPECT_EQ(RecordingFormats::loadPreferred(s), RecordingFormat::gif);
    EXPECT_EQ(s.effectKeyDisplay, true);
    EXPECT_EQ(s.effectColor, QStringLiteral("red"));
    EXPECT_FALSE(s.cameraEnabled) << "the camera is switched by its own switch only";
}

TEST_F(SettingsRecordingPageTest, TheSpotlightRadiusRowStoresAndTellsPresentationMode)
{
    auto& shown = open();
    auto* slider = shown.spotlightRadiusRow()->findChild<QSlider*>();
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->value(), 150);
    slider->setValue(240);
    EXPECT_DOUBLE_EQ(settings.current<PresentationSettings>().spotlightRadius.value_or(0), 240);
    EXPECT_EQ(pageRequests.presentationChanges, 1);
}

TEST_F(SettingsRecordingPageTest, TheDrawingKeyDescriptionAddsThePermissionLineForAnyKey)
{
    const QString plain = text("shortcuts.annotateModifier.desc");
    const QString withPermission = plain + u'\n' + text("shortcuts.doubleTapOpen.permission");
    for (DoubleTapModifier modifier : kAllDoubleTapModifiers)
        EXPECT_EQ(SettingsRecordingPage::annotateModifierDescription(modifier, *texts),
                  modifier == DoubleTapModifier::off ? plain : withPermission)
            << int(modifier);

    auto& shown = open();
    EXPECT_EQ(shown.drawModifierRow()->descriptionLabel()->text(), withPermission);
    choose(*shown.drawModifierPicker(), doubleTapLabel(DoubleTapModifier::off, *texts));
    EXPECT_EQ(recording().drawModifier, DoubleTapModifier::off);
    EXPECT_EQ(shown.drawModifierRow()->descriptionLabel()->text(), plain);
}

TEST_F(SettingsRecordingPageTest, FieldsChangedElsewhereShowWhileThePageIsOpen)
{
    auto& shown = open();
    SettingsRow* before = shown.shortcutRow();
    settings.update<RecordingSettings>([](RecordingSettings& s) {
        s.fps = 24;
        s.gifFPS = 30;
        s.scale = 1;
        s.showsCursor = false;
        s.countdown = 5;
        s.drawModifier = DoubleTapModifier::off;
        s.cameraShape = RecordingCameraShape::classic;
        s.cameraSize = 200;
        s.cameraMirrored = true;
        s.cameraBackground = RecordingCameraBackground::remove;
        s.cameraQuality = RecordingCameraQuality::hd1080;
    });
    EXPECT_EQ(shown.frameRatePicker()->currentText(), QStringLiteral("24 fps"));
    EXPECT_EQ(shown.gifFrameRatePicker()->currentText(), QStringLiteral("30 fps"));
    EXPECT_EQ(shown.scalePicker()->selection(), std::optional<int>(1));
    EXPECT_FALSE(shown.cursorSwitch()->isChecked());
    EXPECT_EQ(shown.countdownPicker()->currentText(), QStringLiteral("5 s"));
    EXPECT_EQ(shown.drawModifierPicker()->currentData().toInt(), int(DoubleTapModifier::off));
    EXPECT_EQ(shown.drawModifierRow()->descriptionLabel()->text(), text("shortcuts.annotateModifier.desc"));
    EXPECT_EQ(shown.cameraShapePicker()->selection(), std::optional<int>(int(RecordingCameraShape::classic)));
    EXPECT_EQ(shown.cameraSizePicker()->currentText(), customSize(200));
    EXPECT_TRUE(shown.cameraMirrorSwitch()->isChecked());
    EXPECT_EQ(shown.cameraBackgroundPicker()->currentData().toInt(), int(RecordingCameraBackground::remove));
    EXPECT_EQ(shown.cameraQualityPicker()->currentData().toInt(), int(RecordingCameraQuality::hd1080));
    EXPECT_EQ(shown.shortcutRow(), before) << "the shortcut did not change";

    // The user-default controls keep what they showed when the page was made.
    settings.update<RecordingSettings>([](RecordingSettings& s) {
        s.format = QStringLiteral("gif");
        s.effectSpotlight = true;
        s.effectColor = QStringLiteral("green");
    });
    EXPECT_EQ(shown.recordingFormatPicker()->format(), RecordingFormat::mp4);
    EXPECT_FALSE(shown.effectToggle(Effect::spotlight)->isChecked());
    EXPECT_EQ(shown.colorSwatches()->selection(), RecordingEffectColor::yellow);
}

TEST_F(SettingsRecordingPageTest, TheShortcutRowFollowsTheBindingAndJumpsToTheRecordingShortcut)
{
    auto& shown = open();
    const auto shownTexts = [&] {
        QStringList all;
        for (KeyCapsule* capsule : shown.shortcutRow()->findChildren<KeyCapsule*>())
            all.append(capsule->text());
        for (QLabel* label : shown.shortcutRow()->findChildren<QLabel*>())
            all.append(label->text());
        return all;
    };
    EXPECT_FALSE(shownTexts().contains(text("hotkey.notSet")));

    settings.set(&HotkeySettings::recording, std::nullopt);
    EXPECT_TRUE(shownTexts().contains(text("hotkey.notSet")));
    EXPECT_TRUE(shown.shortcutRow()->findChildren<KeyCapsule*>().isEmpty());

    settings.set(&HotkeySettings::recording, GlobalHotkeyBinding{35, GlobalHotkeyBinding::kCommand});
    EXPECT_TRUE(shownTexts().contains(QStringLiteral("Ctrl+P")));

    settings.set(&HotkeySettings::recording, std::nullopt);
    const auto buttons = shown.shortcutRow()->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 1);
    buttons.front()->click();
    mainQueue->runPending();
    EXPECT_EQ(root->navigator().selection(), SettingsSection::shortcuts);
    EXPECT_EQ(root->navigator().pendingShortcutID(), QStringLiteral("recording"));
    EXPECT_EQ(root->navigator().pendingAnchor(), SettingsAnchor::shortcutsGlobal);
}

TEST_F(SettingsRecordingPageTest, TheChannelDecidesTheKeystrokeEffectAndTheDrawingKeyRow)
{
    struct Case {
        BuildTarget target;
        std::vector<Effect> toggles;
        bool drawingRow;
    };
    const Case cases[] = {
        {BuildTarget::tulvoDirect,
         {Effect::spotlight, Effect::ripple, Effect::keyDisplay, Effect::dimSpotlight},
         true},
        {kAppStore, {Effect::spotlight, Effect::ripple, Effect::dimSpotlight}, false},
    };
    for (const Case& c : cases) {
        settings.set(&RecordingSettings::effectKeyDisplay, true);
        auto& shown = open(c.target);
        std::vector<Effect> inRow;
        QLayout* row = shown.effectToggle(Effect::spotlight)->parentWidget()->layout();
        for (int index = 0; index < row->count(); ++index)
            if (auto* toggle = qobject_cast<RecordingEffectDefaultToggle*>(row->itemAt(index)->widget()))
                inRow.push_back(toggle->effect());
        EXPECT_EQ(inRow, c.toggles);
        EXPECT_EQ(shown.drawModifierPicker() != nullptr, c.drawingRow);
        EXPECT_EQ(shown.drawModifierRow() != nullptr, c.drawingRow);
        // Output 6, behaviour 4, overlays 3 and the drawing key where offered.
        EXPECT_EQ(shown.recordingGroup()->rowCount(), c.drawingRow ? 14 : 13);
        if (c.drawingRow) continue;
        for (Effect effect : c.toggles)
            shown.effectToggle(effect)->click();
        EXPECT_EQ(recording().effectKeyDisplay, true) << "a build without the effect leaves its field alone";
    }
}

TEST_F(SettingsRecordingPageTest, EveryControlIsReachedWithTab)
{
    auto& shown = open();
    shown.resize(640, 1800);
    shown.show();
    QApplication::setActiveWindow(&shown);
    std::vector<QWidget*> wanted{
        shown.frameRatePicker(),     shown.gifFrameRatePicker(),
        shown.cursorSwitch(),        shown.countdownPicker(),
        shown.systemAudioSwitch(),   shown.microphoneSwitch(),
        shown.drawModifierPicker(),  shown.cameraSwitch(),
        shown.cameraDevicePicker(),  shown.cameraSizePicker(),
        shown.cameraMirrorSwitch(),  shown.cameraBackgroundPicker(),
        shown.cameraQualityPicker(), shown.spotlightRadiusRow()->findChild<QSlider*>()};
    for (int index = 0; index < 2; ++index) {
        wanted.push_back(shown.scalePicker()->segment(index));
        wanted.push_back(shown.recordingFormatPicker()->segment(index));
    }
    for (int index = 0; index < 4; ++index)
        wanted.push_back(shown.cameraShapePicker()->segment(index));
    for (Effect effect : RecordingEffectsController::offered(BuildTarget::tulvoDirect))
        wanted.push_back(shown.effectToggle(effect));
    for (RecordingEffectColor color : allCases<RecordingEffectColor>())
        wanted.push_back(shown.colorSwatches()->button(color));
    expectReachedWithTab(shown.frameRatePicker(), wanted);
}

TEST_F(SettingsRecordingPageTest, TheShortcutRowMadeAnewKeepsItsPlaceInTheTabOrder)
{
    auto& shown = open();
    shown.resize(640, 1800);
    shown.show();
    // The controls that take the keyboard, in Tab order from the page itself.
    const auto tabOrder = [&] {
        std::vector<QWidget*> order;
        for (QWidget* at = shown.nextInFocusChain(); at && at != &shown; at = at->nextInFocusChain())
            if ((at->focusPolicy() & Qt::TabFocus) && at->isVisibleTo(&shown)) order.push_back(at);
        return order;
    };
    const auto position = [&](QWidget* widget) {
        const std::vector<QWidget*> order = tabOrder();
        return std::ranges::find(order, widget) - order.begin();
    };
    const auto changeButton = [&] { return shown.shortcutRow()->findChild<QPushButton*>(); };
    QWidget* saveFolder = shown.saveFolderRow()->control();
    ASSERT_TRUE(changeButton());
    EXPECT_EQ(position(changeButton()) + 1, position(saveFolder));

    settings.set(&HotkeySettings::recording, GlobalHotkeyBinding{35, GlobalHotkeyBinding::kCommand});
    // The new row shows on the next turn of the event loop; the old one goes.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(changeButton());
    EXPECT_EQ(position(changeButton()) + 1, position(saveFolder)) << "the new row's button is not at the end";
    EXPECT_LT(position(saveFolder), position(shown.frameRatePicker()));
}

TEST_F(SettingsRecordingPageTest, DrawsInTheLightAndTheDarkLook)
{
    SettingsWindowController controller(deps({Feature::settingsWindow, Feature::screenRecording}));
    settings.set(&RecordingSettings::cameraSize, 200);
    for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        auto& shown = openInLook(controller, mode, QSize(640, 1900));
        shown.cameraShapePicker()->segment(1)->setFocus(Qt::TabFocusReason);
        grabInLook(shown, mode == AppearanceMode::dark, QStringLiteral("recording-settings"));
    }
}

} // namespace settings_recording_page_test
} // namespace tulvo

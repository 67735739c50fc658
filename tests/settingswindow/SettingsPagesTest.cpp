#include "SettingsWindowFixture.h"

#include "hotkeys/HotkeyRecorderWidget.h"
#include "platform/SyntheticEvents.h"
#include "interfacesettings/LookSettings.h"
#include "multimedia/SoundSettings.h"
#include "settingswindow/GeneralSettings.h"
#include "settingswindow/SettingsAppearancePickers.h"
#include "settingswindow/SettingsKit.h"
#include "settingswindow/SettingsPages.h"
#include "settingswindow/SettingsPermissionsSheet.h"
#include "settingswindow/SettingsShortcutsPage.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QListWidget>
#include <QTest>

namespace tulvo {

class SettingsPagesTest : public SettingsWindowFixture {
protected:
    void makeRoot(FeatureSet features = {Feature::settingsWindow, Feature::pinning, Feature::pasteQueue},
                  BuildTarget target = BuildTarget::tulvoDirect)
    {
        windowDeps = std::make_unique<SettingsWindowDeps>(deps(features, target));
        root = std::make_unique<SettingsRootView>(*windowDeps);
        registerSettingsPages(*root);
        root->resize(700, 580);
        root->show();
    }
    template <typename Page> Page* open(SettingsSection section)
    {
        root->navigator().setSelection(section);
        return qobject_cast<Page*>(root->currentPage());
    }

    std::unique_ptr<SettingsWindowDeps> windowDeps;
    std::unique_ptr<SettingsRootView> root;
};

TEST_F(SettingsPagesTest, GeneralControlsWriteTheirSettingsAndFollowChangesElsewhere)
{
    makeRoot();
    auto* page = open<SettingsGeneralPage>(SettingsSection::general);
    ASSERT_NE(page, nullptr);
    const bool before = settings.current<GeneralSettings>().launchAtLogin;
    QTest::mouseClick(page->launchAtLoginSwitch(), Qt::LeftButton);
    EXPECT_EQ(settings.current<GeneralSettings>().launchAtLogin, !before);

    page->accentPicker()->button(AccentColor::amber)->click();
    EXPECT_EQ(settings.current<LookSettings>().accentColor, AccentColor::amber);
    page->appearancePicker()->button(AppearanceMode::dark)->click();
    EXPECT_EQ(settings.current<LookSettings>().appearanceMode, AppearanceMode::dark);

    settings.set(&SoundSettings::playSoundOnCopy, true);
    EXPECT_TRUE(page->playSoundSwitch()->isChecked());
    settings.update<LookSettings>([](LookSettings& s) { s.appearanceMode = AppearanceMode::light; });
    EXPECT_EQ(page->appearancePicker()->selection(), AppearanceMode::light);
    EXPECT_TRUE(page->appearancePicker()->button(AppearanceMode::light)->isChecked());
    EXPECT_FALSE(page->appearancePicker()->button(AppearanceMode::dark)->isChecked());
}

TEST_F(SettingsPagesTest, GeneralOffersOnlyTheLanguagesWhoseTablesShip)
{
    makeRoot();
    auto* page = open<SettingsGeneralPage>(SettingsSection::general);
    ASSERT_NE(page, nullptr);
    QStringList offered;
    for (int i = 0; i < page->languageMenu()->count(); ++i)
        offered << AppLanguage(AppLanguage::Value(page->languageMenu()->itemData(i).toInt())).id();
    QStringList expected{QStringLiteral("system"), QStringLiteral("en")};
    for (const AppLanguage& language : AppLanguage::allCases()) {
        if (language != AppLanguage::system && language != AppLanguage::en &&
            texts->tableFilePath(language.resolved()))
            expected << language.id();
    }
    EXPECT_EQ(offered, expected);
}

TEST_F(SettingsPagesTest, SiblingProductsHaveNoAccentOrStartupRows)
{
    makeRoot({Feature::settingsWindow}, BuildTarget::zembraDirect);
    auto* page = open<SettingsGeneralPage>(SettingsSection::general);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->accentPicker(), nullptr);
    EXPECT_EQ(page->showAtStartupSwitch(), nullptr);
    EXPECT_EQ(page->group(SettingsAnchor::generalBehavior)->rowCount(), 1);
}

TEST_F(SettingsPagesTest, DoubleTapConflictKeepsTheFieldAndOffNeverConflicts)
{
    makeRoot();
    auto* page = open<SettingsShortcutsPage>(SettingsSection::shortcuts);
    ASSERT_NE(page, nullptr);
    page->pickDoubleTap(false, DoubleTapModifier::command);
    EXPECT_EQ(settings.current<HotkeySettings>().doubleTapModifier, DoubleTapModifier::command);
    EXPECT_FALSE(page->conflictMessage());

    page->pickDoubleTap(true, DoubleTapModifier::command);
    EXPECT_EQ(settings.current<HotkeySettings>().pinFirstItemDoubleTapModifier, DoubleTapModifier::off);
    ASSERT_TRUE(page->conflictMessage());
    EXPECT_TRUE(
        page->conflictMessage()->contains(texts->string(QStringLiteral("shortcuts.doubleTapOpen.title"))));
    EXPECT_EQ(page->doubleTapPinPicker()->currentData().toInt(), int(DoubleTapModifier::off));
    page->dismissConflict();
    EXPECT_FALSE(page->conflictMessage());

    page->pickDoubleTap(true, DoubleTapModifier::off);
    page->pickDoubleTap(false, DoubleTapModifier::off);
    EXPECT_FALSE(page->conflictMessage());
    EXPECT_EQ(settings.current<HotkeySettings>().doubleTapModifier, DoubleTapModifier::off);
    EXPECT_EQ(settings.current<HotkeySettings>().pinFirstItemDoubleTapModifier, DoubleTapModifier::off);
    // A permission line joins the description only while a modifier is chosen.
    const QString permissionLine = texts->string(QStringLiteral("shortcuts.doubleTapPin.permission"));
    auto* pinRow = qobject_cast<SettingsRow*>(page->doubleTapPinPicker()->parentWidget());
    ASSERT_NE(pinRow, nullptr);
    EXPECT_FALSE(pinRow->descriptionLabel()->text().contains(permissionLine));
    page->pickDoubleTap(true, DoubleTapModifier::option);
    EXPECT_EQ(settings.current<HotkeySettings>().pinFirstItemDoubleTapModifier, DoubleTapModifier::option);
    EXPECT_TRUE(pinRow->descriptionLabel()->text().contains(permissionLine));
}

TEST_F(SettingsPagesTest, ACombinationAnotherShortcutHoldsIsRefused)
{
    makeRoot();
    auto* page = open<SettingsShortcutsPage>(SettingsSection::shortcuts);
    ASSERT_NE(page, nullptr);
    const GlobalHotkeyBinding ctrlShiftV{9, GlobalHotkeyBinding::kCommand | GlobalHotkeyBinding::kShift};
    const GlobalHotkeyBinding ctrlShiftP{35, GlobalHotkeyBinding::kCommand | GlobalHotkeyBinding::kShift};
    page->recordBinding(QStringLiteral("openPanel"), ctrlShiftV);
    ASSERT_EQ(settings.current<HotkeySettings>().openPanel, ctrlShiftV);

    page->recordBinding(QStringLiteral("pinFirstItem"), ctrlShiftV);
    EXPECT_NE(settings.current<HotkeySettings>().pinFirstItem, ctrlShiftV);
    ASSERT_TRUE(page->conflictMessage());
    EXPECT_TRUE(
        page->conflictMessage()->contains(texts->string(QStringLiteral("shortcuts.openPanel.title"))));
    EXPECT_NE(page->recorder(QStringLiteral("pinFirstItem"))->recorder().binding(), ctrlShiftV);
    page->dismissConflict();

    page->recordBinding(QStringLiteral("pinFirstItem"), ctrlShiftP);
    EXPECT_EQ(settings.current<HotkeySettings>().pinFirstItem, ctrlShiftP);
    // Clearing never conflicts, even when another shortcut is cleared too.
    page->recordBinding(QStringLiteral("pasteQueue"), std::nullopt);
    page->recordBinding(QStringLiteral("openPanel"), std::nullopt);
    EXPECT_FALSE(page->conflictMessage());
    EXPECT_FALSE(settings.current<HotkeySettings>().openPanel);
}

TEST_F(SettingsPagesTest, AShortcutTheDesktopRefusedSaysSoInItsRow)
{
    makeRoot();
    auto* page = open<SettingsShortcutsPage>(SettingsSection::shortcuts);
    ASSERT_NE(page, nullptr);
    const GlobalHotkeyBinding taken{9, GlobalHotkeyBinding::kCommand | GlobalHotkeyBinding::kShift};
    grabbing.answer({taken.keyCode, taken.carbonModifiers}, HotKeyGrabResult::refused);
    const QString refused = texts->string(QStringLiteral("hotkey.refused"));
    EXPECT_FALSE(page->row(QStringLiteral("openPanel"))->descriptionLabel()->text().contains(refused));
    settings.update<HotkeySettings>([&](HotkeySettings& s) { s.openPanel = taken; });
    hotkeys.registerFromSettings(settings.current<HotkeySettings>());
    EXPECT_TRUE(page->row(QStringLiteral("openPanel"))->descriptionLabel()->text().contains(refused));
}

// While a row records, the program lets go of its own grabs: the keys of another shortcut reach the
// recorder, which refuses them with the alert, instead of running that shortcut's action. Recording
// over, the grabs are back.
TEST_F(SettingsPagesTest, TheKeysOfAnotherShortcutReachTheRecorderAndAreRefused)
{
    settings.update<HotkeySettings>([](HotkeySettings& s) {
        s.openPanel = HotkeySettings::kDefaultOpenPanelHotkey;
        s.pinFirstItem.reset();
    });
    hotkeys.registerFromSettings(settings.current<HotkeySettings>());
    makeRoot();
    auto* page = open<SettingsShortcutsPage>(SettingsSection::shortcuts);
    ASSERT_NE(page, nullptr);
    const auto openPanel = static_cast<std::uint32_t>(HotkeyAction::openPanel);
    ASSERT_TRUE(grabbing.held().contains(openPanel));
    HotkeyRecorder& pin = page->recorder(QStringLiteral("pinFirstItem"))->recorder();

    pin.click();
    ASSERT_TRUE(pin.isRecording());
    // The desktop hands Ctrl+Shift+V to a grab that holds it, else to the window with the keyboard.
    EXPECT_FALSE(grabbing.press(openPanel)) << "the open shortcut took the keys being recorded";
    const GlobalHotkeyBinding ctrlShiftV = HotkeySettings::kDefaultOpenPanelHotkey;
    EXPECT_TRUE(pin.keyDown(std::uint16_t(ctrlShiftV.keyCode), KeyFlags::command | KeyFlags::shift));
    ASSERT_TRUE(page->conflictMessage());
    EXPECT_TRUE(
        page->conflictMessage()->contains(texts->string(QStringLiteral("shortcuts.openPanel.title"))));
    EXPECT_FALSE(settings.current<HotkeySettings>().pinFirstItem);
    EXPECT_FALSE(pin.isRecording());
    EXPECT_TRUE(grabbing.held().contains(openPanel));
    EXPECT_TRUE(grabbing.press(openPanel));
    page->dismissConflict();

    // A page closed while it records gives the grabs back too.
    pin.click();
    ASSERT_TRUE(grabbing.held().empty());
    root.reset();
    EXPECT_TRUE(grabbing.held().contains(openPanel));
}

// Settings written elsewhere may give two shortcuts the same keys: the one left without them says
// which shortcut holds them; the page itself refuses the same keys also when stored with bits beyond
// the modifiers.
TEST_F(SettingsPagesTest, AShortcutWhoseKeysAnotherHoldsNamesItInItsRow)
{
    makeRoot();
    auto* page = open<SettingsShortcutsPage>(SettingsSection::shortcuts);
    ASSERT_NE(page, nullptr);
    const GlobalHotkeyBinding ctrlShiftV{9, GlobalHotkeyBinding::kCommand | GlobalHotkeyBinding::kShift};
    const QString takenLine = texts->text(QStringLiteral("hotkey.taken"),
                                          texts->string(QStringLiteral("shortcuts.openPanel.title")));
    settings.update<HotkeySettings>([&](HotkeySettings& s) {
        s.openPanel = GlobalHotkeyBinding{9, ctrlShiftV.carbonModifiers | 0x0001};
        s.pinFirstItem = ctrlShiftV;
    });
    hotkeys.registerFromSettings(settings.current<HotkeySettings>());
    EXPECT_EQ(hotkeys.status(HotkeyAction::pinFirstItem), HotkeyStatus::taken);
    EXPECT_TRUE(page->row(QStringLiteral("pinFirstItem"))->descriptionLabel()->text().contains(takenLine));
    EXPECT_FALSE(page->row(QStringLiteral("openPanel"))->descriptionLabel()->text().contains(takenLine));

    // Recording the same keys again is refused, whatever else the stored modifiers carry.
    settings.update<HotkeySettings>([](HotkeySettings& s) { s.pinFirstItem.reset(); });
    page->recordBinding(QStringLiteral("pinFirstItem"), ctrlShiftV);
    ASSERT_TRUE(page->conflictMessage());
    EXPECT_FALSE(settings.current<HotkeySettings>().pinFirstItem);
    page->dismissConflict();

    // The holder moves away: the other takes the keys and the line goes.
    settings.update<HotkeySettings>([&](HotkeySettings& s) {
        s.openPanel.reset();
        s.pinFirstItem = ctrlShiftV;
    });
    hotkeys.registerFromSettings(settings.current<HotkeySettings>());
    EXPECT_EQ(hotkeys.status(HotkeyAction::pinFirstItem), HotkeyStatus::registered);
    EXPECT_FALSE(page->row(QStringLiteral("pinFirstItem"))->descriptionLabel()->text().contains(takenLine));
}

// A global shortcut's row is there while its command is registered, whatever the features say.
TEST_F(SettingsPagesTest, ShortcutRowsFollowTheCommandsAndFlashOnRequest)
{
    const auto shownIDs = [](const SettingsShortcutsPage& page) {
        QStringList ids;
        for (const auto& spec : page.shortcuts())
            ids << spec.id;
        return ids;
    };
    makeRoot({Feature::settingsWindow});
    auto* both = open<SettingsShortcutsPage>(SettingsSection::shortcuts);
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(shownIDs(*both), (QStringList{QStringLiteral("openPanel"), QStringLiteral("pinFirstItem")}));
    EXPECT_NE(both->doubleTapPinPicker(), nullptr);

    // Without the pin command: no pin shortcut, and no double tap for it either.
    root.reset();
    panelCommands = {};
    std::vector<Command> openOnly = panelShortcutCommands();
    openOnly.pop_back();
    panelCommands = commands.add(std::move(openOnly));
    makeRoot();
    auto* page = open<SettingsShortcutsPage>(SettingsSection::shortcuts);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(shownIDs(*page), QStringList{QStringLiteral("openPanel")});
    EXPECT_EQ(page->doubleTapPinPicker(), nullptr);

    root->navigator().open(
        {SettingsSection::shortcuts, {}, {}, SettingsAnchor::shortcutsGlobal, QStringLiteral("openPanel")});
    mainQueue->runPending();
    EXPECT_TRUE(page->row(QStringLiteral("openPanel"))->isLit());
    clock->advance(SettingsNavigator::kFlashSeconds);
    EXPECT_FALSE(page->row(QStringLiteral("openPanel"))->isLit());
}

// The shortcut capsules read as part of their rows: their text is no larger than the rows' own.
TEST_F(SettingsPagesTest, ShortcutCapsulesAreNoLargerThanTheRowsText)
{
    makeRoot();
    auto* page = open<SettingsShortcutsPage>(SettingsSection::shortcuts);
    ASSERT_NE(page, nullptr);
    const auto recorders = page->findChildren<HotkeyRecorderWidget*>();
    ASSERT_FALSE(recorders.isEmpty());
    const int body = QFontInfo(settingskit::bodyFont()).pixelSize();
    for (const HotkeyRecorderWidget* recorder : recorders)
        EXPECT_LE(QFontInfo(recorder->pill()->font()).pixelSize(), body)
            << recorder->objectName().toStdString();
}

TEST_F(SettingsPagesTest, AboutCountsOnlyRequiredPermissionsAndSaysUpdatesAreNotItsJob)
{
    permissionPlatform->microphone = false;
    makeRoot();
    auto* page = open<SettingsAboutPage>(SettingsSection::about);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->missingPermissions(), 2);
    EXPECT_TRUE(page->permissionSummary()->text().contains(QStringLiteral("2")));

    permissionPlatform->syntheticInput = true;
    permissionPlatform->trustedClient = true;
    permissionPlatform->screenCapture = true;
    page->refreshPermissions();
    EXPECT_EQ(page->missingPermissions(), 0) << "a missing microphone alone leaves the summary green";

    auto* unsupported = page->findChild<QLabel*>(QStringLiteral("updatesUnsupported"));
    ASSERT_NE(unsupported, nullptr);
    EXPECT_EQ(unsupported->text(), texts->string(QStringLiteral("update.unsupported")));
    for (auto* button : page->findChildren<QAbstractButton*>())
        EXPECT_NE(button->text(), texts->string(QStringLiteral("update.checkNow")));
}

TEST_F(SettingsPagesTest, AboutShowsTheDoubleTapLineOnlyInTheAboutSection)
{
    settings.update<HotkeySettings>(
        [](HotkeySettings& s) { s.doubleTapModifier = DoubleTapModifier::option; });
    makeRoot();
    auto* about = open<SettingsAboutPage>(SettingsSection::about);
    ASSERT_NE(about, nullptr);
    EXPECT_NE(about->findChild<QLabel*>(QStringLiteral("aboutDoubleTap")), nullptr);
    auto* privacy = open<SettingsAboutPage>(SettingsSection::privacy);
    ASSERT_NE(privacy, nullptr);
    EXPECT_EQ(privacy->findChild<QLabel*>(QStringLiteral("aboutDoubleTap")), nullptr);
    EXPECT_TRUE(root->sidebar()->selectedItems().isEmpty());
}

TEST_F(SettingsPagesTest, ThePermissionsSheetRefreshesEverySecondOnlyWhileShown)
{
    SettingsPermissionsSheet sheet(permissions, *texts, BuildTarget::tulvoDirect, mainQueue);
    auto* accessibility = sheet.row(TulvoSystemPermission::accessibility);
    ASSERT_NE(accessibility, nullptr);
    sheet.show();
    accessibility->setExpanded(true);
    EXPECT_EQ(accessibility->badgeText(), texts->string(QStringLiteral("permission.required")));
    EXPECT_EQ(sheet.row(TulvoSystemPermission::camera)->badgeText(),
              texts->string(QStringLiteral("permission.notGranted")));

    permissionPlatform->syntheticInput = true;
    permissionPlatform->trustedClient = true;
    clock->advance(SettingsPermissionsSheet::kRefreshSeconds);
    EXPECT_TRUE(accessibility->isGranted());
    EXPECT_EQ(accessibility->buttonText(), texts->string(QStringLiteral("permission.manage")));
    EXPECT_TRUE(accessibility->isExpanded()) << "a refresh keeps the row unfolded";

    sheet.hide();
    permissionPlatform->trustedClient = false;
    clock->advance(5 * SettingsPermissionsSheet::kRefreshSeconds);
    EXPECT_TRUE(accessibility->isGranted()) << "a hidden sheet reads nothing";
}

} // namespace tulvo

#include "capturesettings/SettingsScreenshotPage.h"

#include "capture/ScreenCaptureSettings.h"
#include "capturesettings/CaptureCardRows.h"
#include "capturesettings/OCRLanguagePicker.h"
#include "fakes/FakeCaptureSettingsRequests.h"
#include "panelsettings/RenderedLook.h"
#include "screenshotoverlay/ScreenshotOverlaySettings.h"
#include "scrollcapture/ScrollCaptureSettings.h"
#include "settingswindow/SettingsKit.h"
#include "settingswindow/SettingsPageFixture.h"
#include "settingswindow/SettingsPermissionBanner.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <set>
#include <vector>

namespace tulvo {
namespace settings_screenshot_page_test {

class SettingsScreenshotPageTest
    : public SettingsPageFixture<SettingsScreenshotPage, FakeCaptureSettingsRequests> {
protected:
    QString countText(const char* key, std::int64_t count) const
    {
        const std::array<LocalizationArgument, 1> arguments{LocalizationArgument(count)};
        return texts->string(QString::fromLatin1(key), arguments);
    }
    // What a group's card holds, top to bottom: each row by its title, each divider as "|".
    static QStringList cardContents(const SettingsGroupView& group)
    {
        QStringList contents;
        QLayout* layout = group.card()->layout();
        for (int i = 0; i < layout->count(); ++i) {
            QWidget* widget = layout->itemAt(i)->widget();
            if (!widget) continue;
            if (qobject_cast<SettingsRowDivider*>(widget))
                contents.append(QStringLiteral("|"));
            else if (auto* row = qobject_cast<SettingsRow*>(widget))
                contents.append(row->titleLabel()->text());
        }
        return contents;
    }
};

TEST_F(SettingsScreenshotPageTest, TheScreenshotGroupDependsOnTheChannelAndTheLibraryLimitOnTheProduct)
{
    const QString snap = text("screenshot.elementSnap");
    const QString shadow = text("screenshot.dropShadow");
    const QString hint = text("capture.hintPanel");
    const QString scroll = text("scroll.settings.auto");
    const QString folder = text("capture.saveFolder");
    const QString limit = text("library.limit");
    for (const BuildTarget& target : BuildTarget::all()) {
        const std::string name =
            rawName(target.product).toStdString() + "/" + rawName(target.channel).toStdString();
        auto& shown = open(target);
        const bool direct = target.channel == BuildChannel::direct;
        EXPECT_EQ(cardContents(*shown.screenshotGroup()),
                  direct ? (QStringList{snap, u"|"_qs, shadow, u"|"_qs, hint, u"|"_qs, scroll})
                         : (QStringList{shadow, u"|"_qs, hint}))
            << name;
        EXPECT_EQ(shown.elementSnapSwitch() != nullptr, direct) << name;
        EXPECT_EQ(shown.autoScrollSwitch() != nullptr, direct) << name;

        const bool zembra = target.product == BuildProduct::zembra;
        EXPECT_EQ(cardContents(*shown.saveFolderGroup()),
                  zembra ? (QStringList{folder, u"|"_qs, limit}) : QStringList{folder})
            << name;
        EXPECT_EQ(shown.libraryLimitPicker() != nullptr, zembra) << name;
    }
}

TEST_F(SettingsScreenshotPageTest, NothingStoredShowsTheDefaults)
{
    auto& shown = open(BuildTarget::zembraDirect);
    EXPECT_TRUE(shown.elementSnapSwitch()->isChecked());
    EXPECT_FALSE(shown.dropShadowSwitch()->isChecked());
    EXPECT_TRUE(shown.hintPanelSwitch()->isChecked());
    EXPECT_FALSE(shown.autoScrollSwitch()->isChecked());
    EXPECT_EQ(shown.delayPicker()->currentText(), countText("capture.delay.seconds", 5));
    EXPECT_EQ(shown.libraryLimitPicker()->currentText(), text("library.limit.unlimited"));

    QStringList delays;
    for (int i = 0; i < shown.delayPicker()->count(); ++i)
        delays.append(shown.delayPicker()->itemText(i));
    EXPECT_EQ(delays,
              (QStringList{countText("capture.delay.seconds", 3), countText("capture.delay.seconds", 5),
                           countText("capture.delay.seconds", 10), countText("capture.delay.seconds", 15)}));
    std::vector<qlonglong> limits;
    for (int i = 0; i < shown.libraryLimitPicker()->count(); ++i)
        limits.push_back(shown.libraryLimitPicker()->itemData(i).toLongLong());
    EXPECT_EQ(limits, (std::vector<qlonglong>{0, 50, 100, 200, 500}));
    EXPECT_EQ(shown.libraryLimitPicker()->itemText(2), countText("library.limit.count", 100));
}

TEST_F(SettingsScreenshotPageTest, TheSwitchesWriteTheirFlags)
{
    auto& shown = open();
    shown.hintPanelSwitch()->click();
    EXPECT_TRUE(settings.current<ScreenshotOverlaySettings>().hintPanelHidden);
    EXPECT_EQ(defaults.objectForKey(u"screenshot.hintPanelHidden"_qs), UserDefaults::Value(true));
    shown.hintPanelSwitch()->click();
    EXPECT_FALSE(settings.current<ScreenshotOverlaySettings>().hintPanelHidden);
    EXPECT_EQ(defaults.objectForKey(u"screenshot.hintPanelHidden"_qs), UserDefaults::Value(false))
        << "the key is written, not removed";

    shown.dropShadowSwitch()->click();
    EXPECT_TRUE(settings.current<ScreenCaptureSettings>().dropShadow);
    shown.elementSnapSwitch()->click();
    EXPECT_FALSE(settings.current<ScreenCaptureSettings>().elementSnap);
    shown.autoScrollSwitch()->click();
    EXPECT_TRUE(settings.current<ScrollCaptureSettings>().autoScroll);

    // The record's switches follow changes made elsewhere.
    settings.set(&ScrollCaptureSettings::autoScroll, false);
    EXPECT_FALSE(shown.autoScrollSwitch()->isChecked());
}

TEST_F(SettingsScreenshotPageTest, TheDropShadowIsReadAgainOnScreenTheHintPanelOnlyWhenThePageIsMade)
{
    auto& shown = open();
    shown.show();
    shown.hide();
    settings.set(&ScreenCaptureSettings::dropShadow, true);
    settings.set(&ScreenshotOverlaySettings::hintPanelHidden, true);
    EXPECT_FALSE(shown.dropShadowSwitch()->isChecked()) << "not while away";
    shown.show();
    EXPECT_TRUE(shown.dropShadowSwitch()->isChecked());
    EXPECT_TRUE(shown.hintPanelSwitch()->isChecked()) << "the overlay's change shows on the next page";
    EXPECT_FALSE(open().hintPanelSwitch()->isChecked());
}

TEST_F(SettingsScreenshotPageTest, PickersStoreTheirChoiceAndLeaveAnUnofferedValueAlone)
{
    auto& shown = open(BuildTarget::zembraDirect);
    choose(*shown.delayPicker(), countText("capture.delay.seconds", 10));
    EXPECT_EQ(settings.current<ScreenCaptureSettings>().screenshotDelaySeconds, 10);
    choose(*shown.libraryLimitPicker(), countText("library.limit.count", 200));
    EXPECT_EQ(settings.current<ScreenCaptureSettings>().libraryLimit, 200);
    choose(*shown.libraryLimitPicker(), text("library.limit.unlimited"));
    EXPECT_EQ(settings.current<ScreenCaptureSettings>().libraryLimit, 0);

    settings.update<ScreenCaptureSettings>([](ScreenCaptureSettings& s) {
        s.screenshotDelaySeconds = 7;
        s.libraryLimit = 300;
    });
    EXPECT_EQ(shown.delayPicker()->currentIndex(), -1) << "a change made elsewhere shows";
    auto& reopened = open(BuildTarget::zembraDirect);
    EXPECT_EQ(reopened.delayPicker()->currentIndex(), -1);
    EXPECT_EQ(reopened.libraryLimitPicker()->currentIndex(), -1);
    EXPECT_EQ(settings.current<ScreenCaptureSettings>().screenshotDelaySeconds, 7) << "not corrected";
    EXPECT_EQ(settings.current<ScreenCaptureSettings>().libraryLimit, 300);

    choose(*reopened.delayPicker(), countText("capture.delay.seconds", 3));
    EXPECT_EQ(settings.current<ScreenCaptureSettings>().screenshotDelaySeconds, 3);
}

TEST_F(SettingsScreenshotPageTest, ShortcutRowsShowTheRecordAndJumpToTheirRowOnTheShortcutsPage)
{
    using Shortcut = SettingsScreenshotPage::Shortcut;
    auto& shown = open();
    EXPECT_FALSE(keysShown(*shown.shortcutRow(Shortcut::screenshot)).isEmpty());
    EXPECT_FALSE(keysShown(*shown.shortcutRow(Shortcut::translateRegion)).isEmpty());
    SettingsRow* captureText = shown.shortcutRow(Shortcut::captureText);
    EXPECT_TRUE(keysShown(*captureText).isEmpty());
    bool showsNotSet = false;
    for (QLabel* label : captureText->findChildren<QLabel*>())
        showsNotSet = showsNotSet || label->text() == text("hotkey.notSet");
    EXPECT_TRUE(showsNotSet);

    const auto buttons = captureText->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 1);
    buttons.front()->click();
    EXPECT_EQ(root->navigator().selection(), SettingsSection::shortcuts);
    EXPECT_EQ(root->navigator().pendingAnchor(), SettingsAnchor::shortcutsGlobal);
    EXPECT_EQ(root->navigator().pendingShortcutID(), u"captureText"_qs);

    settings.set(&HotkeySettings::captureText, GlobalHotkeyBinding{0, GlobalHotkeyBinding::kCommand});
    EXPECT_EQ(keysShown(*shown.shortcutRow(Shortcut::captureText)), QStringList{u"Ctrl+A"_qs});
    settings.set(&HotkeySettings::screenshot, std::nullopt);
    EXPECT_TRUE(keysShown(*shown.shortcutRow(Shortcut::screenshot)).isEmpty());
}

TEST_F(SettingsScreenshotPageTest, GroupsCarryTheirAnchorsAndTheBannerStandsFirst)
{
    auto& shown = open();
    const std::vector<std::pair<SettingsAnchor, const char*>> anchored{
        {SettingsAnchor::captureScreenshot, "capture.section.screenshot"},
        {SettingsAnchor::captureDelay, "capture.delay.section"},
        {SettingsAnchor::captureSaveFolder, "capture.saveFolder.section"},
        {SettingsAnchor::captureCard, "card.section"},
        {SettingsAnchor::captureOCR, "general.section.ocr"},
    };
    QLayout* column = shown.column()->layout();
    int previousIndex = column->indexOf(shown.shortcutsGroup());
    EXPECT_EQ(column->indexOf(shown.permissionBanner()), 0);
    EXPECT_EQ(previousIndex, 1);
    for (const auto& [anchor, header] : anchored) {
        SettingsGroupView* group = shown.group(anchor);
        ASSERT_TRUE(group) << header;
        bool hasHeader = false;
        for (QLabel* label : group->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            hasHeader = hasHeader || label->text() == text(header);
        EXPECT_TRUE(hasHeader) << header;
        EXPECT_EQ(column->indexOf(group), ++previousIndex) << header << ": the groups stand in order";
    }
    EXPECT_FALSE(shown.shortcutsGroup()->anchor()) << "the shortcut group cannot be targeted";
    EXPECT_EQ(shown.group(SettingsAnchor::captureOCR)->findChild<OCRLanguagePicker*>(),
              shown.ocrLanguagePicker());
}

TEST_F(SettingsScreenshotPageTest, ThePermissionBannerTakesNoRoomWhileCaptureIsAllowed)
{
    permissionPlatform->screenCapture = true;
    auto& allowed = open();
    allowed.resize(640, 1400);
    allowed.show();
    EXPECT_FALSE(allowed.permissionBanner()->isVisible());
    const int firstGroupTop = allowed.shortcutsGroup()->geometry().top();

    permissionPlatform->screenCapture = false;
    auto& refused = open();
    refused.resize(640, 1400);
    refused.show();
    EXPECT_TRUE(refused.permissionBanner()->isVisible());
    QApplication::processEvents();
    EXPECT_GT(refused.shortcutsGroup()->geometry().top(), firstGroupTop);
}

TEST_F(SettingsScreenshotPageTest, EveryControlIsReachedWithTabInPageOrder)
{
    auto& shown = open(BuildTarget::zembraDirect);
    shown.resize(640, 1600);
    shown.show();
    QApplication::setActiveWindow(&shown);
    // A shortcut changed while the page is open puts its new row's button back in its place.
    settings.set(&HotkeySettings::captureText, GlobalHotkeyBinding{0, GlobalHotkeyBinding::kCommand});
    QApplication::processEvents();

    using Shortcut = SettingsScreenshotPage::Shortcut;
    std::vector<QWidget*> wanted;
    for (Shortcut shortcut : {Shortcut::screenshot, Shortcut::captureText, Shortcut::translateRegion})
        wanted.push_back(shown.shortcutRow(shortcut)->findChild<QPushButton*>());
    for (QWidget* control : std::initializer_list<QWidget*>{
             shown.elementSnapSwitch(), shown.dropShadowSwitch(), shown.hintPanelSwitch(),
             shown.autoScrollSwitch(), shown.delayPicker(), shown.libraryLimitPicker()})
        wanted.push_back(control);
    wanted.push_back(
        shown.captureCardGroup()->findChild<QWidget*>(QLatin1String(capture_card_rows::kSwitchName)));
    wanted.push_back(shown.ocrLanguagePicker());

    // From the page's own start of the Tab order, once round.
    std::vector<QWidget*> reached;
    QWidget* at = shown.nextInFocusChain();
    for (int step = 0; step < 400 && at && at != &shown; ++step) {
        if (std::find(wanted.begin(), wanted.end(), at) != wanted.end() &&
            std::find(reached.begin(), reached.end(), at) == reached.end())
            reached.push_back(at);
        at = at->nextInFocusChain();
    }
    for (QWidget* widget : wanted) {
        ASSERT_TRUE(widget);
        EXPECT_TRUE(widget->focusPolicy() & Qt::TabFocus) << widget->metaObject()->className();
    }
    EXPECT_EQ(reached, wanted) << "every control, in the order the page shows them";
}

TEST_F(SettingsScreenshotPageTest, DrawsInTheLightAndTheDarkLook)
{
    SettingsWindowController controller(deps({Feature::settingsWindow}));
    for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        auto& shown = openInLook(controller, mode, QSize(640, 1500), BuildTarget::zembraDirect);
        pageRequests.answerLanguages(QStringList{u"eng"_qs, u"deu"_qs, u"chi_sim"_qs});
        // Tab from the control before the picker: the keyboard's ring shows.
        shown.captureCardGroup()
            ->findChild<QComboBox*>(QLatin1String(capture_card_rows::kDismissPickerName))
            ->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        grabInLook(shown, mode == AppearanceMode::dark, QStringLiteral("screenshot-settings"));

        QMenu* menu = shown.ocrLanguagePicker()->menu();
        menu->popup(shown.ocrLanguagePicker()->mapToGlobal(QPoint(0, 0)));
        grabInLook(*menu, mode == AppearanceMode::dark, QStringLiteral("ocr-languages-menu"));
        menu->hide();
    }
}

} // namespace settings_screenshot_page_test
} // namespace tulvo

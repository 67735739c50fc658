#include "capturesettings/SettingsPinPage.h"

#include "fakes/FakeCaptureSettingsRequests.h"
#include "panelsettings/RenderedLook.h"
#include "pin/PinSettings.h"
#include "settingswindow/SettingsKit.h"
#include "settingswindow/SettingsPageFixture.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <memory>
#include <optional>
#include <vector>

namespace tulvo {
namespace settings_pin_page_test {

class SettingsPinPageTest : public SettingsPageFixture<SettingsPinPage, FakeCaptureSettingsRequests> {
protected:
    void storeOpacity(std::int64_t percent)
    {
        settings.set(&PinSettings::defaultOpacityPercent, percent);
    }
    void choose(int index)
    {
        page->pinOpacityPicker()->setCurrentIndex(index);
        Q_EMIT page->pinOpacityPicker()->activated(index);
    }
};

TEST_F(SettingsPinPageTest, TheOpacityPickerOffersFourPercentagesAndShowsTheStoredOne)
{
    struct Case {
        std::optional<std::int64_t> stored;
        // The entry shown; empty when none is.
        QString shown;
    };
    for (const Case& each : std::vector<Case>{{std::nullopt, QStringLiteral("100%")},
                                              {80, QStringLiteral("80%")},
                                              {60, QStringLiteral("60%")},
                                              {50, QString()},
                                              // Kept within 20 ... 100 by the record: 100 is a choice,
                                              // 20 is not.
                                              {150, QStringLiteral("100%")},
                                              {5, QString()}}) {
        SCOPED_TRACE(each.stored.value_or(-1));
        if (each.stored) storeOpacity(*each.stored);
        auto& shown = open();
        QStringList entries;
        for (int index = 0; index < shown.pinOpacityPicker()->count(); ++index)
            entries << shown.pinOpacityPicker()->itemText(index);
        EXPECT_EQ(entries, (QStringList{QStringLiteral("100%"), QStringLiteral("90%"), QStringLiteral("80%"),
                                        QStringLiteral("60%")}));
        EXPECT_EQ(shown.pinOpacityPicker()->currentText(), each.shown);
        EXPECT_EQ(shown.pinOpacityPicker()->currentIndex() < 0, each.shown.isEmpty());
    }
    EXPECT_EQ(settings.current<PinSettings>().defaultOpacityPercent, 20) << "5 is kept at the lowest opacity allowed";
}

TEST_F(SettingsPinPageTest, TheDefaultsAreStoredAtOnceAndReadOnlyWhenThePageIsMade)
{
    storeOpacity(50);
    auto& shown = open();
    EXPECT_TRUE(shown.pinShadowToggle()->isChecked()) << "nothing stored: pins cast a shadow";
    choose(2);
    EXPECT_EQ(settings.current<PinSettings>().defaultOpacityPercent, 80);
    shown.pinShadowToggle()->click();
    EXPECT_FALSE(settings.current<PinSettings>().showsShadow);

    // Changed elsewhere while the page is open: the controls keep what they show.
    settings.update<PinSettings>([](PinSettings& s) {
        s.defaultOpacityPercent = 60;
        s.showsShadow = true;
    });
    EXPECT_EQ(shown.pinOpacityPicker()->currentText(), QStringLiteral("80%"));
    EXPECT_FALSE(shown.pinShadowToggle()->isChecked());
    auto& again = open();
    EXPECT_EQ(again.pinOpacityPicker()->currentText(), QStringLiteral("60%"));
    EXPECT_TRUE(again.pinShadowToggle()->isChecked());
}

TEST_F(SettingsPinPageTest, TheShortcutRowShowsTheDoubleTapChipOnlyInTheDirectChannel)
{
    const QString defaultKey = QStringLiteral("Ctrl+Shift+P");
    const QString chip = texts->text(QStringLiteral("shortcuts.doubleTapChip"),
                                     doubleTapLabel(DoubleTapModifier::option, *texts));
    struct Case {
        const char* name;
        BuildTarget target;
        QStringList withChip;
    };
    for (const Case& each : {Case{"direct", BuildTarget::tulvoDirect, {defaultKey, chip}},
                             Case{"app store", BuildTarget::tulvoAppStore, {defaultKey}}}) {
        SCOPED_TRACE(each.name);
        settings.set(&HotkeySettings::pinFirstItemDoubleTapModifier, DoubleTapModifier::off);
        auto& shown = open(each.target);
        EXPECT_EQ(keysShown(*shown.shortcutRow()), QStringList{defaultKey});
        settings.set(&HotkeySettings::pinFirstItemDoubleTapModifier, DoubleTapModifier::option);
        EXPECT_EQ(keysShown(*shown.shortcutRow()), each.withChip);
        settings.set(&HotkeySettings::pinFirstItemDoubleTapModifier, DoubleTapModifier::off);
        EXPECT_EQ(keysShown(*shown.shortcutRow()), QStringList{defaultKey});
    }
}

TEST_F(SettingsPinPageTest, AnUnsetShortcutShowsNotSetAndTheRowJumpsToThePinShortcut)
{
    auto& shown = open();
    settings.set(&HotkeySettings::pinFirstItem, std::nullopt);
    EXPECT_TRUE(keysShown(*shown.shortcutRow()).isEmpty());
    bool notSet = false;
    for (QLabel* label : shown.shortcutRow()->findChildren<QLabel*>())
        notSet = notSet || label->text() == texts->string(QStringLiteral("hotkey.notSet"));
    EXPECT_TRUE(notSet);

    auto* change = shown.shortcutRow()->findChild<QPushButton*>();
    ASSERT_TRUE(change);
    change->click();
    EXPECT_EQ(root->navigator().selection(), SettingsSection::shortcuts);
    EXPECT_EQ(root->navigator().pendingAnchor(), SettingsAnchor::shortcutsGlobal);
    EXPECT_EQ(root->navigator().pendingShortcutID(), QStringLiteral("pinFirstItem"));
    EXPECT_EQ(shown.group(SettingsAnchor::capturePin), shown.pinGroup());
}

TEST_F(SettingsPinPageTest, EveryControlIsReachedWithTabAndDrawsInBothLooks)
{
    SettingsWindowController controller(deps({Feature::settingsWindow, Feature::pinning}));
    settings.set(&HotkeySettings::pinFirstItemDoubleTapModifier, DoubleTapModifier::option);
    for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        auto& shown = openInLook(controller, mode, QSize(620, 420));
        expectReachedWithTab(shown.shortcutRow(), {shown.pinOpacityPicker(), shown.pinShadowToggle()});
        shown.pinShadowToggle()->setFocus(Qt::TabFocusReason);
        grabInLook(shown, mode == AppearanceMode::dark, QStringLiteral("pin-settings"));
    }
}

} // namespace settings_pin_page_test
} // namespace tulvo

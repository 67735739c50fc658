#include "presentationsettings/PresentationSettingsPage.h"

#include "panelsettings/RenderedLook.h"
#include "presentation/PresentationPreferences.h"
#include "presentation/PresentationSettings.h"
#include "presentationsettings/LiveSpotlightRadiusSlider.h"
#include "settingswindow/SettingsKit.h"
#include "settingswindow/SettingsPageFixture.h"
#include "settingswindow/SettingsPermissionBanner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <memory>
#include <set>
#include <vector>

namespace tulvo {
namespace presentation_settings_page_test {

struct PresentationRequestsRecord final : PresentationSettingsRequests {
    void setScope(PresentationScope scope) override { scopes.push_back(scope); }
    void setBackdrop(LiveAnnotationBackdrop backdrop) override { backdrops.push_back(backdrop); }
    void settingsDidChange() override { ++changes; }
    std::vector<PresentationScope> scopes;
    std::vector<LiveAnnotationBackdrop> backdrops;
    int changes = 0;
};

class PresentationSettingsPageTest
    : public SettingsPageFixture<PresentationSettingsPage, PresentationRequestsRecord> {
protected:
    std::vector<SettingsPageContribution> windowPages() override
    {
        return {presentationSettingsPage(pageRequests)};
    }
    const PresentationSettings& presentation() const { return settings.current<PresentationSettings>(); }
};

TEST_F(PresentationSettingsPageTest, AnEmptyStoreShowsTheDefaults)
{
    auto& shown = open();
    EXPECT_TRUE(shown.startModeSwitch()->isChecked());
    EXPECT_EQ(shown.scopePicker()->currentData().toInt(), int(PresentationScope::currentScreen));
    EXPECT_EQ(shown.inkLifetimePicker()->currentData().toLongLong(), 0);
    EXPECT_EQ(shown.backdropPicker()->currentData().toInt(), int(LiveAnnotationBackdrop::none));
    EXPECT_EQ(shown.zoomPicker()->currentText(), QStringLiteral("2.5\u00D7"));
    for (PresentationEffect effect : PresentationEffects::offered(BuildTarget::tulvoDirect)) {
        ASSERT_TRUE(shown.effectToggle(effect));
        EXPECT_FALSE(shown.effectToggle(effect)->isChecked());
    }
    EXPECT_EQ(shown.colorSwatches()->selection(), RecordingEffectColor::yellow);
    EXPECT_EQ(shown.radiusSlider()->value(), 150);
    EXPECT_EQ(shown.radiusText()->text(), QStringLiteral("150"));
    EXPECT_EQ(pageRequests.changes, 0) << "showing the page tells presentation mode nothing";
}

TEST_F(PresentationSettingsPageTest, StoredValuesOutsideTheirRangesShowClampedOrAsTheDefault)
{
    settings.update<PresentationSettings>([](PresentationSettings& s) {
        s.spotlightRadius = 20;
        s.magnifierZoom = 1.0;
        s.inkLifetime = 15;
        s.scope = QStringLiteral("everything");
        s.backdrop = QStringLiteral("chalk");
        s.effectColor = QStringLiteral("purple");
    });
    auto& shown = open();
    EXPECT_EQ(shown.radiusText()->text(), QStringLiteral("60"));
    EXPECT_EQ(shown.zoomPicker()->currentText(), QStringLiteral("1.5\u00D7"));
    EXPECT_EQ(shown.inkLifetimePicker()->currentData().toLongLong(), 0);
    EXPECT_EQ(shown.scopePicker()->currentData().toInt(), int(PresentationScope::currentScreen));
    EXPECT_EQ(shown.backdropPicker()->currentData().toInt(), int(LiveAnnotationBackdrop::none));
    EXPECT_EQ(shown.colorSwatches()->selection(), RecordingEffectColor::yellow);

    settings.set(&PresentationSettings::spotlightRadius, 500.0);
    EXPECT_EQ(open().radiusText()->text(), QStringLiteral("400"));
    EXPECT_EQ(LiveSpotlightRadiusControl::label(150.9), QStringLiteral("150"));
}

TEST_F(PresentationSettingsPageTest, EachControlStoresWhatItNamesAndTellsPresentationMode)
{
    auto& shown = open();

    shown.startModeSwitch()->click();
    EXPECT_FALSE(PresentationPreferences::startsAnnotating(presentation()));
    EXPECT_EQ(pageRequests.changes, 0) << "the start mode is read at the next start";

    choose(*shown.scopePicker(), texts->string(QStringLiteral("present.scope.all")));
    EXPECT_EQ(PresentationPreferences::scope(presentation()), PresentationScope::allScreens);
    EXPECT_EQ(pageRequests.scopes, std::vector<PresentationScope>{PresentationScope::allScreens});

    choose(*shown.backdropPicker(), texts->string(QStringLiteral("present.backdrop.whiteboard")));
    EXPECT_EQ(PresentationPreferences::backdrop(presentation()), LiveAnnotationBackdrop::whiteboard);
    EXPECT_EQ(pageRequests.backdrops,
              std::vector<LiveAnnotationBackdrop>{LiveAnnotationBackdrop::whiteboard});

    int changes = pageRequests.changes;
    const auto toldOnce = [&] { EXPECT_EQ(pageRequests.changes, ++changes); };
    const std::array<LocalizationArgument, 1> thirty{LocalizationArgument(30)};
    choose(*shown.inkLifetimePicker(),
           texts->string(QStringLiteral("present.settings.lifetime.seconds"), thirty));
    EXPECT_EQ(PresentationPreferences::inkLifetime(presentation()), 30);
    toldOnce();

    choose(*shown.zoomPicker(), QStringLiteral("6\u00D7"));
    EXPECT_DOUBLE_EQ(PresentationPreferences::magnifierZoom(presentation()), 6.0);
    toldOnce();

    shown.effectToggle(PresentationEffect::ripple)->click();
    EXPECT_TRUE(PresentationPreferences::effect(presentation(), PresentationEffect::ripple));
    EXPECT_FALSE(PresentationPreferences::effect(presentation(), PresentationEffect::cursor));
    toldOnce();

    shown.colorSwatches()->button(RecordingEffectColor::blue)->click();
    EXPECT_EQ(PresentationPreferences::effectColor(presentation()), RecordingEffectColor::blue);
    toldOnce();
    shown.colorSwatches()->button(RecordingEffectColor::blue)->click();
    toldOnce(); // picking the colour already picked tells again

    shown.radiusSlider()->setValue(275);
    EXPECT_DOUBLE_EQ(PresentationPreferences::spotlightRadius(presentation()), 275);
    EXPECT_EQ(shown.radiusText()->text(), QStringLiteral("275"));
    toldOnce();
    shown.radiusSlider()->setValue(10);
    EXPECT_DOUBLE_EQ(*presentation().spotlightRadius, 60) << "never stored below the range";
}

TEST_F(PresentationSettingsPageTest, HoldModifierRowExistsInTheDirectChannelAndDescribesThePermission)
{
    auto& direct = open();
    ASSERT_TRUE(direct.holdModifierPicker());
    EXPECT_EQ(direct.modeGroup()->rowCount(), 3);
    const QString plain = texts->string(QStringLiteral("present.settings.holdModifier.desc"));
    EXPECT_EQ(direct.holdModifierRow()->descriptionLabel()->text().count(u'\n'), 1)
        << "control is the default";

    choose(*direct.holdModifierPicker(), doubleTapLabel(DoubleTapModifier::off, *texts));
    EXPECT_EQ(settings.current<HotkeySettings>().presentationDrawModifier, DoubleTapModifier::off);
    EXPECT_EQ(direct.holdModifierRow()->descriptionLabel()->text(), plain);
    choose(*direct.holdModifierPicker(), doubleTapLabel(DoubleTapModifier::command, *texts));
    EXPECT_EQ(settings.current<HotkeySettings>().presentationDrawModifier, DoubleTapModifier::command);
    EXPECT_TRUE(direct.holdModifierRow()->descriptionLabel()->text().startsWith(plain + u'\n'));

    auto& store = open(BuildTarget{BuildProduct::tulvo, BuildChannel::appStore});
    EXPECT_FALSE(store.holdModifierPicker());
    EXPECT_EQ(store.modeGroup()->rowCount(), 2);
    EXPECT_FALSE(store.effectToggle(PresentationEffect::keyDisplay));
    EXPECT_TRUE(store.effectToggle(PresentationEffect::ripple));
}

TEST_F(PresentationSettingsPageTest, ShortcutRowsFollowTheRecordAndJumpToTheShortcutsPage)
{
    auto& shown = open();
    settings.set(&HotkeySettings::presentation, GlobalHotkeyBinding{35, GlobalHotkeyBinding::kCommand});
    const auto capsules = [&] {
        QStringList shownKeys;
        for (KeyCapsule* capsule : shown.presentationShortcutRow()->findChildren<KeyCapsule*>())
            shownKeys.append(capsule->text());
        return shownKeys;
    };
    EXPECT_EQ(capsules(), QStringList{QStringLiteral("Ctrl+P")});

    settings.set(&HotkeySettings::presentation, std::nullopt);
    EXPECT_TRUE(capsules().isEmpty());
    const QString notSet = texts->string(QStringLiteral("hotkey.notSet"));
    bool showsNotSet = false;
    for (QLabel* label : shown.presentationShortcutRow()->findChildren<QLabel*>())
        showsNotSet = showsNotSet || label->text() == notSet;
    EXPECT_TRUE(showsNotSet);

    const auto buttons = shown.presentationShortcutRow()->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 1);
    buttons.front()->click();
    mainQueue->runPending();
    EXPECT_EQ(root->navigator().selection(), SettingsSection::shortcuts);
}

// The screen-recording banner is the first block of the page, there only while capture is not possible.
TEST_F(PresentationSettingsPageTest, TheScreenCaptureBannerStandsAboveTheFirstGroup)
{
    const auto banner = [](PresentationSettingsPage& page) {
        QLayoutItem* first = page.column()->layout()->itemAt(0);
        return first ? qobject_cast<SettingsPermissionBanner*>(first->widget()) : nullptr;
    };
    permissionPlatform->screenCapture = false;
    auto& missing = open();
    ASSERT_TRUE(banner(missing));
    EXPECT_EQ(banner(missing)->permission(), TulvoSystemPermission::screenRecording);
    EXPECT_FALSE(banner(missing)->isHidden());

    permissionPlatform->screenCapture = true;
    auto& granted = open();
    ASSERT_TRUE(banner(granted));
    EXPECT_TRUE(banner(granted)->isHidden());
}

TEST_F(PresentationSettingsPageTest, EveryControlIsReachedWithTab)
{
    auto& shown = open();
    shown.resize(640, 1400);
    shown.show();
    QApplication::setActiveWindow(&shown);
    std::vector<QWidget*> wanted{
        shown.startModeSwitch(), shown.scopePicker(), shown.holdModifierPicker(), shown.inkLifetimePicker(),
        shown.backdropPicker(),  shown.zoomPicker(),  shown.radiusSlider()};
    for (PresentationEffect effect : PresentationEffects::offered(BuildTarget::tulvoDirect))
        wanted.push_back(shown.effectToggle(effect));
    for (RecordingEffectColor color : allCases<RecordingEffectColor>())
        wanted.push_back(shown.colorSwatches()->button(color));
    expectReachedWithTab(shown.startModeSwitch(), wanted);
}

TEST_F(PresentationSettingsPageTest, DrawsInTheLightAndTheDarkLook)
{
    SettingsWindowController controller(deps({Feature::settingsWindow, Feature::presentation}));
    for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        auto& shown = openInLook(controller, mode, QSize(620, 1180));
        shown.colorSwatches()->button(RecordingEffectColor::red)->setFocus(Qt::TabFocusReason);
        grabInLook(shown, mode == AppearanceMode::dark, QStringLiteral("presentation-settings"));
    }
}

} // namespace presentation_settings_page_test
} // namespace tulvo

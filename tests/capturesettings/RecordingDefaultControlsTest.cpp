#include "capturesettings/RecordingDefaultControls.h"

#include "fakes/ShippedLocalization.h"
#include "fakes/WidgetTestApplication.h"
#include "presentation/PresentationPreferences.h"
#include "presentation/PresentationSettings.h"
#include "presentationsettings/PresentationSettingsPage.h"
#include "recordingtargets/RecordingSettings.h"
#include "settings/SettingsService.h"
#include "settings/SettingsStore.h"
#include "settings/UserDefaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace tulvo {
namespace recording_default_controls_test {

using Effect = RecordingEffectsController::Effect;

class RecordingDefaultControlsTest : public ::testing::Test {
protected:
    RecordingDefaultControlsTest() { testing::widgetApplication(); }

    const RecordingSettings& recording() const { return settings.current<RecordingSettings>(); }

    QTemporaryDir folder;
    UserDefaults defaults{folder.filePath(QStringLiteral("settings.json"))};
    SettingsStore store{defaults};
    SettingsService settings{store};
    std::unique_ptr<LocalizationManager> texts = testing::shippedLocalization();
};

TEST_F(RecordingDefaultControlsTest, AFreshStoreShowsMP4EveryEffectOffAndYellow)
{
    RecordingFormatDefaultPicker format(settings);
    EXPECT_EQ(format.format(), RecordingFormat::mp4);
    EXPECT_EQ(format.selection(), std::optional<int>(0));
    EXPECT_EQ(format.formatSegment(RecordingFormat::mp4)->text(), QStringLiteral("MP4"));
    EXPECT_EQ(format.formatSegment(RecordingFormat::gif)->text(), QStringLiteral("GIF"));

    for (Effect effect : RecordingEffectsController::allEffects) {
        RecordingEffectDefaultToggle toggle(effect, settings, *texts);
        EXPECT_FALSE(toggle.isChecked());
        EXPECT_EQ(toggle.text(), RecordingEffectsController::title(effect, *texts));
        EXPECT_TRUE(toggle.focusPolicy() & Qt::TabFocus);
    }

    std::unique_ptr<PresentationEffectColorSwatches> swatches(makeRecordingEffectColorSwatches(settings));
    EXPECT_EQ(swatches->selection(), RecordingEffectColor::yellow);
    EXPECT_TRUE(swatches->button(RecordingEffectColor::yellow)->isChecked());
}

TEST_F(RecordingDefaultControlsTest, TheFormatIsAGIFOnlyWhenExactlyGifIsStoredAndAnOddTextStaysStored)
{
    struct Case {
        std::optional<QString> stored;
        RecordingFormat shown;
    };
    const Case cases[] = {
        {std::nullopt, RecordingFormat::mp4},           {QStringLiteral("mp4"), RecordingFormat::mp4},
        {QStringLiteral("gif"), RecordingFormat::gif},  {QStringLiteral("GIF"), RecordingFormat::mp4},
        {QStringLiteral("webm"), RecordingFormat::mp4}, {QString(), RecordingFormat::mp4},
    };
    for (const Case& c : cases) {
        settings.set(&RecordingSettings::format, c.stored);
        RecordingFormatDefaultPicker format(settings);
        const QString name = c.stored.value_or(QStringLiteral("(none)"));
        EXPECT_EQ(format.format(), c.shown) << name.toStdString();
        EXPECT_EQ(format.selection(), std::optional<int>(c.shown == RecordingFormat::gif ? 1 : 0));
        EXPECT_EQ(recording().format, c.stored) << "showing the picker rewrites nothing";
    }
}

TEST_F(RecordingDefaultControlsTest, ChoosingAFormatStoresItsNameAndTheNextPickerShowsIt)
{
    settings.set(&RecordingSettings::format, QStringLiteral("GIF"));
    {
        RecordingFormatDefaultPicker format(settings);
        format.formatSegment(RecordingFormat::gif)->click();
        EXPECT_EQ(format.format(), RecordingFormat::gif);
        EXPECT_EQ(format.selection(), std::optional<int>(1));
        EXPECT_EQ(recording().format, QStringLiteral("gif"));
    }
    RecordingFormatDefaultPicker reopened(settings);
    EXPECT_EQ(reopened.format(), RecordingFormat::gif);

    reopened.formatSegment(RecordingFormat::mp4)->click();
    EXPECT_EQ(recording().format, QStringLiteral("mp4"));
    EXPECT_EQ(RecordingFormats::loadPreferred(recording()), RecordingFormat::mp4);

    // A choice made elsewhere (the recording bar) shows when the picker is made again.
    RecordingFormats::savePreferred(RecordingFormat::gif, settings);
    EXPECT_EQ(reopened.format(), RecordingFormat::mp4);
    EXPECT_EQ(RecordingFormatDefaultPicker(settings).format(), RecordingFormat::gif);
}

TEST_F(RecordingDefaultControlsTest, EachEffectToggleStartsFromItsFieldAndWritesOnlyIt)
{
    settings.set(&RecordingSettings::effectRipple, true);
    RecordingEffectDefaultToggle spotlight(Effect::spotlight, settings, *texts);
    RecordingEffectDefaultToggle ripple(Effect::ripple, settings, *texts);
    RecordingEffectDefaultToggle keys(Effect::keyDisplay, settings, *texts);
    RecordingEffectDefaultToggle dim(Effect::dimSpotlight, settings, *texts);
    EXPECT_FALSE(spotlight.isChecked());
    EXPECT_TRUE(ripple.isChecked());

    const auto stored = [&] {
        std::vector<bool> values;
        for (Effect effect : RecordingEffectsController::allEffects)
            values.push_back(RecordingEffectsController::storedDefault(recording(), effect));
        return values;
    };
    keys.click();
    EXPECT_EQ(stored(), (std::vector<bool>{false, true, true, false}));
    ripple.click();
    EXPECT_EQ(stored(), (std::vector<bool>{false, false, true, false}));
    dim.click();
    spotlight.click();
    EXPECT_EQ(stored(), (std::vector<bool>{true, false, true, true}));
    EXPECT_FALSE(settings.current<PresentationSettings>().effectCursor)
        << "presentation's own effects are left alone";
}

TEST_F(RecordingDefaultControlsTest, TheSwatchesChooseTheRecordingColourNotPresentationsOne)
{
    settings.set(&RecordingSettings::effectColor, QStringLiteral("purple"));
    settings.set(&PresentationSettings::effectColor, QStringLiteral("green"));
    std::unique_ptr<PresentationEffectColorSwatches> swatches(makeRecordingEffectColorSwatches(settings));
    EXPECT_EQ(swatches->selection(), RecordingEffectColor::yellow) << "an unknown name reads as yellow";
    EXPECT_EQ(recording().effectColor, QStringLiteral("purple")) << "and stays stored until a pick";

    swatches->button(RecordingEffectColor::blue)->click();
    EXPECT_EQ(recording().effectColor, QStringLiteral("blue"));
    EXPECT_EQ(PresentationPreferences::effectColor(settings.current<PresentationSettings>()),
              RecordingEffectColor::green);
    int ringed = 0;
    for (RecordingEffectColor color : allCases<RecordingEffectColor>())
        ringed += swatches->button(color)->isChecked() ? 1 : 0;
    EXPECT_EQ(ringed, 1);
    EXPECT_TRUE(swatches->button(RecordingEffectColor::blue)->isChecked());

    settings.set(&RecordingSettings::effectColor, QStringLiteral("white"));
    std::unique_ptr<PresentationEffectColorSwatches> again(makeRecordingEffectColorSwatches(settings));
    EXPECT_EQ(again->selection(), RecordingEffectColor::white);
    EXPECT_EQ(swatches->selection(), RecordingEffectColor::blue) << "a shown control keeps its own choice";
}

} // namespace recording_default_controls_test
} // namespace tulvo

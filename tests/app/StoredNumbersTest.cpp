// Every number of every area's settings, stored as a hand edit, a damaged file or another program may
// leave it: no value that is not a number, none out of the field's range, and later changes land.

#include "AppGraphFixture.h"
#include "AppModules.h"
#include "audiorecording/AudioRecordingSettings.h"
#include "capture/CaptureFileSettings.h"
#include "capture/ScreenCaptureSettings.h"
#include "editor/AnnotationEditorSettings.h"
#include "expansion/TextExpansionSettings.h"
#include "fakes/SettingsRig.h"
#include "history/ClipboardCaptureSettings.h"
#include "history/HistorySettings.h"
#include "hotkeys/HotkeySettings.h"
#include "interfacesettings/LanguageSettings.h"
#include "interfacesettings/LookSettings.h"
#include "ocr/OCRSettings.h"
#include "panel/PanelSettings.h"
#include "pastequeueui/PasteQueueSettings.h"
#include "pin/PinSettings.h"
#include "presentation/PresentationSettings.h"
#include "recordingtargets/RecordingSettings.h"
#include "screenshotoverlay/ScreenshotOverlaySettings.h"
#include "scrollcapture/ScrollCaptureSettings.h"
#include "settingswindow/GeneralSettings.h"
#include "settingswindow/SettingsPages.h"
#include "shell/PanelWindowController.h"
#include "settingswindow/SettingsRootView.h"
#include "settingswindow/SettingsWindowController.h"
#include "settingswindow/SettingsWindowModule.h"
#include "settingswindow/SettingsWindowSettings.h"
#include "multimedia/SoundSettings.h"
#include "sync/SyncSettings.h"
#include "system/CaptureSharingSettings.h"
#include "translation/TranslationSettings.h"
#include "ui/InterfaceSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tulvo::testing {

namespace {

using settings_testing::SettingsRig;

struct Hostile {
    const char* name;
    UserDefaults::Value value;
};

const std::vector<Hostile>& hostileNumbers()
{
    constexpr double kTwoTo63 = 9223372036854775808.0;
    static const std::vector<Hostile> values{
        {"NaN", std::numeric_limits<double>::quiet_NaN()},
        {"+Inf", std::numeric_limits<double>::infinity()},
        {"-Inf", -std::numeric_limits<double>::infinity()},
        {"+1e308", 1e308},
        {"-1e308", -1e308},
        {"+2^63 as a decimal", kTwoTo63},
        {"-2^63 as a decimal", -kTwoTo63},
        {"2^63-1", std::numeric_limits<std::int64_t>::max()},
        {"-2^63", std::numeric_limits<std::int64_t>::min()},
        {"the text NaN", QStringLiteral("NaN")},
        {"the text 1e999", QStringLiteral("1e999")},
        {"a Boolean", true},
        {"data", QByteArray("\x01\x02", 2)},
    };
    return values;
}

bool isNumeric(StoredFieldType type)
{
    return type == StoredFieldType::integer || type == StoredFieldType::real ||
           type == StoredFieldType::optionalReal;
}

// The program turns stored decimals into whole pixels and counts: they must fit an int.
bool fitsAnInt(const std::optional<UserDefaults::Value>& stored)
{
    if (!stored) return true;
    const auto* real = std::get_if<double>(&*stored);
    if (!real) return true;
    return std::isfinite(*real) && std::abs(*real) <= double(std::numeric_limits<int>::max());
}

// The panel's origin is written as a whole pair only: a change of one half alone stays in memory.
bool writtenOnlyInPairs(const QString& key)
{
    return key == u"windowOriginX"_qs || key == u"windowOriginY"_qs;
}

template <SettingsRecord R> void expectHostileNumbersLoadSoundly(const char* record)
{
    for (const StoredField<R>& field : R::storedFields()) {
        if (!isNumeric(field.type)) continue;
        for (const QString& key : field.keys) {
            for (const Hostile& hostile : hostileNumbers()) {
                SCOPED_TRACE(::testing::Message()
                             << record << " " << key.toStdString() << " = " << hostile.name);
                QTemporaryDir folder;
                const QString path = folder.filePath(QStringLiteral("settings.json"));
                UserDefaults(path).setObject(key, hostile.value);

                // As a relaunch reads it.
                SettingsRig rig(path);
                const R loaded = rig.service->current<R>();
                EXPECT_EQ(loaded, loaded) << "a value that is not a number was loaded";
                R clamped = loaded;
                field.clamp(clamped);
                EXPECT_TRUE(field.equal(clamped, loaded)) << "the loaded value is out of the field's range";
                {
                    QTemporaryDir other;
                    UserDefaults saved(other.filePath(QStringLiteral("settings.json")));
                    SettingsStore(saved).save(loaded);
                    EXPECT_TRUE(fitsAnInt(saved.persistentObjectForKey(key))) << "saved beyond an int";
                }

                // A later change of the field lands in the file.
                R wanted = loaded;
                field.assignDefault(wanted);
                rig.service->update<R>([&field](R& settings) { field.assignDefault(settings); });
                EXPECT_TRUE(field.equal(rig.service->current<R>(), wanted));
                if (!writtenOnlyInPairs(key)) {
                    EXPECT_TRUE(field.equal(SettingsRig(path).service->current<R>(), wanted))
                        << "the change did not reach the file";
                }
            }
        }
    }
}

} // namespace

TEST(StoredNumbers, HostileValuesLoadAsNumbersInRangeAndLaterChangesLand)
{
#define TULVO_CHECK(R) expectHostileNumbersLoadSoundly<R>(#R)
    TULVO_CHECK(AudioRecordingSettings);
    TULVO_CHECK(CaptureFileSettings);
    TULVO_CHECK(ScreenCaptureSettings);
    TULVO_CHECK(AnnotationEditorSettings);
    TULVO_CHECK(TextExpansionSettings);
    TULVO_CHECK(ClipboardCaptureSettings);
    TULVO_CHECK(HistorySettings);
    TULVO_CHECK(HotkeySettings);
    TULVO_CHECK(LanguageSettings);
    TULVO_CHECK(LookSettings);
    TULVO_CHECK(OCRSettings);
    TULVO_CHECK(PanelSettings);
    TULVO_CHECK(PasteQueueSettings);
    TULVO_CHECK(PinSettings);
    TULVO_CHECK(PresentationSettings);
    TULVO_CHECK(RecordingSettings);
    TULVO_CHECK(ScreenshotOverlaySettings);
    TULVO_CHECK(ScrollCaptureSettings);
    TULVO_CHECK(GeneralSettings);
    TULVO_CHECK(SettingsWindowSettings);
    TULVO_CHECK(SoundSettings);
    TULVO_CHECK(SyncSettings);
    TULVO_CHECK(CaptureSharingSettings);
    TULVO_CHECK(TranslationSettings);
    TULVO_CHECK(InterfaceSettings);
#undef TULVO_CHECK
}

// The whole program over a file whose window size and card font are no numbers: it starts, shows the
// panel at its default size, and a switch flipped in the settings window reaches the file.
TEST_F(AppGraphTest, ASettingsFileWithNumbersThatAreNoneStartsAndTakesChangesFromTheSettingsWindow)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    defaults.setDouble(u"windowWidth"_qs, nan);
    defaults.setDouble(u"windowHeight"_qs, std::numeric_limits<double>::infinity());
    defaults.setDouble(u"translation.card.fontSize"_qs, nan);
    launch();
    EXPECT_EQ(delegate->settingsService().current<PanelSettings>().windowWidth,
              recordDefaults<PanelSettings>().windowWidth);
    EXPECT_EQ(delegate->settingsService().current<PanelSettings>().windowHeight,
              recordDefaults<PanelSettings>().windowHeight);
    // The panel is sized from them.
    PanelWindowController* panel = panelWindowOf(*delegate);
    ASSERT_NE(panel, nullptr);
    panel->openPanel();
    ASSERT_TRUE(comesOnScreen(*panel));

    SettingsWindowController* window = moduleOf<SettingsWindowModule>(*delegate)->controller();
    ASSERT_NE(window, nullptr);
    window->open({SettingsSection::general, std::nullopt, std::nullopt, std::nullopt, std::nullopt}, nullptr);
    auto* page = qobject_cast<SettingsGeneralPage*>(window->root()->currentPage());
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->playSoundSwitch(), nullptr);
    const bool before = page->playSoundSwitch()->isChecked();
    page->playSoundSwitch()->click();
    defaults.flush();
    EXPECT_EQ(UserDefaults(defaults.filePath()).persistentObjectForKey(u"playSoundOnCopy"_qs),
              std::optional<UserDefaults::Value>(!before));
}

} // namespace tulvo::testing

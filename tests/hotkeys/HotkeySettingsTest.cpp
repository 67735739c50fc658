#include "hotkeys/HotkeySettings.h"

#include "fakes/SettingsRig.h"
#include "fakes/WrittenSettingsFile.h"
#include "settings/SettingsStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace tulvo::hotkey_settings_testing {

using B = GlobalHotkeyBinding;
using V = UserDefaults::Value;

// Every field other than its default, as the program saved it into the settings file of the earlier
// version.
HotkeySettings changedRecord()
{
    HotkeySettings s;
    s.openPanel = B{1, 256};
    s.pinFirstItem = std::nullopt;
    s.screenshot = B{20, 2048 | 512};
    s.captureText = B{21, 4096};
    s.scrollCapture = B{22, 256 | 2048 | 4096 | 512};
    s.delayedScreenshot = B{0xFFFFFFFFu, 256};
    s.recording = std::nullopt;
    s.recordingPause = B{23, 256};
    s.audioRecording = B{24, 256};
    s.audioRecordingPause = B{25, 256};
    s.presentation = B{26, 256};
    s.presentationAnnotate = B{27, 256};
    s.pasteQueue = B{28, 256};
    s.translateRegion = B{29, 4096 | 512};
    s.presentationDrawModifier = DoubleTapModifier::option;
    s.doubleTapModifier = DoubleTapModifier::command;
    s.pinFirstItemDoubleTapModifier = DoubleTapModifier::control;
    return s;
}

class HotkeySettingsTest : public ::testing::Test {
protected:
    HotkeySettingsTest() : defaults(folder.filePath(u"settings.json"_qs)), store(defaults) {}

    std::optional<V> stored(const char* key) const
    {
        return defaults.persistentObjectForKey(QString::fromLatin1(key));
    }

    QTemporaryDir folder;
    UserDefaults defaults;
    SettingsStore store;
};

TEST_F(HotkeySettingsTest, DefaultsAreTheFiveDefaultShortcutsAndNoDoubleTap)
{
    const HotkeySettings d;
    EXPECT_EQ(d.openPanel, (B{9, 768}));
    EXPECT_EQ(d.pinFirstItem, (B{35, 768}));
    EXPECT_EQ(d.screenshot, (B{19, 768}));
    EXPECT_EQ(d.recording, (B{19, 4608}));
    EXPECT_EQ(d.translateRegion, (B{19, 2560}));
    for (auto field :
         {&HotkeySettings::captureText, &HotkeySettings::scrollCapture, &HotkeySettings::delayedScreenshot,
          &HotkeySettings::recordingPause, &HotkeySettings::audioRecording,
          &HotkeySettings::audioRecordingPause, &HotkeySettings::presentation,
          &HotkeySettings::presentationAnnotate, &HotkeySettings::pasteQueue})
        EXPECT_EQ(d.*field, std::nullopt);
    EXPECT_EQ(d.presentationDrawModifier, DoubleTapModifier::control);
    EXPECT_EQ(d.doubleTapModifier, DoubleTapModifier::off);
    EXPECT_EQ(d.pinFirstItemDoubleTapModifier, DoubleTapModifier::off);
    EXPECT_EQ(store.load<HotkeySettings>(), d) << "nothing stored gives the defaults";
}

TEST(HotkeySettingsDoubleTapTest, DoubleTapModifiersAreOffInTheAppStoreChannel)
{
    HotkeySettings settings;
    settings.doubleTapModifier = DoubleTapModifier::option;
    settings.pinFirstItemDoubleTapModifier = DoubleTapModifier::command;
    EXPECT_EQ(settings.effectiveDoubleTapModifier(BuildTarget::tulvoDirect), DoubleTapModifier::option);
    EXPECT_EQ(settings.effectivePinFirstItemDoubleTapModifier(BuildTarget::zembraDirect),
              DoubleTapModifier::command);
    for (const BuildTarget& target :
         {BuildTarget::tulvoAppStore, BuildTarget::zembraAppStore, BuildTarget::dravoAppStore}) {
        EXPECT_EQ(settings.effectiveDoubleTapModifier(target), DoubleTapModifier::off);
        EXPECT_EQ(settings.effectivePinFirstItemDoubleTapModifier(target), DoubleTapModifier::off);
    }
}

TEST_F(HotkeySettingsTest, ALoadRegistersTheDefaultShortcutsAndModifiersWithoutWritingThem)
{
    const UserDefaults::Dictionary expected = {
        {u"globalHotkeyKeyCode"_qs, V(std::int64_t{9})},
        {u"globalHotkeyModifiers"_qs, V(std::int64_t{768})},
        {u"pinFirstItemHotkeyKeyCode"_qs, V(std::int64_t{35})},
        {u"pinFirstItemHotkeyModifiers"_qs, V(std::int64_t{768})},
        {u"screenshotHotkeyKeyCode"_qs, V(std::int64_t{19})},
        {u"screenshotHotkeyModifiers"_qs, V(std::int64_t{768})},
        {u"recordingHotkeyKeyCode"_qs, V(std::int64_t{19})},
        {u"recordingHotkeyModifiers"_qs, V(std::int64_t{4608})},
        {u"presentationDrawModifier"_qs, u"control"_qs},
        {u"doubleTapModifier"_qs, u"off"_qs},
        {u"pinFirstItemDoubleTapModifier"_qs, u"off"_qs},
    };
    UserDefaults::Dictionary registered;
    for (const StoredField<HotkeySettings>& field : HotkeySettings::storedFields())
        field.registerDefaults(registered);
    EXPECT_EQ(registered, expected);

    store.load<HotkeySettings>();
    for (const auto& [key, value] : expected) {
        EXPECT_EQ(defaults.objectForKey(key), value) << key.toStdString();
        EXPECT_EQ(defaults.persistentObjectForKey(key), std::nullopt) << key.toStdString();
    }
    // The flags and the translate-region shortcut answer nothing until written.
    for (const char* key :
         {"openPanelHotkeyEnabled", "screenshotHotkeyEnabled", "translateRegionHotkeyKeyCode",
          "translateRegionHotkeyModifiers", "captureTextHotkeyKeyCode"})
        EXPECT_EQ(defaults.objectForKey(QString::fromLatin1(key)), std::nullopt) << key;
}

TEST_F(HotkeySettingsTest, TheTableNamesEveryKeyASaveWrites)
{
    QStringList everyKey{u"openPanelHotkeyEnabled"_qs,
                         u"globalHotkeyKeyCode"_qs,
                         u"globalHotkeyModifiers"_qs,
                         u"pinFirstItemHotkeyEnabled"_qs,
                         u"pinFirstItemHotkeyKeyCode"_qs,
                         u"pinFirstItemHotkeyModifiers"_qs,
                         u"screenshotHotkeyEnabled"_qs,
                         u"screenshotHotkeyKeyCode"_qs,
                         u"screenshotHotkeyModifiers"_qs,
                         u"captureTextHotkeyEnabled"_qs,
                         u"captureTextHotkeyKeyCode"_qs,
                         u"captureTextHotkeyModifiers"_qs,
                         u"scrollCaptureHotkeyEnabled"_qs,
                         u"scrollCaptureHotkeyKeyCode"_qs,
                         u"scrollCaptureHotkeyModifiers"_qs,
                         u"delayedScreenshotHotkeyEnabled"_qs,
                         u"delayedScreenshotHotkeyKeyCode"_qs,
                         u"delayedScreenshotHotkeyModifiers"_qs,
                         u"recordingHotkeyEnabled"_qs,
                         u"recordingHotkeyKeyCode"_qs,
                         u"recordingHotkeyModifiers"_qs,
                         u"recordingPauseHotkeyEnabled"_qs,
                         u"recordingPauseHotkeyKeyCode"_qs,
                         u"recordingPauseHotkeyModifiers"_qs,
                         u"audioRecordingHotkeyEnabled"_qs,
                         u"audioRecordingHotkeyKeyCode"_qs,
                         u"audioRecordingHotkeyModifiers"_qs,
                         u"audioRecordingPauseHotkeyEnabled"_qs,
                         u"audioRecordingPauseHotkeyKeyCode"_qs,
                         u"audioRecordingPauseHotkeyModifiers"_qs,
                         u"presentationHotkeyEnabled"_qs,
                         u"presentationHotkeyKeyCode"_qs,
                         u"presentationHotkeyModifiers"_qs,
                         u"presentationAnnotateHotkeyEnabled"_qs,
                         u"presentationAnnotateHotkeyKeyCode"_qs,
                         u"presentationAnnotateHotkeyModifiers"_qs,
                         u"pasteQueueHotkeyEnabled"_qs,
                         u"pasteQueueHotkeyKeyCode"_qs,
                         u"pasteQueueHotkeyModifiers"_qs,
                         u"translateRegionHotkeyEnabled"_qs,
                         u"translateRegionHotkeyKeyCode"_qs,
                         u"translateRegionHotkeyModifiers"_qs,
                         u"presentationDrawModifier"_qs,
                         u"doubleTapModifier"_qs,
                         u"pinFirstItemDoubleTapModifier"_qs};
    QStringList tableKeys;
    for (const StoredField<HotkeySettings>& field : HotkeySettings::storedFields())
        tableKeys += field.keys;
    EXPECT_EQ(tableKeys, everyKey);

    // A record with every shortcut on writes exactly those keys.
    HotkeySettings settings = changedRecord();
    settings.pinFirstItem = B{30, 256};
    settings.recording = B{31, 256};
    store.save(settings);
    everyKey.sort();
    EXPECT_EQ(defaults.persistentKeys(), everyKey);
}

TEST_F(HotkeySettingsTest, EveryFieldSurvivesASaveAndALoad)
{
    const HotkeySettings changed = changedRecord();
    store.save(changed);
    EXPECT_EQ(store.load<HotkeySettings>(), changed);
    // Through the file, by a store over other user defaults.
    UserDefaults reopened(defaults.filePath());
    EXPECT_EQ(SettingsStore(reopened).load<HotkeySettings>(), changed);
}

TEST_F(HotkeySettingsTest, FieldsStoredAsTheirKinds)
{
    store.save(changedRecord());
    EXPECT_EQ(stored("screenshotHotkeyEnabled"), V(true));
    EXPECT_EQ(stored("screenshotHotkeyKeyCode"), V(std::int64_t{20}));
    EXPECT_EQ(stored("screenshotHotkeyModifiers"), V(std::int64_t{2560}));
    EXPECT_EQ(stored("delayedScreenshotHotkeyKeyCode"), V(std::int64_t{0xFFFFFFFF}));
    EXPECT_EQ(stored("doubleTapModifier"), V(u"command"_qs));
    EXPECT_EQ(stored("presentationDrawModifier"), V(u"option"_qs));
}

TEST(HotkeySettingsFileTest, ReadsTheFileTheProgramWroteBefore)
{
    testing::WrittenSettingsFile file;
    EXPECT_EQ(file.load<HotkeySettings>(), changedRecord());
}

TEST_F(HotkeySettingsTest, AModifierOfNoCaseGivesItsDefault)
{
    struct Case {
        const char* key;
        V value;
        DoubleTapModifier HotkeySettings::*field;
        DoubleTapModifier expected;
    };
    const Case cases[] = {
        {"doubleTapModifier", u"fn"_qs, &HotkeySettings::doubleTapModifier, DoubleTapModifier::off},
        {"doubleTapModifier", u"Option"_qs, &HotkeySettings::doubleTapModifier, DoubleTapModifier::off},
        {"doubleTapModifier", u"option"_qs, &HotkeySettings::doubleTapModifier, DoubleTapModifier::option},
        {"presentationDrawModifier", V(std::int64_t{1}), &HotkeySettings::presentationDrawModifier,
         DoubleTapModifier::control},
        {"pinFirstItemDoubleTapModifier", u"command"_qs, &HotkeySettings::pinFirstItemDoubleTapModifier,
         DoubleTapModifier::command},
    };
    for (const Case& c : cases) {
        QTemporaryDir caseFolder;
        UserDefaults caseDefaults(caseFolder.filePath(u"settings.json"_qs));
        caseDefaults.setObject(QString::fromLatin1(c.key), c.value);
        EXPECT_EQ(SettingsStore(caseDefaults).load<HotkeySettings>().*c.field, c.expected) << c.key;
    }
}

// The three stored keys of a shortcut and the binding that loads from them.
struct HotkeyCase {
    const char* name;
    std::optional<GlobalHotkeyBinding> HotkeySettings::*field;
    const char* prefix; // of the keys "<prefix>Enabled", "<prefix>KeyCode", "<prefix>Modifiers"
    std::optional<V> enabled;
    std::optional<V> keyCode;
    std::optional<V> modifiers;
    std::optional<GlobalHotkeyBinding> expected;
};

TEST_F(HotkeySettingsTest, ShortcutsFallBackToTheirDefaultOrToOff)
{
    using S = HotkeySettings;
    auto i = [](std::int64_t v) { return std::optional<V>(V(v)); };
    const std::optional<V> none;
    const std::optional<V> on = V(true);
    const std::optional<V> off = V(false);
    const HotkeyCase cases[] = {
        {"screenshot with Shift alone", &S::screenshot, "screenshotHotkey", on, i(5), i(512), B{19, 768}},
        {"capture text with Shift alone", &S::captureText, "captureTextHotkey", on, i(5), i(512),
         std::nullopt},
        {"capture text with Command", &S::captureText, "captureTextHotkey", on, i(5), i(256), B{5, 256}},
        {"Option alone is enough", &S::pasteQueue, "pasteQueueHotkey", none, i(5), i(2048), B{5, 2048}},
        {"Control alone is enough", &S::presentation, "presentationHotkey", none, i(5), i(4096), B{5, 4096}},
        {"an unwritten flag does not turn it off", &S::scrollCapture, "scrollCaptureHotkey", none, i(6),
         i(768), B{6, 768}},
        {"turned off", &S::screenshot, "screenshotHotkey", off, i(5), i(768), std::nullopt},
        {"enabled without a stored key gives the registered binding", &S::openPanel, "openPanelHotkey", on,
         none, none, B{9, 768}},
        {"opt-in without a key", &S::captureText, "captureTextHotkey", on, none, i(256), std::nullopt},
        {"modifiers missing", &S::captureText, "captureTextHotkey", on, i(5), none, std::nullopt},
        {"unregistered default", &S::translateRegion, "translateRegionHotkey", none, none, none, B{19, 2560}},
        {"unregistered default turned off", &S::translateRegion, "translateRegionHotkey", off, none, none,
         std::nullopt},
        {"unregistered default with Shift alone", &S::translateRegion, "translateRegionHotkey", none, i(3),
         i(512), B{19, 2560}},
        {"negative key code", &S::screenshot, "screenshotHotkey", on, i(-1), i(768), B{19, 768}},
        {"key code beyond 32 bits", &S::captureText, "captureTextHotkey", on, i(0x100000000), i(256),
         std::nullopt},
        {"negative modifiers", &S::recording, "recordingHotkey", on, i(3), i(-256), B{19, 4608}},
        {"modifiers beyond 32 bits", &S::captureText, "captureTextHotkey", on, i(3), i(0x100000100),
         std::nullopt},
        {"largest key code", &S::captureText, "captureTextHotkey", on, i(0xFFFFFFFF), i(256),
         B{0xFFFFFFFF, 256}},
        {"key code as text", &S::captureText, "captureTextHotkey", on, V(u"9"_qs), i(256), B{9, 256}},
        {"enabled flag as text", &S::captureText, "captureTextHotkey", V(u"no"_qs), i(5), i(256),
         std::nullopt},
    };
    for (const HotkeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir caseFolder;
        UserDefaults caseDefaults(caseFolder.filePath(u"settings.json"_qs));
        SettingsStore caseStore(caseDefaults);
        const QString prefix = QString::fromLatin1(c.prefix);
        // The panel shortcut's key code and modifiers keep the names of the first release.
        const QString keyPrefix = prefix == u"openPanelHotkey"_qs ? u"globalHotkey"_qs : prefix;
        if (c.enabled) caseDefaults.setObject(prefix + u"Enabled"_qs, *c.enabled);
        if (c.keyCode) caseDefaults.setObject(keyPrefix + u"KeyCode"_qs, *c.keyCode);
        if (c.modifiers) caseDefaults.setObject(keyPrefix + u"Modifiers"_qs, *c.modifiers);
        EXPECT_EQ(caseStore.load<HotkeySettings>().*c.field, c.expected);
    }
}

TEST_F(HotkeySettingsTest, SavingAShortcutOffWritesOnlyItsFlag)
{
    HotkeySettings settings;
    settings.openPanel = B{11, 4096};
    store.save(settings);
    settings.openPanel = std::nullopt;
    store.save(settings);

    EXPECT_EQ(stored("openPanelHotkeyEnabled"), V(false));
    EXPECT_EQ(stored("globalHotkeyKeyCode"), V(std::int64_t{11}));
    EXPECT_EQ(stored("globalHotkeyModifiers"), V(std::int64_t{4096}));
    EXPECT_EQ(store.load<HotkeySettings>().openPanel, std::nullopt);

    // Turned on again, the last binding is written anew.
    settings.openPanel = B{12, 256};
    store.save(settings);
    EXPECT_EQ(store.load<HotkeySettings>().openPanel, (B{12, 256}));
}

TEST(HotkeySettingsServiceTest, ASetShortcutIsSavedAndToldToTheSubscribers)
{
    settings_testing::SettingsRig rig;
    int told = 0;
    std::optional<GlobalHotkeyBinding> seen;
    const Subscription subscription = rig.service->subscribe<HotkeySettings>(
        [&](const HotkeySettings& previous, const HotkeySettings& current) {
            ++told;
            EXPECT_EQ(previous.pasteQueue, std::nullopt);
            seen = current.pasteQueue;
        });
    rig.service->set(&HotkeySettings::pasteQueue, B{28, 256});
    EXPECT_EQ(told, 1);
    EXPECT_EQ(seen, (B{28, 256}));
    EXPECT_EQ(rig.reloaded<HotkeySettings>().pasteQueue, (B{28, 256}));
    // The same value again changes nothing and tells nobody.
    rig.service->set(&HotkeySettings::pasteQueue, B{28, 256});
    EXPECT_EQ(told, 1);
}

} // namespace tulvo::hotkey_settings_testing

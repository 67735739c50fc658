#include "settings/SettingsStore.h"

#include "AppSettingsTesting.h"
#include "product/BuildTarget.h"
#include "settings/SettingsService.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>
#include <limits>
#include <set>

namespace tulvo::testing {

namespace settings_store_test {

QStringList categoryIDs(const std::vector<FilterCategory>& categories)
{
    QStringList ids;
    for (const FilterCategory& category : categories)
        ids.append(category.id);
    return ids;
}

QByteArray jsonData(const char* text)
{
    return QByteArray::fromStdString(nlohmann::json::parse(text).dump());
}

// The stored array of a list key, parsed.
nlohmann::json storedArray(const UserDefaults& defaults, const char* key)
{
    const auto data = defaults.dataForKey(QString::fromLatin1(key));
    if (!data) return nullptr;
    return nlohmann::json::parse(data->constBegin(), data->constEnd(), nullptr, false);
}

nlohmann::json categoryJson(QStringView builtinID)
{
    return nlohmann::json(FilterCategory::builtinDefault(builtinID)->toJson());
}

} // namespace settings_store_test

class SettingsStoreTest : public ::testing::Test {
protected:
    SettingsStoreTest() : defaults(folder.filePath(u"settings.json"_qs)), store(defaults) {}

    void stash(const char* key, const UserDefaults::Value& value)
    {
        defaults.setObject(QString::fromLatin1(key), value);
    }

    std::optional<UserDefaults::Value> stored(const char* key) const
    {
        return defaults.persistentObjectForKey(QString::fromLatin1(key));
    }

    // What a load of untouched user defaults gives.
    AppSettings freshRecord()
    {
        UserDefaults other(folder.filePath(u"fresh.json"_qs));
        return SettingsStore(other).load();
    }

    QTemporaryDir folder;
    UserDefaults defaults;
    SettingsStore store;
};

TEST_F(SettingsStoreTest, FirstLoadGivesTheDefaultRecordAndSeedsTheCategoriesOnce)
{
    const AppSettings loaded = store.load();
    EXPECT_EQ(differingFields(loaded, AppSettings::defaults()), kNoDifferences);
    EXPECT_EQ(loaded.captureCardDismissSeconds, 10);
    EXPECT_TRUE(settings_store_test::categoryIDs(loaded.categories).contains(u"link"_qs));
    EXPECT_TRUE(settings_store_test::categoryIDs(loaded.categories).contains(u"color"_qs));

    // The seeding wrote the list and the marker, and nothing else of the record.
    EXPECT_EQ(defaults.persistentKeys(),
              (QStringList{u"categoriesSeededLinkColor"_qs, u"filterCategories"_qs}));
    EXPECT_EQ(stored("categoriesSeededLinkColor"), UserDefaults::Value(true));
    EXPECT_EQ(differingFields(SettingsStore(defaults).load(), loaded), kNoDifferences);
}

TEST_F(SettingsStoreTest, RegistersTheDefaultsOfTheRecordWithTheUserDefaults)
{
    using V = UserDefaults::Value;
    const UserDefaults::Dictionary expected = {
        {u"panelDisplayMode"_qs, u"window"_qs},
        {u"barHeight"_qs, 340.0},
        {u"openWindowPosition"_qs, u"activeScreenCenter"_qs},
        {u"returnToTopAfterPaste"_qs, true},
        {u"windowWidth"_qs, 960.0},
        {u"windowHeight"_qs, 640.0},
        {u"listWidth"_qs, 340.0},
        {u"globalHotkeyKeyCode"_qs, V(std::int64_t{9})},
        {u"globalHotkeyModifiers"_qs, V(std::int64_t{768})},
        {u"pinFirstItemHotkeyKeyCode"_qs, V(std::int64_t{35})},
        {u"pinFirstItemHotkeyModifiers"_qs, V(std::int64_t{768})},
        {u"screenshotHotkeyKeyCode"_qs, V(std::int64_t{19})},
        {u"screenshotHotkeyModifiers"_qs, V(std::int64_t{768})},
        {u"screenshotElementSnap"_qs, true},
        {u"scrollCaptureAutoScroll"_qs, false},
        {u"recordingHotkeyKeyCode"_qs, V(std::int64_t{19})},
        {u"recordingHotkeyModifiers"_qs, V(std::int64_t{4608})},
        {u"recordingFPS"_qs, V(std::int64_t{30})},
        {u"recordingGIFFPS"_qs, V(std::int64_t{10})},
        {u"recordingScale"_qs, V(std::int64_t{2})},
        {u"recordingShowsCursor"_qs, true},
        {u"recordingCountdown"_qs, V(std::int64_t{3})},
        {u"annotationDrawModifier"_qs, u"control"_qs},
        {u"presentationDrawModifier"_qs, u"control"_qs},
        {u"doubleTapModifier"_qs, u"off"_qs},
        {u"pinFirstItemDoubleTapModifier"_qs, u"off"_qs},
        {u"textSnippetExpansionEnabled"_qs, true},
        {u"textExpansionPrefix"_qs, u";"_qs},
        {u"textExpansionCaseSensitive"_qs, false},
        {u"textExpansionDirectTextLimit"_qs, V(std::int64_t{512})},
        {u"previewVisible"_qs, true},
        {u"resetSearchOnPanelHide"_qs, true},
        {u"syncEnabled"_qs, false},
        {u"syncImageAssetLimitMB"_qs, V(std::int64_t{20})},
        {u"syncAssetPrefetchMB"_qs, V(std::int64_t{10})},
        {u"syncFileContentMB"_qs, V(std::int64_t{0})},
    };
    EXPECT_EQ(SettingsStore::registeredDefaults(), expected);
    // Registered with the user defaults the store was made over, so read through them, but not written.
    for (const auto& [key, value] : expected) {
        EXPECT_EQ(defaults.objectForKey(key), value) << key.toStdString();
        EXPECT_EQ(defaults.persistentObjectForKey(key), std::nullopt) << key.toStdString();
    }
    EXPECT_EQ(defaults.integerForKey(u"recordingHotkeyModifiers"_qs), 4608);
    // Keys of the record outside the registration answer nothing until written.
    for (const SettingsStore::Field& field : SettingsStore::fields()) {
        for (const QString& key : field.keys) {
            if (expected.contains(key)) continue;
            EXPECT_EQ(defaults.objectForKey(key), std::nullopt) << key.toStdString();
        }
    }
}

TEST_F(SettingsStoreTest, TheTableNamesEveryKeyASaveWrites)
{
    // Every key of the record, as stored by every version so far.
    QStringList everyKey{u"panelDisplayMode"_qs,
                         u"barHeight"_qs,
                         u"openWindowPosition"_qs,
                         u"windowOriginX"_qs,
                         u"windowOriginY"_qs,
                         u"returnToTopAfterPaste"_qs,
                         u"windowWidth"_qs,
                         u"windowHeight"_qs,
                         u"listWidth"_qs,
                         u"openPanelHotkeyEnabled"_qs,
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
                         u"screenshotDelaySeconds"_qs,
                         u"captureCardEnabled"_qs,
                         u"captureCardCorner"_qs,
                         u"captureCardDismissSeconds"_qs,
                         u"captureLibraryLimit"_qs,
                         u"captureHandledBySiblingApp"_qs,
                         u"screenshotElementSnap"_qs,
                         u"screenshotDropShadow"_qs,
                         u"captureProcessVisibleToOtherApps"_qs,
                         u"scrollCaptureAutoScroll"_qs,
                         u"scrollCaptureForcePointerWarp"_qs,
                         u"recordingHotkeyEnabled"_qs,
                         u"recordingHotkeyKeyCode"_qs,
                         u"recordingHotkeyModifiers"_qs,
                         u"recordingFPS"_qs,
                         u"recordingGIFFPS"_qs,
                         u"recordingScale"_qs,
                         u"recordingShowsCursor"_qs,
                         u"recordingCountdown"_qs,
                         u"recordingCaptureSystemAudio"_qs,
                         u"recordingCaptureMic"_qs,
                         u"recordingCameraEnabled"_qs,
                         u"recordingCameraDeviceID"_qs,
                         u"recordingCameraSize"_qs,
                         u"recordingCameraShape"_qs,
                         u"recordingCameraMirrored"_qs,
                         u"recordingCameraBackground"_qs,
                         u"recordingCameraQuality"_qs,
                         u"recordingPauseHotkeyEnabled"_qs,
                         u"recordingPauseHotkeyKeyCode"_qs,
                         u"recordingPauseHotkeyModifiers"_qs,
                         u"recording.format"_qs,
                         u"audioRecordingHotkeyEnabled"_qs,
                         u"audioRecordingHotkeyKeyCode"_qs,
                         u"audioRecordingHotkeyModifiers"_qs,
                         u"audioRecordingPauseHotkeyEnabled"_qs,
                         u"audioRecordingPauseHotkeyKeyCode"_qs,
                         u"audioRecordingPauseHotkeyModifiers"_qs,
                         u"audioRecordingInputDeviceID"_qs,
                         u"audioRecordingMaxMinutes"_qs,
                         u"audioRecordingQuality"_qs,
                         u"audioRecordingCapturesSystemAudio"_qs,
                         u"annotationDrawModifier"_qs,
                         u"presentationHotkeyEnabled"_qs,
                         u"presentationHotkeyKeyCode"_qs,
                         u"presentationHotkeyModifiers"_qs,
                         u"presentationAnnotateHotkeyEnabled"_qs,
                         u"presentationAnnotateHotkeyKeyCode"_qs,
                         u"presentationAnnotateHotkeyModifiers"_qs,
                         u"pasteQueueHotkeyEnabled"_qs,
                         u"pasteQueueHotkeyKeyCode"_qs,
                         u"pasteQueueHotkeyModifiers"_qs,
                         u"pasteQueueKeepsListWhenDone"_qs,
                         u"translateRegionHotkeyEnabled"_qs,
                         u"translateRegionHotkeyKeyCode"_qs,
                         u"translateRegionHotkeyModifiers"_qs,
                         u"autoTranslateClipboard"_qs,
                         u"autoTranslateAllowsCloud"_qs,
                         u"presentationDrawModifier"_qs,
                         u"doubleTapModifier"_qs,
                         u"pinFirstItemDoubleTapModifier"_qs,
                         u"textSnippetExpansionEnabled"_qs,
                         u"textExpansionPrefix"_qs,
                         u"textExpansionCaseSensitive"_qs,
                         u"textExpansionDirectTextLimit"_qs,
                         u"filterCategories"_qs,
                         u"previewVisible"_qs,
                         u"resetSearchOnPanelHide"_qs,
                         u"syncEnabled"_qs,
                         u"syncImageAssetLimitMB"_qs,
                         u"syncAssetPrefetchMB"_qs,
                         u"syncFileContentMB"_qs,
                         u"sync.server.host"_qs,
                         u"sync.server.port"_qs,
                         u"sync.server.database"_qs,
                         u"sync.server.user"_qs,
                         u"screenshot.loupeZoom"_qs,
                         u"screenshot.lastRegionGlobal"_qs,
                         u"screenshot.hintPanelHidden"_qs,
                         u"annotationStyleDefaults"_qs,
                         u"annotationRecentColors"_qs,
                         u"capture.saveFolderBookmark"_qs,
                         u"capture.saveFolder"_qs,
                         u"capture.delete.skipConfirmation"_qs,
                         u"syncPublishedCategories"_qs,
                         u"presentation.scope"_qs,
                         u"presentation.magnifier"_qs,
                         u"presentation.magnifierZoom"_qs,
                         u"presentation.spotlightRadius"_qs,
                         u"presentation.startsAnnotating"_qs,
                         u"presentation.backdrop"_qs,
                         u"presentation.lastTool"_qs,
                         u"presentation.lastColor"_qs,
                         u"presentation.effects.color"_qs,
                         u"presentation.effects.cursor"_qs,
                         u"presentation.effects.spotlight"_qs,
                         u"presentation.effects.ripple"_qs,
                         u"presentation.effects.keyDisplay"_qs,
                         u"presentation.inkLifetime"_qs,
                         u"presentation.toolbar.relX"_qs,
                         u"presentation.toolbar.relY"_qs,
                         u"presentation.toolbar.dock"_qs,
                         u"presentation.toolbar.dockAlong"_qs,
                         u"recording.pinAfterGIF"_qs,
                         u"recording.effects.spotlight"_qs,
                         u"recording.effects.ripple"_qs,
                         u"recording.effects.keyDisplay"_qs,
                         u"recording.effects.dimSpotlight"_qs,
                         u"recording.effects.color"_qs,
                         u"recording.camera.relativeX"_qs,
                         u"recording.camera.relativeY"_qs,
                         u"recording.camera.border"_qs,
                         u"recording.camera.shadow"_qs,
                         u"recording.camera.centerStage"_qs,
                         u"translation.providers"_qs,
                         u"translation.targetLanguage"_qs,
                         u"translation.secondaryLanguage"_qs,
                         u"translation.history.enabled"_qs,
                         u"translation.history.days"_qs,
                         u"translation.card.layout"_qs,
                         u"translation.card.width"_qs,
                         u"translation.card.height"_qs,
                         u"translation.card.fontSize"_qs,
                         u"translation.languageHint.dismissed"_qs,
                         u"translation.languageHint.shown"_qs,
                         u"translation.clipPane.height"_qs,
                         u"translation.providerOrder.migrated"_qs,
                         u"translation.engine"_qs,
                         u"translation.cloud.preset"_qs,
                         u"translation.deepl.free"_qs,
                         u"translation.cloud.endpoint"_qs,
                         u"translation.cloud.model"_qs,
                         u"translation.selectedProvider"_qs};

    // The keys of the table, each once.
    QStringList tableKeys;
    std::set<std::string> fieldNames;
    for (const SettingsStore::Field& field : SettingsStore::fields()) {
        EXPECT_TRUE(fieldNames.insert(field.name).second) << field.name;
        tableKeys += field.keys;
    }
    EXPECT_EQ(tableKeys, everyKey);

    // A record with every optional part present writes exactly those keys, beside the seeding marker.
    store.load();
    AppSettings settings = changedRecord();
    settings.pinFirstItemHotkey = GlobalHotkeyBinding{30, 256};
    settings.recordingHotkey = GlobalHotkeyBinding{31, 256};
    store.save(settings);
    everyKey << u"categoriesSeededLinkColor"_qs;
    // The camera framings are keyed by camera.
    everyKey << u"recording.camera.framing.systemDefault.zoom"_qs
             << u"recording.camera.framing.systemDefault.panX"_qs
             << u"recording.camera.framing.systemDefault.panY"_qs
             << u"recording.camera.framing.usb.cam.zoom"_qs << u"recording.camera.framing.usb.cam.panY"_qs;
    // So are the key flags, by account.
    everyKey << u"translation.hasKey.deepl"_qs << u"translation.hasKey.openai-compatible.openAI"_qs;
    everyKey.sort();
    EXPECT_EQ(defaults.persistentKeys(), everyKey);
}

TEST_F(SettingsStoreTest, EveryFieldSurvivesASaveAndALoad)
{
    store.load(); // seeds the categories, so that the saved list is kept as it is
    const AppSettings changed = changedRecord();
    store.save(changed);
    EXPECT_EQ(differingFields(store.load(), changed), kNoDifferences);
    // Through the file, by a store over other user defaults.
    UserDefaults reopened(defaults.filePath());
    EXPECT_EQ(differingFields(SettingsStore(reopened).load(), changed), kNoDifferences);
}

TEST_F(SettingsStoreTest, FieldsStoredAsTheirKinds)
{
    using V = UserDefaults::Value;
    const AppSettings changed = changedRecord();
    store.save(changed);
    EXPECT_EQ(stored("panelDisplayMode"), V(u"topBar"_qs));
    EXPECT_EQ(stored("barHeight"), V(400.0));
    EXPECT_EQ(stored("screenshotHotkeyEnabled"), V(true));
    EXPECT_EQ(stored("screenshotHotkeyKeyCode"), V(std::int64_t{20}));
    EXPECT_EQ(stored("screenshotHotkeyModifiers"), V(std::int64_t{2560}));
    EXPECT_EQ(stored("delayedScreenshotHotkeyKeyCode"), V(std::int64_t{0xFFFFFFFF}));
}

// One stored value under one key, and how the loaded record differs from a fresh one.
struct StoredValueCase {
    const char* name;
    const char* key;
    UserDefaults::Value value;
    std::function<void(AppSettings&)> expect;
};

TEST_F(SettingsStoreTest, StoredValuesLoadWithTheirFallbacks)
{
    using V = UserDefaults::Value;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto same = [](AppSettings&) {};
    const StoredValueCase cases[] = {
        {"known display mode", "panelDisplayMode", u"bottomBar"_qs,
         [](AppSettings& s) { s.panelDisplayMode = PanelDisplayMode::bottomBar; }},
        {"unknown display mode", "panelDisplayMode", u"diagonal"_qs, same},
        {"display mode as a number", "panelDisplayMode", V(std::int64_t{1}), same},
        {"unknown audio quality", "audioRecordingQuality", u"lossless"_qs, same},
        {"unknown annotation modifier", "annotationDrawModifier", u"fn"_qs, same},
        {"unknown double-tap modifier", "doubleTapModifier", u"fn"_qs, same},
        {"unknown camera shape", "recordingCameraShape", u"hexagon"_qs, same},
        {"unknown corner", "captureCardCorner", u"middle"_qs, same},
        {"known corner", "captureCardCorner", u"topLeft"_qs,
         [](AppSettings& s) { s.captureCardCorner = CaptureCardCorner::topLeft; }},
        {"low bar height", "barHeight", 100.0, [](AppSettings& s) { s.barHeight = 240; }},
        {"high bar height", "barHeight", 900.0, [](AppSettings& s) { s.barHeight = 560; }},
        {"zero bar height", "barHeight", 0.0, same},
        {"negative bar height", "barHeight", -5.0, same},
        {"bar height not a number", "barHeight", nan, same},
        {"bar height as text", "barHeight", u"300"_qs, [](AppSettings& s) { s.barHeight = 300; }},
        {"window width not clamped", "windowWidth", 5000.0, [](AppSettings& s) { s.windowWidth = 5000; }},
        {"delay as text", "screenshotDelaySeconds", u"7"_qs, same},
        {"delay as integer", "screenshotDelaySeconds", V(std::int64_t{7}),
         [](AppSettings& s) { s.screenshotDelaySeconds = 7; }},
        {"delay with a fraction", "screenshotDelaySeconds", 7.5, same},
        {"delay as a whole double", "screenshotDelaySeconds", 7.0,
         [](AppSettings& s) { s.screenshotDelaySeconds = 7; }},
        {"delay as a Boolean", "screenshotDelaySeconds", true, same},
        {"card seconds as text", "captureCardDismissSeconds", u"3"_qs, same},
        {"card seconds as integer", "captureCardDismissSeconds", V(std::int64_t{3}),
         [](AppSettings& s) { s.captureCardDismissSeconds = 3; }},
        {"library limit as text", "captureLibraryLimit", u"3"_qs, same},
        {"card off", "captureCardEnabled", false, [](AppSettings& s) { s.captureCardEnabled = false; }},
        {"card off as text", "captureCardEnabled", u"NO"_qs, same},
        {"card off as integer", "captureCardEnabled", V(std::int64_t{0}), same},
        {"small camera size", "recordingCameraSize", V(std::int64_t{40}),
         [](AppSettings& s) { s.recordingCameraSize = 72; }},
        {"camera size", "recordingCameraSize", V(std::int64_t{200}),
         [](AppSettings& s) { s.recordingCameraSize = 200; }},
        {"negative camera size", "recordingCameraSize", V(std::int64_t{-3}), same},
        {"camera size as text", "recordingCameraSize", u"100"_qs, same},
        {"empty prefix", "textExpansionPrefix", QString(), same},
        {"prefix", "textExpansionPrefix", u"::"_qs, [](AppSettings& s) { s.textExpansionPrefix = u"::"_qs; }},
        {"prefix as a number", "textExpansionPrefix", V(std::int64_t{5}),
         [](AppSettings& s) { s.textExpansionPrefix = u"5"_qs; }},
        {"direct text limit", "textExpansionDirectTextLimit", V(std::int64_t{100}), same},
        {"window origin", "windowOriginX", 12.5, [](AppSettings& s) { s.windowOriginX = 12.5; }},
        {"window origin as text", "windowOriginY", u"abc"_qs, [](AppSettings& s) { s.windowOriginY = 0.0; }},
        {"empty device identifier", "recordingCameraDeviceID", QString(),
         [](AppSettings& s) { s.recordingCameraDeviceID = QString(); }},
        {"device identifier as data", "audioRecordingInputDeviceID", QByteArray("mic"), same},
    };
    const AppSettings fresh = freshRecord();
    for (const StoredValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir caseFolder;
        UserDefaults caseDefaults(caseFolder.filePath(u"settings.json"_qs));
        caseDefaults.setObject(QString::fromLatin1(c.key), c.value);
        AppSettings expected = fresh;
        c.expect(expected);
        EXPECT_EQ(differingFields(SettingsStore(caseDefaults).load(), expected), kNoDifferences);
    }
}

// The three stored keys of a shortcut and the binding that loads from them.
struct HotkeyCase {
    const char* name;
    std::optional<GlobalHotkeyBinding> AppSettings::*field;
    const char* prefix; // of the keys "<prefix>Enabled", "<prefix>KeyCode", "<prefix>Modifiers"
    std::optional<UserDefaults::Value> enabled;
    std::optional<UserDefaults::Value> keyCode;
    std::optional<UserDefaults::Value> modifiers;
    std::optional<GlobalHotkeyBinding> expected;
};

TEST_F(SettingsStoreTest, ShortcutsFallBackToTheirDefaultOrToOff)
{
    using V = UserDefaults::Value;
    using B = GlobalHotkeyBinding;
    auto i = [](std::int64_t v) { return std::optional<V>(V(v)); };
    const std::optional<V> none;
    const std::optional<V> on = V(true);
    const std::optional<V> off = V(false);
    const HotkeyCase cases[] = {
        {"screenshot with Shift alone", &AppSettings::screenshotHotkey, "screenshotHotkey", on, i(5), i(512),
         B{19, 768}},
        {"capture text with Shift alone", &AppSettings::captureTextHotkey, "captureTextHotkey", on, i(5),
         i(512), std::nullopt},
        {"capture text with Command", &AppSettings::captureTextHotkey, "captureTextHotkey", on, i(5), i(256),
         B{5, 256}},
        {"Option alone is enough", &AppSettings::pasteQueueHotkey, "pasteQueueHotkey", none, i(5), i(2048),
         B{5, 2048}},
        {"Control alone is enough", &AppSettings::presentationHotkey, "presentationHotkey", none, i(5),
         i(4096), B{5, 4096}},
        {"an unwritten flag does not turn it off", &AppSettings::scrollCaptureHotkey, "scrollCaptureHotkey",
         none, i(6), i(768), B{6, 768}},
        {"turned off", &AppSettings::screenshotHotkey, "screenshotHotkey", off, i(5), i(768), std::nullopt},
        {"enabled without a stored key gives the registered binding", &AppSettings::openPanelHotkey,
         "openPanelHotkey", on, none, none, B{9, 768}},
        {"opt-in without a key", &AppSettings::captureTextHotkey, "captureTextHotkey", on, none, i(256),
         std::nullopt},
        {"modifiers missing", &AppSettings::captureTextHotkey, "captureTextHotkey", on, i(5), none,
         std::nullopt},
        {"unregistered default", &AppSettings::translateRegionHotkey, "translateRegionHotkey", none, none,
         none, B{19, 2560}},
        {"unregistered default turned off", &AppSettings::translateRegionHotkey, "translateRegionHotkey", off,
         none, none, std::nullopt},
        {"unregistered default with Shift alone", &AppSettings::translateRegionHotkey,
         "translateRegionHotkey", none, i(3), i(512), B{19, 2560}},
        {"negative key code", &AppSettings::screenshotHotkey, "screenshotHotkey", on, i(-1), i(768),
         B{19, 768}},
        {"key code beyond 32 bits", &AppSettings::captureTextHotkey, "captureTextHotkey", on, i(0x100000000),
         i(256), std::nullopt},
        {"negative modifiers", &AppSettings::recordingHotkey, "recordingHotkey", on, i(3), i(-256),
         B{19, 4608}},
        {"modifiers beyond 32 bits", &AppSettings::captureTextHotkey, "captureTextHotkey", on, i(3),
         i(0x100000100), std::nullopt},
        {"largest key code", &AppSettings::captureTextHotkey, "captureTextHotkey", on, i(0xFFFFFFFF), i(256),
         B{0xFFFFFFFF, 256}},
        {"key code as text", &AppSettings::captureTextHotkey, "captureTextHotkey", on, V(u"9"_qs), i(256),
         B{9, 256}},
        {"enabled flag as text", &AppSettings::captureTextHotkey, "captureTextHotkey", V(u"no"_qs), i(5),
         i(256), std::nullopt},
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
        EXPECT_EQ(caseStore.load().*c.field, c.expected);
    }
}

TEST_F(SettingsStoreTest, SavingAShortcutOffWritesOnlyItsFlag)
{
    AppSettings settings = AppSettings::defaults();
    settings.openPanelHotkey = GlobalHotkeyBinding{11, 4096};
    store.save(settings);
    settings.openPanelHotkey = std::nullopt;
    store.save(settings);

    using V = UserDefaults::Value;
    EXPECT_EQ(stored("openPanelHotkeyEnabled"), V(false));
    EXPECT_EQ(stored("globalHotkeyKeyCode"), V(std::int64_t{11}));
    EXPECT_EQ(stored("globalHotkeyModifiers"), V(std::int64_t{4096}));
    EXPECT_EQ(store.load().openPanelHotkey, std::nullopt);

    // Turned on again, the last binding is written anew.
    settings.openPanelHotkey = GlobalHotkeyBinding{12, 256};
    store.save(settings);
    EXPECT_EQ(store.load().openPanelHotkey, (GlobalHotkeyBinding{12, 256}));
}

TEST_F(SettingsStoreTest, SaveWriteRules)
{
    using V = UserDefaults::Value;
    AppSettings settings = changedRecord();
    store.save(settings);

    settings.barHeight = 1000;
    settings.windowOriginX = 99;
    settings.windowOriginY = std::nullopt;
    settings.recordingCameraDeviceID = std::nullopt;
    settings.textExpansionPrefix = QString();
    settings.textExpansionDirectTextLimit = 100;
    store.save(settings);

    EXPECT_EQ(stored("barHeight"), V(560.0));
    // Half an origin leaves the last whole one.
    EXPECT_EQ(stored("windowOriginX"), V(12.5));
    EXPECT_EQ(stored("windowOriginY"), V(-30.0));
    EXPECT_EQ(stored("recordingCameraDeviceID"), std::nullopt);
    EXPECT_EQ(stored("textExpansionPrefix"), V(u";"_qs));
    EXPECT_EQ(stored("textExpansionDirectTextLimit"), V(std::int64_t{512}));

    const AppSettings loaded = store.load();
    EXPECT_EQ(loaded.windowOriginX, 12.5);
    EXPECT_EQ(loaded.textExpansionPrefix, u";"_qs);
    EXPECT_EQ(loaded.textExpansionDirectTextLimit, 512);
}

TEST_F(SettingsStoreTest, SaveLeavesTheSeedingMarkerAlone)
{
    AppSettings settings = AppSettings::defaults();
    settings.categories = {*FilterCategory::builtinDefault(FilterCategory::BuiltinID::all)};
    store.save(settings);
    EXPECT_EQ(stored("categoriesSeededLinkColor"), std::nullopt);
}

TEST_F(SettingsStoreTest, NewerBuiltinCategoriesAreInjectedOnlyOnce)
{
    using namespace settings_store_test;
    nlohmann::json list = nlohmann::json::array();
    for (const char* id : {"all", "snippets", "text", "other"})
        list.push_back(categoryJson(QString::fromLatin1(id)));
    stash("filterCategories", QByteArray::fromStdString(list.dump()));

    const QStringList seeded = {u"all"_qs, u"snippets"_qs, u"text"_qs, u"link"_qs, u"color"_qs, u"other"_qs};
    EXPECT_EQ(categoryIDs(store.loadCategories()), seeded);
    EXPECT_EQ(stored("categoriesSeededLinkColor"), UserDefaults::Value(true));
    EXPECT_EQ(storedArray(defaults, "filterCategories").size(), 6u);

    // The user removes "link"; it does not come back.
    AppSettings settings = store.load();
    EXPECT_EQ(categoryIDs(settings.categories), seeded);
    std::erase_if(settings.categories, [](const FilterCategory& c) { return c.id == u"link"_qs; });
    store.save(settings);
    EXPECT_EQ(categoryIDs(store.load().categories),
              (QStringList{u"all"_qs, u"snippets"_qs, u"text"_qs, u"color"_qs, u"other"_qs}));
}

TEST_F(SettingsStoreTest, WithoutOtherTheNewerBuiltinsGoToTheEnd)
{
    using namespace settings_store_test;
    stash("filterCategories",
          QByteArray::fromStdString(
              nlohmann::json::array({categoryJson(u"all"), categoryJson(u"snippets")}).dump()));
    EXPECT_EQ(categoryIDs(store.load().categories),
              (QStringList{u"all"_qs, u"snippets"_qs, u"link"_qs, u"color"_qs}));
}

TEST_F(SettingsStoreTest, StoredCategoriesAreRepairedAgainstTheBuiltins)
{
    using namespace settings_store_test;
    stash("categoriesSeededLinkColor", true);
    // The permanent built-ins come back at the front; the missing others are not added.
    stash("filterCategories",
          QByteArray::fromStdString(nlohmann::json::array({categoryJson(u"image")}).dump()));
    EXPECT_EQ(categoryIDs(store.load().categories), (QStringList{u"all"_qs, u"snippets"_qs, u"image"_qs}));
    // The repair is not written back.
    EXPECT_EQ(storedArray(defaults, "filterCategories").size(), 1u);
}

TEST_F(SettingsStoreTest, AnUnreadableCategoryIsSkippedAndKeptForLaterVersions)
{
    using namespace settings_store_test;
    const nlohmann::json future = nlohmann::json::parse(R"({"id": "F1", "kind": "timeline"})");
    stash("categoriesSeededLinkColor", true);
    stash("filterCategories",
          QByteArray::fromStdString(nlohmann::json::array({categoryJson(u"all"), categoryJson(u"snippets"),
                                                           future, categoryJson(u"text")})
                                        .dump()));

    AppSettings settings = store.load();
    EXPECT_EQ(categoryIDs(settings.categories), (QStringList{u"all"_qs, u"snippets"_qs, u"text"_qs}));

    settings.categories.push_back(*FilterCategory::builtinDefault(u"image"));
    store.save(settings);
    const nlohmann::json written = storedArray(defaults, "filterCategories");
    ASSERT_EQ(written.size(), 5u);
    EXPECT_EQ(written[4], future);
    EXPECT_EQ(categoryIDs(store.load().categories),
              (QStringList{u"all"_qs, u"snippets"_qs, u"text"_qs, u"image"_qs}));
}

TEST_F(SettingsStoreTest, SeedingKeepsUnreadableCategoriesToo)
{
    using namespace settings_store_test;
    const nlohmann::json future = nlohmann::json::parse(R"({"id": 7})");
    stash("filterCategories",
          QByteArray::fromStdString(
              nlohmann::json::array({categoryJson(u"all"), future, categoryJson(u"other")}).dump()));
    // The missing permanent tab comes back at the front, the newer built-ins before "other".
    EXPECT_EQ(categoryIDs(store.load().categories),
              (QStringList{u"snippets"_qs, u"all"_qs, u"link"_qs, u"color"_qs, u"other"_qs}));
    const nlohmann::json written = storedArray(defaults, "filterCategories");
    ASSERT_EQ(written.size(), 6u);
    EXPECT_EQ(written[5], future);
}

TEST_F(SettingsStoreTest, ACategoryListOfWhichNothingIsReadableGivesTheBuiltins)
{
    stash("categoriesSeededLinkColor", true);
    stash("filterCategories", settings_store_test::jsonData(R"([{"id": 1}, "tab"])"));
    EXPECT_EQ(store.load().categories, FilterCategory::builtinDefaults());
    // A stored list that is really empty is the user's: only the permanent tabs.
    stash("filterCategories", QByteArray("[]"));
    EXPECT_EQ(settings_store_test::categoryIDs(store.load().categories),
              (QStringList{u"all"_qs, u"snippets"_qs}));
}

TEST_F(SettingsStoreTest, AnUnreadableCategoryValueIsKeptAsideBeforeSeedingWritesTheList)
{
    stash("filterCategories", QByteArray("{not json"));
    EXPECT_EQ(store.load().categories, FilterCategory::builtinDefaults());
    EXPECT_EQ(stored("filterCategories.unreadable"), UserDefaults::Value(QByteArray("{not json")));
    EXPECT_EQ(settings_store_test::storedArray(defaults, "filterCategories").size(),
              FilterCategory::builtinDefaults().size());
}

TEST_F(SettingsStoreTest, StoresOverTheSameDefaultsAgree)
{
    store.load();
    const AppSettings changed = changedRecord();
    SettingsStore(defaults).save(changed);
    EXPECT_EQ(differingFields(SettingsStore(defaults).load(), changed), kNoDifferences);
    EXPECT_EQ(differingFields(store.load(), changed), kNoDifferences);
}

// Keys that areas kept in the user defaults by themselves before they became fields of the record,
// with a value in the form those areas wrote (or one they read), and the field it loads as.
struct AreaKeyCase {
    const char* key;
    UserDefaults::Value stored;
    std::function<bool(const AppSettings&)> loaded;
};

TEST(SettingsAreaKeysTest, AFileWrittenByTheAreasReadsTheSameAndKeepsItsStoredForms)
{
    using V = UserDefaults::Value;
    const std::vector<AreaKeyCase> cases{
        {"screenshot.loupeZoom", V(16.0), [](const AppSettings& s) { return s.screenshotLoupeZoom == 16.0; }},
        {"screenshot.lastRegionGlobal", V(u"{{1290, 120}, {100, 50}}"_qs),
         [](const AppSettings& s) { return s.screenshotLastRegionGlobal == u"{{1290, 120}, {100, 50}}"_qs; }},
        {"screenshot.hintPanelHidden", V(true),
         [](const AppSettings& s) { return s.screenshotHintPanelHidden; }},
        {"annotationStyleDefaults", V(QByteArray(R"({"textFontSize":52,"version":4})")),
         [](const AppSettings& s) {
             return s.annotationStyleDefaults == QByteArray(R"({"textFontSize":52,"version":4})");
         }},
        {"annotationRecentColors", V(QByteArray("[[0.5,0.1,0.7]]")),
         [](const AppSettings& s) { return s.annotationRecentColors == QByteArray("[[0.5,0.1,0.7]]"); }},
        {"capture.saveFolderBookmark", V(QByteArray("\x01bookmark")),
         [](const AppSettings& s) { return s.captureSaveFolderBookmark == QByteArray("\x01bookmark"); }},
        {"capture.saveFolder", V(u"~/Shots"_qs),
         [](const AppSettings& s) { return s.captureSaveFolderLegacyPath == u"~/Shots"_qs; }},
        {"capture.delete.skipConfirmation", V(true),
         [](const AppSettings& s) { return s.captureDeleteSkipsConfirmation; }},
        {"translation.providers", V(QByteArray(R"([{"id":"x"}])")),
         [](const AppSettings& s) { return s.translationProviders == QByteArray(R"([{"id":"x"}])"); }},
        {"translation.history.enabled", V(false),
         [](const AppSettings& s) { return !s.translationHistoryEnabled; }},
        {"translation.history.days", V(std::int64_t{0}),
         [](const AppSettings& s) { return s.translationHistoryDays == 0; }},
        {"translation.card.fontSize", V(14.0),
         [](const AppSettings& s) { return s.translationCardFontSize == 14.0; }},
        {"translation.deepl.free", V(false),
         [](const AppSettings& s) { return !s.translationLegacyDeepLFree; }},
        {"translation.hasKey.deepl", V(true),
         [](const AppSettings& s) {
             return s.translationKeyFlags == std::map<QString, bool>{{u"deepl"_qs, true}};
         }},
        // A switch stored off is apart from one never stored.
        {"recording.effects.ripple", V(true),
         [](const AppSettings& s) { return s.recordingEffectRipple == true; }},
        {"recording.effects.keyDisplay", V(false),
         [](const AppSettings& s) { return s.recordingEffectKeyDisplay == false; }},
    };
    // Forms the areas read but never wrote stay as they are too.
    const std::vector<AreaKeyCase> otherForms{
        {"screenshot.loupeZoom", V(std::int64_t{4}),
         [](const AppSettings& s) { return s.screenshotLoupeZoom == 4.0; }},
        {"screenshot.lastRegionGlobal", V(5.0),
         [](const AppSettings& s) { return s.screenshotLastRegionGlobal == u"5"_qs; }},
        {"screenshot.hintPanelHidden", V(u"yes"_qs),
         [](const AppSettings& s) { return s.screenshotHintPanelHidden; }},
        {"annotationStyleDefaults", V(u"{}"_qs),
         [](const AppSettings& s) { return !s.annotationStyleDefaults; }},
        {"annotationRecentColors", V(u"[[0.5,0.1,0.7]]"_qs),
         [](const AppSettings& s) { return s.annotationRecentColors == QByteArray("[[0.5,0.1,0.7]]"); }},
        {"capture.saveFolderBookmark", V(u"text"_qs),
         [](const AppSettings& s) { return !s.captureSaveFolderBookmark; }},
        {"capture.saveFolder", V(QByteArray("data")),
         [](const AppSettings& s) { return !s.captureSaveFolderLegacyPath; }},
        {"capture.delete.skipConfirmation", V(std::int64_t{1}),
         [](const AppSettings& s) { return s.captureDeleteSkipsConfirmation; }},
        {"translation.history.days", V(u"90"_qs),
         [](const AppSettings& s) { return s.translationHistoryDays == 90; }},
        {"translation.card.width", V(std::int64_t{480}),
         [](const AppSettings& s) { return s.translationCardWidth == 480.0; }},
        {"recording.effects.spotlight", V(std::int64_t{1}),
         [](const AppSettings& s) { return s.recordingEffectSpotlight == true; }},
        {"translation.hasKey.openai", V(std::int64_t{1}),
         [](const AppSettings& s) {
             return s.translationKeyFlags == std::map<QString, bool>{{u"openai"_qs, true}};
         }},
    };
    for (const auto* table : {&cases, &otherForms}) {
        QTemporaryDir folder;
        const QString file = folder.filePath(u"settings.json"_qs);
        {
            UserDefaults written(file);
            for (const AreaKeyCase& c : *table)
                written.setObject(QString::fromLatin1(c.key), c.stored);
        }
        UserDefaults defaults(file);
        SettingsStore store(defaults);
        SettingsService service(store);
        for (const AreaKeyCase& c : *table)
            EXPECT_TRUE(c.loaded(service.current())) << c.key;

        // Any change saves the whole record; these keys keep what they held, in the form they held it.
        service.update(SettingsGroup::panel, [](AppSettings& s) { s.previewVisible = !s.previewVisible; });
        const UserDefaults reread(file);
        for (const AreaKeyCase& c : *table)
            EXPECT_EQ(reread.persistentObjectForKey(QString::fromLatin1(c.key)), c.stored) << c.key;
    }

    // A file without them gains none of them from a save.
    QTemporaryDir folder;
    UserDefaults defaults(folder.filePath(u"settings.json"_qs));
    SettingsStore store(defaults);
    SettingsService service(store);
    service.update(SettingsGroup::panel, [](AppSettings& s) { s.previewVisible = !s.previewVisible; });
    for (const AreaKeyCase& c : cases)
        EXPECT_FALSE(defaults.persistentObjectForKey(QString::fromLatin1(c.key))) << c.key;
}

} // namespace tulvo::testing

namespace tulvo::testing {

TEST_F(SettingsStoreTest, CameraFramingsAreKeyedByCamera)
{
    using V = UserDefaults::Value;
    // Camera ids may hold dots; the component is the last part. Stored texts read as numbers; keys
    // that name no component are not framings.
    stash("recording.camera.framing.usb.0-1.zoom", 2.0);
    stash("recording.camera.framing.usb.0-1.panX", V(u"0.5"_qs));
    stash("recording.camera.framing.systemDefault.panY", V(std::int64_t{1}));
    stash("recording.camera.framing.systemDefault.tilt", 3.0);
    stash("recording.camera.framing.nothing", 3.0);
    AppSettings settings = store.load();
    EXPECT_EQ(settings.recordingCameraFramings,
              (std::map<QString, RecordingCameraStoredFraming>{
                  {u"usb.0-1"_qs, {.zoom = 2, .panX = 0.5, .panY = std::nullopt}},
                  {u"systemDefault"_qs, {.zoom = std::nullopt, .panX = std::nullopt, .panY = 1}}}));

    // A save writes what changed, leaves what reads the same in its stored form and removes what the
    // record no longer has; keys that are no framing stay.
    settings.recordingCameraFramings.erase(u"systemDefault"_qs);
    settings.recordingCameraFramings[u"usb.0-1"_qs].panY = -0.25;
    settings.recordingCameraFramings[u"cam"_qs] = {.zoom = 1.5, .panX = std::nullopt, .panY = std::nullopt};
    store.save(settings);
    EXPECT_EQ(stored("recording.camera.framing.usb.0-1.zoom"), V(2.0));
    EXPECT_EQ(stored("recording.camera.framing.usb.0-1.panX"), V(u"0.5"_qs));
    EXPECT_EQ(stored("recording.camera.framing.usb.0-1.panY"), V(-0.25));
    EXPECT_EQ(stored("recording.camera.framing.cam.zoom"), V(1.5));
    EXPECT_EQ(stored("recording.camera.framing.systemDefault.panY"), std::nullopt);
    EXPECT_EQ(stored("recording.camera.framing.systemDefault.tilt"), V(3.0));
    EXPECT_EQ(stored("recording.camera.framing.nothing"), V(3.0));
    EXPECT_EQ(store.load().recordingCameraFramings, settings.recordingCameraFramings);
}

TEST_F(SettingsStoreTest, KeyFlagsAreKeyedByAccount)
{
    using V = UserDefaults::Value;
    // Accounts may hold dots; any stored kind reads as a flag; the bare prefix names no account.
    stash("translation.hasKey.openai-compatible.deepSeek", V(std::int64_t{1}));
    stash("translation.hasKey.deepl", false);
    stash("translation.hasKey.", true);
    AppSettings settings = store.load();
    EXPECT_EQ(settings.translationKeyFlags,
              (std::map<QString, bool>{{u"openai-compatible.deepSeek"_qs, true}, {u"deepl"_qs, false}}));

    // A save writes what changed, leaves what reads the same in its stored form and removes the
    // accounts the record no longer has.
    settings.translationKeyFlags.erase(u"deepl"_qs);
    settings.translationKeyFlags[u"anthropic"_qs] = true;
    store.save(settings);
    EXPECT_EQ(stored("translation.hasKey.openai-compatible.deepSeek"), V(std::int64_t{1}));
    EXPECT_EQ(stored("translation.hasKey.deepl"), std::nullopt);
    EXPECT_EQ(stored("translation.hasKey.anthropic"), V(true));
    EXPECT_EQ(stored("translation.hasKey."), V(true));
    EXPECT_EQ(store.load().translationKeyFlags, settings.translationKeyFlags);
}

TEST_F(SettingsStoreTest, OnlyAStoredFalseTurnsTheCameraShadowOff)
{
    using V = UserDefaults::Value;
    struct Case {
        std::optional<V> stored;
        bool shadow;
    };
    for (const Case& c : {Case{std::nullopt, true}, Case{V(false), false}, Case{V(true), true},
                          Case{V(u"no"_qs), true}, Case{V(std::int64_t{0}), true}}) {
        if (c.stored)
            stash("recording.camera.shadow", *c.stored);
        else
            defaults.removeObject(u"recording.camera.shadow"_qs);
        EXPECT_EQ(store.load().recordingCameraShadow, c.shadow);
    }
}

} // namespace tulvo::testing

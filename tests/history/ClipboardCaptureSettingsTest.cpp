#include "history/ClipboardCaptureSettings.h"

#include "fakes/SettingsRig.h"
#include "fakes/WrittenSettingsFile.h"

#include <QByteArray>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>

namespace tulvo::clipboard_capture_settings_testing {

using settings_testing::SettingsRig;
using V = UserDefaults::Value;

namespace {

QByteArray jsonData(const char* text)
{
    return QByteArray::fromStdString(nlohmann::json::parse(text).dump());
}

// The stored array of the application filter, parsed.
nlohmann::json storedApplications(const UserDefaults& defaults)
{
    const auto data = defaults.dataForKey(u"blockedApps"_qs);
    if (!data) return nullptr;
    return nlohmann::json::parse(data->constBegin(), data->constEnd(), nullptr, false);
}

// Every field away from its default, as the program wrote the settings file.
ClipboardCaptureSettings changedRecord()
{
    return ClipboardCaptureSettings{
        .paused = true,
        .pausedUntil = 1'700'000'000.25,
        .blockedApps = {BlockedAppEntry{u"org.keepassxc.KeePassXC"_qs, u"KeePassXC"_qs},
                        BlockedAppEntry{u"bitwarden"_qs, std::nullopt}},
        .mode = CaptureConfig::Mode::whitelist,
        .blockedAppsSeeded = true,
    };
}

} // namespace

TEST(ClipboardCaptureSettingsTest, CaptureRunsForEveryApplicationUntilTheUserChooses)
{
    SettingsRig rig;
    const ClipboardCaptureSettings& d = rig.service->current<ClipboardCaptureSettings>();
    EXPECT_EQ(d, ClipboardCaptureSettings{});
    EXPECT_FALSE(d.paused);
    EXPECT_EQ(d.pausedUntil, std::nullopt);
    EXPECT_TRUE(d.blockedApps.empty());
    EXPECT_EQ(d.mode, CaptureConfig::Mode::blacklist);
    EXPECT_FALSE(d.blockedAppsSeeded);
    // Only the pause flag has a registered default.
    EXPECT_EQ(rig.defaults->objectForKey(u"paused"_qs), V(false));
    for (const QString& key :
         {u"pausedUntil"_qs, u"blockedApps"_qs, u"captureMode"_qs, u"blockedAppsSeededDefaultsV1"_qs})
        EXPECT_EQ(rig.defaults->objectForKey(key), std::nullopt) << key.toStdString();
}

TEST(ClipboardCaptureSettingsTest, StoredValuesLoadWithTheirFallbacks)
{
    struct Case {
        const char* name;
        const char* key;
        V value;
        // How the loaded record differs from a fresh one.
        std::function<void(ClipboardCaptureSettings&)> expect;
    };
    using S = ClipboardCaptureSettings;
    const auto same = [](S&) {};
    const Case cases[] = {
        {"known capture mode", "captureMode", u"whitelist"_qs,
         [](S& s) { s.mode = CaptureConfig::Mode::whitelist; }},
        {"unknown capture mode", "captureMode", u"greylist"_qs, same},
        {"capture mode as a number", "captureMode", V(std::int64_t{1}), same},
        {"pause end", "pausedUntil", V(std::int64_t{5}), [](S& s) { s.pausedUntil = 5.0; }},
        {"pause end as text", "pausedUntil", u"12.5"_qs, [](S& s) { s.pausedUntil = 12.5; }},
        {"paused as text", "paused", u"YES"_qs, [](S& s) { s.paused = true; }},
        {"paused as an integer", "paused", V(std::int64_t{0}), same},
        {"seeded as an integer", "blockedAppsSeededDefaultsV1", V(std::int64_t{1}),
         [](S& s) { s.blockedAppsSeeded = true; }},
    };
    for (const Case& c : cases) {
        SettingsRig rig;
        rig.defaults->setObject(QString::fromLatin1(c.key), c.value);
        rig.reopen();
        S expected;
        c.expect(expected);
        EXPECT_EQ(rig.service->current<ClipboardCaptureSettings>(), expected) << c.name;
    }
}

TEST(ClipboardCaptureSettingsTest, FieldsAreStoredAsTheirKindsAndALoadGivesThemBack)
{
    SettingsRig rig;
    rig.service->update<ClipboardCaptureSettings>([](ClipboardCaptureSettings& s) { s = changedRecord(); });
    const UserDefaults file = rig.reread();
    EXPECT_EQ(file.objectForKey(u"paused"_qs), V(true));
    EXPECT_EQ(file.objectForKey(u"pausedUntil"_qs), V(1'700'000'000.25));
    EXPECT_EQ(file.objectForKey(u"captureMode"_qs), V(u"whitelist"_qs));
    EXPECT_EQ(file.objectForKey(u"blockedAppsSeededDefaultsV1"_qs), V(true));
    EXPECT_EQ(storedApplications(file),
              nlohmann::json::parse(R"([{"bundleID": "org.keepassxc.KeePassXC", "name": "KeePassXC"},
                                        {"bundleID": "bitwarden"}])"));
    EXPECT_EQ(rig.reloaded<ClipboardCaptureSettings>(), changedRecord());

    // A pause without end removes the key.
    rig.service->set(&ClipboardCaptureSettings::pausedUntil, std::nullopt);
    EXPECT_EQ(rig.reread().objectForKey(u"pausedUntil"_qs), std::nullopt);
    EXPECT_EQ(rig.reloaded<ClipboardCaptureSettings>().pausedUntil, std::nullopt);
}

TEST(ClipboardCaptureSettingsTest, TheSeedingMarkerIsWrittenOnlyWhenItChanges)
{
    SettingsRig rig;
    // Stored as an integer by another version: reads as true and stays as it is.
    rig.defaults->setObject(u"blockedAppsSeededDefaultsV1"_qs, V(std::int64_t{1}));
    rig.reopen();
    rig.service->set(&ClipboardCaptureSettings::paused, true);
    EXPECT_EQ(rig.reread().objectForKey(u"blockedAppsSeededDefaultsV1"_qs), V(std::int64_t{1}));

    SettingsRig fresh;
    fresh.service->set(&ClipboardCaptureSettings::paused, true);
    EXPECT_EQ(fresh.reread().objectForKey(u"blockedAppsSeededDefaultsV1"_qs), std::nullopt);
    fresh.service->set(&ClipboardCaptureSettings::blockedAppsSeeded, true);
    EXPECT_EQ(fresh.reread().objectForKey(u"blockedAppsSeededDefaultsV1"_qs), V(true));
}

TEST(ClipboardCaptureSettingsTest, AnUnreadableApplicationIsSkippedAndKeptForLaterVersions)
{
    SettingsRig rig;
    rig.defaults->setObject(u"blockedApps"_qs, jsonData(R"([
        {"bundleID": "a"},
        {"name": "no identifier"},
        {"bundleID": "b", "name": "B"},
        {"bundleID": 5},
        {"bundleID": "c", "name": null}
    ])"));
    ClipboardCaptureSettings settings = rig.store->load<ClipboardCaptureSettings>();
    EXPECT_EQ(
        settings.blockedApps,
        (std::vector<BlockedAppEntry>{{u"a"_qs, std::nullopt}, {u"b"_qs, u"B"_qs}, {u"c"_qs, std::nullopt}}));

    settings.blockedApps.erase(settings.blockedApps.begin());
    settings.blockedApps.push_back({u"d"_qs, u"D"_qs});
    rig.store->save(settings);
    EXPECT_EQ(storedApplications(*rig.defaults), nlohmann::json::parse(R"([
        {"bundleID": "b", "name": "B"},
        {"bundleID": "c"},
        {"bundleID": "d", "name": "D"},
        {"name": "no identifier"},
        {"bundleID": 5}
    ])"));
    // A second save does not duplicate them.
    rig.store->save(rig.store->load<ClipboardCaptureSettings>());
    EXPECT_EQ(storedApplications(*rig.defaults).size(), 5u);
}

TEST(ClipboardCaptureSettingsTest, AnUnreadableApplicationListIsKeptAsideBeforeASave)
{
    struct Case {
        const char* name;
        V value;
    };
    const Case cases[] = {
        {"not JSON", QByteArray("[{\"bundleID\":")},
        {"not an array", jsonData(R"({"bundleID": "a"})")},
        {"not data", u"[{\"bundleID\": \"a\"}]"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsRig rig;
        rig.defaults->setObject(u"blockedApps"_qs, c.value);

        ClipboardCaptureSettings settings = rig.store->load<ClipboardCaptureSettings>();
        EXPECT_TRUE(settings.blockedApps.empty());
        settings.blockedApps = {{u"x"_qs, std::nullopt}};
        rig.store->save(settings);
        EXPECT_EQ(rig.defaults->persistentObjectForKey(u"blockedApps.unreadable"_qs), c.value);
        EXPECT_EQ(rig.store->load<ClipboardCaptureSettings>().blockedApps, settings.blockedApps);
    }
}

TEST(ClipboardCaptureSettingsTest, AnEarlierBackupIsNotReplaced)
{
    SettingsRig rig;
    rig.defaults->setObject(u"blockedApps.unreadable"_qs, QByteArray("first"));
    rig.defaults->setObject(u"blockedApps"_qs, QByteArray("second"));
    rig.store->save(rig.store->load<ClipboardCaptureSettings>());
    EXPECT_EQ(rig.defaults->persistentObjectForKey(u"blockedApps.unreadable"_qs), V(QByteArray("first")));
    EXPECT_EQ(rig.defaults->persistentObjectForKey(u"blockedApps.unreadable.2"_qs), V(QByteArray("second")));
    // Once the list is readable again nothing more is set aside.
    rig.store->save(rig.store->load<ClipboardCaptureSettings>());
    EXPECT_EQ(rig.defaults->persistentObjectForKey(u"blockedApps.unreadable.3"_qs), std::nullopt);
}

TEST(ClipboardCaptureSettingsTest, ReadsTheFileTheProgramWroteBefore)
{
    testing::WrittenSettingsFile file;
    EXPECT_EQ(file.load<ClipboardCaptureSettings>(), changedRecord());
}

TEST(ClipboardCaptureSettingsTest, EqualityIsFieldByFieldAndOrderMatters)
{
    ClipboardCaptureSettings a;
    ClipboardCaptureSettings b = a;
    EXPECT_EQ(a, b);
    a.blockedApps = {{u"x"_qs, std::nullopt}, {u"y"_qs, std::nullopt}};
    b.blockedApps = {{u"y"_qs, std::nullopt}, {u"x"_qs, std::nullopt}};
    EXPECT_NE(a, b);
}

TEST(ClipboardCaptureSettingsTest, PauseRemainingComponents)
{
    struct Case {
        double seconds;
        std::int64_t hours;
        std::int64_t minutes;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const std::int64_t maxMinutes = std::numeric_limits<std::int64_t>::max();
    const Case cases[] = {
        {0, 0, 1},
        {-100, 0, 1},
        {30, 0, 1},
        {60, 0, 1},
        {61, 0, 2},
        {3600, 1, 0},
        {3601, 1, 1},
        {7260, 2, 1},
        {std::nan(""), 0, 1},
        {-inf, 0, 1},
        {inf, maxMinutes / 60, maxMinutes % 60},
        {1e300, maxMinutes / 60, maxMinutes % 60},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClipboardCaptureSettings::pauseRemainingComponents(c.seconds),
                  (ClipboardCaptureSettings::PauseRemaining{c.hours, c.minutes}))
            << c.seconds;
}

TEST(ClipboardCaptureSettingsTest, CaptureConfigPutsTheFilterInTheListOfTheMode)
{
    ClipboardCaptureSettings settings;
    settings.blockedApps = {{u"a"_qs, std::nullopt}, {u"b"_qs, u"B"_qs}, {u"a"_qs, u"again"_qs}};
    const RetentionPolicy retention = RetentionPolicy::fromSettings(500, 0);
    settings.paused = true;

    CaptureConfig blacklist = settings.captureConfig(retention);
    EXPECT_EQ(blacklist.mode, CaptureConfig::Mode::blacklist);
    EXPECT_EQ(blacklist.blacklist, (QSet<QString>{u"a"_qs, u"b"_qs}));
    EXPECT_TRUE(blacklist.whitelist.isEmpty());
    EXPECT_TRUE(blacklist.isPaused);
    EXPECT_EQ(blacklist.activeInterval, 0.2);
    EXPECT_EQ(blacklist.idleInterval, 1.0);
    EXPECT_EQ(blacklist.idleAfter, 20.0);
    EXPECT_EQ(blacklist.retentionPolicy, retention);

    settings.mode = CaptureConfig::Mode::whitelist;
    const CaptureConfig whitelist = settings.captureConfig(retention);
    EXPECT_TRUE(whitelist.blacklist.isEmpty());
    EXPECT_EQ(whitelist.whitelist, (QSet<QString>{u"a"_qs, u"b"_qs}));

    // An empty filter gives two empty lists in either mode.
    settings.blockedApps.clear();
    EXPECT_TRUE(settings.captureConfig(retention).whitelist.isEmpty());
    EXPECT_TRUE(settings.captureConfig(retention).blacklist.isEmpty());
}

TEST(ClipboardCaptureSettingsTest, APauseEndAloneDoesNotPause)
{
    ClipboardCaptureSettings settings;
    settings.paused = false;
    settings.pausedUntil = 4'000'000'000.0;
    EXPECT_FALSE(settings.captureConfig(RetentionPolicy{}).isPaused);
}

} // namespace tulvo::clipboard_capture_settings_testing

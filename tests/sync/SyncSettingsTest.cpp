#include "sync/SyncSettings.h"

#include "fakes/SettingsRig.h"
#include "fakes/WrittenSettingsFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tulvo::sync_settings_testing {

using settings_testing::SettingsRig;
using V = UserDefaults::Value;

const QByteArray kLedger = QByteArray(R"([{"id":"c1","published":true}])");

SyncSettings everyFieldChanged()
{
    return {
        .enabled = true,
        .imageAssetLimitMB = 5,
        .assetPrefetchMB = 1,
        .fileContentMB = 100,
        .serverHost = u"db.example.org"_qs,
        .serverPort = 6543,
        .serverDatabase = u"tulvo"_qs,
        .serverUser = u"ada"_qs,
    };
}

template <typename R> QStringList keysOf()
{
    QStringList keys;
    for (const StoredField<R>& field : R::storedFields())
        keys += field.keys;
    return keys;
}

TEST(SyncSettingsTest, ReadsTheFileTheProgramWroteBefore)
{
    testing::WrittenSettingsFile file;
    SyncSettings expected;
    expected.enabled = true;
    expected.imageAssetLimitMB = 5;
    expected.assetPrefetchMB = 1;
    expected.fileContentMB = 100;
    EXPECT_EQ(file.load<SyncSettings>(), expected);
    EXPECT_EQ(file.load<SyncPublishedSettings>(), SyncPublishedSettings{kLedger});
}

TEST(SyncSettingsTest, EveryFieldChangedSurvivesASaveAndALoad)
{
    SettingsRig rig;
    const SyncSettings changed = everyFieldChanged();
    ASSERT_NE(changed, SyncSettings{});
    rig.store->save(changed);
    rig.store->save(SyncPublishedSettings{kLedger});
    EXPECT_EQ(rig.reloaded<SyncSettings>(), changed);
    EXPECT_EQ(rig.reloaded<SyncPublishedSettings>(), SyncPublishedSettings{kLedger});
    // And as a new process reads the file.
    UserDefaults reread = rig.reread();
    EXPECT_EQ(SettingsStore(reread).load<SyncSettings>(), changed);
}

TEST(SyncSettingsTest, TheTableNamesEveryKeyASaveWrites)
{
    EXPECT_EQ(keysOf<SyncSettings>(),
              (QStringList{u"syncEnabled"_qs, u"syncImageAssetLimitMB"_qs, u"syncAssetPrefetchMB"_qs,
                           u"syncFileContentMB"_qs, u"sync.server.host"_qs, u"sync.server.port"_qs,
                           u"sync.server.database"_qs, u"sync.server.user"_qs}));
    EXPECT_EQ(keysOf<SyncPublishedSettings>(), QStringList{u"syncPublishedCategories"_qs});

    // A store alone: the service would load the whole record too, whose categories write themselves.
    QTemporaryDir folder;
    const QString path = folder.filePath(u"settings.json"_qs);
    {
        UserDefaults defaults(path);
        SettingsStore store(defaults);
        store.save(everyFieldChanged());
        store.save(SyncPublishedSettings{kLedger});
    }
    QStringList written = UserDefaults(path).persistentKeys();
    written.sort();
    QStringList expected = keysOf<SyncSettings>() + keysOf<SyncPublishedSettings>();
    expected.sort();
    EXPECT_EQ(written, expected);
}

TEST(SyncSettingsTest, TheSwitchAndLimitsRegisterTheirDefaultsAndTheServerDoesNot)
{
    SettingsRig rig;
    EXPECT_EQ(rig.service->current<SyncSettings>(), SyncSettings{});
    const std::vector<std::pair<QString, std::optional<V>>> registered{
        {u"syncEnabled"_qs, V(false)},
        {u"syncImageAssetLimitMB"_qs, V(std::int64_t{20})},
        {u"syncAssetPrefetchMB"_qs, V(std::int64_t{10})},
        {u"syncFileContentMB"_qs, V(std::int64_t{0})},
        {u"sync.server.host"_qs, std::nullopt},
        {u"sync.server.port"_qs, std::nullopt},
        {u"sync.server.database"_qs, std::nullopt},
        {u"sync.server.user"_qs, std::nullopt},
        {u"syncPublishedCategories"_qs, std::nullopt},
    };
    (void)rig.service->current<SyncPublishedSettings>();
    for (const auto& [key, value] : registered) {
        SCOPED_TRACE(key.toStdString());
        // Seen through the user defaults, never written.
        EXPECT_EQ(rig.defaults->objectForKey(key), value);
        EXPECT_EQ(rig.defaults->persistentObjectForKey(key), std::nullopt);
    }
}

TEST(SyncSettingsTest, StoredValuesOfAnotherKindReadAsTheirFieldsKeepThem)
{
    struct Case {
        const char* name;
        const char* key;
        V stored;
        SyncSettings expected;
    };
    const auto with = [](auto change) {
        SyncSettings settings;
        change(settings);
        return settings;
    };
    const Case cases[] = {
        // The limits and the switch convert any stored kind.
        {"a limit as text", "syncImageAssetLimitMB", V(u"50"_qs),
         with([](SyncSettings& s) { s.imageAssetLimitMB = 50; })},
        {"a limit as a decimal", "syncAssetPrefetchMB", V(2.0),
         with([](SyncSettings& s) { s.assetPrefetchMB = 2; })},
        {"the switch as an integer", "syncEnabled", V(std::int64_t{1}),
         with([](SyncSettings& s) { s.enabled = true; })},
        // The port is read only from an integer, or a decimal without a fraction.
        {"the port", "sync.server.port", V(std::int64_t{6543}),
         with([](SyncSettings& s) { s.serverPort = 6543; })},
        {"the port as a whole decimal", "sync.server.port", V(6543.0),
         with([](SyncSettings& s) { s.serverPort = 6543; })},
        {"the port with a fraction", "sync.server.port", V(6543.5), SyncSettings{}},
        {"the port as text", "sync.server.port", V(u"6543"_qs), SyncSettings{}},
        {"the port as a Boolean", "sync.server.port", V(true), SyncSettings{}},
        // The server's texts read a stored number as its text, and data as nothing.
        {"a host as a number", "sync.server.host", V(std::int64_t{42}),
         with([](SyncSettings& s) { s.serverHost = u"42"_qs; })},
        {"a user as data", "sync.server.user", V(QByteArray("ada")), SyncSettings{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsRig rig;
        rig.defaults->setObject(QString::fromLatin1(c.key), c.stored);
        rig.reopen();
        EXPECT_EQ(rig.service->current<SyncSettings>(), c.expected);
    }
}

TEST(SyncSettingsTest, TheLedgerIsReadOnlyAsDataAndWrittenOnlyWhenItChanges)
{
    const QString key = u"syncPublishedCategories"_qs;
    {
        // A text is no ledger, and stays as it is stored until the ledger changes.
        SettingsRig rig;
        rig.defaults->setObject(key, V(QString::fromUtf8(kLedger)));
        rig.reopen();
        EXPECT_EQ(rig.service->current<SyncPublishedSettings>().categories, std::nullopt);
        rig.store->save(rig.service->current<SyncPublishedSettings>());
        EXPECT_EQ(rig.reread().objectForKey(key), V(QString::fromUtf8(kLedger)));
    }

    // A ledger an older version wrote loads, survives a save of the sync settings and a save of the
    // same ledger untouched, and is written as data when it changes.
    SettingsRig rig;
    rig.defaults->setObject(key, V(kLedger));
    rig.reopen();
    EXPECT_EQ(rig.service->current<SyncPublishedSettings>().categories, kLedger);
    rig.service->set(&SyncSettings::enabled, true);
    rig.store->save(SyncPublishedSettings{kLedger});
    EXPECT_EQ(rig.reread().objectForKey(key), V(kLedger));
    const QByteArray changed = QByteArray(R"([{"id":"c2","published":false}])");
    rig.service->set(&SyncPublishedSettings::categories, changed);
    EXPECT_EQ(rig.reread().objectForKey(key), V(changed));
    rig.service->set(&SyncPublishedSettings::categories, std::nullopt);
    EXPECT_EQ(rig.reread().objectForKey(key), std::nullopt);
}

TEST(SyncSettingsTest, AWriteOfTheLedgerIsNoChangeOfTheSyncSettings)
{
    SettingsRig rig;
    std::vector<bool> heard;
    const Subscription following = rig.service->subscribe<SyncSettings>(
        [&heard](const SyncSettings&, const SyncSettings& current) { heard.push_back(current.enabled); });
    rig.service->set(&SyncPublishedSettings::categories, kLedger);
    // The sentinel: a change of the sync settings is heard.
    rig.service->set(&SyncSettings::enabled, true);
    EXPECT_EQ(heard, std::vector<bool>{true});
}

} // namespace tulvo::sync_settings_testing

// Translation's record as it is kept in the user defaults: its keys, the file an earlier version
// wrote, a save and load of every field, the forms the area wrote its keys in, and the key flags kept
// one key per account.

#include "translation/TranslationSettings.h"

#include "fakes/SettingsRig.h"
#include "fakes/WrittenSettingsFile.h"
#include "settings/SettingsService.h"
#include "settings/SettingsStore.h"
#include "settings/UserDefaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

namespace tulvo::translation_settings_testing {

using settings_testing::SettingsRig;
using V = UserDefaults::Value;

// Every field set to a value other than its default.
TranslationSettings changedTranslationSettings()
{
    return TranslationSettings{
        .autoTranslateClipboard = true,
        .autoTranslateAllowsCloud = true,
        .providers = QByteArray(R"([{"id":"apple"}])"),
        .targetLanguage = u"de"_qs,
        .secondaryLanguage = u"ask"_qs,
        .historyEnabled = false,
        .historyDays = 0,
        .cardLayout = u"horizontal"_qs,
        .cardWidth = 480,
        .cardHeight = 320,
        .cardFontSize = 15,
        .languageHintDismissed = true,
        .languageHintShown = 2,
        .clipPaneHeight = 300,
        .providerOrderMigrated = true,
        .legacyEngine = u"deepL"_qs,
        .legacyCloudPreset = u"deepSeek"_qs,
        .legacyDeepLFree = false,
        .legacyCloudEndpoint = u"https://llm.test/v1"_qs,
        .legacyCloudModel = u"m"_qs,
        .legacySelectedProvider = u"deepl"_qs,
        .keyFlags = {{u"deepl"_qs, true}, {u"openai-compatible.openAI"_qs, false}},
    };
}

const QStringList& translationKeys()
{
    static const QStringList keys{u"autoTranslateClipboard"_qs,
                                  u"autoTranslateAllowsCloud"_qs,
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
    return keys;
}

class TranslationSettingsStoreTest : public ::testing::Test {
protected:
    TranslationSettingsStoreTest() : defaults(folder.filePath(u"settings.json"_qs)), store(defaults) {}

    void stash(const char* key, const V& value) { defaults.setObject(QString::fromLatin1(key), value); }
    std::optional<V> stored(const char* key) const
    {
        return defaults.persistentObjectForKey(QString::fromLatin1(key));
    }

    QTemporaryDir folder;
    UserDefaults defaults;
    SettingsStore store;
};

TEST(TranslationSettingsTest, ReadsTheFileTheProgramWroteBefore)
{
    testing::WrittenSettingsFile file;
    EXPECT_EQ(file.load<TranslationSettings>(), changedTranslationSettings());
}

TEST(TranslationSettingsTest, CopiedTextIsNotTranslatedUntilTheUserAsks)
{
    const TranslationSettings defaults;
    EXPECT_FALSE(defaults.autoTranslateClipboard);
    EXPECT_FALSE(defaults.autoTranslateAllowsCloud);
    EXPECT_TRUE(defaults.historyEnabled);
    EXPECT_EQ(defaults.historyDays, 30);
    EXPECT_TRUE(defaults.legacyDeepLFree);
}

TEST_F(TranslationSettingsStoreTest, TheTableNamesEveryKeyASaveWritesAndNothingIsRegistered)
{
    QStringList tableKeys;
    for (const StoredField<TranslationSettings>& field : TranslationSettings::storedFields())
        tableKeys += field.keys;
    EXPECT_EQ(tableKeys, translationKeys());

    EXPECT_EQ(store.load<TranslationSettings>(), TranslationSettings{});
    for (const QString& key : translationKeys())
        EXPECT_FALSE(defaults.objectForKey(key)) << key.toStdString();

    store.save(changedTranslationSettings());
    QStringList expected = translationKeys();
    // The key flags are keyed by account.
    expected << u"translation.hasKey.deepl"_qs << u"translation.hasKey.openai-compatible.openAI"_qs;
    expected.sort();
    QStringList written = defaults.persistentKeys();
    written.sort();
    EXPECT_EQ(written, expected);
}

TEST(TranslationSettingsTest, EveryFieldSurvivesASaveAndALoad)
{
    SettingsRig rig;
    rig.service->update<TranslationSettings>(
        [](TranslationSettings& record) { record = changedTranslationSettings(); });
    EXPECT_EQ(rig.reloaded<TranslationSettings>(), changedTranslationSettings());
    // Through the file, by a new process.
    rig.reopen();
    EXPECT_EQ(rig.service->current<TranslationSettings>(), changedTranslationSettings());
}

// Keys the translation area kept in the user defaults by itself before they became fields of a
// record, with a value in the form it wrote (or one it read), and the field it loads as.
struct AreaKeyCase {
    const char* key;
    V stored;
    std::function<bool(const TranslationSettings&)> loaded;
};

TEST(TranslationSettingsTest, AFileWrittenByTheAreaReadsTheSameAndKeepsItsStoredForms)
{
    const std::vector<AreaKeyCase> cases{
        {"translation.providers", V(QByteArray(R"([{"id":"x"}])")),
         [](const TranslationSettings& s) { return s.providers == QByteArray(R"([{"id":"x"}])"); }},
        {"translation.history.enabled", V(false),
         [](const TranslationSettings& s) { return !s.historyEnabled; }},
        {"translation.history.days", V(std::int64_t{0}),
         [](const TranslationSettings& s) { return s.historyDays == 0; }},
        {"translation.card.fontSize", V(14.0),
         [](const TranslationSettings& s) { return s.cardFontSize == 14.0; }},
        {"translation.deepl.free", V(false), [](const TranslationSettings& s) { return !s.legacyDeepLFree; }},
        {"translation.hasKey.deepl", V(true),
         [](const TranslationSettings& s) {
             return s.keyFlags == std::map<QString, bool>{{u"deepl"_qs, true}};
         }},
    };
    // Forms the area read but never wrote stay as they are too.
    const std::vector<AreaKeyCase> otherForms{
        {"translation.history.days", V(u"90"_qs),
         [](const TranslationSettings& s) { return s.historyDays == 90; }},
        {"translation.card.width", V(std::int64_t{480}),
         [](const TranslationSettings& s) { return s.cardWidth == 480.0; }},
        {"translation.hasKey.openai", V(std::int64_t{1}),
         [](const TranslationSettings& s) {
             return s.keyFlags == std::map<QString, bool>{{u"openai"_qs, true}};
         }},
    };
    for (const auto* table : {&cases, &otherForms}) {
        SettingsRig rig;
        for (const AreaKeyCase& c : *table)
            rig.defaults->setObject(QString::fromLatin1(c.key), c.stored);
        rig.reopen();
        for (const AreaKeyCase& c : *table)
            EXPECT_TRUE(c.loaded(rig.service->current<TranslationSettings>())) << c.key;

        // Any change saves the whole record; these keys keep what they held, in the form they held it.
        rig.service->set(&TranslationSettings::autoTranslateClipboard, true);
        const UserDefaults reread = rig.reread();
        for (const AreaKeyCase& c : *table)
            EXPECT_EQ(reread.persistentObjectForKey(QString::fromLatin1(c.key)), c.stored) << c.key;
    }

    // A file without them gains none of them from a save.
    SettingsRig rig;
    rig.service->set(&TranslationSettings::autoTranslateClipboard, true);
    for (const AreaKeyCase& c : cases)
        EXPECT_FALSE(rig.reread().persistentObjectForKey(QString::fromLatin1(c.key))) << c.key;
    EXPECT_EQ(rig.reread().persistentObjectForKey(u"autoTranslateClipboard"_qs), V(true));
}

TEST_F(TranslationSettingsStoreTest, KeyFlagsAreKeyedByAccount)
{
    // Accounts may hold dots; any stored kind reads as a flag; the bare prefix names no account.
    stash("translation.hasKey.openai-compatible.deepSeek", V(std::int64_t{1}));
    stash("translation.hasKey.deepl", false);
    stash("translation.hasKey.", true);
    TranslationSettings settings = store.load<TranslationSettings>();
    EXPECT_EQ(settings.keyFlags,
              (std::map<QString, bool>{{u"openai-compatible.deepSeek"_qs, true}, {u"deepl"_qs, false}}));

    // A save writes what changed, leaves what reads the same in its stored form and removes the
    // accounts the record no longer has.
    settings.keyFlags.erase(u"deepl"_qs);
    settings.keyFlags[u"anthropic"_qs] = true;
    store.save(settings);
    EXPECT_EQ(stored("translation.hasKey.openai-compatible.deepSeek"), V(std::int64_t{1}));
    EXPECT_EQ(stored("translation.hasKey.deepl"), std::nullopt);
    EXPECT_EQ(stored("translation.hasKey.anthropic"), V(true));
    EXPECT_EQ(stored("translation.hasKey."), V(true));
    EXPECT_EQ(store.load<TranslationSettings>().keyFlags, settings.keyFlags);
}

} // namespace tulvo::translation_settings_testing

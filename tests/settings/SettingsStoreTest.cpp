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
    const UserDefaults::Dictionary expected = {
        {u"panelDisplayMode"_qs, u"window"_qs},
        {u"barHeight"_qs, 340.0},
        {u"openWindowPosition"_qs, u"activeScreenCenter"_qs},
        {u"returnToTopAfterPaste"_qs, true},
        {u"windowWidth"_qs, 960.0},
        {u"windowHeight"_qs, 640.0},
        {u"listWidth"_qs, 340.0},
        {u"previewVisible"_qs, true},
        {u"resetSearchOnPanelHide"_qs, true},
    };
    EXPECT_EQ(SettingsStore::registeredDefaults(), expected);
    // Registered with the user defaults the store was made over, so read through them, but not written.
    for (const auto& [key, value] : expected) {
        EXPECT_EQ(defaults.objectForKey(key), value) << key.toStdString();
        EXPECT_EQ(defaults.persistentObjectForKey(key), std::nullopt) << key.toStdString();
    }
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
                         u"filterCategories"_qs,
                         u"previewVisible"_qs,
                         u"resetSearchOnPanelHide"_qs};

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
    store.save(changedRecord());
    everyKey << u"categoriesSeededLinkColor"_qs;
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
        {"low bar height", "barHeight", 100.0, [](AppSettings& s) { s.barHeight = 240; }},
        {"high bar height", "barHeight", 900.0, [](AppSettings& s) { s.barHeight = 560; }},
        {"zero bar height", "barHeight", 0.0, same},
        {"negative bar height", "barHeight", -5.0, same},
        {"bar height not a number", "barHeight", nan, same},
        {"bar height as text", "barHeight", u"300"_qs, [](AppSettings& s) { s.barHeight = 300; }},
        {"window width not clamped", "windowWidth", 5000.0, [](AppSettings& s) { s.windowWidth = 5000; }},
        {"window origin", "windowOriginX", 12.5, [](AppSettings& s) { s.windowOriginX = 12.5; }},
        {"window origin as text", "windowOriginY", u"abc"_qs, [](AppSettings& s) { s.windowOriginY = 0.0; }},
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

TEST_F(SettingsStoreTest, SaveWriteRules)
{
    using V = UserDefaults::Value;
    AppSettings settings = changedRecord();
    store.save(settings);

    settings.barHeight = 1000;
    settings.windowOriginX = 99;
    settings.windowOriginY = std::nullopt;
    store.save(settings);

    EXPECT_EQ(stored("barHeight"), V(560.0));
    // Half an origin leaves the last whole one.
    EXPECT_EQ(stored("windowOriginX"), V(12.5));
    EXPECT_EQ(stored("windowOriginY"), V(-30.0));

    const AppSettings loaded = store.load();
    EXPECT_EQ(loaded.windowOriginX, 12.5);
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

} // namespace tulvo::testing

namespace tulvo::testing {

} // namespace tulvo::testing

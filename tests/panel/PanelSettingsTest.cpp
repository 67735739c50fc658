#include "panel/PanelSettings.h"

#include "fakes/SettingsRig.h"
#include "fakes/StoredValueCases.h"
#include "fakes/WrittenSettingsFile.h"
#include "settings/SettingsStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <limits>
#include <optional>

namespace tulvo::panel_settings_testing {

using settings_testing::SettingsRig;
using V = UserDefaults::Value;

// Every field changed from its default to another valid value that a save and a load keep as it is.
PanelSettings changedRecord(const QString& customCategoryID = u"7B955F9F-2816-4C94-BBEC-B413574D63F8"_qs)
{
    FilterCategory work =
        FilterCategory::newCustom(u"Work"_qs, u"briefcase"_qs, u"#FF0000"_qs, CategoryRule::matchAll());
    work.id = customCategoryID;
    return PanelSettings{
        .panelDisplayMode = PanelDisplayMode::topBar,
        .barHeight = 400,
        .openWindowPosition = OpenWindowPosition::nearMouse,
        .windowOriginX = 12.5,
        .windowOriginY = -30,
        .returnToTopAfterPaste = false,
        .windowWidth = 5000, // not clamped
        .windowHeight = 100,
        .listWidth = 280.5,
        .categories = {*FilterCategory::builtinDefault(FilterCategory::BuiltinID::snippets),
                       *FilterCategory::builtinDefault(FilterCategory::BuiltinID::all), work},
        .previewVisible = false,
        .resetSearchOnPanelHide = false,
    };
}

QStringList categoryIDs(const std::vector<FilterCategory>& categories)
{
    QStringList ids;
    for (const FilterCategory& category : categories)
        ids.append(category.id);
    return ids;
}

// The stored array of the category list, parsed.
nlohmann::json storedCategories(const UserDefaults& defaults)
{
    const auto data = defaults.dataForKey(u"filterCategories"_qs);
    if (!data) return nullptr;
    return nlohmann::json::parse(data->constBegin(), data->constEnd(), nullptr, false);
}

nlohmann::json categoryJson(QStringView builtinID)
{
    return nlohmann::json(FilterCategory::builtinDefault(builtinID)->toJson());
}

QByteArray categoryList(const nlohmann::json& elements)
{
    return QByteArray::fromStdString(elements.dump());
}

TEST(PanelSettingsTest, DefaultsAndRanges)
{
    const PanelSettings& d = recordDefaults<PanelSettings>();
    EXPECT_EQ(d.panelDisplayMode, PanelDisplayMode::window);
    EXPECT_EQ(d.barHeight, 340);
    EXPECT_EQ(d.openWindowPosition, OpenWindowPosition::activeScreenCenter);
    EXPECT_EQ(d.windowOriginX, std::nullopt);
    EXPECT_EQ(d.windowOriginY, std::nullopt);
    EXPECT_TRUE(d.returnToTopAfterPaste);
    EXPECT_EQ(d.windowWidth, 960);
    EXPECT_EQ(d.windowHeight, 640);
    EXPECT_EQ(d.listWidth, 340);
    EXPECT_EQ(d.categories, FilterCategory::builtinDefaults());
    EXPECT_TRUE(d.previewVisible);
    EXPECT_TRUE(d.resetSearchOnPanelHide);

    for (const auto& [in, bar] : {std::pair{100.0, 240.0},
                                  {240.0, 240.0},
                                  {400.0, 400.0},
                                  {560.0, 560.0},
                                  {1000.0, 560.0},
                                  {-5.0, 240.0}})
        EXPECT_EQ(PanelSettings::clampedBarHeight(in), bar) << in;
    EXPECT_EQ(PanelSettings::clampedWindowSize(100, 2000), (PanelSettings::WindowSize{200, 900}));
    EXPECT_EQ(PanelSettings::clampedWindowSize(5000, 10), (PanelSettings::WindowSize{1280, 300}));
    EXPECT_EQ(PanelSettings::clampedWindowSize(960, 640), (PanelSettings::WindowSize{960, 640}));
}

TEST(PanelSettingsTest, TheKeysAreThoseOfEveryVersionAndAllButTheOriginAreRegistered)
{
    QStringList keys;
    for (const StoredField<PanelSettings>& field : PanelSettings::storedFields())
        keys += field.keys;
    EXPECT_EQ(keys,
              (QStringList{u"panelDisplayMode"_qs, u"barHeight"_qs, u"openWindowPosition"_qs,
                           u"windowOriginX"_qs, u"windowOriginY"_qs, u"returnToTopAfterPaste"_qs,
                           u"windowWidth"_qs, u"windowHeight"_qs, u"listWidth"_qs, u"filterCategories"_qs,
                           u"previewVisible"_qs, u"resetSearchOnPanelHide"_qs}));

    SettingsRig rig;
    (void)rig.service->current<PanelSettings>();
    const UserDefaults::Dictionary registered{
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
    // Seen by every reader of the user defaults, but not written.
    for (const auto& [key, value] : registered) {
        EXPECT_EQ(rig.defaults->objectForKey(key), value) << key.toStdString();
        EXPECT_EQ(rig.defaults->persistentObjectForKey(key), std::nullopt) << key.toStdString();
    }
    EXPECT_EQ(rig.defaults->objectForKey(u"windowOriginX"_qs), std::nullopt);
    EXPECT_EQ(rig.defaults->objectForKey(u"windowOriginY"_qs), std::nullopt);
    // The first load seeds the categories and writes nothing else.
    EXPECT_EQ(rig.defaults->persistentKeys(),
              (QStringList{u"categoriesSeededLinkColor"_qs, u"filterCategories"_qs}));

    // A record with the whole origin writes every key, beside the seeding marker.
    rig.service->update<PanelSettings>([](PanelSettings& s) { s = changedRecord(); });
    keys << u"categoriesSeededLinkColor"_qs;
    keys.sort();
    EXPECT_EQ(rig.reread().persistentKeys(), keys);
}

TEST(PanelSettingsTest, AChangedRecordIsSavedAsItsKindsAndLoadedAsItWas)
{
    SettingsRig rig;
    const PanelSettings changed = changedRecord(u"CUSTOM"_qs);
    rig.service->update<PanelSettings>([&](PanelSettings& s) { s = changed; });
    EXPECT_EQ(rig.service->current<PanelSettings>(), changed);
    EXPECT_EQ(rig.reloaded<PanelSettings>(), changed);

    const UserDefaults file = rig.reread();
    EXPECT_EQ(file.persistentObjectForKey(u"panelDisplayMode"_qs), V(u"topBar"_qs));
    EXPECT_EQ(file.persistentObjectForKey(u"barHeight"_qs), V(400.0));
    EXPECT_EQ(file.persistentObjectForKey(u"openWindowPosition"_qs), V(u"nearMouse"_qs));
    EXPECT_EQ(file.persistentObjectForKey(u"windowOriginY"_qs), V(-30.0));
    EXPECT_EQ(file.persistentObjectForKey(u"previewVisible"_qs), V(false));
    EXPECT_EQ(categoryIDs(changed.categories), (QStringList{u"snippets"_qs, u"all"_qs, u"CUSTOM"_qs}));
    EXPECT_EQ(storedCategories(file).size(), 3u);
}

TEST(PanelSettingsTest, StoredValuesLoadWithTheirFallbacks)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto same = [](PanelSettings&) {};
    const settings_testing::StoredValueCase<PanelSettings> cases[] = {
        {"known display mode", "panelDisplayMode", u"bottomBar"_qs,
         [](PanelSettings& s) { s.panelDisplayMode = PanelDisplayMode::bottomBar; }},
        {"unknown display mode", "panelDisplayMode", u"diagonal"_qs, same},
        {"display mode as a number", "panelDisplayMode", V(std::int64_t{1}), same},
        {"unknown window position", "openWindowPosition", u"underTheDesk"_qs, same},
        {"low bar height", "barHeight", 100.0, [](PanelSettings& s) { s.barHeight = 240; }},
        {"high bar height", "barHeight", 900.0, [](PanelSettings& s) { s.barHeight = 560; }},
        {"zero bar height", "barHeight", 0.0, same},
        {"negative bar height", "barHeight", -5.0, same},
        {"bar height not a number", "barHeight", nan, same},
        {"bar height as text", "barHeight", u"300"_qs, [](PanelSettings& s) { s.barHeight = 300; }},
        {"window width not clamped", "windowWidth", 5000.0, [](PanelSettings& s) { s.windowWidth = 5000; }},
        {"window origin", "windowOriginX", 12.5, [](PanelSettings& s) { s.windowOriginX = 12.5; }},
        {"window origin as text", "windowOriginY", u"abc"_qs,
         [](PanelSettings& s) { s.windowOriginY = 0.0; }},
        {"preview as an integer", "previewVisible", V(std::int64_t{0}),
         [](PanelSettings& s) { s.previewVisible = false; }},
    };
    settings_testing::expectStoredValuesLoad<PanelSettings>(cases);
}

TEST(PanelSettingsTest, ChangesKeepTheBarWithinRangeAndTheOriginWhole)
{
    SettingsRig rig;
    int told = 0;
    Subscription following =
        rig.service->subscribe<PanelSettings>([&](const PanelSettings&, const PanelSettings&) { ++told; });
    rig.service->set(&PanelSettings::barHeight, 9000);
    EXPECT_EQ(rig.service->current<PanelSettings>().barHeight, 560);
    EXPECT_EQ(rig.reread().persistentObjectForKey(u"barHeight"_qs), V(560.0));
    // Already as high as it can be kept: no change.
    rig.service->set(&PanelSettings::barHeight, 10000);
    EXPECT_EQ(told, 1);
    rig.service->set(&PanelSettings::barHeight, -5);
    EXPECT_EQ(rig.service->current<PanelSettings>().barHeight, 240);

    rig.service->update<PanelSettings>([](PanelSettings& s) {
        s.windowOriginX = 12.5;
        s.windowOriginY = -30;
    });
    // Half an origin leaves the last whole one in the file.
    rig.service->update<PanelSettings>([](PanelSettings& s) {
        s.windowOriginX = 99;
        s.windowOriginY = std::nullopt;
    });
    const UserDefaults file = rig.reread();
    EXPECT_EQ(file.persistentObjectForKey(u"windowOriginX"_qs), V(12.5));
    EXPECT_EQ(file.persistentObjectForKey(u"windowOriginY"_qs), V(-30.0));
    EXPECT_EQ(rig.reloaded<PanelSettings>().windowOriginX, 12.5);
}

TEST(PanelSettingsTest, TheFirstLoadSeedsTheNewerBuiltinCategoriesOnce)
{
    SettingsRig fresh;
    const QStringList ids = categoryIDs(fresh.service->current<PanelSettings>().categories);
    EXPECT_TRUE(ids.contains(u"link"_qs));
    EXPECT_TRUE(ids.contains(u"color"_qs));
    EXPECT_EQ(fresh.reread().persistentObjectForKey(u"categoriesSeededLinkColor"_qs), V(true));

    SettingsRig rig;
    nlohmann::json list = nlohmann::json::array();
    for (const char* id : {"all", "snippets", "text", "other"})
        list.push_back(categoryJson(QString::fromLatin1(id)));
    rig.defaults->setObject(u"filterCategories"_qs, categoryList(list));
    rig.defaults->removeObject(u"categoriesSeededLinkColor"_qs);
    rig.reopen();
    const QStringList seeded = {u"all"_qs, u"snippets"_qs, u"text"_qs, u"link"_qs, u"color"_qs, u"other"_qs};
    EXPECT_EQ(categoryIDs(rig.service->current<PanelSettings>().categories), seeded);
    EXPECT_EQ(storedCategories(*rig.defaults).size(), 6u);

    // The user removes "link"; it does not come back.
    rig.service->update<PanelSettings>([](PanelSettings& s) {
        std::erase_if(s.categories, [](const FilterCategory& c) { return c.id == u"link"_qs; });
    });
    rig.reopen();
    EXPECT_EQ(categoryIDs(rig.service->current<PanelSettings>().categories),
              (QStringList{u"all"_qs, u"snippets"_qs, u"text"_qs, u"color"_qs, u"other"_qs}));

    // Without "other" the newer built-ins go to the end.
    SettingsRig withoutOther;
    withoutOther.defaults->setObject(
        u"filterCategories"_qs,
        categoryList(nlohmann::json::array({categoryJson(u"all"), categoryJson(u"snippets")})));
    withoutOther.defaults->removeObject(u"categoriesSeededLinkColor"_qs);
    withoutOther.reopen();
    EXPECT_EQ(categoryIDs(withoutOther.service->current<PanelSettings>().categories),
              (QStringList{u"all"_qs, u"snippets"_qs, u"link"_qs, u"color"_qs}));
}

TEST(PanelSettingsTest, ASaveLeavesTheSeedingMarkerAlone)
{
    QTemporaryDir folder;
    UserDefaults defaults(folder.filePath(u"settings.json"_qs));
    PanelSettings settings;
    settings.categories = {*FilterCategory::builtinDefault(u"all")};
    SettingsStore(defaults).save(settings);
    EXPECT_EQ(defaults.persistentObjectForKey(u"categoriesSeededLinkColor"_qs), std::nullopt);
}

TEST(PanelSettingsTest, StoredCategoriesAreRepairedButNotWrittenBack)
{
    struct Case {
        const char* name;
        V stored;
        QStringList loaded;
    };
    const Case cases[] = {
        // The permanent built-ins come back at the front; the missing others are not added.
        {"a list without the permanent tabs",
         categoryList(nlohmann::json::array({categoryJson(u"image")})),
         {u"all"_qs, u"snippets"_qs, u"image"_qs}},
        {"a list of which nothing is readable", QByteArray(R"([{"id": 1}, "tab"])"),
         categoryIDs(FilterCategory::builtinDefaults())},
        // A stored list that is really empty is the user's: only the permanent tabs.
        {"an empty list", QByteArray("[]"), {u"all"_qs, u"snippets"_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsRig rig;
        rig.defaults->setBool(u"categoriesSeededLinkColor"_qs, true);
        rig.defaults->setObject(u"filterCategories"_qs, c.stored);
        rig.reopen();
        EXPECT_EQ(categoryIDs(rig.service->current<PanelSettings>().categories), c.loaded);
        EXPECT_EQ(rig.reread().persistentObjectForKey(u"filterCategories"_qs), c.stored);
    }
}

TEST(PanelSettingsTest, AnUnreadableCategoryIsSkippedAndKeptForLaterVersions)
{
    const nlohmann::json future = nlohmann::json::parse(R"({"id": "F1", "kind": "timeline"})");
    SettingsRig rig;
    rig.defaults->setBool(u"categoriesSeededLinkColor"_qs, true);
    rig.defaults->setObject(u"filterCategories"_qs, categoryList(nlohmann::json::array(
                                                        {categoryJson(u"all"), categoryJson(u"snippets"),
                                                         future, categoryJson(u"text")})));
    rig.reopen();
    EXPECT_EQ(categoryIDs(rig.service->current<PanelSettings>().categories),
              (QStringList{u"all"_qs, u"snippets"_qs, u"text"_qs}));

    rig.service->update<PanelSettings>(
        [](PanelSettings& s) { s.categories.push_back(*FilterCategory::builtinDefault(u"image")); });
    const nlohmann::json written = storedCategories(rig.reread());
    ASSERT_EQ(written.size(), 5u);
    EXPECT_EQ(written[4], future);
    EXPECT_EQ(categoryIDs(rig.reloaded<PanelSettings>().categories),
              (QStringList{u"all"_qs, u"snippets"_qs, u"text"_qs, u"image"_qs}));

    // Seeding writes the list too, and keeps what it cannot read.
    SettingsRig seeding;
    const nlohmann::json other = nlohmann::json::parse(R"({"id": 7})");
    seeding.defaults->setObject(
        u"filterCategories"_qs,
        categoryList(nlohmann::json::array({categoryJson(u"all"), other, categoryJson(u"other")})));
    seeding.defaults->removeObject(u"categoriesSeededLinkColor"_qs);
    seeding.reopen();
    // The missing permanent tab comes back at the front, the newer built-ins before "other".
    EXPECT_EQ(categoryIDs(seeding.service->current<PanelSettings>().categories),
              (QStringList{u"snippets"_qs, u"all"_qs, u"link"_qs, u"color"_qs, u"other"_qs}));
    const nlohmann::json seeded = storedCategories(seeding.reread());
    ASSERT_EQ(seeded.size(), 6u);
    EXPECT_EQ(seeded[5], other);
}

TEST(PanelSettingsTest, AnUnreadableCategoryValueIsKeptAsideBeforeSeedingWritesTheList)
{
    SettingsRig rig;
    rig.defaults->setObject(u"filterCategories"_qs, QByteArray("{not json"));
    rig.defaults->removeObject(u"categoriesSeededLinkColor"_qs);
    rig.reopen();
    EXPECT_EQ(rig.service->current<PanelSettings>().categories, FilterCategory::builtinDefaults());
    const UserDefaults file = rig.reread();
    EXPECT_EQ(file.persistentObjectForKey(u"filterCategories.unreadable"_qs), V(QByteArray("{not json")));
    EXPECT_EQ(storedCategories(file).size(), FilterCategory::builtinDefaults().size());
}

TEST(PanelSettingsTest, ReadsTheFileTheProgramWroteBefore)
{
    testing::WrittenSettingsFile file;
    EXPECT_EQ(file.load<PanelSettings>(), changedRecord());
}

} // namespace tulvo::panel_settings_testing

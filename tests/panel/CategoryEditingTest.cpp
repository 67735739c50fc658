#include "PanelFeatureFixture.h"
#include "panel/CategoryOrder.h"
#include "panel/PanelCategories.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

namespace tulvo::panel_testing {

namespace {

FilterCategory category(const QString& id, bool hidden = false)
{
    FilterCategory made;
    made.id = id;
    made.name = id;
    made.isHidden = hidden;
    return made;
}

QString ids(const std::vector<FilterCategory>& categories)
{
    QString joined;
    for (const FilterCategory& c : categories)
        joined += c.id;
    return joined;
}

std::vector<FilterCategory> list(const QString& letters, const QString& hidden = {})
{
    std::vector<FilterCategory> made;
    for (const QChar letter : letters)
        made.push_back(category(QString(letter), hidden.contains(letter)));
    return made;
}

} // namespace

TEST(CategoryOrderTest, ReorderingMovesOneElementWithTheTargetClamped)
{
    struct Case {
        int from;
        int to;
        QString expected;
    };
    const std::vector<Case> cases = {
        {0, 2, "bcad"},  {3, 0, "dabc"}, {1, 1, "abcd"},  {1, 99, "acdb"},
        {2, -5, "cabd"}, {4, 0, "abcd"}, {-1, 0, "abcd"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ids(CategoryOrder::reordered(list("abcd"), c.from, c.to)), c.expected)
            << c.from << "->" << c.to;
}

TEST(CategoryOrderTest, HiddenCategoriesKeepTheirPlaces)
{
    struct Case {
        QString visible;
        QString expected;
    };
    // Full list "aXbcYd" with X and Y hidden at 1 and 4... here at 0 and 3.
    const auto all = list("XabYcd", "XY");
    const std::vector<Case> cases = {
        {"dcba", "XdcYba"},
        {"ba", "XbaYcd"}, // the visible list runs out: the rest stays
        {"", "XabYcd"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ids(CategoryOrder::applyingVisibleOrder(list(c.visible), all)), c.expected)
            << c.visible.toStdString();
}

TEST(PanelCategoriesTest, TheSelectedCategoryFallsBackToAllThenTheFirstThenTheBuiltinDefault)
{
    EXPECT_EQ(PanelCategories::selectedCategory(list("ab"), u"b").id, "b");
    auto withAll = list("ab");
    withAll.push_back(category(QStringLiteral("all")));
    EXPECT_EQ(PanelCategories::selectedCategory(withAll, u"gone").id, "all");
    EXPECT_EQ(PanelCategories::selectedCategory(list("ab"), u"gone").id, "a");
    EXPECT_EQ(PanelCategories::selectedCategory({}, u"gone").id,
              FilterCategory::builtinDefaults().front().id);
}

TEST(PanelCategoriesTest, EveryKindHasItsLabelKey)
{
    const std::vector<std::pair<ClipKind, const char*>> cases = {
        {ClipKind::text, "kind.text"},       {ClipKind::richText, "kind.richText"},
        {ClipKind::html, "kind.html"},       {ClipKind::image, "kind.image"},
        {ClipKind::fileURL, "kind.fileURL"}, {ClipKind::color, "kind.color"},
        {ClipKind::link, "kind.link"},       {ClipKind::other, "kind.other"},
    };
    for (const auto& [kind, key] : cases)
        EXPECT_EQ(PanelCategories::clipKindLabelKey(kind), QLatin1String(key));
}

TEST(CategoryOrderTest, MovingOffsetsPutsThemInFrontOfTheTargetOrRefusesPositionsOutOfRange)
{
    struct Case {
        std::set<int> from;
        int to;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases = {
        {{1, 3}, 0, "bdace"}, {{0}, 5, "bcdea"}, {{0, 1}, 3, "cabde"}, {{1, 2}, 2, "abcde"},
        {{4, 0}, 2, "baecd"}, {{}, 2, "abcde"},  {{4}, -1, {}},        {{5}, 0, {}},
        {{-1}, 0, {}},        {{2}, 6, {}},
    };
    for (const Case& c : cases) {
        const auto moved = CategoryOrder::movingOffsets(list("abcde"), c.from, c.to);
        EXPECT_EQ(moved ? std::optional<QString>(ids(*moved)) : std::nullopt, c.expected) << c.to;
    }
}

TEST(PanelCategoriesTest, BuiltinNamesFollowTheLanguageUnlessTheUserRenamedThem)
{
    const KeyLocalizer texts;
    FilterCategory text = *FilterCategory::builtinDefault(FilterCategory::BuiltinID::text);
    FilterCategory renamed = text;
    renamed.name = QStringLiteral("Words");
    FilterCategory unknownBuiltin = text;
    unknownBuiltin.id = QStringLiteral("gone");
    const FilterCategory manual =
        FilterCategory::newManual(QStringLiteral("Work"), QStringLiteral("folder"), std::nullopt);
    const std::vector<std::pair<FilterCategory, QString>> cases = {
        {text, "category.text"},
        {*FilterCategory::builtinDefault(FilterCategory::BuiltinID::all), "category.all"},
        {*FilterCategory::builtinDefault(FilterCategory::BuiltinID::other), "category.other"},
        {renamed, "Words"},
        {unknownBuiltin, text.name},
        {manual, "Work"},
    };
    for (const auto& [category, expected] : cases)
        EXPECT_EQ(PanelCategories::localizedName(category, &texts), expected) << category.id.toStdString();
}

class CategoryEditingTest : public PanelFeatureFixture {
protected:
    void SetUp() override
    {
        store->addTextClips(1, 3);
        makeModel();
        panelWrites = settings->subscribe<PanelSettings>(
            [this](const PanelSettings&, const PanelSettings&) { ++settingsWrites; });
    }
    CategoryEditing& categories() { return model->categoryEditing(); }
    const FilterCategory* find(const QString& id) const
    {
        for (const FilterCategory& c : model->settings().categories)
            if (c.id == id) return &c;
        return nullptr;
    }

    int settingsWrites = 0;
    Subscription panelWrites;
};

TEST_F(CategoryEditingTest, SelectingHidingAndDeletingFollowTheRules)
{
    categories().selectCategory(QStringLiteral("nonexistent"));
    EXPECT_EQ(model->selectedCategoryID(), "all");
    categories().selectCategory(QStringLiteral("text"));
    EXPECT_EQ(model->selectedCategoryID(), "text");

    // Refused: hiding "all", deleting "all" or "snippets", unknown ids.
    categories().toggleCategoryHidden(QStringLiteral("all"));
    categories().deleteCategory(QStringLiteral("all"));
    categories().deleteCategory(QStringLiteral("snippets"));
    categories().deleteCategory(QStringLiteral("nonexistent"));
    categories().setCategoryHidden(QStringLiteral("image"), false); // already shown
    EXPECT_EQ(settingsWrites, 0);

    categories().toggleCategoryHidden(QStringLiteral("text"));
    EXPECT_TRUE(find(QStringLiteral("text"))->isHidden);
    EXPECT_EQ(model->selectedCategoryID(), "all") << "hiding the selected tab selects all";
    EXPECT_EQ(ids(categories().visibleCategories()).contains(QStringLiteral("text")), false);
    categories().toggleCategoryHidden(QStringLiteral("text"));
    EXPECT_FALSE(find(QStringLiteral("text"))->isHidden);

    categories().selectCategory(QStringLiteral("image"));
    categories().deleteCategory(QStringLiteral("image"));
    EXPECT_EQ(find(QStringLiteral("image")), nullptr);
    EXPECT_EQ(model->selectedCategoryID(), "all");
    EXPECT_EQ(settingsWrites, 3);
    EXPECT_TRUE(requests.upsertedCategories.empty() && requests.deletedCategories.empty()) << "built-in categories are not reported";
}

TEST_F(CategoryEditingTest, ReorderingWritesOnlyAChangedOrder)
{
    const auto current = model->settings().categories;
    categories().setCategoryOrder(current);
    EXPECT_EQ(settingsWrites, 0);
    auto visible = categories().visibleCategories();
    categories().setCategoryOrder(
        CategoryOrder::applyingVisibleOrder(CategoryOrder::reordered(visible, 0, 2), current));
    EXPECT_EQ(settingsWrites, 1);
    EXPECT_EQ(categories().visibleCategories().at(2).id, visible.at(0).id);
    // Hidden categories keep their places.
    for (std::size_t index = 0; index < current.size(); ++index)
        if (current[index].isHidden) {
            EXPECT_EQ(model->settings().categories.at(index).id, current[index].id);
        }
}

TEST_F(CategoryEditingTest, ManualCategoriesAreCreatedRedefinedAndDeletedWithTheirReports)
{
    const FilterCategory made =
        categories().createManualCategory(QStringLiteral("  \n "), std::nullopt, QStringLiteral("folder"));
    EXPECT_EQ(made.name, "category.manual.defaultName");
    EXPECT_TRUE(made.isManual());
    EXPECT_EQ(model->selectedCategoryID(), made.id);
    ASSERT_EQ(requests.upsertedCategories.size(), 1u);
    EXPECT_EQ(requests.upsertedCategories[0], std::vector{made});

    // Name, symbol and tint: three writes, three reports.
    categories().updateCategoryDefinition(made.id, QStringLiteral(" Work "), QStringLiteral("star"),
                                          QStringLiteral("blue"));
    EXPECT_EQ(requests.upsertedCategories.size(), 4u);
    EXPECT_EQ(find(made.id)->name, "Work");
    EXPECT_EQ(find(made.id)->tint, QStringLiteral("blue"));
    // A blank name keeps the old one, and an unchanged field is no change: one write, one report.
    const int writesBefore = settingsWrites;
    categories().updateCategoryDefinition(made.id, QStringLiteral("  "), QStringLiteral("star"),
                                          std::nullopt);
    EXPECT_EQ(settingsWrites, writesBefore + 1);
    EXPECT_EQ(requests.upsertedCategories.size(), 5u);
    EXPECT_EQ(find(made.id)->name, "Work");
    EXPECT_EQ(find(made.id)->tint, std::nullopt);

    // Hiding is no upsert.
    categories().toggleCategoryHidden(made.id);
    EXPECT_EQ(requests.upsertedCategories.size(), 5u);

    store->update(store->item(3).value().value().withManualCategory(made.id));
    categories().selectCategory(made.id);
    categories().deleteCategory(made.id);
    settle();
    EXPECT_EQ(requests.deletedCategories, std::vector<QString>{made.id});
    EXPECT_EQ(store->calls(Operation::clearManualCategory),
              (std::vector<InMemoryClipStore::Call>{{Operation::clearManualCategory, {}, made.id}}));
    EXPECT_EQ(model->selectedCategoryID(), "all");
    EXPECT_EQ(store->item(3).value()->manualCategoryID, std::nullopt);
    EXPECT_EQ(store->item(3).value().has_value(), true) << "the clips stay in the history";
}

TEST_F(CategoryEditingTest, CategoriesFromAnotherComputerAreNotReportedBack)
{
    const FilterCategory made =
        categories().createManualCategory(QStringLiteral("Mine"), std::nullopt, QStringLiteral("folder"));
    requests.upsertedCategories.clear();
    categories().setApplyingRemoteCategories(true);
    settings->update<PanelSettings>([](PanelSettings& remote) {
        remote.categories.pop_back();
        remote.categories.push_back(
            FilterCategory::newManual(QStringLiteral("Theirs"), QStringLiteral("folder"), {}));
    });
    categories().setApplyingRemoteCategories(false);
    settle();
    EXPECT_TRUE(requests.upsertedCategories.empty());
    EXPECT_TRUE(requests.deletedCategories.empty());
    EXPECT_EQ(store->callCount(Operation::clearManualCategory), 0);
    EXPECT_EQ(find(made.id), nullptr);
}

TEST_F(CategoryEditingTest, MovingClipsReportsWhereTheyWentOrThatTheMoveFailed)
{
    const FilterCategory made =
        categories().createManualCategory(QStringLiteral("Work"), std::nullopt, QStringLiteral("folder"));
    categories().moveItems({}, made.id);
    settle();
    EXPECT_EQ(store->callCount(Operation::setManualCategory), 0);

    categories().moveItems({1, 2}, made.id);
    settle();
    EXPECT_EQ(store->item(2).value()->manualCategoryID, made.id);
    categories().moveItems({2}, std::nullopt);
    settle();
    EXPECT_EQ(store->item(2).value()->manualCategoryID, std::nullopt);
    EXPECT_EQ(toasts, (std::vector<QString>{"toast.movedToCategory|Work", "toast.removedFromCategory"}));

    toasts.clear();
    store->setFailing(Operation::setManualCategory, StoreFailure::database(5, QStringLiteral("busy")));
    const int generation = state().list.listGeneration;
    categories().moveItems({1}, made.id);
    settle();
    EXPECT_GT(state().list.listGeneration, generation) << "the list was not reloaded after a failed move";
    EXPECT_EQ(toasts, std::vector<QString>{"toast.couldNotMoveToCategory"})
        << "a failed move was reported as done";
}

TEST_F(CategoryEditingTest, ThePromptCreatesAndFilesOrEditsAndThenCloses)
{
    categories().openCategoryCreatePrompt({1, 3});
    EXPECT_TRUE(model->hasInlineTextSession());
    categories().commitCategoryPrompt(QStringLiteral(" Projects "), QStringLiteral("folder"), std::nullopt);
    settle();
    EXPECT_FALSE(state().categories.categoryCreatePrompt);
    EXPECT_FALSE(model->hasInlineTextSession());
    const auto manual = categories().manualCategories();
    ASSERT_EQ(manual.size(), 1u);
    EXPECT_EQ(manual[0].name, "Projects");
    EXPECT_EQ(store->item(3).value()->manualCategoryID, manual[0].id);

    categories().requestEditCategory(QStringLiteral("nonexistent"));
    EXPECT_FALSE(state().categories.categoryCreatePrompt);
    categories().requestEditCategory(manual[0].id);
    ASSERT_TRUE(state().categories.categoryCreatePrompt);
    EXPECT_EQ(state().categories.categoryCreatePrompt->editingCategoryID, manual[0].id);
    categories().commitCategoryPrompt(QStringLiteral("Renamed"), QStringLiteral("star"), std::nullopt);
    EXPECT_EQ(find(manual[0].id)->name, "Renamed");
    EXPECT_EQ(categories().manualCategories().size(), 1u);

    categories().openCategoryCreatePrompt({});
    model->closeInlineEditors();
    EXPECT_FALSE(state().categories.categoryCreatePrompt);
    EXPECT_EQ(categories().manualCategories().size(), 1u) << "closing the panel committed the prompt";
}

TEST_F(CategoryEditingTest, LayoutSettingsAreClamped)
{
    model->setBarHeight(1000);
    EXPECT_EQ(model->settings().barHeight, 560);
    model->setBarHeight(560);
    EXPECT_EQ(settingsWrites, 1) << "an unchanged bar height was written";
    model->setBarHeight(10);
    EXPECT_EQ(model->settings().barHeight, 240);

    model->setListWidth(100);
    EXPECT_EQ(model->settings().listWidth, 260);
    model->setListWidth(100);
    EXPECT_EQ(settingsWrites, 3) << "an unchanged list width was written";
    model->setListWidth(9999);
    EXPECT_EQ(model->settings().listWidth, 520);

    const bool visible = model->settings().previewVisible;
    model->togglePreviewVisible();
    EXPECT_EQ(model->settings().previewVisible, !visible);
}

TEST_F(CategoryEditingTest, CategoriesAreMovedAddedAndReplacedAsWholeRecords)
{
    const auto before = model->settings().categories;
    const int count = static_cast<int>(before.size());
    categories().moveCategories({0}, count + 1);
    categories().moveCategories({-1}, 0);
    categories().moveCategories({1}, 1); // in front of itself: the same order
    EXPECT_EQ(settingsWrites, 0);

    categories().moveCategories({0, 2}, count);
    ASSERT_EQ(settingsWrites, 1);
    const auto& moved = model->settings().categories;
    EXPECT_EQ(moved[static_cast<std::size_t>(count - 2)].id, before[0].id);
    EXPECT_EQ(moved[static_cast<std::size_t>(count - 1)].id, before[2].id);
    EXPECT_EQ(moved[0].id, before[1].id);

    const FilterCategory custom = FilterCategory::newCustom(QStringLiteral("Code"), QStringLiteral("chevron"),
                                                            std::nullopt, CategoryRule::matchAll());
    categories().addCategory(custom);
    EXPECT_EQ(model->settings().categories.back(), custom);
    EXPECT_EQ(model->selectedCategoryID(), custom.id);

    FilterCategory unknown = custom;
    unknown.id = QStringLiteral("nonexistent");
    const int writes = settingsWrites;
    categories().updateCategory(unknown);
    EXPECT_EQ(settingsWrites, writes);
    FilterCategory changed = custom;
    changed.name = QStringLiteral("Source");
    changed.tint = QStringLiteral("#FF0000");
    categories().updateCategory(changed);
    EXPECT_EQ(*find(custom.id), changed);
    EXPECT_EQ(model->settings().categories.size(), before.size() + 1);
}

TEST_F(CategoryEditingTest, MissingBuiltinsComeBackAtTheEndInTheirDefaultOrder)
{
    EXPECT_FALSE(categories().hasMissingBuiltins());
    categories().restoreMissingBuiltins();
    EXPECT_EQ(settingsWrites, 0);

    categories().deleteCategory(QStringLiteral("color"));
    categories().deleteCategory(QStringLiteral("link"));
    const FilterCategory mine =
        categories().createManualCategory(QStringLiteral("Mine"), std::nullopt, QStringLiteral("folder"));
    EXPECT_TRUE(categories().hasMissingBuiltins());
    categories().restoreMissingBuiltins();
    EXPECT_FALSE(categories().hasMissingBuiltins());
    const auto& restored = model->settings().categories;
    ASSERT_GE(restored.size(), 3u);
    EXPECT_EQ(restored[restored.size() - 3].id, mine.id);
    EXPECT_EQ(restored[restored.size() - 2],
              *FilterCategory::builtinDefault(FilterCategory::BuiltinID::link));
    EXPECT_EQ(restored.back(), *FilterCategory::builtinDefault(FilterCategory::BuiltinID::color));
}

TEST_F(CategoryEditingTest, TheBarUsedLastIsRememberedAndTheSameModeWritesNothing)
{
    ASSERT_EQ(model->settings().panelDisplayMode, PanelDisplayMode::window);
    model->setDisplayMode(PanelDisplayMode::window);
    EXPECT_EQ(settingsWrites, 0);
    EXPECT_EQ(model->lastBarDisplayMode(), PanelDisplayMode::bottomBar) << "no bar used yet";

    model->setDisplayMode(PanelDisplayMode::topBar);
    EXPECT_EQ(model->settings().panelDisplayMode, PanelDisplayMode::topBar);
    model->setDisplayMode(PanelDisplayMode::window);
    EXPECT_EQ(model->lastBarDisplayMode(), PanelDisplayMode::topBar);
    EXPECT_EQ(settingsStore->load<PanelSettings>().panelDisplayMode, PanelDisplayMode::window);
    EXPECT_EQ(settingsWrites, 2);

    // A bar chosen through the settings counts as well.
    settings->update<PanelSettings>(
        [](PanelSettings& s) { s.panelDisplayMode = PanelDisplayMode::bottomBar; });
    settings->update<PanelSettings>([](PanelSettings& s) { s.panelDisplayMode = PanelDisplayMode::window; });
    EXPECT_EQ(model->lastBarDisplayMode(), PanelDisplayMode::bottomBar);
}

} // namespace tulvo::panel_testing

#include "panelsettings/CategoriesTab.h"
#include "RenderedLook.h"
#include "interfacesettings/LookSettings.h"

#include "core/ByteCount.h"
#include "fakes/FakePanelRequests.h"
#include "fakes/InMemoryClipStore.h"
#include "fakes/ManualExecutor.h"
#include "panel/ClipboardPanelViewModel.h"
#include "panelsettings/CategoryIconTintPickers.h"
#include "panelsettings/CategoryOrderRows.h"
#include "settingswindow/SettingsWindowFixture.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

namespace tulvo {

// A categories tab over a real panel view model, its store in memory, its background work and
// main queue driven by the test.
class CategoriesTabTest : public SettingsWindowFixture {
protected:
    CategoriesTabTest()
    {
        executor->setRunsAtOnce(true);
        PanelServices services;
        services.store = store;
        services.settings = &settings;
        services.localization = texts.get();
        services.clock = clock;
        services.mainQueue = mainQueue;
        services.executor = executor;
        model = std::make_unique<ClipboardPanelViewModel>(std::move(services), requests.requests());
        settle();
    }

    ~CategoriesTabTest() override
    {
        tab.reset();
        model.reset();
    }

    CategoriesTab& makeTab()
    {
        tab = std::make_unique<CategoriesTab>(CategoriesTabDeps{*model, *texts, mainQueue, {}});
        tab->resize(720, 560);
        tab->show();
        QCoreApplication::processEvents();
        return *tab;
    }

    void settle()
    {
        for (int round = 0; round < 20; ++round) {
            executor->runAll();
            mainQueue->runPending();
        }
    }

    std::vector<QString> ids() const
    {
        std::vector<QString> result;
        for (const FilterCategory& category : model->settings().categories)
            result.push_back(category.id);
        return result;
    }
    int rowOf(QStringView id) const
    {
        const auto found = std::ranges::find_if(model->settings().categories,
                                                [&](const FilterCategory& c) { return c.id == id; });
        return int(found - model->settings().categories.begin());
    }
    QPoint slotCenter(int row, int slot) const
    {
        const QRect rect = tab->tableView()->visualRect(tab->tableModel()->index(row));
        return categoryRowLayout(QRectF(rect)).slots[std::size_t(slot)].center().toPoint();
    }
    void clickSlot(int row, int slot)
    {
        QTest::mouseClick(tab->tableView()->viewport(), Qt::LeftButton, {}, slotCenter(row, slot));
    }
    std::optional<ClipStoreStats> shownStats(int row) const
    {
        return tab->tableModel()->index(row).data(kCategoryRowRole).value<CategoryRowData>().stats;
    }
    FilterCategory userCategory(CategoryKind kind, const QString& name)
    {
        return kind == CategoryKind::manual
                   ? FilterCategory::newManual(name, QStringLiteral("folder"), {})
                   : FilterCategory::newCustom(
                         name, QStringLiteral("star"), {},
                         CategoryRule{CategoryRule::Combinator::all,
                                      {CategoryPredicate::textContains(QStringLiteral("x"))}});
    }

    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
    std::shared_ptr<InMemoryClipStore> store = std::make_shared<InMemoryClipStore>(clock);
    FakePanelRequests requests;
    std::unique_ptr<ClipboardPanelViewModel> model;
    std::unique_ptr<CategoriesTab> tab;
};

TEST(CategoryDropRow, LandsBeforeOrAfterTheRowUnderThePointer)
{
    const QRect row(0, 64, 500, 32); // centre at y 79.5 -> 79 as QRect computes it
    EXPECT_EQ(categoryDropRow(2, row, 66, 9), 2);
    EXPECT_EQ(categoryDropRow(2, row, 78, 9), 2);
    EXPECT_EQ(categoryDropRow(2, row, 80, 9), 3);
    EXPECT_EQ(categoryDropRow(8, QRect(0, 256, 500, 32), 287, 9), 9);
    EXPECT_EQ(categoryDropRow(-1, QRect(), 400, 9), 9);
}

TEST_F(CategoriesTabTest, StatisticsShowAfterEachLoadOfAChangedList)
{
    store->addTextClips(1, 3);
    makeTab();
    // Nothing loaded yet: every row shows the dash.
    for (int row = 0; row < tab->tableModel()->rowCount(); ++row)
        EXPECT_EQ(shownStats(row), std::nullopt);
    settle();
    const auto all = shownStats(rowOf(FilterCategory::BuiltinID::all));
    ASSERT_TRUE(all);
    EXPECT_EQ(all->count, 3);
    EXPECT_EQ(shownStats(rowOf(FilterCategory::BuiltinID::image)), (ClipStoreStats{0, 0}));

    // A new category shows the dash until the load its addition starts has finished.
    model->categoryEditing().addCategory(userCategory(CategoryKind::smart, QStringLiteral("Mine")));
    mainQueue->runPending();
    const int added = int(ids().size()) - 1;
    ASSERT_EQ(tab->tableModel()->rowCount(), added + 1);
    settle();
    EXPECT_TRUE(shownStats(added));
    // A change elsewhere in the settings loads nothing.
    const int statsCalls = store->callCount(InMemoryClipStore::Operation::stats);
    model->editPanelSettings([](PanelSettings& s) { s.listWidth = 400; });
    settle();
    EXPECT_EQ(store->callCount(InMemoryClipStore::Operation::stats), statsCalls);
}

TEST_F(CategoriesTabTest, AnOlderLoadNeverReplacesTheFiguresOfANewerList)
{
    executor->setRunsAtOnce(false);
    makeTab();
    ASSERT_EQ(executor->pending(), 1u);
    model->categoryEditing().deleteCategory(FilterCategory::BuiltinID::today.toString());
    mainQueue->runPending();
    ASSERT_EQ(executor->pending(), 2u);
    // The newer load finishes first, then the older one.
    executor->runNewest();
    mainQueue->runPending();
    const auto newer = tab->tableModel()->stats();
    EXPECT_EQ(newer.size(), ids().size());
    EXPECT_FALSE(newer.contains(FilterCategory::BuiltinID::today.toString()));
    executor->runNext();
    mainQueue->runPending();
    EXPECT_EQ(tab->tableModel()->stats(), newer);
}

TEST_F(CategoriesTabTest, AddingCancellingAndSavingDrafts)
{
    makeTab();
    const auto before = model->settings().categories;
    tab->addButton()->click();
    ASSERT_TRUE(tab->editor());
    const FilterCategory draft = tab->editor()->draft();
    EXPECT_EQ(draft.name, QStringLiteral("New category"));
    EXPECT_EQ(draft.symbol, FilterCategory::defaultCustomSymbol.toString());
    EXPECT_EQ(draft.tint, std::nullopt);
    EXPECT_EQ(draft.kind, CategoryKind::smart);
    EXPECT_EQ(draft.rule, CategoryRule::matchAll());
    EXPECT_FALSE(draft.isBuiltin || draft.isHidden);
    // A new category is titled as one from the start, named or not.
    const QString newTitle = texts->string(QStringLiteral("editor.newTitle"));
    EXPECT_EQ(tab->editor()->windowTitle(), newTitle);
    QTest::keyClicks(tab->editor()->nameField(), QStringLiteral("s"));
    EXPECT_EQ(tab->editor()->windowTitle(), newTitle);
    tab->editor()->cancelButton()->click();
    EXPECT_FALSE(tab->editor());
    EXPECT_EQ(model->settings().categories, before);

    // A new draft saved goes to the end.
    tab->addButton()->click();
    tab->editor()->nameField()->selectAll();
    QTest::keyClicks(tab->editor()->nameField(), QStringLiteral("Receipts "));
    tab->editor()->saveButton()->click();
    mainQueue->runPending();
    EXPECT_FALSE(tab->editor());
    ASSERT_EQ(model->settings().categories.size(), before.size() + 1);
    EXPECT_EQ(model->settings().categories.back().name, QStringLiteral("Receipts"));

    // An existing category keeps its place.
    const int textRow = rowOf(FilterCategory::BuiltinID::text);
    clickSlot(textRow, 1);
    ASSERT_TRUE(tab->editor());
    EXPECT_EQ(tab->editor()->draft().id, FilterCategory::BuiltinID::text.toString());
    EXPECT_EQ(tab->editor()->windowTitle(), texts->string(QStringLiteral("editor.editTitle")));
    QTest::mouseClick(tab->editor()->tintPicker(), Qt::LeftButton, {},
                      tab->editor()->tintPicker()->swatchRect(3).center());
    tab->editor()->saveButton()->click();
    mainQueue->runPending();
    EXPECT_EQ(rowOf(FilterCategory::BuiltinID::text), textRow);
    EXPECT_EQ(model->settings().categories[std::size_t(textRow)].tint, QStringLiteral("#7A5AE0"));

    // One deleted while its editor was open comes back at the end.
    clickSlot(rowOf(FilterCategory::BuiltinID::image), 1);
    ASSERT_TRUE(tab->editor());
    model->categoryEditing().deleteCategory(FilterCategory::BuiltinID::image.toString());
    mainQueue->runPending();
    tab->editor()->saveButton()->click();
    EXPECT_EQ(ids().back(), FilterCategory::BuiltinID::image.toString());
}

TEST_F(CategoriesTabTest, RestoreIsOfferedOnlyWhileABuiltInIsMissing)
{
    makeTab();
    EXPECT_FALSE(tab->restoreButton()->isVisibleTo(tab.get()));
    model->categoryEditing().deleteCategory(FilterCategory::BuiltinID::today.toString());
    mainQueue->runPending();
    EXPECT_TRUE(tab->restoreButton()->isVisibleTo(tab.get()));
    tab->restoreButton()->click();
    mainQueue->runPending();
    EXPECT_EQ(ids().back(), FilterCategory::BuiltinID::today.toString());
    EXPECT_FALSE(tab->restoreButton()->isVisibleTo(tab.get()));
}

TEST_F(CategoriesTabTest, DeletingAsksWithTheMessageOfTheCategorysKind)
{
    FilterCategory manual = userCategory(CategoryKind::manual, QStringLiteral("Inbox"));
    FilterCategory smart = userCategory(CategoryKind::smart, QStringLiteral("Xs"));
    model->categoryEditing().addCategory(manual);
    model->categoryEditing().addCategory(smart);
    mainQueue->runPending();
    makeTab();
    const struct {
        QString id;
        const char* key;
        QString name;
    } cases[] = {
        {FilterCategory::BuiltinID::image.toString(), "categories.delete.builtinMsg",
         texts->string(QStringLiteral("category.image"))},
        {manual.id, "categories.delete.manualMsg", QStringLiteral("Inbox")},
        {smart.id, "categories.delete.customMsg", QStringLiteral("Xs")},
    };
    for (const auto& c : cases) {
        // Cancelled first, then confirmed.
        for (bool confirm : {false, true}) {
            clickSlot(rowOf(c.id), 2);
            QMessageBox* alert = tab->deleteConfirmation();
            ASSERT_TRUE(alert) << c.key;
            EXPECT_EQ(alert->text(), texts->string(QStringLiteral("categories.deleteConfirm.title")));
            EXPECT_EQ(alert->informativeText(), texts->text(QString::fromLatin1(c.key), c.name));
            if (confirm)
                tab->confirmDeleteButton()->click();
            else
                QTest::keyClick(alert, Qt::Key_Escape);
            mainQueue->runPending();
            EXPECT_EQ(std::ranges::count(ids(), c.id), confirm ? 0 : 1) << c.key;
        }
    }
    // The all and snippets rows offer no deletion.
    QCoreApplication::processEvents();
    for (QStringView id : {FilterCategory::BuiltinID::all, FilterCategory::BuiltinID::snippets}) {
        clickSlot(rowOf(id), 2);
        EXPECT_FALSE(tab->deleteConfirmation());
        tab->tableView()->setCurrentIndex(tab->tableModel()->index(rowOf(id)));
        QTest::keyClick(tab->tableView(), Qt::Key_Delete);
        EXPECT_FALSE(tab->deleteConfirmation());
    }
}

TEST_F(CategoriesTabTest, VisibilitySlotHidesAndShowsButNeverTheAllCategory)
{
    makeTab();
    const int textRow = rowOf(FilterCategory::BuiltinID::text);
    clickSlot(textRow, 0);
    mainQueue->runPending();
    EXPECT_TRUE(model->settings().categories[std::size_t(textRow)].isHidden);
    // Hidden rows stay in the table.
    EXPECT_EQ(tab->tableModel()->rowCount(), int(ids().size()));
    clickSlot(textRow, 0);
    mainQueue->runPending();
    EXPECT_FALSE(model->settings().categories[std::size_t(textRow)].isHidden);
    const auto before = model->settings().categories;
    clickSlot(rowOf(FilterCategory::BuiltinID::all), 0);
    mainQueue->runPending();
    EXPECT_EQ(model->settings().categories, before);
}

TEST_F(CategoriesTabTest, DroppedRowsMoveInTheFullListHiddenOnesCounted)
{
    model->categoryEditing().setCategoryHidden(FilterCategory::BuiltinID::snippets.toString(), true);
    mainQueue->runPending();
    makeTab();
    CategoryTableView* view = tab->tableView();
    std::unique_ptr<QMimeData> data(tab->tableModel()->mimeData({tab->tableModel()->index(0)}));
    const QRect third = view->visualRect(tab->tableModel()->index(2));
    const QPoint target(third.center().x(), third.bottom() - 2);
    EXPECT_TRUE(view->dropRows(data.get(), target));
    // The move waits for the drag to end.
    EXPECT_EQ(ids().front(), FilterCategory::BuiltinID::all.toString());
    mainQueue->runPending();
    const std::vector<QString> expected{
        QStringLiteral("snippets"), QStringLiteral("today"), QStringLiteral("all"),
        QStringLiteral("text"),     QStringLiteral("image"), QStringLiteral("file"),
        QStringLiteral("link"),     QStringLiteral("color"), QStringLiteral("other"),
    };
    EXPECT_EQ(ids(), expected);

    // Rows dragged from another table are refused.
    CategoryTableModel other([](const FilterCategory& c) { return c.name; });
    other.setCategories(model->settings().categories);
    std::unique_ptr<QMimeData> foreign(other.mimeData({other.index(0)}));
    EXPECT_FALSE(view->dropRows(foreign.get(), target));
    mainQueue->runPending();
    EXPECT_EQ(ids(), expected);
}

TEST_F(CategoriesTabTest, KeyboardMovesEditsAndHides)
{
    makeTab();
    CategoryTableView* view = tab->tableView();
    view->setFocus();
    view->setCurrentIndex(tab->tableModel()->index(rowOf(FilterCategory::BuiltinID::text)));
    QTest::keyClick(view, Qt::Key_Up, Qt::AltModifier);
    mainQueue->runPending();
    EXPECT_EQ(rowOf(FilterCategory::BuiltinID::text), 2);
    // The current row follows its category.
    EXPECT_EQ(view->currentIndex().row(), 2);
    for (int step = 0; step < 2; ++step) {
        QTest::keyClick(view, Qt::Key_Down, Qt::AltModifier);
        mainQueue->runPending();
    }
    EXPECT_EQ(rowOf(FilterCategory::BuiltinID::text), 4);
    QTest::keyClick(view, Qt::Key_Space);
    mainQueue->runPending();
    EXPECT_TRUE(model->settings().categories[4].isHidden);
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_TRUE(tab->editor());
    EXPECT_EQ(tab->editor()->draft().id, FilterCategory::BuiltinID::text.toString());
}

TEST_F(CategoriesTabTest, EditorCountsTheDraftsRuleInTheStore)
{
    store->addTextClips(1, 4);
    makeTab();
    settle();
    tab->addButton()->click();
    ASSERT_TRUE(tab->editor());
    EXPECT_EQ(tab->editor()->statsText(), texts->string(QStringLiteral("editor.stats.pending")));
    clock->advance(CategoryEditorSheet::kStatsDelaySeconds);
    settle();
    ASSERT_TRUE(tab->editor()->draftStats());
    EXPECT_EQ(tab->editor()->draftStats()->count, 4);
    // A failing count leaves the line pending.
    store->setFailing(InMemoryClipStore::Operation::stats);
    tab->editor()->setKind(CategoryKind::manual);
    clock->advance(CategoryEditorSheet::kStatsDelaySeconds);
    settle();
    EXPECT_EQ(tab->editor()->draftStats(), std::nullopt);
}

TEST_F(CategoriesTabTest, TabAndEditorAreDrawnLightAndDark)
{
    store->addTextClips(1, 5);
    FilterCategory manual = userCategory(CategoryKind::manual, QStringLiteral("Receipts"));
    manual.tint = QStringLiteral("#F04A55");
    model->categoryEditing().addCategory(manual);
    model->categoryEditing().setCategoryHidden(FilterCategory::BuiltinID::file.toString(), true);
    mainQueue->runPending();
    SettingsWindowController controller(deps());
    for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        settings.update<LookSettings>([mode](LookSettings& s) {
            s.appearanceMode = mode;
            s.accentColor = mode == AppearanceMode::dark ? AccentColor::indigo : AccentColor::blue;
        });
        mainQueue->runPending();
        controller.show();
        const bool dark = mode == AppearanceMode::dark;
        makeTab();
        tab->setPalette(controller.window()->palette());
        tab->setAutoFillBackground(true);
        settle();
        auto check = [&](QWidget& widget, const QString& name) { grabInLook(widget, dark, name); };
        check(*tab, QStringLiteral("categories-tab"));
        clickSlot(rowOf(manual.id), 1);
        ASSERT_TRUE(tab->editor());
        tab->editor()->setAutoFillBackground(true);
        check(*tab->editor(), QStringLiteral("category-editor-manual"));
        tab->editor()->cancelButton()->click();
        clickSlot(rowOf(FilterCategory::BuiltinID::all), 1);
        tab->editor()->setAutoFillBackground(true);
        check(*tab->editor(), QStringLiteral("category-editor-all"));
        tab->editor()->cancelButton()->click();
        tab.reset();
    }
}

} // namespace tulvo

#include "settingswindow/KeyedListModel.h"

#include "fakes/WidgetTestApplication.h"
#include "panelsettings/CategoriesTab.h"
#include "panelsettings/CategoryOrderRows.h"

#include <QListView>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace tulvo {

namespace keyed_list_model_test {

struct Row {
    int id = 0;
    QString text;
};

// Rows shown as "<prefix><text>"; the prefix stands for what the rows show beside their own content.
class PrefixedRows : public KeyedListModel {
public:
    void setRows(std::vector<Row> rows, QString prefix)
    {
        replaceRows(m_rows, std::move(rows), &Row::id, [&] { m_prefix = std::move(prefix); });
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || index.row() >= rowCount()) return {};
        return m_prefix + m_rows[std::size_t(index.row())].text;
    }

private:
    std::vector<Row> m_rows;
    QString m_prefix;
};

struct ReplaceCase {
    const char* name;
    std::vector<Row> next;
    bool reset;
};

} // namespace keyed_list_model_test

using namespace keyed_list_model_test;

class KeyedListModelTest : public ::testing::Test {
protected:
    KeyedListModelTest() { testing::widgetApplication(); }
};

// Other ids, or the same in another order, reset the model; the same ids repaint every row and the
// view keeps its selection and current row. Either way a view that asks at the signal reads the new
// content whole, rows and prefix together.
TEST_F(KeyedListModelTest, ResetsOnlyWhenTheIDsChange)
{
    const std::vector<Row> start{{1, "a"}, {2, "b"}, {3, "c"}};
    const ReplaceCase cases[] = {
        {"same ids, new texts", {{1, "A"}, {2, "B"}, {3, "C"}}, false},
        {"same ids and texts", start, false},
        {"another order", {{2, "b"}, {1, "a"}, {3, "c"}}, true},
        {"one more", {{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}}, true},
        {"one fewer", {{1, "a"}, {2, "b"}}, true},
        {"one other", {{1, "a"}, {2, "b"}, {9, "c"}}, true},
        {"none", {}, true},
    };
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        PrefixedRows model;
        model.setRows(start, QStringLiteral("old:"));
        QListView view;
        view.setModel(&model);
        view.setCurrentIndex(model.index(1));
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        std::vector<std::pair<int, int>> repainted;
        QStringList seen;
        const auto readFirst = [&] {
            seen << (model.rowCount() > 0 ? model.index(0).data().toString() : QStringLiteral("<empty>"));
        };
        QObject::connect(&model, &QAbstractItemModel::modelReset, readFirst);
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [&](const QModelIndex& from, const QModelIndex& to) {
                             repainted.emplace_back(from.row(), to.row());
                             readFirst();
                         });

        model.setRows(c.next, QStringLiteral("new:"));

        EXPECT_EQ(resets.size(), c.reset ? 1 : 0);
        if (c.reset) {
            EXPECT_TRUE(repainted.empty());
            EXPECT_FALSE(view.selectionModel()->hasSelection());
        } else {
            EXPECT_EQ(repainted, (std::vector<std::pair<int, int>>{{0, 2}}));
            EXPECT_EQ(view.currentIndex().row(), 1);
            EXPECT_TRUE(view.selectionModel()->isRowSelected(1));
        }
        const QString first =
            c.next.empty() ? QStringLiteral("<empty>") : QStringLiteral("new:") + c.next.front().text;
        EXPECT_EQ(seen, QStringList{first});
    }
}

TEST_F(KeyedListModelTest, NoRowsBeforeOrAfterSendNothing)
{
    PrefixedRows model;
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy repaints(&model, &QAbstractItemModel::dataChanged);
    model.setRows({}, QStringLiteral("new:"));
    EXPECT_EQ(resets.size(), 0);
    EXPECT_EQ(repaints.size(), 0);
}

// The category table keeps the current row through a change that leaves the same categories in the
// same order (a category hidden or renamed), and starts over when the order changes.
TEST_F(KeyedListModelTest, CategoryTableKeepsItsRowsThroughAnEditInPlace)
{
    CategoryTableModel model([](const FilterCategory& category) { return category.name; });
    std::vector<FilterCategory> categories = FilterCategory::builtinDefaults();
    model.setCategories(categories);
    QListView view;
    view.setModel(&model);
    view.setCurrentIndex(model.index(3));
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    categories[3].isHidden = true;
    model.setCategories(categories);
    EXPECT_EQ(resets.size(), 0);
    EXPECT_EQ(view.currentIndex().row(), 3);
    EXPECT_TRUE(model.index(3).data(kCategoryRowRole).value<CategoryRowData>().category.isHidden);

    std::swap(categories[3], categories[4]);
    model.setCategories(categories);
    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(model.categories()[4].id, FilterCategory::builtinDefaults()[3].id);
}

} // namespace tulvo

#include "ChromeFixture.h"
#include "panel/CategoryCreatorRules.h"
#include "panelview/BarCategoryTabs.h"
#include "panelview/CategoryTabBar.h"
#include "panelview/CategoryTabMenu.h"
#include "panelview/InlineCategoryCreator.h"
#include "panelview/PanelTopBar.h"
#include "ui/PanelButtons.h"
#include "ui/PanelTooltip.h"
#include "ui/SymbolRegistry.h"

#include <QCursor>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QWidgetAction>

#include <gtest/gtest.h>

namespace tulvo::chrome_testing {

namespace {

QStringList ids(const std::vector<FilterCategory>& categories)
{
    QStringList out;
    for (const FilterCategory& category : categories)
        out << category.id;
    return out;
}

void mouse(QWidget* widget, QEvent::Type type, QPointF local, Qt::MouseButtons buttons = Qt::LeftButton)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, widget->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// Press at `from`, move by `dx` in steps, release.
void dragBy(QWidget* widget, QPointF from, double dx)
{
    mouse(widget, QEvent::MouseButtonPress, from);
    for (int step = 1; step <= 4; ++step)
        mouse(widget, QEvent::MouseMove, from + QPointF(dx * step / 4, 0));
    mouse(widget, QEvent::MouseButtonRelease, from + QPointF(dx, 0), Qt::NoButton);
}

class CategoryTabsTest : public ChromeFixture {
protected:
    void SetUp() override
    {
        store->addTextClips(1, 3);
        makeModel([](PanelSettings& settings) {
            // Five visible tabs with "today" hidden between them.
            std::vector<FilterCategory> kept;
            for (const FilterCategory& category : settings.categories) {
                if (category.id == u"all" || category.id == u"snippets" || category.id == u"text" ||
                    category.id == u"image" || category.id == u"today") {
                    FilterCategory copy = category;
                    copy.isHidden = category.id == u"today";
                    kept.push_back(copy);
                }
            }
            settings.categories = kept;
        });
    }

    template <typename Row> std::unique_ptr<Row> makeRow()
    {
        auto row = std::make_unique<Row>(*model, texts.get());
        row->resize(row->sizeHint().width() + 100, 40);
        // Away from the pointer: a tab widget hidden under it makes Qt synthesize enter and leave.
        row->move(400, 400);
        QCursor::setPos(0, 0);
        row->show();
        settle();
        return row;
    }

    // A manual category, and clips 1 ... 3 being dragged out of the list.
    QString startDraggingClips()
    {
        const FilterCategory manual =
            model->categoryEditing().createManualCategory(QStringLiteral("Work"), std::nullopt, "tag");
        model->selectCategory(QStringLiteral("all"));
        settle();
        model->prepareDragPayload(model->items().front());
        model->dragOut().beginDragOut();
        settle();
        return manual.id;
    }

    QStringList storedIDs() const { return ids(model->settings().categories); }
};

TEST_F(CategoryTabsTest, WindowRowClickSelectsAndShortTravelIsStillAClick)
{
    auto row = makeRow<CategoryTabBar>();
    ASSERT_EQ(ids(row->order()), (QStringList{"all", "snippets", "text", "image"}));
    // 7.9 pt of travel on the third pill: a click.
    dragBy(row.get(), row->pillRect(2).center(), 7.9);
    settle();
    EXPECT_EQ(model->selectedCategoryID(), QStringLiteral("text"));
    EXPECT_FALSE(row->drag());
    // The 12-pt gap after a pill belongs to it.
    mouse(row.get(), QEvent::MouseButtonPress, QPointF(row->pillRect(1).right() + 6, 20));
    mouse(row.get(), QEvent::MouseButtonRelease, QPointF(row->pillRect(1).right() + 6, 20), Qt::NoButton);
    EXPECT_EQ(model->selectedCategoryID(), QStringLiteral("snippets"));
}

TEST_F(CategoryTabsTest, WindowRowDragReordersAndHiddenTabsKeepTheirPlaces)
{
    auto row = makeRow<CategoryTabBar>();
    ASSERT_EQ(storedIDs().mid(0, 5), (QStringList{"all", "snippets", "today", "text", "image"}));
    // The last pill onto the first place: 3 slots left, rounded from -3 * 42 + 20.
    const QPointF from = row->pillRect(3).center();
    mouse(row.get(), QEvent::MouseButtonPress, from);
    mouse(row.get(), QEvent::MouseMove, from + QPointF(-106, 0));
    ASSERT_TRUE(row->drag());
    EXPECT_EQ(row->drag()->targetIndex, 0);
    EXPECT_EQ(row->pillOffset(3), -106);
    EXPECT_EQ(row->pillOffset(0), 42);
    mouse(row.get(), QEvent::MouseButtonRelease, from + QPointF(-106, 0), Qt::NoButton);
    settle();
    EXPECT_FALSE(row->drag());
    EXPECT_EQ(storedIDs().mid(0, 5), (QStringList{"image", "all", "today", "snippets", "text"}));
    EXPECT_EQ(ids(row->order()), (QStringList{"image", "all", "snippets", "text"}));
    // A drag that ends where it began stores nothing.
    const QStringList after = storedIDs();
    dragBy(row.get(), row->pillRect(1).center(), 12);
    settle();
    EXPECT_EQ(storedIDs(), after);
    EXPECT_FALSE(row->drag());
}

TEST_F(CategoryTabsTest, WindowRowDoubleClickPutsTheEditorInThePillsPlace)
{
    auto row = makeRow<CategoryTabBar>();
    const QPointF at = row->pillRect(2).center();
    mouse(row.get(), QEvent::MouseButtonPress, at);
    mouse(row.get(), QEvent::MouseButtonRelease, at, Qt::NoButton);
    mouse(row.get(), QEvent::MouseButtonDblClick, at);
    mouse(row.get(), QEvent::MouseButtonRelease, at, Qt::NoButton);
    settle();
    EXPECT_EQ(model->selectedCategoryID(), QStringLiteral("text"));
    ASSERT_NE(row->editor(), nullptr);
    EXPECT_EQ(row->editor()->style(), InlineCategoryCreator::Style::icon);
    EXPECT_EQ(row->editor()->x(), qRound(row->pillRect(2).x()));
    // The pills after it make room.
    EXPECT_GT(row->pillRect(3).left(), row->editor()->geometry().right());
    // The row ignores the pointer meanwhile.
    dragBy(row.get(), row->pillRect(0).center(), 0);
    settle();
    EXPECT_EQ(model->selectedCategoryID(), QStringLiteral("text"));
    model->categoryEditing().dismissCategoryPrompt();
    settle();
    EXPECT_EQ(row->editor(), nullptr);
}

TEST_F(CategoryTabsTest, WindowRowHoverShowsTheNameBelowThePill)
{
    auto row = makeRow<CategoryTabBar>();
    mouse(row.get(), QEvent::MouseMove, row->pillRect(1).center(), Qt::NoButton);
    EXPECT_EQ(row->hoveredIndex(), 1);
    EXPECT_TRUE(row->tooltip()->isShown());
    mouse(row.get(), QEvent::MouseMove, QPointF(row->pillRect(3).right() + 30, 20), Qt::NoButton);
    EXPECT_EQ(row->hoveredIndex(), std::nullopt);
}

TEST_F(CategoryTabsTest, DropsFileClipsOnlyUnderManualTabsAndOnlyWhenThereAreClips)
{
    // The store refuses the move, so the panel's answer shows that the drop reached it.
    store->setFailing(InMemoryClipStore::Operation::setManualCategory);
    for (const bool barRow : {false, true}) {
        SCOPED_TRACE(barRow ? "bar" : "window");
        const QString manualID = startDraggingClips();
        const auto check = [&](auto& row) {
            const auto& order = row.order();
            const int manual =
                static_cast<int>(std::ranges::find(order, manualID, &FilterCategory::id) - order.begin());
            ASSERT_LT(manual, static_cast<int>(order.size()));
            EXPECT_TRUE(row.dropAcceptable(manual));
            EXPECT_FALSE(row.dropAcceptable(0)); // "all" is not manual
            EXPECT_FALSE(row.dropClips(0));
            EXPECT_TRUE(row.dropClips(manual));
            EXPECT_TRUE(model->state().drag.dragHandledInternally);
            settle();
            // The move reached the store (which refused it, and the panel says so).
            EXPECT_EQ(model->toast(), text("toast.couldNotMoveToCategory"));
            model->dragOut().endDragOut(true);
            settle();
            // No longer dragging: refused.
            EXPECT_FALSE(row.dropAcceptable(manual));
            EXPECT_FALSE(row.dropClips(manual));
        };
        if (barRow) {
            auto row = makeRow<BarCategoryTabs>();
            check(*row);
        } else {
            auto row = makeRow<CategoryTabBar>();
            check(*row);
        }
        model->categoryEditing().deleteCategory(manualID);
        settle();
    }
}

TEST_F(CategoryTabsTest, BarRowMeasuresPillsAndReordersByCentres)
{
    auto row = makeRow<BarCategoryTabs>();
    ASSERT_EQ(ids(row->order()), (QStringList{"all", "snippets", "text", "image"}));
    for (int i = 1; i < 4; ++i)
        EXPECT_NEAR(row->pillRect(i).left(), row->pillRect(i - 1).right() + 8, 0.001) << i;
    // Drag the first pill just past the second pill's centre.
    const QPointF from = row->pillRect(0).center();
    const double pastSecond = row->pillRect(1).center().x() - from.x() + 1;
    mouse(row.get(), QEvent::MouseButtonPress, from);
    mouse(row.get(), QEvent::MouseMove, from + QPointF(pastSecond, 0));
    ASSERT_TRUE(row->drag());
    EXPECT_EQ(row->drag()->targetIndex, 1);
    EXPECT_DOUBLE_EQ(row->pillOffset(1), -(row->pillRect(0).width() + 8));
    mouse(row.get(), QEvent::MouseButtonRelease, from + QPointF(pastSecond, 0), Qt::NoButton);
    settle();
    EXPECT_EQ(storedIDs().mid(0, 5), (QStringList{"snippets", "all", "today", "text", "image"}));
    // A click selects; a double click opens the colour editor in the pill's place.
    const QPointF text = row->pillRect(2).center();
    mouse(row.get(), QEvent::MouseButtonPress, text);
    mouse(row.get(), QEvent::MouseButtonRelease, text, Qt::NoButton);
    EXPECT_EQ(model->selectedCategoryID(), QStringLiteral("text"));
    mouse(row.get(), QEvent::MouseButtonDblClick, text);
    mouse(row.get(), QEvent::MouseButtonRelease, text, Qt::NoButton);
    settle();
    ASSERT_NE(row->editor(), nullptr);
    EXPECT_EQ(row->editor()->style(), InlineCategoryCreator::Style::color);
}

TEST_F(CategoryTabsTest, BarRowHighlightFollowsTheAccent)
{
    auto row = makeRow<BarCategoryTabs>();
    row->setTheme(PanelTheme(false, AccentColor::graphite));
    EXPECT_EQ(row->highlight(), QColor(0x2F, 0x7B, 0xFF));
    const PanelTheme amber(true, AccentColor::amber);
    row->setTheme(amber);
    EXPECT_EQ(row->highlight(), amber.accent());
}

TEST_F(CategoryTabsTest, CreatorStartsWithTheFirstFreeColourAndCommitsTrimmedName)
{
    changeSettings([](PanelSettings& settings) {
        settings.categories[0].tint = QStringLiteral("#f04a55");
        settings.categories[1].tint = QStringLiteral("#FF9F0A");
    });
    model->categoryEditing().openCategoryCreatePrompt({});
    settle();
    QWidget host;
    InlineCategoryCreator creator(*model, texts.get(), InlineCategoryCreator::Style::color, &host,
                                  [](int count) { return count - 1; });
    EXPECT_EQ(creator.tintHex(), QStringLiteral("#FFD60A"));
    EXPECT_EQ(creator.symbol(), QStringLiteral("paperclip"));
    creator.cycleTint();
    EXPECT_EQ(creator.tintHex(), QStringLiteral("#32D74B"));
    creator.field()->setText(QStringLiteral("  Work  "));
    creator.commit();
    settle();
    EXPECT_FALSE(model->state().categories.categoryCreatePrompt);
    const FilterCategory& made = model->settings().categories.back();
    EXPECT_EQ(made.name, QStringLiteral("Work"));
    EXPECT_EQ(made.tint, QStringLiteral("#32D74B"));
    EXPECT_EQ(model->selectedCategoryID(), made.id);
    // A second commit (Return, then the focus leaving) does nothing.
    const std::size_t count = model->settings().categories.size();
    creator.commit();
    settle();
    EXPECT_EQ(model->settings().categories.size(), count);
}

TEST_F(CategoryTabsTest, EditingKeepsTheStoredNameOfAnUnchangedBuiltinAndEmptyCancels)
{
    model->categoryEditing().requestEditCategory(QStringLiteral("text"));
    settle();
    {
        QWidget host;
        InlineCategoryCreator creator(*model, texts.get(), InlineCategoryCreator::Style::icon, &host);
        EXPECT_EQ(creator.field()->text(), text("category.text"));
        creator.cycleIcon();
        const QString symbol = creator.symbol();
        creator.commit();
        settle();
        const auto found =
            std::ranges::find(model->settings().categories, QStringLiteral("text"), &FilterCategory::id);
        EXPECT_EQ(found->name, FilterCategory::builtinDefault(u"text")->name);
        EXPECT_EQ(found->symbol, symbol);
    }
    model->categoryEditing().openCategoryCreatePrompt({});
    settle();
    const QStringList before = storedIDs();
    QWidget host;
    InlineCategoryCreator creator(*model, texts.get(), InlineCategoryCreator::Style::icon, &host);
    creator.field()->setText(QStringLiteral("   "));
    creator.commit();
    settle();
    EXPECT_FALSE(model->state().categories.categoryCreatePrompt);
    EXPECT_EQ(storedIDs(), before);
}

TEST_F(CategoryTabsTest, MenuOffersDeleteOnlyForDeletableCategoriesAndListsVisibility)
{
    QWidget host;
    const auto& categories = model->settings().categories;
    QMenu* allMenu = CategoryTabMenu::make(*model, texts.get(), categories[0],
                                           CategoryTabMenu::AttributeStyle::icons, PanelTheme(), &host);
    EXPECT_EQ(allMenu->findChild<QAction*>(QStringLiteral("delete")), nullptr);
    QMenu* visible = allMenu->findChild<QMenu*>(QStringLiteral("visibleTabs"));
    ASSERT_NE(visible, nullptr);
    const auto items = visible->actions();
    ASSERT_GE(items.size(), 5);
    EXPECT_FALSE(items[0]->isEnabled()); // "all" cannot be hidden
    EXPECT_TRUE(items[1]->isEnabled());
    EXPECT_FALSE(items[2]->isChecked()); // "today" is hidden
    items[2]->trigger();
    settle();
    EXPECT_FALSE(model->settings().categories[2].isHidden);
    auto* picker = qobject_cast<QWidgetAction*>(allMenu->findChild<QAction*>(QStringLiteral("picker")));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->defaultWidget()->size(), QSize(232, 66));
    delete allMenu;

    QMenu* textMenu = CategoryTabMenu::make(*model, texts.get(), categories[3],
                                            CategoryTabMenu::AttributeStyle::colors, PanelTheme(), &host);
    EXPECT_NE(textMenu->findChild<QAction*>(QStringLiteral("delete")), nullptr);
    auto* colors = qobject_cast<QWidgetAction*>(textMenu->findChild<QAction*>(QStringLiteral("picker")));
    EXPECT_EQ(colors->defaultWidget()->size(), QSize(232, 36));
    delete textMenu;
}

TEST_F(CategoryTabsTest, PickerMarksTheCurrentColourIgnoringCaseAndStoresThePaletteForm)
{
    changeSettings([](PanelSettings& settings) { settings.categories[3].tint = QStringLiteral("#2f7bff"); });
    int dismissed = 0;
    CategoryAttributePicker picker(*model, QStringLiteral("text"), CategoryTabMenu::AttributeStyle::colors,
                                   [&] { ++dismissed; });
    EXPECT_TRUE(picker.isCurrent(4));
    EXPECT_FALSE(picker.isCurrent(0));
    EXPECT_EQ(picker.entryAt(picker.entryCentre(4)), 4);
    QTest::mouseClick(&picker, Qt::LeftButton, {}, picker.entryCentre(5).toPoint());
    settle();
    EXPECT_EQ(model->settings().categories[3].tint, QStringLiteral("#BF5AF2"));
    EXPECT_EQ(dismissed, 1);
    // A category that has gone: nothing, and the menu stays.
    CategoryAttributePicker orphan(*model, QStringLiteral("gone"), CategoryTabMenu::AttributeStyle::icons,
                                   [&] { ++dismissed; });
    orphan.choose(1);
    EXPECT_EQ(dismissed, 1);
}

TEST_F(CategoryTabsTest, DeleteAsksWithTheWordingOfTheCategorysKindAndCancelKeepsIt)
{
    QString asked;
    bool answer = false;
    const auto confirm = [&](const QString&, const QString& message) {
        asked = message;
        EXPECT_TRUE(model->savePanelOpen());
        return answer;
    };
    CategoryTabMenu::confirmDelete(*model, texts.get(), QStringLiteral("text"), confirm);
    EXPECT_EQ(asked, texts->text(QStringLiteral("categories.delete.builtinMsg"), text("category.text")));
    EXPECT_FALSE(model->savePanelOpen());
    EXPECT_TRUE(storedIDs().contains(QStringLiteral("text")));
    const FilterCategory manual =
        model->categoryEditing().createManualCategory(QStringLiteral("Work"), std::nullopt, "tag");
    answer = true;
    CategoryTabMenu::confirmDelete(*model, texts.get(), manual.id, confirm);
    settle();
    EXPECT_EQ(asked, texts->text(QStringLiteral("categories.delete.manualMsg"), QStringLiteral("Work")));
    EXPECT_FALSE(storedIDs().contains(manual.id));
    asked.clear();
    CategoryTabMenu::confirmDelete(*model, texts.get(), QStringLiteral("gone"), confirm);
    EXPECT_TRUE(asked.isEmpty());
}

// Paints both rows (one pill selected, one hovered, manual pills marked as drop candidates, one the
// drop target) and the creator in light and dark into tests/panel-renders/ for review.
TEST_F(CategoryTabsTest, RendersBothRowsForReview)
{
    const QString manualID = startDraggingClips();
    changeSettings([](PanelSettings& settings) { settings.categories[3].tint = QStringLiteral("#32D74B"); });
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/panel-renders");
    QDir().mkpath(folder);
    for (const bool dark : {false, true}) {
        const PanelTheme theme(dark, AccentColor::graphite);
        auto window = makeRow<CategoryTabBar>();
        auto bar = makeRow<BarCategoryTabs>();
        window->setTheme(theme);
        bar->setTheme(theme);
        model->selectCategory(QStringLiteral("text"));
        mouse(window.get(), QEvent::MouseMove, window->pillRect(1).center(), Qt::NoButton);
        mouse(bar.get(), QEvent::MouseMove, bar->pillRect(1).center(), Qt::NoButton);
        settle();
        QWidget host;
        model->categoryEditing().openCategoryCreatePrompt({});
        InlineCategoryCreator creator(*model, texts.get(), InlineCategoryCreator::Style::color, &host);
        creator.setTheme(theme);
        creator.field()->setText(QStringLiteral("Receipts"));

        QImage image(QSize(560, 140) * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(theme.background());
        QPainter painter(&image);
        window->render(&painter, QPoint(12, 12), QRegion(), QWidget::DrawChildren);
        bar->render(&painter, QPoint(12, 56), QRegion(), QWidget::DrawChildren);
        creator.render(&painter, QPoint(12, 100), QRegion(), QWidget::DrawChildren);
        painter.end();
        const QString name = folder + (dark ? QStringLiteral("/category-tabs-dark.png")
                                            : QStringLiteral("/category-tabs-light.png"));
        EXPECT_TRUE(image.save(name));
        model->categoryEditing().dismissCategoryPrompt();
        settle();
    }
    EXPECT_FALSE(manualID.isEmpty());
}

} // namespace

} // namespace tulvo::chrome_testing

namespace tulvo::chrome_testing {
namespace {

// The window layout's pills show only the symbol, so each symbol a new category can get must draw
// a glyph of its own: a blank one makes two categories indistinguishable.
TEST_F(CategoryTabsTest, EveryIconTheCreatorOffersDrawsAGlyphOfItsOwn)
{
    std::vector<std::pair<QString, QImage>> drawn;
    for (QStringView icon : CategoryCreatorRules::kIcons) {
        const QString name = icon.toString();
        const QImage glyph = Symbols::image(name, PanelTabPillLabel::kSymbolPoints, 2, Qt::black);
        ASSERT_FALSE(glyph.isNull()) << name.toStdString();
        // A selected pill asks for the filled form (its own glyph, or the plain one).
        EXPECT_FALSE(
            Symbols::image(name + QStringLiteral(".fill"), PanelTabPillLabel::kSymbolPoints, 2, Qt::black)
                .isNull())
            << name.toStdString();
        for (const auto& [other, otherGlyph] : drawn)
            EXPECT_NE(glyph, otherGlyph) << name.toStdString() << " looks like " << other.toStdString();
        drawn.emplace_back(name, glyph);
    }
}

// Two categories made one after the other with the window layout's creator get different unused
// symbols, and their pills differ; the pills are saved light and dark for review.
TEST_F(CategoryTabsTest, TwoCategoriesMadeInTheWindowLayoutLookDifferent)
{
    QWidget window;
    window.resize(560, 44);
    auto* section = new CategoryTabsSection(*model, texts.get(), &window);
    section->setGeometry(0, 0, 560, 44);
    window.show();
    settle();
    QStringList made;
    for (const QString& name : {QStringLiteral("Receipts"), QStringLiteral("Ideas")}) {
        const auto before = model->settings().categories;
        QTest::mouseClick(section->addButton(), Qt::LeftButton);
        settle();
        InlineCategoryCreator* creator = section->creator();
        ASSERT_NE(creator, nullptr);
        const QString symbol = creator->symbol();
        EXPECT_FALSE(std::ranges::any_of(before, [&](const FilterCategory& c) { return c.symbol == symbol; }))
            << symbol.toStdString();
        QTest::keyClicks(creator->field(), name);
        QTest::keyClick(creator->field(), Qt::Key_Return);
        settle();
        ASSERT_EQ(model->settings().categories.size(), before.size() + 1);
        EXPECT_EQ(model->settings().categories.back().symbol, symbol);
        made << model->settings().categories.back().id;
    }
    model->selectCategory(QStringLiteral("all"));
    settle();
    CategoryTabBar* bar = section->tabBar();
    const auto pillOf = [&](const QString& id) {
        const auto& order = model->categoryEditing().visibleCategories();
        const auto found = std::ranges::find(order, id, &FilterCategory::id);
        EXPECT_NE(found, order.end());
        return bar->grab(bar->pillRect(static_cast<int>(found - order.begin())).toAlignedRect()).toImage();
    };
    EXPECT_NE(pillOf(made[0]), pillOf(made[1]));

    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/panel-renders");
    QDir().mkpath(folder);
    for (const bool dark : {false, true}) {
        const PanelTheme theme(dark, AccentColor::graphite);
        section->setTheme(theme);
        model->selectCategory(made[1]);
        settle();
        QImage image(window.size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(theme.background());
        window.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        EXPECT_TRUE(image.save(folder + (dark ? QStringLiteral("/category-pills-custom-dark.png")
                                              : QStringLiteral("/category-pills-custom-light.png"))));
    }
}

} // namespace
} // namespace tulvo::chrome_testing

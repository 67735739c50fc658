// The menu of the panel's surface: its items for each layout, what choosing them changes, and which
// right clicks open it.

#include "ChromeFixture.h"
#include "core/CommandRegistry.h"
#include "interfacesettings/LookSettings.h"
#include "panel/PanelCommands.h"

#include "panelview/BarCategoryTabs.h"
#include "panelview/BarPanelView.h"
#include "panelview/CategoryTabBar.h"
#include "panelview/ClipCardView.h"
#include "panelview/ClipListPane.h"
#include "panelview/PanelChromeMenu.h"
#include "panelview/PanelTopBar.h"
#include "ui/PanelButtons.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollArea>

#include <gtest/gtest.h>

namespace tulvo::chrome_testing {

class PanelChromeMenuTest : public ChromeFixture {
protected:
    // A fresh menu for the current settings.
    std::unique_ptr<QMenu> freshMenu()
    {
        auto menu = std::make_unique<QMenu>();
        panel_chrome_menu::fill(*menu, *model, PanelTheme());
        return menu;
    }
    static QMenu* submenu(QMenu& menu, int index) { return menu.actions().at(index)->menu(); }
    static QAction* choice(QMenu& submenu, const char* raw)
    {
        for (QAction* action : submenu.actions())
            if (action->data().toString() == QLatin1String(raw)) return action;
        return nullptr;
    }
    static QStringList checked(QMenu& submenu)
    {
        QStringList raws;
        for (QAction* action : submenu.actions())
            if (action->isChecked()) raws << action->data().toString();
        return raws;
    }
    static QString withShortcut(QMenu& submenu)
    {
        QString raw;
        for (QAction* action : submenu.actions())
            if (!action->shortcut().isEmpty()) raw += action->data().toString();
        return raw;
    }
    int countSettingsWrites()
    {
        writes = 0;
        QObject::connect(model.get(), &ClipboardPanelViewModel::settingsChanged, [this] { ++writes; });
        return writes;
    }

    int writes = 0;
};

TEST_F(PanelChromeMenuTest, ItemsFollowTheLayout)
{
    struct Case {
        const char* name;
        PanelDisplayMode mode;
        std::optional<PanelDisplayMode> leftBar; // a bar the panel was in before
        const char* checkedLayout;
        const char* layoutKey;
        bool preview;
    };
    const std::vector<Case> cases{
        {"bottom bar", PanelDisplayMode::bottomBar, std::nullopt, "bottomBar", "window", false},
        {"top bar", PanelDisplayMode::topBar, std::nullopt, "topBar", "window", false},
        {"window, never a bar", PanelDisplayMode::window, std::nullopt, "window", "bottomBar", true},
        {"window after the top bar", PanelDisplayMode::window, PanelDisplayMode::topBar, "window", "topBar",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeModel([&](PanelSettings& s) { s.panelDisplayMode = c.leftBar.value_or(c.mode); });
        if (c.leftBar) {
            model->setDisplayMode(c.mode);
            settle();
        }
        ASSERT_EQ(model->settings().panelDisplayMode, c.mode);
        // The layout key is the window's command: its key is shown while it is registered.
        Command toggle;
        toggle.id = panel_command::toggleDisplayMode.toString();
        toggle.defaultShortcut = QStringLiteral("Ctrl+L");
        toggle.run = [] {};
        Subscription held = model->commands().registry().add(std::move(toggle));
        EXPECT_EQ(withShortcut(*submenu(*freshMenu(), 0)), QString::fromLatin1(c.layoutKey));
        held.cancel();
        EXPECT_EQ(withShortcut(*submenu(*freshMenu(), 0)), QString()) << "no layout key without its command";
        auto menu = freshMenu();
        const auto actions = menu->actions();
        ASSERT_EQ(actions.size(), c.preview ? 7 : 5);
        EXPECT_EQ(actions[0]->text(), text("panel.menu.layout"));
        EXPECT_EQ(actions[1]->text(), text("panel.menu.appearance"));
        EXPECT_EQ(actions[2]->text(), text("panel.menu.accent"));
        EXPECT_EQ(actions[3]->isSeparator(), true);
        if (c.preview) {
            EXPECT_EQ(actions[4]->text(), text("panel.hidePreview"));
            EXPECT_EQ(actions[4]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_B));
            EXPECT_TRUE(actions[5]->isSeparator());
        }
        EXPECT_EQ(actions.back()->text(), text("category.menu.manage"));
        QMenu& layout = *submenu(*menu, 0);
        ASSERT_EQ(layout.actions().size(), 3);
        EXPECT_EQ(layout.actions()[0]->text(), text("panel.displayMode.window"));
        EXPECT_EQ(checked(layout), QStringList{QString::fromLatin1(c.checkedLayout)});
    }
}

TEST_F(PanelChromeMenuTest, ChoosingALayoutAppliesItAfterTheMenuClosesAndTheCheckedOneWritesNothing)
{
    makeModel();
    countSettingsWrites();
    auto menu = freshMenu();
    choice(*submenu(*menu, 0), "window")->trigger();
    settle();
    EXPECT_EQ(writes, 0) << "choosing the current layout wrote the settings";

    choice(*submenu(*menu, 0), "topBar")->trigger();
    EXPECT_EQ(model->settings().panelDisplayMode, PanelDisplayMode::window) << "changed under the open menu";
    settle();
    EXPECT_EQ(model->settings().panelDisplayMode, PanelDisplayMode::topBar);
    EXPECT_EQ(checked(*submenu(*freshMenu(), 0)), QStringList{"topBar"});
}

TEST_F(PanelChromeMenuTest, AppearanceAndAccentAreWrittenAtOnce)
{
    storedLook = LookSettings{.appearanceMode = AppearanceMode::system, .accentColor = AccentColor::graphite};
    makeModel();
    countSettingsWrites();
    auto menu = freshMenu();
    EXPECT_EQ(checked(*submenu(*menu, 1)), QStringList{"system"});
    EXPECT_EQ(checked(*submenu(*menu, 2)), QStringList{"graphite"});
    EXPECT_FALSE(choice(*submenu(*menu, 2), "amber")->icon().isNull()) << "accents show their colour";

    // The current choice is no change.
    choice(*submenu(*menu, 1), "system")->trigger();
    EXPECT_EQ(writes, 0);
    choice(*submenu(*menu, 1), "dark")->trigger();
    EXPECT_EQ(model->look().appearanceMode, AppearanceMode::dark);
    choice(*submenu(*menu, 2), "indigo")->trigger();
    EXPECT_EQ(model->look().accentColor, AccentColor::indigo);
    EXPECT_EQ(writes, 2);
    auto reopened = freshMenu();
    EXPECT_EQ(checked(*submenu(*reopened, 1)), QStringList{"dark"});
    EXPECT_EQ(checked(*submenu(*reopened, 2)), QStringList{"indigo"});
}

TEST_F(PanelChromeMenuTest, UnknownValuesAreIgnored)
{
    makeModel();
    countSettingsWrites();
    for (const QVariant& raw :
         {QVariant(), QVariant(QStringLiteral("Dark")), QVariant(QStringLiteral("sidebar"))}) {
        panel_chrome_menu::applyDisplayMode(*model, raw);
        panel_chrome_menu::applyAppearance(*model, raw);
        panel_chrome_menu::applyAccent(*model, raw);
    }
    settle();
    EXPECT_EQ(writes, 0);
}

TEST_F(PanelChromeMenuTest, PreviewItemTogglesThePaneAndManageOpensTheCategorySettings)
{
    makeModel([](PanelSettings& s) { s.previewVisible = true; });
    auto menu = freshMenu();
    menu->actions()[4]->trigger();
    settle();
    EXPECT_FALSE(model->settings().previewVisible);
    auto reopened = freshMenu();
    EXPECT_EQ(reopened->actions()[4]->text(), text("panel.showPreview"));

    EXPECT_EQ(reopened->actions().back()->text(), text("category.menu.manage"));
    reopened->actions().back()->trigger();
    const SettingsTarget categories{SettingsSection::clipboard, ClipboardSubTab::categories, std::nullopt,
                                    std::nullopt, std::nullopt};
    EXPECT_EQ(requests.settingsOpenings, std::vector<SettingsTarget>{categories});
}

TEST_F(PanelChromeMenuTest, OnlyTheSurfaceOpensTheMenu)
{
    makeView();
    ClipListPane* pane = view->listPane();
    EXPECT_TRUE(panel_chrome_menu::isChromeSurface(view.get(), nullptr));
    EXPECT_TRUE(panel_chrome_menu::isChromeSurface(view.get(), view.get()));
    EXPECT_TRUE(panel_chrome_menu::isChromeSurface(view.get(), view->topBar()));
    EXPECT_FALSE(panel_chrome_menu::isChromeSurface(view.get(), pane->viewport()));
    EXPECT_FALSE(panel_chrome_menu::isChromeSurface(view.get(), view->topBar()->settingsButton()));
}

TEST_F(PanelChromeMenuTest, ARightClickOnTheBackgroundOpensTheMenuAndOneOnTheListDoesNot)
{
    makeView();
    // Sends a context-menu event at `pos` of `target`, closing any menu that opens; answers whether
    // one did.
    const auto opensMenu = [&](QWidget* target, QPoint pos) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, target->mapToGlobal(pos));
        QCoreApplication::sendEvent(target, &event);
        QWidget* popup = QApplication::activePopupWidget();
        if (popup) popup->close();
        return popup != nullptr;
    };
    const QRect list = view->listPane()->geometry();
    const QPoint belowRows(list.center().x() - list.left(), list.height() - 10);
    EXPECT_FALSE(opensMenu(view->listPane()->viewport(), belowRows));
    // The top bar's empty part: the event goes up from the bar to the root.
    std::optional<QPoint> empty;
    for (int x = 0; x < view->topBar()->width() && !empty; x += 4)
        for (int y = 0; y < view->topBar()->height() && !empty; y += 2)
            if (!view->topBar()->childAt(QPoint(x, y))) empty = QPoint(x, y);
    ASSERT_TRUE(empty) << "the top bar has no empty part";
    EXPECT_TRUE(opensMenu(view->topBar(), *empty));
}

// A right click goes first to the deepest widget under the pointer and up from there, as Qt sends
// it: the empty parts of the top bars and of their tab strips open the panel's menu in both layouts;
// a pill opens its own menu; rows, cards and buttons open no panel menu.
TEST_F(PanelChromeMenuTest, RightClicksOnTheEmptyPartsOfTheBarsAndTabStripsOpenTheMenu)
{
    store->addTextClips(1, 3);
    enum class Opens { panelMenu, otherMenu, nothing };
    struct Case {
        const char* name;
        PanelDisplayMode layout;
        // Where, in the root view's coordinates.
        std::function<QPoint(ClipboardPanelView&)> point;
        Opens opens;
    };
    // A point of `row` that no pill covers, right of the last one.
    const auto pastThePills = [](CategoryTabRow& row, QWidget& root) {
        const QRectF last = row.pillRect(static_cast<int>(row.order().size()) - 1);
        return row.mapTo(&root, QPoint(qRound(last.right()) + 3, qRound(last.center().y())));
    };
    const auto centreOf = [](QWidget* widget, QWidget& root) {
        return widget->mapTo(&root, widget->rect().center());
    };
    const std::vector<Case> cases{
        {"the tab strip right of the last pill", PanelDisplayMode::window,
         [&](ClipboardPanelView& v) { return pastThePills(*v.topBar()->tabs()->tabBar(), v); },
         Opens::panelMenu},
        {"the tab strip below the pills", PanelDisplayMode::window,
         [&](ClipboardPanelView& v) {
             QScrollArea* strip = v.topBar()->tabs()->strip();
             return strip->viewport()->mapTo(&v, QPoint(strip->viewport()->width() - 2, 1));
         },
         Opens::panelMenu},
        {"the top bar beside the search field", PanelDisplayMode::window,
         [](ClipboardPanelView&) { return QPoint(4, 2); }, Opens::panelMenu},
        {"a pill", PanelDisplayMode::window,
         [](ClipboardPanelView& v) {
             CategoryTabBar& row = *v.topBar()->tabs()->tabBar();
             return row.mapTo(&v, row.pillRect(0).center().toPoint());
         },
         Opens::otherMenu},
        {"the settings button", PanelDisplayMode::window,
         [&](ClipboardPanelView& v) { return centreOf(v.topBar()->settingsButton(), v); }, Opens::nothing},
        {"the bar's tabs right of the last pill", PanelDisplayMode::bottomBar,
         [&](ClipboardPanelView& v) { return pastThePills(*v.barPanel()->categoryTabs(), v); },
         Opens::panelMenu},
        {"a card", PanelDisplayMode::bottomBar,
         [&](ClipboardPanelView& v) { return centreOf(v.barPanel()->strip()->cardAt(0), v); },
         Opens::nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.reset();
        makeView([&](PanelSettings& settings) { settings.panelDisplayMode = c.layout; }, {900, 480});
        const QPoint point = c.point(*view);
        QWidget* hit = view->childAt(point);
        ASSERT_NE(hit, nullptr);
        const QPoint local = hit->mapFrom(view.get(), point);
        QContextMenuEvent event(QContextMenuEvent::Mouse, local, hit->mapToGlobal(local));
        QCoreApplication::sendEvent(hit, &event);
        QWidget* popup = QApplication::activePopupWidget();
        const Opens opened = !popup ? Opens::nothing
                             : popup->objectName() == QLatin1String(panel_chrome_menu::kMenuName)
                                 ? Opens::panelMenu
                                 : Opens::otherMenu;
        if (popup) popup->close();
        settle();
        EXPECT_EQ(opened, c.opens) << "hit " << hit->metaObject()->className();
    }
}

} // namespace tulvo::chrome_testing

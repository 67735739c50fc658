// The menus the panel opens share one look, the panel theme's, in light and dark: the row menu,
// the preview's "..." menu and the menu of the panel's surface, each with its submenus.

#include "ChromeFixture.h"

#include "interfacesettings/LookSettings.h"
#include "panelview/CategoryTabBar.h"
#include "panelview/ClipListPane.h"
#include "panelview/PanelMenuStyle.h"
#include "panelview/PanelTopBar.h"
#include "panelview/PreviewBottomBar.h"
#include "panelview/PreviewColumn.h"
#include "panelview/PreviewMoreMenu.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>

#include <gtest/gtest.h>

namespace tulvo::chrome_testing {

namespace {

// Every colour of `icon` that is not (nearly) transparent is `ink`; false for an icon with no
// visible pixel.
bool drawnIn(const QIcon& icon, const QColor& ink)
{
    const QImage image = icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() < 200) continue;
            ++opaque;
            if (std::abs(pixel.red() - ink.red()) > 8 || std::abs(pixel.green() - ink.green()) > 8 ||
                std::abs(pixel.blue() - ink.blue()) > 8)
                return false;
        }
    }
    return opaque > 0;
}

struct MenuLook {
    QColor surface;
    QColor text;
    QColor highlight;
    bool operator==(const MenuLook&) const = default;
};

MenuLook lookOf(const QMenu& menu)
{
    const QPalette& palette = menu.palette();
    return {palette.color(QPalette::Window), palette.color(QPalette::Text),
            palette.color(QPalette::Highlight)};
}

} // namespace

class PanelMenuStyleTest : public ChromeFixture {
protected:
    // The menu open now, closed again by the test's end.
    QMenu* openMenu()
    {
        settle();
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu) opened.push_back(menu);
        return menu;
    }

    void TearDown() override
    {
        for (QMenu* menu : opened)
            if (menu) menu->close();
        settle();
    }

    std::vector<QPointer<QMenu>> opened;
};

TEST_F(PanelMenuStyleTest, TheRowTheMoreAndTheSurfaceMenusLookAlikeInTheThemesColours)
{
    store->addTextClips(1, 3);
    for (const AppearanceMode appearance : {AppearanceMode::light, AppearanceMode::dark}) {
        SCOPED_TRACE(rawName(appearance).toStdString());
        view.reset();
        storedLook = LookSettings{.appearanceMode = appearance};
        makeView();
        const PanelTheme& theme = view->theme();
        ASSERT_EQ(theme.isDark(), appearance == AppearanceMode::dark);
        const MenuLook expected{theme.isDark() ? theme.card() : theme.background(), theme.fgPrimary(),
                                theme.vividAccent()};
        ASSERT_FALSE(model->items().empty());

        // The row menu, as a right click on a row opens it.
        ASSERT_TRUE(view->listPane()->onContextMenu);
        view->listPane()->onContextMenu(model->items().front(), view->mapToGlobal(QPoint(100, 100)));
        QMenu* row = openMenu();
        ASSERT_NE(row, nullptr);
        // The preview's "..." menu.
        PreviewMoreMenu* more = view->previewPane()->bottomBar()->moreMenu();
        more->showMenu();
        QMenu* dots = more->currentMenu();
        ASSERT_NE(dots, nullptr);
        opened.push_back(dots);
        // The surface menu, from a right click on the top bar's empty part.
        const QPoint empty(view->topBar()->width() / 2, 2);
        ASSERT_EQ(view->topBar()->childAt(empty), nullptr);
        QContextMenuEvent event(QContextMenuEvent::Mouse, empty, view->topBar()->mapToGlobal(empty));
        QCoreApplication::sendEvent(view->topBar(), &event);
        QMenu* surface = openMenu();
        ASSERT_NE(surface, nullptr);
        ASSERT_NE(surface, row);
        // A category tab's menu, from a right click on its pill.
        CategoryTabBar& tabs = *view->topBar()->tabs()->tabBar();
        const QPoint pill = tabs.pillRect(0).center().toPoint();
        QContextMenuEvent onPill(QContextMenuEvent::Mouse, pill, tabs.mapToGlobal(pill));
        QCoreApplication::sendEvent(&tabs, &onPill);
        QMenu* tab = openMenu();
        ASSERT_NE(tab, nullptr);
        ASSERT_NE(tab, surface);

        for (QMenu* menu : {row, dots, surface, tab}) {
            SCOPED_TRACE(menu == row ? "row" : menu == dots ? "more" : menu == surface ? "surface" : "tab");
            EXPECT_EQ(lookOf(*menu), expected);
            for (const QMenu* submenu : menu->findChildren<QMenu*>())
                EXPECT_EQ(lookOf(*submenu), expected);
        }
        // Symbols are drawn in the menu's ink, so they stay visible on its surface.
        const auto copyIn = [&](QMenu* menu) -> QAction* {
            for (QAction* action : menu->actions())
                if (action->text() == text("menu.copy")) return action;
            return nullptr;
        };
        for (QMenu* menu : {row, dots}) {
            QAction* copy = copyIn(menu);
            ASSERT_NE(copy, nullptr);
            EXPECT_TRUE(drawnIn(copy->icon(), theme.fgPrimary()));
        }
        QAction* accent = surface->actions().at(2);
        ASSERT_NE(accent->menu(), nullptr);
        EXPECT_TRUE(drawnIn(accent->icon(), theme.fgPrimary()));
        for (QMenu* menu : opened)
            if (menu) menu->close();
        opened.clear();
        settle();
    }
}

} // namespace tulvo::chrome_testing

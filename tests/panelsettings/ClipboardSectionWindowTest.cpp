#include "settingswindow/SettingsWindowFixture.h"

#include "fakes/FakeClipboardSettingsRequests.h"

#include "panelsettings/PanelSettingsPages.h"
#include "panelsettings/SettingsClipboardPage.h"
#include "settingswindow/SettingsKit.h"

#include <QSignalSpy>
#include <QTest>

namespace tulvo {

// The settings window with the clipboard section the panel's area gives it.
class ClipboardSectionWindowTest : public SettingsWindowFixture {};

// Opening at a place from outside the window (the panel's Manage…) shows the clipboard section's
// categories wherever the window stood: not made yet, hidden, or up on another section, another
// sub-tab or a search. A window already up is moved, never made again, and the place it left is one
// step back.
TEST_F(ClipboardSectionWindowTest, OpeningAtAPlaceMovesTheWindowWhereverItStands)
{
    const SettingsTarget categories{SettingsSection::clipboard, ClipboardSubTab::categories, std::nullopt,
                                    std::nullopt, std::nullopt};
    struct Case {
        const char* name;
        // Puts the window where it stands before the opening; null leaves it unmade.
        std::function<void(SettingsWindowController&)> before;
        bool visibleBefore;
        NavLocation left;
    };
    const NavLocation general{SettingsSection::general, ClipboardSubTab::panel, TranslationSubTab::settings};
    const NavLocation history{SettingsSection::clipboard, ClipboardSubTab::history,
                              TranslationSubTab::settings};
    const NavLocation about{SettingsSection::about, ClipboardSubTab::panel, TranslationSubTab::settings};
    const NavLocation favorites{SettingsSection::clipboard, ClipboardSubTab::favorites,
                                TranslationSubTab::settings};
    const std::vector<Case> cases{
        {"not made yet", nullptr, false, general},
        {"up on the general page", [](SettingsWindowController& c) { c.show(); }, true, general},
        {"up on the history sub-tab",
         [](SettingsWindowController& c) {
             c.show();
             c.navigator()->setSelection(SettingsSection::clipboard);
             auto* page = qobject_cast<SettingsClipboardPage*>(c.root()->currentPage());
             ASSERT_NE(page, nullptr);
             QTest::mouseClick(page->tabBar()->segment(1), Qt::LeftButton);
         },
         true, history},
        {"up on a search over the about page",
         [](SettingsWindowController& c) {
             c.show();
             c.navigator()->setSelection(SettingsSection::about);
             c.root()->setSearchQuery(QStringLiteral("quit"));
         },
         true, about},
        {"minimized on the general page",
         [](SettingsWindowController& c) {
             c.show();
             c.window()->setWindowState(c.window()->windowState() | Qt::WindowMinimized);
             ASSERT_TRUE(c.window()->isMinimized());
         },
         true, general},
        {"hidden on the favorites sub-tab",
         [](SettingsWindowController& c) {
             c.open({SettingsSection::clipboard, ClipboardSubTab::favorites, std::nullopt, std::nullopt,
                     std::nullopt});
             c.hide();
         },
         false, favorites},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClipboardSettingsRequests requests{{ClipboardSettingsPart::categoriesTab}};
        const auto built = [&requests] { return static_cast<int>(requests.subPagesMade.size()); };
        FakeClipboardSubTab history(ClipboardSubTab::history);
        FakeClipboardSubTab favorites(ClipboardSubTab::favorites);
        auto windowDeps = deps();
        windowDeps.pages = panelSettingsPages(&requests);
        windowDeps.pages.push_back(history.contribution());
        windowDeps.pages.push_back(favorites.contribution());
        SettingsWindowController controller(std::move(windowDeps));
        if (c.before) c.before(controller);
        QPointer<QWidget> window = controller.window();
        const int builtBefore = built();
        EXPECT_EQ(controller.isVisible(), c.visibleBefore);
        QSignalSpy visibility(&controller, &SettingsWindowController::visibilityChanged);

        controller.open(categories);
        ASSERT_TRUE(controller.isVisible());
        EXPECT_FALSE(controller.window()->isMinimized());
        if (window) {
            EXPECT_EQ(controller.window(), window.data()) << "a second window was made";
        }
        EXPECT_EQ(visibility.size(), c.visibleBefore ? 0 : 1);
        EXPECT_TRUE(controller.root()->searchQuery().isEmpty());
        auto* page = qobject_cast<SettingsClipboardPage*>(controller.root()->currentPage());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->shownTab(), ClipboardSubTab::categories);
        EXPECT_EQ(page->tabBar()->selection(), 2);
        EXPECT_EQ(built(), builtBefore + 1) << "the categories content is made once, when first shown";
        ASSERT_NE(page->content(ClipboardSubTab::categories), nullptr);
        EXPECT_TRUE(page->content(ClipboardSubTab::categories)->isVisible());
        EXPECT_EQ(controller.navigator()->pendingAnchor(), std::nullopt);

        // Back returns to where the window stood.
        ASSERT_TRUE(controller.navigator()->canGoBack());
        controller.navigator()->goBack();
        EXPECT_EQ(controller.navigator()->currentLocation(), c.left);
        controller.hide();
    }
}

} // namespace tulvo

#include "settingswindow/SettingsWindowFixture.h"

#include "fakes/FakeClipboardSettingsRequests.h"

#include "panelsettings/DisplayModeCards.h"
#include "panelsettings/PanelSettingsPages.h"
#include "panelsettings/SettingsClipboardPage.h"
#include "settingswindow/SettingsKit.h"
#include "settingswindow/SettingsPages.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <set>

namespace tulvo {

class SettingsClipboardPageTest : public SettingsWindowFixture {
protected:
    std::unique_ptr<SettingsClipboardPage> makePage(ClipboardSettingsRequests& requests,
                                                    BuildTarget target = BuildTarget::tulvoDirect,
                                                    SettingsRootView* root = nullptr)
    {
        auto page = std::make_unique<SettingsClipboardPage>(SettingsClipboardPageDeps{
            .settings = settings,
            .texts = *texts,
            .navigator = navigator,
            .mainQueue = mainQueue,
            .target = target,
            .requests = requests,
            .root = root,
        });
        page->resize(640, 700);
        page->show();
        return page;
    }
    SettingsClipboardPanelSubPage* panelPage(SettingsClipboardPage& page)
    {
        return qobject_cast<SettingsClipboardPanelSubPage*>(page.content(ClipboardSubTab::panel));
    }
    void store(PanelDisplayMode mode)
    {
        settings.update<PanelSettings>([mode](PanelSettings& s) { s.panelDisplayMode = mode; });
    }
    // Counts the saved changes of the panel's settings: a sentinel for "nothing was written".
    int panelWrites() const { return *m_panelWrites; }

    SettingsNavigator navigator{mainQueue};
    // Offers nothing beyond the settings.
    FakeClipboardSettingsRequests bare;

private:
    std::shared_ptr<int> m_panelWrites = std::make_shared<int>(0);
    Subscription m_counting = settings.subscribe<PanelSettings>(
        [count = m_panelWrites](const PanelSettings&, const PanelSettings&) { ++*count; });
};

TEST_F(SettingsClipboardPageTest, OffersOnlyTheSubTabsThatHaveContentInTheirOrder)
{
    auto bareTabs = makePage(bare);
    EXPECT_EQ(bareTabs->offeredTabs(), std::vector{ClipboardSubTab::panel});
    EXPECT_EQ(bareTabs->tabBar()->segment(1), nullptr);

    // The contributed sub-tabs stand where the bar puts them, whatever order they were given in.
    FakeClipboardSubTab favorites(ClipboardSubTab::favorites);
    FakeClipboardSubTab history(ClipboardSubTab::history);
    FakeClipboardSubTab sync(ClipboardSubTab::sync);
    auto windowDeps = deps();
    windowDeps.pages = {sync.contribution(), favorites.contribution(), history.contribution()};
    SettingsRootView root(windowDeps);
    registerSettingsPages(root);
    FakeClipboardSettingsRequests requests(FakeClipboardSettingsRequests::allParts());
    auto full = makePage(requests, BuildTarget::tulvoDirect, &root);
    EXPECT_EQ(full->offeredTabs(),
              (std::vector{ClipboardSubTab::panel, ClipboardSubTab::history, ClipboardSubTab::categories,
                           ClipboardSubTab::favorites, ClipboardSubTab::sync}));
    const QStringList keys{QStringLiteral("clipboard.sub.panel"), QStringLiteral("clipboard.sub.history"),
                           QStringLiteral("clipboard.sub.categories"),
                           QStringLiteral("clipboard.sub.favorites"), QStringLiteral("clipboard.sub.sync")};
    for (int i = 0; i < keys.size(); ++i)
        EXPECT_EQ(full->tabBar()->segment(i)->text(), texts->string(keys[i]));

    // A segment selects its sub-tab through the navigator; its content is built once, by the area
    // that gives it, inset like the categories.
    QTest::mouseClick(full->tabBar()->segment(3), Qt::LeftButton);
    EXPECT_EQ(navigator.clipboardSubTab(), ClipboardSubTab::favorites);
    EXPECT_EQ(full->shownTab(), ClipboardSubTab::favorites);
    ASSERT_NE(full->content(ClipboardSubTab::favorites), nullptr);
    EXPECT_NE(full->content(ClipboardSubTab::favorites)->findChild<QLabel*>(), nullptr);
    EXPECT_EQ(full->content(ClipboardSubTab::favorites)->layout()->contentsMargins(),
              QMargins(SettingsClipboardPage::kHostedInset, SettingsClipboardPage::kHostedInset,
                       SettingsClipboardPage::kHostedInset, SettingsClipboardPage::kHostedInset));
    EXPECT_EQ(favorites.made, 1);
    navigator.setClipboardSubTab(ClipboardSubTab::panel);
    navigator.setClipboardSubTab(ClipboardSubTab::favorites);
    EXPECT_EQ(favorites.made, 1);
    EXPECT_EQ(history.made, 0);
    EXPECT_TRUE(requests.subPagesMade.empty());
    EXPECT_EQ(full->tabBar()->selection(), 3);
    QTest::mouseClick(full->tabBar()->segment(2), Qt::LeftButton);
    EXPECT_EQ(requests.subPagesMade, std::vector{ClipboardSubTab::categories});

    // A contribution that does not offer its sub-tab now has no segment.
    history.offered = false;
    auto withoutHistory = makePage(requests, BuildTarget::tulvoDirect, &root);
    EXPECT_EQ(withoutHistory->offeredTabs(),
              (std::vector{ClipboardSubTab::panel, ClipboardSubTab::categories, ClipboardSubTab::favorites,
                           ClipboardSubTab::sync}));

    // A sub-tab that is not offered (a search result, an old history entry) shows the panel.
    navigator.setClipboardSubTab(ClipboardSubTab::sync);
    EXPECT_EQ(bareTabs->shownTab(), ClipboardSubTab::panel);
    EXPECT_EQ(bareTabs->tabBar()->selection(), 0);
    EXPECT_TRUE(bare.subPagesMade.empty());
}

TEST_F(SettingsClipboardPageTest, DisplayCardsBindToTheStoredModeAndKeepABarsEdge)
{
    auto page = makePage(bare);
    auto* panel = panelPage(*page);
    ASSERT_NE(panel, nullptr);
    auto* cards = panel->displayModePicker();

    // Top bar: the bar card again changes nothing.
    store(PanelDisplayMode::topBar);
    EXPECT_EQ(cards->selection(), DisplayKind::bar);
    const int before = panelWrites();
    QTest::mouseClick(cards->card(DisplayKind::bar), Qt::LeftButton);
    EXPECT_EQ(settings.current<PanelSettings>().panelDisplayMode, PanelDisplayMode::topBar);
    EXPECT_EQ(panelWrites(), before);
    EXPECT_TRUE(cards->card(DisplayKind::bar)->isChecked());

    // The window card, then the bar card: the bar starts at the bottom.
    QTest::mouseClick(cards->card(DisplayKind::window), Qt::LeftButton);
    EXPECT_EQ(settings.current<PanelSettings>().panelDisplayMode, PanelDisplayMode::window);
    EXPECT_TRUE(cards->card(DisplayKind::window)->isChecked());
    EXPECT_FALSE(cards->card(DisplayKind::bar)->isChecked());
    QTest::mouseClick(cards->card(DisplayKind::bar), Qt::LeftButton);
    EXPECT_EQ(settings.current<PanelSettings>().panelDisplayMode, PanelDisplayMode::bottomBar);
}

TEST_F(SettingsClipboardPageTest, EdgeAndWindowRowsFollowTheModeFromWhereverItChanges)
{
    auto page = makePage(bare);
    auto* panel = panelPage(*page);
    ASSERT_NE(panel, nullptr);

    store(PanelDisplayMode::window);
    EXPECT_FALSE(panel->edgeRow()->isVisible());
    EXPECT_TRUE(panel->openPositionRow()->isVisible());
    EXPECT_TRUE(panel->previewRow()->isVisible());

    // Changed elsewhere (the panel's own Ctrl+L): the page follows at once.
    store(PanelDisplayMode::topBar);
    EXPECT_TRUE(panel->edgeRow()->isVisible());
    EXPECT_FALSE(panel->openPositionRow()->isVisible());
    EXPECT_FALSE(panel->previewRow()->isVisible());
    EXPECT_EQ(panel->edgePicker()->selection(), 1);

    QTest::mouseClick(panel->edgePicker()->segment(0), Qt::LeftButton);
    EXPECT_EQ(settings.current<PanelSettings>().panelDisplayMode, PanelDisplayMode::bottomBar);
    EXPECT_EQ(panel->edgePicker()->selection(), 0);
    QTest::mouseClick(panel->edgePicker()->segment(1), Qt::LeftButton);
    EXPECT_EQ(settings.current<PanelSettings>().panelDisplayMode, PanelDisplayMode::topBar);

    // The window's own rows write their fields.
    store(PanelDisplayMode::window);
    panel->openPositionPicker()->setCurrentIndex(2);
    Q_EMIT panel->openPositionPicker()->activated(2);
    EXPECT_EQ(settings.current<PanelSettings>().openWindowPosition, OpenWindowPosition::nearMouse);
    const bool preview = settings.current<PanelSettings>().previewVisible;
    QTest::mouseClick(panel->previewSwitch(), Qt::LeftButton);
    EXPECT_EQ(settings.current<PanelSettings>().previewVisible, !preview);
    const bool top = settings.current<PanelSettings>().returnToTopAfterPaste;
    QTest::mouseClick(panel->returnToTopSwitch(), Qt::LeftButton);
    EXPECT_EQ(settings.current<PanelSettings>().returnToTopAfterPaste, !top);
}

TEST_F(SettingsClipboardPageTest, ShortcutRowShowsTheKeyOrItsAbsenceAndJumpsToTheShortcutsPage)
{
    struct Case {
        std::optional<GlobalHotkeyBinding> hotkey;
        DoubleTapModifier doubleTap;
        BuildTarget target;
        bool capsule;
        bool chip;
    };
    const Case cases[] = {
        {HotkeySettings::kDefaultOpenPanelHotkey, DoubleTapModifier::off, BuildTarget::tulvoDirect, true,
         false},
        {std::nullopt, DoubleTapModifier::off, BuildTarget::tulvoDirect, false, false},
        {HotkeySettings::kDefaultOpenPanelHotkey, DoubleTapModifier::option, BuildTarget::tulvoDirect, true,
         true},
        // The store channel never uses a double tap.
        {HotkeySettings::kDefaultOpenPanelHotkey, DoubleTapModifier::option, BuildTarget::tulvoAppStore, true,
         false},
    };
    for (const Case& c : cases) {
        settings.update<HotkeySettings>([&c](HotkeySettings& s) {
            s.openPanel = c.hotkey;
            s.doubleTapModifier = c.doubleTap;
        });
        auto page = makePage(bare, c.target);
        SettingsRow* row = panelPage(*page)->shortcutRow();
        const auto capsules = row->findChildren<KeyCapsule*>();
        const QString chip = texts->text(QStringLiteral("shortcuts.doubleTapChip"),
                                         doubleTapLabel(DoubleTapModifier::option, *texts));
        const bool hasChip = std::ranges::any_of(capsules, [&](KeyCapsule* k) { return k->text() == chip; });
        EXPECT_EQ(hasChip, c.chip);
        EXPECT_EQ(int(capsules.size()), int(c.capsule) + int(c.chip));
        if (!c.hotkey && !c.chip) {
            const auto labels = row->findChildren<QLabel*>();
            EXPECT_TRUE(std::ranges::any_of(labels, [&](QLabel* l) {
                return l->text() == texts->string(QStringLiteral("hotkey.notSet"));
            }));
        }
    }

    // The row follows a change of the shortcut, and its button opens the shortcuts page's row.
    auto page = makePage(bare);
    auto* panel = panelPage(*page);
    EXPECT_EQ(panel->shortcutRow()->findChildren<KeyCapsule*>().size(), 2);
    settings.update<HotkeySettings>([](HotkeySettings& s) {
        s.openPanel = std::nullopt;
        s.doubleTapModifier = DoubleTapModifier::off;
    });
    EXPECT_TRUE(panel->shortcutRow()->findChildren<KeyCapsule*>().isEmpty());
    auto* change = panel->shortcutRow()->findChild<QPushButton*>();
    ASSERT_NE(change, nullptr);
    QTest::mouseClick(change, Qt::LeftButton);
    EXPECT_EQ(navigator.selection(), SettingsSection::shortcuts);
    EXPECT_EQ(navigator.pendingAnchor(), SettingsAnchor::shortcutsGlobal);
    EXPECT_EQ(navigator.pendingShortcutID(), QStringLiteral("openPanel"));
}

TEST_F(SettingsClipboardPageTest, TheWindowShowsTheSectionOnlyWhenTheApplicationAnswersItsRequests)
{
    auto without = deps();
    SettingsRootView withoutRoot(without);
    registerSettingsPages(withoutRoot);
    EXPECT_FALSE(withoutRoot.sectionShown(SettingsSection::clipboard));
    EXPECT_FALSE(settingsPageRegistered(SettingsSection::clipboard, without));

    // A contributed sub-tab alone makes no section.
    FakeClipboardSubTab history(ClipboardSubTab::history);
    auto subTabOnly = deps();
    subTabOnly.pages = {history.contribution()};
    SettingsRootView subTabOnlyRoot(subTabOnly);
    registerSettingsPages(subTabOnlyRoot);
    EXPECT_FALSE(subTabOnlyRoot.sectionShown(SettingsSection::clipboard));

    auto with = deps();
    with.pages = panelSettingsPages(&bare);
    with.pages.push_back(history.contribution());
    SettingsRootView root(with);
    registerSettingsPages(root);
    EXPECT_TRUE(settingsPageRegistered(SettingsSection::clipboard, with));
    root.navigator().open({SettingsSection::clipboard, ClipboardSubTab::history, std::nullopt,
                           SettingsAnchor::historyExcluded, std::nullopt});
    auto* page = qobject_cast<SettingsClipboardPage*>(root.currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->shownTab(), ClipboardSubTab::history);
    ASSERT_NE(page->content(ClipboardSubTab::history), nullptr);
    EXPECT_EQ(history.made, 1);
}

TEST_F(SettingsClipboardPageTest, SearchOffersOnlyThePlacesTheSectionShows)
{
    auto places = [this](ClipboardSettingsRequests& requests) {
        // A build with sync: only the missing sub-tab hides its entries.
        auto with = deps({Feature::settingsWindow, Feature::sync});
        with.pages = panelSettingsPages(&requests);
        SettingsRootView root(with);
        registerSettingsPages(root);
        std::set<std::pair<int, int>> found;
        for (const SettingsSearchEntry& entry : root.searchEntries())
            if (entry.target.section == SettingsSection::clipboard)
                found.insert({int(entry.target.clipboardSubTab.value_or(ClipboardSubTab::panel)),
                              entry.target.anchor ? int(*entry.target.anchor) : -1});
        return found;
    };
    auto has = [](const std::set<std::pair<int, int>>& found, ClipboardSubTab tab,
                  std::optional<SettingsAnchor> anchor) {
        return found.contains({int(tab), anchor ? int(*anchor) : -1});
    };

    const auto none = places(bare);
    EXPECT_TRUE(has(none, ClipboardSubTab::panel, SettingsAnchor::panelWindow));
    EXPECT_FALSE(has(none, ClipboardSubTab::categories, std::nullopt));

    FakeClipboardSettingsRequests full(FakeClipboardSettingsRequests::allParts());
    const auto all = places(full);
    EXPECT_TRUE(has(all, ClipboardSubTab::categories, std::nullopt));
    // The history's and favorites' entries are their areas' to give.
    EXPECT_FALSE(has(all, ClipboardSubTab::history, SettingsAnchor::historyRetention));
    EXPECT_FALSE(has(all, ClipboardSubTab::favorites, std::nullopt));
}

} // namespace tulvo

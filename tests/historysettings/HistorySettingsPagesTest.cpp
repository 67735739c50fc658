#include "settingswindow/SettingsWindowFixture.h"

#include "fakes/FakeClipboardSettingsRequests.h"
#include "fakes/FakeHistorySettingsRequests.h"
#include "history/ClipboardCaptureSettings.h"

#include "historysettings/ExcludedApplicationsSection.h"
#include "historysettings/HistorySettingsPage.h"
#include "historysettings/HistorySettingsPages.h"
#include "interfacesettings/LookSettings.h"
#include "panelsettings/DisplayModeCards.h"
#include "panelsettings/PanelSettingsPages.h"
#include "panelsettings/SettingsClipboardPage.h"
#include "settingswindow/SettingsKit.h"
#include "settingswindow/SettingsPages.h"

#include <QListView>
#include <QRegularExpression>

#include <algorithm>
#include <iterator>
#include <set>

namespace tulvo {

// The settings window with the clipboard section the panel's area gives it and the history sub-tab
// of the history's area.
class HistorySettingsPagesTest : public SettingsWindowFixture {
protected:
    std::unique_ptr<SettingsRootView> rootWith(HistorySettingsRequests& history)
    {
        auto windowDeps = deps();
        windowDeps.pages = panelSettingsPages(&clipboard);
        std::ranges::move(historySettingsPages(history), std::back_inserter(windowDeps.pages));
        m_deps = std::make_unique<SettingsWindowDeps>(std::move(windowDeps));
        auto root = std::make_unique<SettingsRootView>(*m_deps);
        registerSettingsPages(*root);
        return root;
    }

    FakeClipboardSettingsRequests clipboard;

private:
    std::unique_ptr<SettingsWindowDeps> m_deps;
};

// The history sub-tab is the second of the clipboard section, opened at its groups, and its page is
// the history's.
TEST_F(HistorySettingsPagesTest, TheSubTabShowsTheHistoryPageWhereTheBarPutsIt)
{
    FakeHistorySettingsRequests history;
    const auto root = rootWith(history);
    root->navigator().open({SettingsSection::clipboard, ClipboardSubTab::history, std::nullopt,
                            SettingsAnchor::historyExcluded, std::nullopt});
    auto* page = qobject_cast<SettingsClipboardPage*>(root->currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->offeredTabs(), (std::vector{ClipboardSubTab::panel, ClipboardSubTab::history}));
    EXPECT_EQ(page->shownTab(), ClipboardSubTab::history);
    auto* historyPage = qobject_cast<HistorySettingsPage*>(page->content(ClipboardSubTab::history));
    ASSERT_NE(historyPage, nullptr);
    // Without the sheets offered, the page has no door to them.
    EXPECT_EQ(historyPage->importButton(), nullptr);
    EXPECT_EQ(historyPage->clearButton(), nullptr);
}

// The search finds the history's groups, but not one whose sheets the application does not offer;
// every result reads as a text of the shipped language table.
TEST_F(HistorySettingsPagesTest, SearchOffersOnlyTheGroupsThePageShows)
{
    using Part = HistorySettingsPart;
    struct Case {
        const char* name;
        std::set<Part> offered;
        bool backup;
        bool cleanup;
    };
    const std::vector<Case> cases{
        {"no sheets", {}, false, false},
        {"import only", {Part::historyImport}, true, false},
        {"export only", {Part::historyExport}, true, false},
        {"clean-up only", {Part::historyCleanup}, false, true},
        {"every part", FakeHistorySettingsRequests::allParts(), true, true},
    };
    const QRegularExpression lookupKey(QStringLiteral("^[A-Za-z]+(\\.[A-Za-z]+)+$"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHistorySettingsRequests history(c.offered);
        const auto root = rootWith(history);
        std::set<std::optional<SettingsAnchor>> anchors;
        for (const SettingsSearchEntry& entry : root->searchEntries()) {
            EXPECT_FALSE(lookupKey.match(entry.title).hasMatch()) << entry.title.toStdString();
            if (entry.target.clipboardSubTab == ClipboardSubTab::history) anchors.insert(entry.target.anchor);
        }
        EXPECT_TRUE(anchors.contains(SettingsAnchor::historyRetention));
        EXPECT_TRUE(anchors.contains(SettingsAnchor::historyExcluded));
        EXPECT_EQ(anchors.contains(SettingsAnchor::historyBackup), c.backup);
        EXPECT_EQ(anchors.contains(SettingsAnchor::historyCleanup), c.cleanup);
    }
}

TEST_F(HistorySettingsPagesTest, ClipboardSectionIsDrawnInBothAppearances)
{
    settings.update<ClipboardCaptureSettings>([](ClipboardCaptureSettings& s) {
        s.blockedApps = {
            {QStringLiteral("org.keepassxc.KeePassXC"), QStringLiteral("KeePassXC")},
            {QStringLiteral("bitwarden"), std::nullopt},
            {QStringLiteral("org.gnome.seahorse.Application"), QStringLiteral("Passwords and Keys")}};
    });
    auto windowDeps = deps();
    FakeClipboardSettingsRequests requests({ClipboardSettingsPart::categoriesTab});
    FakeHistorySettingsRequests history(FakeHistorySettingsRequests::allParts());
    windowDeps.pages = panelSettingsPages(&requests);
    std::ranges::move(historySettingsPages(history), std::back_inserter(windowDeps.pages));
    SettingsWindowController controller(windowDeps);
    for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        const bool dark = mode == AppearanceMode::dark;
        settings.update<LookSettings>([mode, dark](LookSettings& s) {
            s.appearanceMode = mode;
            s.accentColor = dark ? AccentColor::indigo : AccentColor::blue;
        });
        settings.update<PanelSettings>(
            [](PanelSettings& s) { s.panelDisplayMode = PanelDisplayMode::window; });
        controller.show();
        const QString look = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        auto grab = [&](const QString& name) {
            QCoreApplication::processEvents();
            const QImage image = controller.window()->grab().toImage();
            EXPECT_EQ(image.pixelColor(2, 2).lightness() < 80, dark) << name.toStdString();
            keep(image, name + look);
            return image;
        };
        controller.navigator()->open(
            {SettingsSection::clipboard, ClipboardSubTab::panel, std::nullopt, std::nullopt, std::nullopt});
        auto* page = qobject_cast<SettingsClipboardPage*>(controller.root()->currentPage());
        ASSERT_NE(page, nullptr);
        grab(QStringLiteral("clipboard-panel-window"));
        settings.update<PanelSettings>(
            [](PanelSettings& s) { s.panelDisplayMode = PanelDisplayMode::topBar; });
        grab(QStringLiteral("clipboard-panel-bar"));
        controller.navigator()->setClipboardSubTab(ClipboardSubTab::history);
        grab(QStringLiteral("clipboard-history"));

        // The cards' pictures, larger, for a closer look.
        auto* panel = qobject_cast<SettingsClipboardPanelSubPage*>(page->content(ClipboardSubTab::panel));
        ASSERT_NE(panel, nullptr);
        keep(panel->displayModePicker()->grab().toImage(), QStringLiteral("clipboard-cards") + look);
        auto* history = qobject_cast<HistorySettingsPage*>(page->content(ClipboardSubTab::history));
        ASSERT_NE(history, nullptr);
        EXPECT_EQ(history->excludedApplications()->list()->model()->rowCount(), 3);
        keep(history->excludedApplications()->grab().toImage(), QStringLiteral("clipboard-excluded") + look);
        keep(history->widget()->grab().toImage(), QStringLiteral("clipboard-history-page") + look);
    }
}

} // namespace tulvo

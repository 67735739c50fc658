#include "settingswindow/SettingsWindowFixture.h"

#include "fakes/FakeClipboardSettingsRequests.h"

#include "panelsettings/PanelSettingsPages.h"
#include "settingswindow/SettingsPages.h"
#include "syncsettings/SyncSettingsPages.h"

#include <QRegularExpression>

#include <algorithm>

namespace tulvo {

class SyncSettingsPagesTest : public SettingsWindowFixture {
protected:
    // The search entries of a window with the clipboard section and the sync's sub-tab, offered or
    // not, in a build with or without sync.
    std::vector<SettingsSearchEntry> entries(bool subTabOffered, bool withSync)
    {
        auto windowDeps = withSync ? deps({Feature::settingsWindow, Feature::sync}) : deps();
        windowDeps.pages = panelSettingsPages(&clipboard);
        const auto subPage = [](SettingsRootView&, QWidget* parent) { return new QWidget(parent); };
        for (SettingsPageContribution& page :
             syncSettingsPages([subTabOffered] { return subTabOffered; }, subPage))
            windowDeps.pages.push_back(std::move(page));
        SettingsRootView root(windowDeps);
        registerSettingsPages(root);
        return root.searchEntries();
    }

    FakeClipboardSettingsRequests clipboard;

    static long syncEntries(const std::vector<SettingsSearchEntry>& found)
    {
        return std::ranges::count_if(found, [](const SettingsSearchEntry& entry) {
            return entry.target.section == SettingsSection::clipboard &&
                   entry.target.clipboardSubTab == ClipboardSubTab::sync;
        });
    }
};

// The sync's entries lead only into a sync sub-tab the clipboard section offers, in a build with sync.
TEST_F(SyncSettingsPagesTest, TheSyncIsFoundOnlyWhereTheSectionOffersItsSubTab)
{
    struct Case {
        const char* name;
        bool subTabOffered;
        bool withSync;
        bool found;
    };
    const Case cases[] = {
        {"sub-tab and sync", true, true, true},
        {"no sub-tab", false, true, false},
        {"a build without sync", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = entries(c.subTabOffered, c.withSync);
        EXPECT_EQ(syncEntries(found) > 0, c.found);
        // The rest of the section is searched either way.
        EXPECT_TRUE(std::ranges::any_of(found, [](const SettingsSearchEntry& entry) {
            return entry.target.clipboardSubTab == ClipboardSubTab::panel;
        }));
    }
}

// Every sync result reads as a text of the shipped language table, not as the key it is looked up by.
TEST_F(SyncSettingsPagesTest, EverySyncResultHasItsText)
{
    const auto found = entries(true, true);
    ASSERT_GE(syncEntries(found), 8);
    const QRegularExpression lookupKey(QStringLiteral("^[A-Za-z]+(\\.[A-Za-z]+)+$"));
    for (const SettingsSearchEntry& entry : found)
        EXPECT_FALSE(lookupKey.match(entry.title).hasMatch()) << entry.title.toStdString();
}

} // namespace tulvo

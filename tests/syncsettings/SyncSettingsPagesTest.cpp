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
    // The search entries of a window with the clipboard section over `clipboard` and the sync's
    // entries, in a build with or without sync.
    std::vector<SettingsSearchEntry> entries(ClipboardSettingsRequests& clipboard, bool withSync)
    {
        auto windowDeps = withSync ? deps({Feature::settingsWindow, Feature::sync}) : deps();
        windowDeps.pages = panelSettingsPages(&clipboard);
        for (SettingsPageContribution& page : syncSettingsPages())
            windowDeps.pages.push_back(std::move(page));
        SettingsRootView root(windowDeps);
        registerSettingsPages(root);
        return root.searchEntries();
    }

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
    FakeClipboardSettingsRequests bare;
    FakeClipboardSettingsRequests withTab({ClipboardSettingsPart::syncTab});
    struct Case {
        const char* name;
        ClipboardSettingsRequests& clipboard;
        bool withSync;
        bool found;
    };
    const Case cases[] = {
        {"sub-tab and sync", withTab, true, true},
        {"no sub-tab", bare, true, false},
        {"a build without sync", withTab, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = entries(c.clipboard, c.withSync);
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
    FakeClipboardSettingsRequests withTab({ClipboardSettingsPart::syncTab});
    const auto found = entries(withTab, true);
    ASSERT_GE(syncEntries(found), 8);
    const QRegularExpression lookupKey(QStringLiteral("^[A-Za-z]+(\\.[A-Za-z]+)+$"));
    for (const SettingsSearchEntry& entry : found)
        EXPECT_FALSE(lookupKey.match(entry.title).hasMatch()) << entry.title.toStdString();
}

} // namespace tulvo

#include "settingswindow/SettingsWindowFixture.h"

#include "fakes/FakeClipboardSettingsRequests.h"

#include "panelsettings/InPanelShortcutList.h"
#include "panelsettings/PanelSettingsPages.h"
#include "settingswindow/SettingsPages.h"

#include <QRegularExpression>

#include <algorithm>

namespace tulvo {

class PanelSettingsPagesTest : public SettingsWindowFixture {
protected:
    std::unique_ptr<SettingsRootView> rootWith(std::vector<SettingsPageContribution> pages)
    {
        auto windowDeps = deps();
        windowDeps.pages = std::move(pages);
        m_deps = std::make_unique<SettingsWindowDeps>(std::move(windowDeps));
        auto root = std::make_unique<SettingsRootView>(*m_deps);
        registerSettingsPages(*root);
        return root;
    }

    FakeClipboardSettingsRequests clipboard{{ClipboardSettingsPart::categoriesTab}};

private:
    std::unique_ptr<SettingsWindowDeps> m_deps;
};

// The index takes the pages in the sidebar's order, whatever order they are given in: general, the
// clipboard section, the global shortcuts, then the panel's keys, about last.
TEST_F(PanelSettingsPagesTest, SearchEntriesFollowTheSidebar)
{
    auto pages = panelSettingsPages(&clipboard);
    std::ranges::reverse(pages);
    const auto root = rootWith(std::move(pages));
    const auto entries = root->searchEntries();

    std::vector<SettingsSection> sections;
    for (const SettingsSearchEntry& entry : entries)
        if (sections.empty() || sections.back() != entry.target.section)
            sections.push_back(entry.target.section);
    EXPECT_EQ(sections, (std::vector{SettingsSection::general, SettingsSection::clipboard,
                                     SettingsSection::shortcuts, SettingsSection::about}));

    const auto inPanel =
        std::ranges::find(entries, std::optional(SettingsAnchor::shortcutsInPanel),
                          [](const SettingsSearchEntry& entry) { return entry.target.anchor; });
    ASSERT_NE(inPanel, entries.end());
    EXPECT_EQ(inPanel->title, texts->string(QStringLiteral("shortcuts.inPanel.title")));
    EXPECT_TRUE(std::ranges::all_of(entries.begin(), inPanel, [](const SettingsSearchEntry& entry) {
        return entry.target.section != SettingsSection::shortcuts ||
               entry.target.anchor == SettingsAnchor::shortcutsGlobal;
    })) << "a key of the panel before the global shortcuts";
    const auto keys = std::ranges::count_if(entries, [](const SettingsSearchEntry& entry) {
        return entry.target.anchor == SettingsAnchor::shortcutsInPanel;
    });
    EXPECT_GT(keys, 1) << "the panel's keys are found one by one";
}

// Without the panel's area the shortcuts page has no list of the panel's keys, and no search leads to
// one; with it (and no clipboard requests) the list is there but the clipboard section is not.
TEST_F(PanelSettingsPagesTest, ThePanelsKeysAreShownWhereTheAreaGivesThem)
{
    for (const bool given : {false, true}) {
        SCOPED_TRACE(given ? "given" : "not given");
        const auto root =
            rootWith(given ? panelSettingsPages(nullptr) : std::vector<SettingsPageContribution>{});
        EXPECT_FALSE(root->sectionShown(SettingsSection::clipboard));
        root->navigator().setSelection(SettingsSection::shortcuts);
        ASSERT_NE(root->currentPage(), nullptr);
        EXPECT_EQ(root->currentPage()->findChild<InPanelShortcutList*>() != nullptr, given);
        const auto entries = root->searchEntries();
        EXPECT_EQ(std::ranges::any_of(entries,
                                      [](const SettingsSearchEntry& entry) {
                                          return entry.target.anchor == SettingsAnchor::shortcutsInPanel;
                                      }),
                  given);
    }
}

// Every result reads as a text of the shipped language table, not as the key it is looked up by.
TEST_F(PanelSettingsPagesTest, EverySearchResultHasItsText)
{
    FakeClipboardSettingsRequests everything{FakeClipboardSettingsRequests::allParts()};
    const auto root = rootWith(panelSettingsPages(&everything));
    const QRegularExpression lookupKey(QStringLiteral("^[A-Za-z]+(\\.[A-Za-z]+)+$"));
    for (const SettingsSearchEntry& entry : root->searchEntries())
        EXPECT_FALSE(lookupKey.match(entry.title).hasMatch()) << entry.title.toStdString();
}

} // namespace tulvo

#include "presentation/PresentationSearchEntries.h"

#include "fakes/KeyLocalizer.h"
#include "settingswindow/SettingsSearch.h"

#include <gtest/gtest.h>

namespace tulvo::presentation_search_testing {

TEST(PresentationSearchEntries, ListFollowsTheChannel)
{
    const auto direct = presentationSearchEntries(BuildTarget::tulvoDirect);
    ASSERT_EQ(direct.size(), 10u);
    EXPECT_EQ(direct[7].extraKeys, (QStringList{u"present.effects.cursor"_qs, u"present.effects.spotlight"_qs,
                                                u"present.effects.ripple"_qs, u"present.effects.keys"_qs}));
    EXPECT_EQ(direct[9].titleKey, u"present.settings.holdModifier"_qs);

    const auto store = presentationSearchEntries(BuildTarget::tulvoAppStore);
    ASSERT_EQ(store.size(), 9u);
    EXPECT_EQ(store[7].extraKeys, (QStringList{u"present.effects.cursor"_qs, u"present.effects.spotlight"_qs,
                                               u"present.effects.ripple"_qs}));
    EXPECT_EQ(store.back().titleKey, u"present.settings.spotlightRadius"_qs);

    // Every hit opens a group of the presentation page.
    const std::vector<SettingsAnchor> anchors{
        SettingsAnchor::presentationShortcuts, SettingsAnchor::presentationShortcuts,
        SettingsAnchor::presentationGeneral,   SettingsAnchor::presentationGeneral,
        SettingsAnchor::presentationInk,       SettingsAnchor::presentationInk,
        SettingsAnchor::presentationInk,       SettingsAnchor::presentationEffects,
        SettingsAnchor::presentationEffects,   SettingsAnchor::presentationGeneral,
    };
    for (std::size_t index = 0; index < direct.size(); ++index) {
        const SettingsTarget& target = direct[index].target;
        EXPECT_EQ(target, (SettingsTarget{SettingsSection::presentation, std::nullopt, std::nullopt,
                                          anchors[index], std::nullopt}))
            << index;
    }
}

TEST(PresentationSearchEntries, SearchWordsFindTheirSetting)
{
    const KeyLocalizer texts;
    std::vector<SettingsSearchEntry> entries;
    for (const PresentationSearchEntry& entry : presentationSearchEntries(BuildTarget::tulvoDirect))
        entries.push_back(SettingsSearchEntry::localized(texts, entry.titleKey, entry.extraKeys,
                                                         entry.keywords, entry.target));
    const struct {
        QString query;
        QString title;
    } cases[] = {
        {u"loupe"_qs, u"present.settings.zoom"_qs},
        {u"放大镜"_qs, u"present.settings.zoom"_qs},
        {u"timer"_qs, u"present.settings.lifetime"_qs},
        {u"click-through"_qs, u"shortcuts.presentationAnnotate.title"_qs},
        {u"Whiteboard"_qs, u"present.settings.backdrop"_qs},
        // Found through an effect's title key.
        {u"effects.keys"_qs, u"present.settings.effects"_qs},
    };
    for (const auto& c : cases) {
        const auto found = matchingEntries(c.query, entries);
        ASSERT_EQ(found.size(), 1u) << c.query.toStdString();
        EXPECT_EQ(found.front().title, c.title) << c.query.toStdString();
    }
}

} // namespace tulvo::presentation_search_testing

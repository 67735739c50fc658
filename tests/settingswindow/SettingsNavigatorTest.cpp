#include "settingswindow/SettingsNavigator.h"

#include "fakes/ManualMainQueue.h"
#include "ui/SymbolRegistry.h"

#include <gtest/gtest.h>

namespace tulvo {

class SettingsNavigatorTest : public ::testing::Test {
protected:
    SettingsTarget target(SettingsSection section, std::optional<SettingsAnchor> anchor = std::nullopt)
    {
        return {section, std::nullopt, std::nullopt, anchor, std::nullopt};
    }
    // Opens a target and records it, as the root view does on every change of location.
    void visit(SettingsSection section)
    {
        navigator.open(target(section));
        navigator.recordHistory();
    }
    std::vector<SettingsSection> sections() const
    {
        std::vector<SettingsSection> result;
        for (const auto& location : navigator.history())
            result.push_back(location.section);
        return result;
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    SettingsNavigator navigator{mainQueue};
};

TEST_F(SettingsNavigatorTest, BackThenANewPlaceDropsTheForwardPart)
{
    using S = SettingsSection;
    navigator.recordHistory();
    navigator.recordHistory();
    EXPECT_EQ(sections(), (std::vector{S::general}));
    EXPECT_FALSE(navigator.canGoBack());

    visit(S::shortcuts);
    visit(S::about);
    EXPECT_EQ(navigator.historyIndex(), 2);
    EXPECT_TRUE(navigator.canGoBack());
    EXPECT_FALSE(navigator.canGoForward());

    navigator.goBack();
    // The restore's own change of location adds nothing.
    navigator.recordHistory();
    EXPECT_EQ(navigator.selection(), S::shortcuts);
    EXPECT_EQ(navigator.historyIndex(), 1);
    EXPECT_TRUE(navigator.canGoBack());
    EXPECT_TRUE(navigator.canGoForward());
    mainQueue->runPending();

    visit(S::privacy);
    EXPECT_EQ(sections(), (std::vector{S::general, S::shortcuts, S::privacy}));
    EXPECT_EQ(navigator.historyIndex(), 2);
    EXPECT_FALSE(navigator.canGoForward());
}

TEST_F(SettingsNavigatorTest, StepsPastEitherEndChangeNothing)
{
    navigator.recordHistory();
    visit(SettingsSection::about);
    navigator.goForward();
    EXPECT_EQ(navigator.historyIndex(), 1);
    navigator.goBack();
    mainQueue->runPending();
    navigator.goBack();
    EXPECT_EQ(navigator.historyIndex(), 0);
    EXPECT_EQ(navigator.selection(), SettingsSection::general);
}

TEST_F(SettingsNavigatorTest, OpeningAppliesSubTabsAndReplacesPendingRequests)
{
    navigator.setTranslationSubTab(TranslationSubTab::history);
    navigator.setClipboardSubTab(ClipboardSubTab::sync);
    navigator.open(target(SettingsSection::screenshot, SettingsAnchor::captureCard));
    EXPECT_EQ(navigator.translationSubTab(), TranslationSubTab::history);
    EXPECT_EQ(navigator.clipboardSubTab(), ClipboardSubTab::sync);
    EXPECT_EQ(navigator.pendingAnchor(), SettingsAnchor::captureCard);

    navigator.open(target(SettingsSection::translation));
    EXPECT_EQ(navigator.translationSubTab(), TranslationSubTab::settings);
    // A target without an anchor clears the earlier request.
    EXPECT_FALSE(navigator.pendingAnchor());

    navigator.open({SettingsSection::shortcuts, std::nullopt, std::nullopt, SettingsAnchor::shortcutsGlobal,
                    QStringLiteral("openPanel")});
    EXPECT_EQ(navigator.pendingShortcutID(), QStringLiteral("openPanel"));
    navigator.open(target(SettingsSection::clipboard));
    EXPECT_EQ(navigator.clipboardSubTab(), ClipboardSubTab::sync);
    EXPECT_FALSE(navigator.pendingShortcutID());
}

// The root view records the location on every announcement of a section or sub-tab: an opening
// that changes both is still one step back, never a stop on the section's previous sub-tab.
TEST_F(SettingsNavigatorTest, OpeningASectionAtASubTabIsOneStepOfTheHistory)
{
    for (auto signal : {&SettingsNavigator::selectionChanged, &SettingsNavigator::clipboardSubTabChanged,
                        &SettingsNavigator::translationSubTabChanged})
        QObject::connect(&navigator, signal, &navigator, [this] { navigator.recordHistory(); });
    navigator.recordHistory();
    const NavLocation general = navigator.currentLocation();
    const NavLocation categories{SettingsSection::clipboard, ClipboardSubTab::categories,
                                 TranslationSubTab::settings};
    const NavLocation translations{SettingsSection::translation, ClipboardSubTab::categories,
                                   TranslationSubTab::history};

    navigator.open(
        {SettingsSection::clipboard, ClipboardSubTab::categories, std::nullopt, std::nullopt, std::nullopt});
    EXPECT_EQ(navigator.history(), (std::vector{general, categories}));
    navigator.open(
        {SettingsSection::translation, std::nullopt, TranslationSubTab::history, std::nullopt, std::nullopt});
    EXPECT_EQ(navigator.history(), (std::vector{general, categories, translations}));

    navigator.goBack();
    mainQueue->runPending();
    EXPECT_EQ(navigator.currentLocation(), categories);
    navigator.goBack();
    mainQueue->runPending();
    EXPECT_EQ(navigator.currentLocation(), general);
    EXPECT_FALSE(navigator.canGoBack());
}

TEST_F(SettingsNavigatorTest, ASecondFlashKeepsItsGroupLitForItsWholeTime)
{
    navigator.open(target(SettingsSection::general, SettingsAnchor::generalBehavior));
    navigator.flash(SettingsAnchor::generalBehavior);
    EXPECT_FALSE(navigator.pendingAnchor());
    EXPECT_EQ(navigator.highlightedAnchor(), SettingsAnchor::generalBehavior);

    clock->advance(1.0);
    navigator.flash(SettingsAnchor::generalAppearance);
    // Past the first flash's end: its task must not clear the second group.
    clock->advance(0.7);
    EXPECT_EQ(navigator.highlightedAnchor(), SettingsAnchor::generalAppearance);
    clock->advance(0.9);
    EXPECT_FALSE(navigator.highlightedAnchor());
}

TEST_F(SettingsNavigatorTest, ShortcutFlashesAreIndependentOfGroupFlashes)
{
    navigator.flash(SettingsAnchor::shortcutsGlobal);
    clock->advance(1.0);
    navigator.flashShortcut(QStringLiteral("openPanel"));
    clock->advance(0.6);
    EXPECT_FALSE(navigator.highlightedAnchor());
    EXPECT_EQ(navigator.highlightedShortcutID(), QStringLiteral("openPanel"));
    clock->advance(1.0);
    EXPECT_FALSE(navigator.highlightedShortcutID());
}

TEST(SettingsPlacesTest, RawNamesAndTitles)
{
    EXPECT_EQ(fromRaw<SettingsSection>(u"privacy"), SettingsSection::privacy);
    for (const char16_t* wrong : {u"General", u"settings", u""})
        EXPECT_FALSE(fromRaw<SettingsSection>(wrong)) << QString::fromUtf16(wrong).toStdString();
    EXPECT_EQ(fromRaw<TranslationSubTab>(u"settings"), TranslationSubTab::settings);
    EXPECT_EQ(titleKey(SettingsSection::presentation), QStringLiteral("tab.presentation"));
    EXPECT_EQ(titleKey(TranslationSubTab::history), QStringLiteral("translate.sub.history"));
    EXPECT_EQ(titleKey(ClipboardSubTab::favorites), QStringLiteral("clipboard.sub.favorites"));
    EXPECT_EQ(symbolRotation(SettingsSection::pin), 45.0);
    EXPECT_EQ(symbolRotation(SettingsSection::privacy), 0.0);
    EXPECT_EQ(kMainSettingsSections.front(), SettingsSection::general);
    EXPECT_EQ(kMainSettingsSections.back(), SettingsSection::about);
    EXPECT_EQ(std::ranges::count(kMainSettingsSections, SettingsSection::privacy), 0);

    const SettingsTarget bare{SettingsSection::shortcuts, {}, {}, {}, {}};
    SettingsTarget empty = bare;
    empty.shortcutID = QString();
    EXPECT_NE(bare, empty);
    EXPECT_NE((NavLocation{SettingsSection::general, ClipboardSubTab::panel, TranslationSubTab::history}),
              (NavLocation{SettingsSection::general, ClipboardSubTab::panel, TranslationSubTab::settings}));
}

// A section whose symbol the registry does not know draws a blank beside its title.
TEST(SettingsPlacesTest, EverySectionsSymbolIsOneTheRegistryDraws)
{
    std::vector<SettingsSection> sections(kMainSettingsSections.begin(), kMainSettingsSections.end());
    sections.push_back(SettingsSection::privacy);
    for (const SettingsSection section : sections)
        EXPECT_TRUE(Symbols::source(symbolName(section)).has_value())
            << rawName(section).toStdString() << ": " << symbolName(section).toStdString();
}

} // namespace tulvo

#include "settingswindow/SettingsSearch.h"
#include "settingswindow/SettingsAppearancePickers.h"
#include "settingswindow/SettingsKit.h"
#include "settingswindow/SettingsPages.h"
#include "settingswindow/SettingsSearchIndex.h"

#include "fakes/ShippedLocalization.h"

#include <gtest/gtest.h>

namespace tulvo {

namespace settings_search_test {

SettingsSearchEntry entry(const QString& title, const QString& keywords = {})
{
    return SettingsSearchEntry::plain(title, keywords, {SettingsSection::general, {}, {}, {}, {}});
}

QStringList titles(const std::vector<SettingsSearchEntry>& entries)
{
    QStringList result;
    for (const auto& each : entries)
        result << each.title;
    return result;
}

} // namespace settings_search_test

using namespace settings_search_test;

TEST(SettingsSearchTest, EveryWordMustOccurSomewhereInAnyOrder)
{
    const std::vector entries{entry(QStringLiteral("Launch at login"), QStringLiteral("autostart startup")),
                              entry(QStringLiteral("Theme"), QStringLiteral("dark light")),
                              entry(QStringLiteral("Launch at login"), QStringLiteral("duplicate"))};
    struct Case {
        const char* query;
        QStringList expected;
    };
    const Case cases[] = {
        {"  LOGIN   launch ", {QStringLiteral("Launch at login"), QStringLiteral("Launch at login")}},
        {"aunc ogi", {QStringLiteral("Launch at login"), QStringLiteral("Launch at login")}},
        {"start login", {QStringLiteral("Launch at login")}},
        {"dark login", {}},
        {"   \t\n", {}},
        {"", {}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(titles(matchingEntries(QString::fromUtf8(test.query), entries)), test.expected)
            << test.query;
}

TEST(SettingsSearchTest, ComposedAndDecomposedAccentsMatchEachOther)
{
    const QString composed = QStringLiteral("Caf\u00E9 cr\u00E8me");
    const QString decomposed = QStringLiteral("Cafe\u0301 cre\u0300me");
    for (const QString& haystack : {composed, decomposed}) {
        const std::vector entries{entry(haystack)};
        for (const QString& query : {QStringLiteral("caf\u00E9"), QStringLiteral("CAFE\u0301 CR\u00C8ME")})
            EXPECT_EQ(matchingEntries(query, entries).size(), 1u) << query.toStdString();
        // An accent is not dropped: the bare letter does not stand for it.
        EXPECT_TRUE(matchingEntries(QStringLiteral("cafe cr"), entries).empty());
    }
}

TEST(SettingsSearchTest, LocalizedEntriesSearchTheirExtraTextsAndKeywords)
{
    auto texts = testing::shippedLocalization();
    const auto found = SettingsSearchEntry::localized(
        *texts, QStringLiteral("general.launchAtLogin"), {QStringLiteral("general.launchAtLogin.desc")},
        QStringLiteral("autostart"), {SettingsSection::general, {}, {}, {}, {}});
    EXPECT_EQ(found.title, texts->string(QStringLiteral("general.launchAtLogin")));
    EXPECT_EQ(matchingEntries(QStringLiteral("desktop autostart"), {found}).size(), 1u);
    EXPECT_EQ(
        breadcrumb({SettingsSection::clipboard, ClipboardSubTab::history, TranslationSubTab::history, {}, {}},
                   *texts),
        QStringLiteral("Clipboard \u203A History \u203A History"));
    EXPECT_EQ(breadcrumb({SettingsSection::about, {}, {}, SettingsAnchor::aboutLinks, {}}, *texts),
              QStringLiteral("About"));
}

TEST(SettingsSearchTest, KeyChipsSplitOnlyAtSpacedSlashes)
{
    struct Case {
        QString keys;
        QStringList chips;
    };
    const Case cases[] = {
        {QStringLiteral("Ctrl+Backspace / Ctrl+Delete"),
         {QStringLiteral("Ctrl+Backspace"), QStringLiteral("Ctrl+Delete")}},
        {QStringLiteral("Tab / Shift+Tab"), {QStringLiteral("Tab"), QStringLiteral("Shift+Tab")}},
        {QStringLiteral("\u2191 \u2193"), {QStringLiteral("\u2191 \u2193")}},
        {QStringLiteral("Ctrl+1 \u2013 Ctrl+9"), {QStringLiteral("Ctrl+1 \u2013 Ctrl+9")}},
        {QStringLiteral("a/b"), {QStringLiteral("a/b")}},
        {QStringLiteral(" \tx  /  y\t"), {QStringLiteral("x"), QStringLiteral("y")}},
        {QStringLiteral("a /  / b"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(keyChips(test.keys), test.chips) << test.keys.toStdString();
}

class SettingsSearchIndexTest : public ::testing::Test {
protected:
    QStringList titleKeysFound(const SettingsSearchScope& scope, const QString& query)
    {
        return titles(matchingEntries(query, settingsSearchEntries(*texts, settingsWindowPages(), scope)));
    }
    std::unique_ptr<LocalizationManager> texts = testing::shippedLocalization();
};

TEST_F(SettingsSearchIndexTest, RowsOfMissingFeaturesAndHiddenSectionsAreLeftOut)
{
    SettingsSearchScope scope;
    scope.target = BuildTarget::tulvoDirect;
    scope.features = {Feature::settingsWindow};
    scope.sectionShown = [](SettingsSection section) {
        return section == SettingsSection::general || section == SettingsSection::shortcuts ||
               section == SettingsSection::about;
    };
    const auto entries = settingsSearchEntries(*texts, settingsWindowPages(), scope);
    for (const auto& entry : entries) {
        EXPECT_TRUE(scope.sectionShown(entry.target.section)) << entry.title.toStdString();
        EXPECT_NE(entry.title, texts->string(QStringLiteral("shortcuts.pin.title")));
        EXPECT_NE(entry.title, texts->string(QStringLiteral("shortcuts.screenshot.title")));
        // No updater runs here: nothing leads to update controls.
        EXPECT_NE(entry.title, texts->string(QStringLiteral("update.checkNow")));
    }
    EXPECT_EQ(titleKeysFound(scope, QStringLiteral("autostart")),
              QStringList{texts->string(QStringLiteral("general.launchAtLogin"))});

    scope.features.add(Feature::pinning);
    EXPECT_EQ(titleKeysFound(scope, texts->string(QStringLiteral("shortcuts.pin.title"))).size(), 1);
}

TEST_F(SettingsSearchIndexTest, BuildConditionsDecideTheOwnRows)
{
    SettingsSearchScope scope;
    scope.features = {Feature::settingsWindow, Feature::pasteQueue};
    const QString accent = texts->string(QStringLiteral("general.accent"));
    const QString website = texts->string(QStringLiteral("about.website"));
    const QString pasteQueue = texts->string(QStringLiteral("shortcuts.pasteQueue.title"));
    auto has = [&](const QString& title) {
        const auto entries = settingsSearchEntries(*texts, settingsWindowPages(), scope);
        return std::ranges::any_of(entries, [&](const auto& entry) { return entry.title == title; });
    };
    scope.target = BuildTarget::tulvoDirect;
    EXPECT_TRUE(has(accent) && has(website) && has(pasteQueue));
    scope.target = BuildTarget::tulvoAppStore;
    EXPECT_TRUE(has(accent));
    EXPECT_FALSE(has(website) || has(pasteQueue));
    scope.target = BuildTarget::zembraDirect;
    EXPECT_TRUE(has(website));
    EXPECT_FALSE(has(accent) || has(pasteQueue));
}

TEST(SettingsAccentTest, SwatchInkIsDarkOnlyOnAmber)
{
    const std::pair<AccentColor, QColor> cases[] = {
        {AccentColor::graphite, Qt::white},
        {AccentColor::amber, QColor(0x3D, 0x2E, 0x00)},
        {AccentColor::indigo, Qt::white},
        {AccentColor::blue, Qt::white},
    };
    for (const auto& [color, ink] : cases)
        EXPECT_EQ(swatchInk(color), ink) << rawName(color).toStdString();
}

} // namespace tulvo

#include "capturesettings/CaptureSettingsSearchEntries.h"

#include "fakes/ShippedLocalization.h"
#include "settingswindow/SettingsPages.h"
#include "settingswindow/SettingsSearchIndex.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tulvo::capture_search_testing {

QStringList titleKeys(const std::vector<SettingsSearchRow>& rows)
{
    QStringList keys;
    for (const SettingsSearchRow& row : rows)
        keys << QString::fromUtf16(row.titleKey);
    return keys;
}

QStringList without(QStringList keys, const QStringList& removed)
{
    for (const QString& key : removed)
        keys.removeAll(key);
    return keys;
}

const QStringList kDirectOnly{u"scroll.settings.auto"_qs, u"shortcuts.annotateModifier.title"_qs,
                              u"screenshot.elementSnap"_qs};
const QStringList kTulvoOnly{u"translate.cloud.apiKey"_qs, u"translate.cloud.endpoint"_qs,
                             u"translate.auto"_qs};

TEST(CaptureSettingsSearchRows, ProductAndChannelDecideWhichRowsRemainInTableOrder)
{
    const QStringList tulvoDirect = titleKeys(captureSettingsSearchRows(BuildTarget::tulvoDirect));
    ASSERT_EQ(tulvoDirect.size(), 42);
    EXPECT_EQ(tulvoDirect.front(), u"screenshot.dropShadow"_qs);
    EXPECT_EQ(tulvoDirect.back(), u"card.dismiss"_qs);
    EXPECT_FALSE(tulvoDirect.contains(u"library.limit"_qs));

    QStringList zembraDirect = without(tulvoDirect, kTulvoOnly);
    zembraDirect.insert(zembraDirect.indexOf(u"capture.saveFolder"_qs) + 1, u"library.limit"_qs);
    const struct {
        BuildTarget target;
        qsizetype count;
        QStringList keys;
    } cases[] = {
        {BuildTarget::tulvoAppStore, 39, without(tulvoDirect, kDirectOnly)},
        {BuildTarget::zembraDirect, 40, zembraDirect},
        {BuildTarget::zembraAppStore, 37, without(zembraDirect, kDirectOnly)},
        {BuildTarget::dravoDirect, 39, without(tulvoDirect, kTulvoOnly)},
        {BuildTarget::dravoAppStore, 36, without(without(tulvoDirect, kTulvoOnly), kDirectOnly)},
    };
    for (const auto& c : cases) {
        const QStringList keys = titleKeys(captureSettingsSearchRows(c.target));
        EXPECT_EQ(keys.size(), c.count) << c.target.name().toStdString();
        EXPECT_EQ(keys, c.keys) << c.target.name().toStdString();
    }
}

TEST(CaptureSettingsSearchRows, EffectsRowNamesTheEffectsTheChannelOffers)
{
    auto effects = [](const BuildTarget& target) {
        const auto rows = captureSettingsSearchRows(target);
        const auto found = std::ranges::find_if(rows, [](const SettingsSearchRow& row) {
            return QString::fromUtf16(row.titleKey) == u"record.bar.effects"_qs;
        });
        EXPECT_NE(found, rows.end());
        return found == rows.end() ? SettingsSearchRow{} : *found;
    };
    auto extras = [](const SettingsSearchRow& row) {
        QStringList keys;
        for (const char16_t* key : row.extraKeys)
            keys << QString::fromUtf16(key);
        return keys;
    };

    const SettingsSearchRow direct = effects(BuildTarget::tulvoDirect);
    EXPECT_EQ(extras(direct), (QStringList{u"present.effects.cursor"_qs, u"record.effects.ripple"_qs,
                                           u"record.effects.keys"_qs, u"present.effects.spotlight"_qs}));
    EXPECT_EQ(QString::fromUtf16(direct.keywords),
              u"鼠标特效 点按 高亮 涟漪 spotlight ripple 录屏 按键 key keystroke"_qs);

    const SettingsSearchRow store = effects(BuildTarget::zembraAppStore);
    EXPECT_EQ(extras(store), (QStringList{u"present.effects.cursor"_qs, u"record.effects.ripple"_qs,
                                          u"present.effects.spotlight"_qs}));
    EXPECT_EQ(QString::fromUtf16(store.keywords), u"鼠标特效 点按 高亮 涟漪 spotlight ripple 录屏"_qs);
    EXPECT_EQ(store.target, (SettingsTarget{SettingsSection::recording, std::nullopt, std::nullopt,
                                            SettingsAnchor::captureRecording, std::nullopt}));
}

TEST(CaptureSettingsSearchRows, OnlyTheHistoryRowOpensASubTabAndNoneARowOfTheShortcutsPage)
{
    for (const SettingsSearchRow& row : captureSettingsSearchRows(BuildTarget::tulvoDirect)) {
        const QString key = QString::fromUtf16(row.titleKey);
        EXPECT_FALSE(row.target.clipboardSubTab) << key.toStdString();
        EXPECT_FALSE(row.target.shortcutID) << key.toStdString();
        EXPECT_EQ(row.feature, requiredFeature(row.target.section)) << key.toStdString();
        if (key == u"translate.sub.history"_qs) {
            EXPECT_EQ(row.target, (SettingsTarget{SettingsSection::translation, std::nullopt,
                                                  TranslationSubTab::history, std::nullopt, std::nullopt}));
        } else {
            EXPECT_FALSE(row.target.translationSubTab) << key.toStdString();
            EXPECT_TRUE(row.target.anchor) << key.toStdString();
        }
    }
}

// Through the settings window's own index and matcher, with the shipped English texts.
class CaptureSettingsSearchIndex : public ::testing::Test {
protected:
    std::vector<SettingsSearchEntry> entries(const SettingsSearchScope& scope) const
    {
        std::vector<SettingsPageContribution> pages = settingsWindowPages();
        pages.push_back({.section = SettingsSection::screenshot,
                         .searchRows = captureSettingsSearchRows(scope.target),
                         .leadsSearch = true});
        return settingsSearchEntries(*texts, pages, scope);
    }
    QString text(const char* key) const { return texts->string(QString::fromUtf8(key)); }

    std::unique_ptr<LocalizationManager> texts = testing::shippedLocalization();
};

TEST_F(CaptureSettingsSearchIndex, ShadowInAnyLanguageFindsTheDropShadowFirst)
{
    SettingsSearchScope scope;
    scope.target = BuildTarget::tulvoDirect;
    scope.features = {Feature::settingsWindow, Feature::screenCapture, Feature::pinning};
    const auto all = entries(scope);
    for (const QString& query : {u"drop shadow"_qs, u"阴影"_qs, u"Shadow"_qs}) {
        const auto found = matchingEntries(query, all);
        ASSERT_FALSE(found.empty()) << query.toStdString();
        EXPECT_EQ(found.front().title, text("screenshot.dropShadow")) << query.toStdString();
        EXPECT_EQ(found.front().target,
                  (SettingsTarget{SettingsSection::screenshot, std::nullopt, std::nullopt,
                                  SettingsAnchor::captureScreenshot, std::nullopt}));
    }
    // The pin's shadow shares the word.
    const auto shadow = matchingEntries(u"阴影"_qs, all);
    EXPECT_TRUE(
        std::ranges::any_of(shadow, [&](const auto& e) { return e.title == text("capture.pin.shadow"); }));
}

TEST_F(CaptureSettingsSearchIndex, EntriesLeadTheListAndFollowTheBuildsFeatures)
{
    SettingsSearchScope scope;
    scope.target = BuildTarget::tulvoDirect;
    const struct {
        FeatureSet features;
        qsizetype count;
    } cases[] = {
        {{}, 0},
        // Screenshot rows: 1-3, 13, 38-40, 42-44.
        {{Feature::screenCapture}, 10},
        {{Feature::screenCapture, Feature::pinning}, 12},
        {{Feature::audioRecording}, 4},
        {{Feature::screenRecording}, 18},
        // Rows 4-12 less the language packs, which this desktop does not translate with.
        {{Feature::translation}, 8},
        {{Feature::screenCapture, Feature::pinning, Feature::audioRecording, Feature::screenRecording,
          Feature::translation},
         42},
    };
    const QStringList tableTitles = [&] {
        QStringList titles;
        for (const SettingsSearchRow& row : captureSettingsSearchRows(scope.target))
            titles << texts->string(QString::fromUtf16(row.titleKey));
        return titles;
    }();
    for (const auto& c : cases) {
        scope.features = c.features;
        scope.features.add(Feature::settingsWindow);
        const auto found = entries(scope);
        // The capture entries come first, in table order, before the general page's own.
        QStringList leading;
        for (const auto& entry : found) {
            if (!tableTitles.contains(entry.title)) break;
            leading << entry.title;
        }
        EXPECT_EQ(leading.size(), c.count);
        // In table order (titles may repeat: "System audio" is on two pages).
        qsizetype cursor = -1;
        for (const QString& title : leading) {
            cursor = tableTitles.indexOf(title, cursor + 1);
            EXPECT_GE(cursor, 0) << title.toStdString() << " out of table order";
            if (cursor < 0) break;
        }
        EXPECT_GT(found.size(), std::size_t(leading.size())) << "the other pages' entries follow";
    }

    // A window that does not show the translation page leaves its rows out, whatever the features.
    scope.sectionShown = [](SettingsSection section) { return section != SettingsSection::translation; };
    EXPECT_TRUE(std::ranges::none_of(entries(scope), [](const SettingsSearchEntry& entry) {
        return entry.target.section == SettingsSection::translation;
    }));
}

TEST_F(CaptureSettingsSearchIndex, LibraryLimitIsFoundOnlyInZembra)
{
    SettingsSearchScope scope;
    scope.features = {Feature::settingsWindow, Feature::screenCapture};
    for (const BuildTarget& target : BuildTarget::all()) {
        scope.target = target;
        const auto found = matchingEntries(u"自动删除"_qs, entries(scope));
        EXPECT_EQ(found.size(), target.product == BuildProduct::zembra ? 1u : 0u)
            << target.name().toStdString();
    }
}

} // namespace tulvo::capture_search_testing

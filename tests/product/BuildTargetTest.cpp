#include "product/BuildTarget.h"

#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace tulvo::testing {

TEST(BuildTarget, ThisProcessIsTheBuildsProductInTheCompiledChannel)
{
    const BuildTarget& current = BuildTarget::current();
    EXPECT_EQ(current.channel, BuildTarget::compiledChannel);
    // The product follows from the identifier the process runs under, like any other identifier.
    EXPECT_EQ(BuildTarget::productForBundleIdentifier(current.bundleIdentifier()), current.product);
    EXPECT_NE(std::ranges::find(BuildTarget::all(), current), BuildTarget::all().end());
    EXPECT_EQ(&BuildTarget::current(), &current);
}

TEST(BuildTarget, EachTargetHasItsProductsIdentityAndItsChannelsFileAccess)
{
    struct Case {
        BuildTarget target;
        const char* name;
        const char* displayName;
        const char* bundleIdentifier;
        const char* website;
        const char* privacyPolicy;
    };
    const Case cases[] = {
        {BuildTarget::tulvoDirect, "tulvo-direct", "Tulvo", "app.tulvo", "https://tulvo.app",
         "https://tulvo.app/privacy"},
        {BuildTarget::tulvoAppStore, "tulvo-appStore", "Tulvo", "app.tulvo", "https://tulvo.app",
         "https://tulvo.app/app-store-privacy"},
        {BuildTarget::zembraDirect, "zembra-direct", "Zembra", "app.tulvo.zembra", "https://zembra.app",
         "https://zembra.app/privacy"},
        {BuildTarget::zembraAppStore, "zembra-appStore", "Zembra", "app.tulvo.zembra", "https://zembra.app",
         "https://zembra.app/app-store-privacy"},
        {BuildTarget::dravoDirect, "dravo-direct", "Dravo", "app.tulvo.dravo", "https://dravo.app",
         "https://dravo.app/privacy"},
        {BuildTarget::dravoAppStore, "dravo-appStore", "Dravo", "app.tulvo.dravo", "https://dravo.app",
         "https://dravo.app/app-store-privacy"},
    };
    ASSERT_EQ(std::size(cases), BuildTarget::all().size());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // all() lists the targets in this order.
        EXPECT_EQ(BuildTarget::all()[i], c.target);
        EXPECT_EQ(c.target.name(), QString::fromLatin1(c.name));
        EXPECT_EQ(c.target.displayName(), QString::fromLatin1(c.displayName));
        EXPECT_EQ(c.target.captureFolderName(), QString::fromLatin1(c.displayName));
        EXPECT_EQ(c.target.bundleIdentifier(), QString::fromLatin1(c.bundleIdentifier));
        EXPECT_EQ(c.target.websiteURL(), QUrl(QString::fromLatin1(c.website)));
        EXPECT_EQ(c.target.privacyPolicyURL(), QUrl(QString::fromLatin1(c.privacyPolicy)));
        EXPECT_TRUE(c.target.privacyPolicyURL().isValid());
    }
    // The siblings' identifiers lie under the main one: the main identifier and a dot.
    EXPECT_EQ(BuildTarget::nonTulvoBundleIDPrefixes(),
              (QStringList{u"app.tulvo.zembra"_qs, u"app.tulvo.dravo"_qs}));
    for (const QString& prefix : BuildTarget::nonTulvoBundleIDPrefixes())
        EXPECT_TRUE(prefix.startsWith(u"app.tulvo."_qs)) << prefix.toStdString();
}

TEST(BuildTarget, EachFeatureIsOfferedByItsProductsAndChannels)
{
    // One column per target, in the order of all(): Tulvo direct, Tulvo store, Zembra direct,
    // Zembra store, Dravo direct, Dravo store. 'x' offers the feature, '-' does not.
    struct Row {
        const char* flag;
        bool (BuildTarget::*offers)() const;
        const char* targets;
    };
    const Row rows[] = {
        {"clipboardHistoryEnabled", &BuildTarget::clipboardHistoryEnabled, "xx----"},
        {"historySyncEnabled", &BuildTarget::historySyncEnabled, "xx----"},
        {"translationCloudProvidersEnabled", &BuildTarget::translationCloudProvidersEnabled, "xx----"},
        {"accentColorSettingEnabled", &BuildTarget::accentColorSettingEnabled, "xx----"},
        {"recentCapturesShelfEnabled", &BuildTarget::recentCapturesShelfEnabled, "--xx--"},
        {"stickerBoardRestoreEnabled", &BuildTarget::stickerBoardRestoreEnabled, "----xx"},
        {"systemPermissionsListed", &BuildTarget::systemPermissionsListed, "xxxx--"},
        {"pasteQueueEnabled", &BuildTarget::pasteQueueEnabled, "x-----"},
        {"postEventPasteEnabled", &BuildTarget::postEventPasteEnabled, "x-----"},
        {"textExpansionEnabled", &BuildTarget::textExpansionEnabled, "x-----"},
        {"launchesAtLoginByDefault", &BuildTarget::launchesAtLoginByDefault, "x-x---"},
        {"needsSecurityScopedFileAccess", &BuildTarget::needsSecurityScopedFileAccess, "-x-x-x"},
        {"websiteLinkEnabled", &BuildTarget::websiteLinkEnabled, "x-x-x-"},
        {"autoScrollCaptureEnabled", &BuildTarget::autoScrollCaptureEnabled, "x-x-x-"},
        {"globalKeyboardMonitoringEnabled", &BuildTarget::globalKeyboardMonitoringEnabled, "x-x-x-"},
        {"axElementDetectionEnabled", &BuildTarget::axElementDetectionEnabled, "x-x-x-"},
        {"recordingKeyPillEnabled", &BuildTarget::recordingKeyPillEnabled, "x-x-x-"},
        {"fullDiskAccessRelevant", &BuildTarget::fullDiskAccessRelevant, "x-x-x-"},
        {"accessibilityPermissionOffered", &BuildTarget::accessibilityPermissionOffered, "x-x-x-"},
        {"updaterEnabled", &BuildTarget::updaterEnabled, "x-x-x-"},
    };
    for (const Row& row : rows) {
        ASSERT_EQ(std::strlen(row.targets), BuildTarget::all().size()) << row.flag;
        for (std::size_t i = 0; i < BuildTarget::all().size(); ++i) {
            const BuildTarget& target = BuildTarget::all()[i];
            EXPECT_EQ((target.*row.offers)(), row.targets[i] == 'x')
                << row.flag << " of " << target.name().toStdString();
        }
    }
}

TEST(BuildTarget, EqualTargetsHashAlikeAndTheSixAreDistinct)
{
    QSet<BuildTarget> seen;
    for (const BuildTarget& target : BuildTarget::all()) {
        EXPECT_EQ(qHash(target), qHash(BuildTarget{target.product, target.channel}));
        seen.insert(target);
    }
    EXPECT_EQ(seen.size(), 6);
    EXPECT_TRUE(seen.contains(BuildTarget{BuildProduct::zembra, BuildChannel::appStore}));
}

TEST(BuildTarget, ProductFollowsPlainPrefixesOfTheIdentifier)
{
    const std::pair<std::optional<QString>, BuildProduct> cases[] = {
        {std::nullopt, BuildProduct::tulvo},
        {u"app.tulvo"_qs, BuildProduct::tulvo},
        {u"org.example.Other"_qs, BuildProduct::tulvo},
        {u"app.tulvo.zembra"_qs, BuildProduct::zembra},
        {u"app.tulvo.zembra.helper"_qs, BuildProduct::zembra},
        // No dot boundary: a plain prefix test.
        {u"app.tulvo.zembraX"_qs, BuildProduct::zembra},
        {u"app.tulvo.dravo"_qs, BuildProduct::dravo},
        {u"app.tulvo.dravoish"_qs, BuildProduct::dravo},
        {u"app.tulvo.zem"_qs, BuildProduct::tulvo},
    };
    for (const auto& [identifier, product] : cases) {
        SCOPED_TRACE(identifier.value_or(u"(none)"_qs).toStdString());
        EXPECT_EQ(BuildTarget::productForBundleIdentifier(identifier), product);
    }
}

TEST(BuildTarget, RawNamesRoundTripAndUnknownOnesAreRefused)
{
    for (const BuildProduct product : {BuildProduct::tulvo, BuildProduct::zembra, BuildProduct::dravo})
        EXPECT_EQ(fromRaw<BuildProduct>(rawName(product)), product);
    for (const BuildChannel channel : {BuildChannel::direct, BuildChannel::appStore})
        EXPECT_EQ(fromRaw<BuildChannel>(rawName(channel)), channel);
    EXPECT_EQ(rawName(BuildChannel::appStore), u"appStore"_qs);
    EXPECT_EQ(fromRaw<BuildProduct>(u"Tulvo"), std::nullopt);
    EXPECT_EQ(fromRaw<BuildChannel>(u"appstore"), std::nullopt);
    EXPECT_EQ(fromRaw<BuildChannel>(u""), std::nullopt);
}

} // namespace tulvo::testing

#include "shared/BuildTarget.h"

#include <gtest/gtest.h>

namespace tulvo::testing {

TEST(BuildTarget, ThisBuildIsTheMainProductInTheDirectChannel)
{
    EXPECT_EQ(BuildTarget::current(), BuildTarget::tulvoDirect);
    EXPECT_EQ(BuildTarget::current().bundleIdentifier(), u"app.tulvo"_qs);
    EXPECT_EQ(BuildTarget::current().displayName(), u"Tulvo"_qs);
    EXPECT_FALSE(BuildTarget::current().needsSecurityScopedFileAccess());
}

TEST(BuildTarget, EachTargetHasItsProductsIdentityAndItsChannelsFileAccess)
{
    struct Case {
        BuildTarget target;
        const char* name;
        const char* displayName;
        const char* bundleIdentifier;
        bool needsBookmarks;
    };
    const Case cases[] = {
        {BuildTarget::tulvoDirect, "tulvo-direct", "Tulvo", "app.tulvo", false},
        {BuildTarget::tulvoAppStore, "tulvo-appStore", "Tulvo", "app.tulvo", true},
        {BuildTarget::zembraDirect, "zembra-direct", "Zembra", "app.tulvo.zembra", false},
        {BuildTarget::zembraAppStore, "zembra-appStore", "Zembra", "app.tulvo.zembra", true},
        {BuildTarget::dravoDirect, "dravo-direct", "Dravo", "app.tulvo.dravo", false},
        {BuildTarget::dravoAppStore, "dravo-appStore", "Dravo", "app.tulvo.dravo", true},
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
        EXPECT_EQ(c.target.needsSecurityScopedFileAccess(), c.needsBookmarks);
        // The sibling identifiers lie under the main one.
        EXPECT_TRUE(c.target.bundleIdentifier().startsWith(u"app.tulvo"_qs));
    }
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
        EXPECT_EQ(buildProductFromRaw(rawName(product)), product);
    for (const BuildChannel channel : {BuildChannel::direct, BuildChannel::appStore})
        EXPECT_EQ(buildChannelFromRaw(rawName(channel)), channel);
    EXPECT_EQ(rawName(BuildChannel::appStore), u"appStore"_qs);
    EXPECT_EQ(buildProductFromRaw(u"Tulvo"), std::nullopt);
    EXPECT_EQ(buildChannelFromRaw(u"appstore"), std::nullopt);
    EXPECT_EQ(buildChannelFromRaw(u""), std::nullopt);
}

} // namespace tulvo::testing

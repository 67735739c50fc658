#include "product/AppVersion.h"

#include <gtest/gtest.h>

namespace tulvo {

TEST(AppVersion, DisplayStringIsVersionAndBuildWithDashesForMissingValues)
{
    EXPECT_EQ(AppVersion::displayString(QStringLiteral("2.1"), QStringLiteral("345")),
              QStringLiteral("2.1 (345)"));
    EXPECT_EQ(AppVersion::displayString(QStringLiteral("2.1"), std::nullopt), QStringLiteral("2.1 (—)"));
    EXPECT_EQ(AppVersion::displayString(std::nullopt, std::nullopt), QStringLiteral("— (—)"));
}

TEST(AppVersion, ThisBuildShowsTheVersionAndBuildNumberItWasConfiguredWith)
{
    EXPECT_EQ(AppVersion::displayString(),
              QStringLiteral(TULVO_EXPECTED_VERSION " (" TULVO_EXPECTED_BUILD ")"));
}

} // namespace tulvo

#include "platform/dbus/PortalAppearance.h"

#include <QDBusVariant>

#include <gtest/gtest.h>

namespace tulvo {

TEST(PortalAppearance, RepliesAreReadInsideTheirVariants)
{
    using Preference = ColorSchemePreference;
    // ReadOne answers with one variant around the number, Read with two.
    const QVariant readOne = QVariant::fromValue(QDBusVariant(QVariant(1u)));
    const QVariant read = QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(2u)))));
    EXPECT_EQ(PortalAppearance::preferenceFromPortalValue(readOne), Preference::preferDark);
    EXPECT_EQ(PortalAppearance::preferenceFromPortalValue(read), Preference::preferLight);
    EXPECT_EQ(PortalAppearance::preferenceFromPortalValue(QVariant(0u)), Preference::noPreference);
    EXPECT_EQ(PortalAppearance::preferenceFromPortalValue(QVariant(7u)), std::nullopt);
    EXPECT_EQ(PortalAppearance::preferenceFromPortalValue(QVariant(QStringLiteral("1"))), std::nullopt);
    EXPECT_EQ(PortalAppearance::preferenceFromPortalValue(QVariant()), std::nullopt);
}

} // namespace tulvo

#include "localization/LocalizedByteCount.h"

#include "core/ByteCount.h"
#include "fakes/ShippedLocalization.h"
#include "localization/Localization.h"

#include <gtest/gtest.h>

#include <vector>

namespace tulvo {

// Counts below a kilobyte are words of the interface language in their plural form; larger sizes
// keep ByteCount's unit symbols.
TEST(LocalizedByteCountTest, BytesTakeTheWordAndFormOfTheInterfaceLanguage)
{
    struct Case {
        AppLanguage language;
        std::int64_t bytes;
        QString expected;
    };
    const std::vector<Case> cases{
        {AppLanguage::en, 0, u"0 bytes"_qs},      {AppLanguage::en, 1, u"1 byte"_qs},
        {AppLanguage::en, 11, u"11 bytes"_qs},    {AppLanguage::en, 999, u"999 bytes"_qs},
        {AppLanguage::de, 1, u"1 Byte"_qs},       {AppLanguage::de, 11, u"11 Byte"_qs},
        // French counts zero with one.
        {AppLanguage::fr, 0, u"0 octet"_qs},      {AppLanguage::fr, 11, u"11 octets"_qs},
        {AppLanguage::ja, 11, u"11 バイト"_qs},
    };
    const auto localization = testing::shippedLocalization();
    for (const Case& c : cases) {
        localization->apply(c.language);
        EXPECT_EQ(localizedByteCount(*localization, c.bytes), c.expected)
            << c.language.id().toStdString() << ' ' << c.bytes;
    }
    for (const std::int64_t bytes : {std::int64_t{1000}, std::int64_t{1'500'000}, std::int64_t{-2000}}) {
        EXPECT_EQ(localizedByteCount(*localization, bytes), ByteCount::format(bytes));
        EXPECT_FALSE(localizedByteCount(*localization, bytes).contains(u"バイト"_qs));
    }
    EXPECT_EQ(localizedByteCount(nullptr, 11), ByteCount::format(11));
}

} // namespace tulvo

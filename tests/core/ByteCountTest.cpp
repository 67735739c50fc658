#include "core/ByteCount.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <limits>

namespace tulvo::testing {

// Sets the locale the formatter follows and restores the previous one afterwards.
class ByteCountTest : public ::testing::Test {
protected:
    void TearDown() override { QLocale::setDefault(previous); }

    QLocale previous;
};

TEST_F(ByteCountTest, FormatsDecimalUnitsLikeFileSizes)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0 bytes"},
        {999, "999 bytes"},
        {1000, "1 kB"},
        {1499, "1 kB"},
        {1500, "2 kB"},
        {999'499, "999 kB"},
        // Rounds up into the next unit rather than reading "1,000 kB".
        {999'999, "1.0 MB"},
        {1'234'567, "1.2 MB"},
        {999'950'000, "1.00 GB"},
        {1'234'567'890, "1.23 GB"},
        {1'234'567'890'123, "1.23 TB"},
        {-2048, "-2 kB"},
        {std::numeric_limits<std::int64_t>::max(), "9.22 EB"},
        {std::numeric_limits<std::int64_t>::min(), "-9.22 EB"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(ByteCount::format(bytes), QString::fromLatin1(text)) << bytes;
        EXPECT_EQ(formattedByteCount(bytes), ByteCount::format(bytes)) << bytes;
    }
}

TEST_F(ByteCountTest, FollowsTheUsersLocale)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(ByteCount::format(1'234'567), u"1,2 MB"_qs);
    EXPECT_EQ(ByteCount::format(0), u"0 Bytes"_qs);

    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    EXPECT_EQ(ByteCount::format(1'234'567'890), u"1,23 Go"_qs);
    // Zero shows with a digit in every language.
    EXPECT_TRUE(ByteCount::format(0).startsWith(u'0'));
}

} // namespace tulvo::testing

#include "localization/LocalizedFormat.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace tulvo {

struct LocalizedFormatCase {
    const char* name;
    const char* text;
    std::vector<LocalizationArgument> arguments;
    std::optional<std::string> expected; // nothing: the text and the arguments do not match
};

void PrintTo(const LocalizedFormatCase& c, std::ostream* os)
{
    *os << c.name;
}

class LocalizedFormatTest : public ::testing::TestWithParam<LocalizedFormatCase> {};

TEST_P(LocalizedFormatTest, FillsOrRefuses)
{
    const LocalizedFormatCase& c = GetParam();
    const std::optional<QString> result = formatLocalized(QString::fromUtf8(c.text), c.arguments);
    if (c.expected) {
        ASSERT_TRUE(result.has_value()) << c.text;
        EXPECT_EQ(result->toStdString(), *c.expected);
    } else {
        EXPECT_FALSE(result.has_value()) << c.text << " gave " << result.value_or(QString()).toStdString();
    }
}

using Args = std::vector<LocalizationArgument>;

INSTANTIATE_TEST_SUITE_P(
    Cases, LocalizedFormatTest,
    ::testing::Values(
        // Matches.
        LocalizedFormatCase{"text", "Hello %@!", Args{"Ada"}, "Hello Ada!"},
        LocalizedFormatCase{"textFromQString", "%@", Args{QStringLiteral("Überall")}, "Überall"},
        LocalizedFormatCase{"integers", "%d of %i, %u left", Args{3, 10L, 7u}, "3 of 10, 7 left"},
        LocalizedFormatCase{"lengths", "%ld %lld %lu %llu", Args{-1L, -2LL, 3UL, 4ULL}, "-1 -2 3 4"},
        LocalizedFormatCase{
            "extremes", "%lld %llu",
            Args{std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::uint64_t>::max()},
            "-9223372036854775808 18446744073709551615"},
        LocalizedFormatCase{"unsignedNeverWraps", "%u", Args{-5}, "-5"},
        LocalizedFormatCase{"decimalDefault", "%f", Args{1.5}, "1.500000"},
        LocalizedFormatCase{"decimalPrecision", "%.1f MB", Args{2.26}, "2.3 MB"},
        LocalizedFormatCase{"decimalZeroPlaces", "%.0f%%", Args{99.6}, "100%"},
        LocalizedFormatCase{"general", "%g and %g", Args{0.0001234, 1e6}, "0.0001234 and 1e+06"},
        LocalizedFormatCase{"integerFillsDecimal", "%.2f", Args{3}, "3.00"},
        LocalizedFormatCase{"percentSign", "100%% of %@", Args{"it"}, "100% of it"},
        LocalizedFormatCase{"positional", "%2$@ before %1$@", Args{"a", "b"}, "b before a"},
        LocalizedFormatCase{"positionalReused", "%1$@ and %1$@ need %2$.1f", Args{"x", 0.26},
                            "x and x need 0.3"},
        LocalizedFormatCase{"argumentsAreNotReformatted", "%@ %d", Args{"%d %@", 4}, "%d %@ 4"},
        // Mismatches.
        LocalizedFormatCase{"numberIntoText", "%@", Args{4}, std::nullopt},
        LocalizedFormatCase{"textIntoInteger", "%d", Args{"4"}, std::nullopt},
        LocalizedFormatCase{"textIntoDecimal", "%f", Args{"4"}, std::nullopt},
        LocalizedFormatCase{"decimalIntoInteger", "%d", Args{4.0}, std::nullopt},
        LocalizedFormatCase{"tooFew", "%@ and %@", Args{"a"}, std::nullopt},
        LocalizedFormatCase{"tooMany", "%@", Args{"a", "b"}, std::nullopt},
        LocalizedFormatCase{"onlyPercentSigns", "100%%", Args{"a"}, std::nullopt},
        LocalizedFormatCase{"positionalOutOfRange", "%2$@", Args{"a", "b", "c"}, std::nullopt},
        LocalizedFormatCase{"positionalUnused", "%1$@", Args{"a", "b"}, std::nullopt},
        LocalizedFormatCase{"positionZero", "%0$@", Args{"a"}, std::nullopt},
        LocalizedFormatCase{"mixedForms", "%1$@ %@", Args{"a", "b"}, std::nullopt},
        LocalizedFormatCase{"cString", "%s", Args{"a"}, std::nullopt},
        LocalizedFormatCase{"writeCount", "%n", Args{1}, std::nullopt},
        LocalizedFormatCase{"hex", "%x", Args{1}, std::nullopt},
        LocalizedFormatCase{"lonePercentAtEnd", "50%", Args{1}, std::nullopt},
        LocalizedFormatCase{"hugePrecision", "%.100f", Args{1.0}, std::nullopt},
        LocalizedFormatCase{"precisionOnInteger", "%.2d", Args{1}, std::nullopt},
        LocalizedFormatCase{"lengthOnText", "%l@", Args{"a"}, std::nullopt}),
    [](const ::testing::TestParamInfo<LocalizedFormatCase>& info) { return std::string(info.param.name); });

TEST(LocalizedFormatArgumentTest, KeepsTheKindOfEveryIntegerType)
{
    EXPECT_TRUE(LocalizationArgument(static_cast<short>(1)).isInteger());
    EXPECT_TRUE(LocalizationArgument(static_cast<unsigned char>(1)).isInteger());
    EXPECT_TRUE(LocalizationArgument(std::size_t{1}).isInteger());
    EXPECT_TRUE(LocalizationArgument(1.0f).isDecimal());
    EXPECT_TRUE(LocalizationArgument("x").isText());
    // A bool or a character is a mistake at the call site, not a number.
    static_assert(!std::is_constructible_v<LocalizationArgument, bool>);
    static_assert(!std::is_constructible_v<LocalizationArgument, char>);
    static_assert(!std::is_constructible_v<LocalizationArgument, char16_t>);
    static_assert(!std::is_constructible_v<LocalizationArgument, void*>);
}

} // namespace tulvo

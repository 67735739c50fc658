#include "core/SyncClocks.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <limits>

namespace tulvo {
namespace {

using nlohmann::json;

TEST(SyncFieldGroup, RawNamesRoundTripAndUnknownNamesGiveNothing)
{
    EXPECT_EQ(rawName(SyncFieldGroup::content), u"content");
    EXPECT_EQ(rawName(SyncFieldGroup::metadata), u"metadata");
    EXPECT_EQ(rawName(SyncFieldGroup::lifecycle), u"lifecycle");
    for (SyncFieldGroup group : kAllSyncFieldGroups)
        EXPECT_EQ(fromRaw<SyncFieldGroup>(rawName(group)), group);
    EXPECT_EQ(fromRaw<SyncFieldGroup>(u"Content"), std::nullopt);
    EXPECT_EQ(fromRaw<SyncFieldGroup>(u""), std::nullopt);
}

TEST(SyncClocks, ClockAndBumpingTouchOnlyTheirGroup)
{
    const SyncClocks clocks{10, 20, 30};
    EXPECT_EQ(clocks.clock(SyncFieldGroup::content), 10);
    EXPECT_EQ(clocks.clock(SyncFieldGroup::metadata), 20);
    EXPECT_EQ(clocks.clock(SyncFieldGroup::lifecycle), 30);

    EXPECT_EQ(clocks.bumping(SyncFieldGroup::metadata, 25), (SyncClocks{10, 25, 30}));
    EXPECT_EQ(clocks.bumping(SyncFieldGroup::lifecycle, 31), (SyncClocks{10, 20, 31}));
    // An earlier date replaces a later one: the caller decides what the clock says.
    EXPECT_EQ(clocks.bumping(SyncFieldGroup::content, 5), (SyncClocks{5, 20, 30}));
    EXPECT_EQ(SyncClocks{}.bumping(SyncFieldGroup::content, 7), (SyncClocks{7, std::nullopt, std::nullopt}));
}

TEST(SyncClocks, AbsentDiffersFromZero)
{
    EXPECT_NE(SyncClocks{}, (SyncClocks{0, std::nullopt, std::nullopt}));
    EXPECT_NE(qHash(SyncClocks{}), qHash(SyncClocks{0, std::nullopt, std::nullopt}));
}

TEST(SyncClocks, EncodesOnlyPresentDatesUnderSortedKeys)
{
    EXPECT_EQ(SyncClocks{}.encoded(), std::nullopt);

    const auto onlyMetadata = SyncClocks{std::nullopt, 1700000000.5, std::nullopt}.encoded();
    ASSERT_TRUE(onlyMetadata);
    EXPECT_EQ(json::parse(onlyMetadata->toStdString()), json::parse(R"({"m":1700000000.5})"));

    const auto all = SyncClocks{1, 2, 3}.encoded();
    ASSERT_TRUE(all);
    EXPECT_EQ(json::parse(all->toStdString()), json::parse(R"({"c":1,"l":3,"m":2})"));
    // Keys are written sorted, so "l" comes before "m".
    const qsizetype c = all->indexOf(u"\"c\"");
    const qsizetype l = all->indexOf(u"\"l\"");
    const qsizetype m = all->indexOf(u"\"m\"");
    EXPECT_TRUE(c >= 0 && c < l && l < m) << all->toStdString();
}

TEST(SyncClocks, DatesSurviveTheTextExactly)
{
    const SyncClocks clocks{1712345678.9876543, 0.1, -86400.25};
    EXPECT_EQ(SyncClocks::decode(clocks.encoded()), clocks);
}

TEST(SyncClocks, DatesJsonCannotHoldAreNotStored)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    EXPECT_EQ((SyncClocks{nan, std::nullopt, std::nullopt}.encoded()), std::nullopt);
    EXPECT_EQ((SyncClocks{1, infinity, 2}.encoded()), std::nullopt);
}

TEST(SyncClocks, DecodesWhatItCanAndNothingFromBadText)
{
    struct Case {
        std::optional<QString> text;
        SyncClocks expected;
    };
    const Case cases[] = {
        {std::nullopt, {}},
        {QString(), {}},
        {QStringLiteral("{}"), {}},
        {QStringLiteral("not json"), {}},
        {QStringLiteral("[1,2,3]"), {}},
        {QStringLiteral("42"), {}},
        {QStringLiteral(R"({"m":5)"), {}},
        // One wrongly typed value spoils the whole text, even with valid neighbours.
        {QStringLiteral(R"({"c":"1","m":2,"l":3})"), {}},
        {QStringLiteral(R"({"c":1,"m":true})"), {}},
        {QStringLiteral(R"({"l":{"x":1}})"), {}},
        {QStringLiteral(R"({"m":5})"), {std::nullopt, 5, std::nullopt}},
        {QStringLiteral(R"({"c":null,"m":5,"l":7})"), {std::nullopt, 5, 7}},
        {QStringLiteral(R"({"c":1.25,"x":"other keys are ignored"})"), {1.25, std::nullopt, std::nullopt}},
        {QStringLiteral(R"({"content":1,"metadata":2})"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(SyncClocks::decode(c.text), c.expected);
    }
}

} // namespace
} // namespace tulvo

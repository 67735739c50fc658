#include "core/ScrollbarStylePolicy.h"

#include <gtest/gtest.h>

namespace tulvo {
namespace {

namespace Policy = ScrollbarStylePolicy;

TEST(ScrollbarStylePolicy, OnlyExactlyAlwaysKeepsTheGlobalSetting)
{
    const auto whenScrolling = Policy::Decision::set(QStringLiteral("WhenScrolling"));
    const struct {
        std::optional<QString> global;
        Policy::Decision expected;
    } cases[] = {
        {std::nullopt, whenScrolling},
        {QStringLiteral("Automatic"), whenScrolling},
        {QStringLiteral("WhenScrolling"), whenScrolling},
        {QStringLiteral("always"), whenScrolling},
        {QStringLiteral("Always "), whenScrolling},
        {QString(), whenScrolling},
        {QStringLiteral("Always"), Policy::Decision::clear()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.global.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(Policy::decide(c.global), c.expected);
    }
}

TEST(ScrollbarStylePolicy, DecisionsCompareByCaseAndValue)
{
    const auto set = Policy::Decision::set(QStringLiteral("WhenScrolling"));
    EXPECT_EQ(set, Policy::Decision::set(QStringLiteral("WhenScrolling")));
    EXPECT_NE(set, Policy::Decision::clear());
    EXPECT_NE(set, Policy::Decision::set(QStringLiteral("Always")));
    EXPECT_EQ(set.valueToSet(), QStringLiteral("WhenScrolling"));
    EXPECT_EQ(Policy::Decision::clear().valueToSet(), std::nullopt);
}

} // namespace
} // namespace tulvo

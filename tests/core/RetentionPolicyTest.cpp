#include "core/RetentionPolicy.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unordered_set>

using tulvo::DecodingError;
using tulvo::RetentionPolicy;
using Count = tulvo::RetentionPolicy::Count;
using Age = tulvo::RetentionPolicy::Age;

namespace {

nlohmann::json retentionJson(const char* text)
{
    return nlohmann::json::parse(text);
}

} // namespace

TEST(RetentionPolicy, DerivesLimitsAndAgesWithNoneForTheUnboundedCases)
{
    EXPECT_EQ(tulvo::limit(Count::n100), 100);
    EXPECT_EQ(tulvo::limit(Count::n500), 500);
    EXPECT_EQ(tulvo::limit(Count::n2000), 2000);
    EXPECT_EQ(tulvo::limit(Count::unlimited), std::nullopt);

    EXPECT_EQ(tulvo::seconds(Age::d1), 86400.0);
    EXPECT_EQ(tulvo::seconds(Age::d7), 604800.0);
    EXPECT_EQ(tulvo::seconds(Age::d30), 2592000.0);
    EXPECT_EQ(tulvo::seconds(Age::d90), 7776000.0);
    EXPECT_EQ(tulvo::seconds(Age::forever), std::nullopt);

    const RetentionPolicy policy{Count::n500, Age::d30, 10};
    EXPECT_EQ(policy.limit(), 500);
    EXPECT_EQ(policy.seconds(), 2592000.0);
}

TEST(RetentionPolicy, StandardPolicyKeepsEverythingAndCodesAsStored)
{
    const RetentionPolicy standard = RetentionPolicy::standard();
    EXPECT_EQ(standard.limit(), std::nullopt);
    EXPECT_EQ(standard.seconds(), std::nullopt);
    EXPECT_EQ(standard.attachmentByteCap, 1073741824);
    EXPECT_EQ(
        nlohmann::json::parse(standard.toJson().dump()),
        retentionJson(R"({"count":{"unlimited":{}},"age":{"forever":{}},"attachmentByteCap":1073741824})"));
}

TEST(RetentionPolicy, EqualityAndHashCoverAllThreeFields)
{
    const RetentionPolicy a{Count::n100, Age::d7, 1};
    EXPECT_NE(a, (RetentionPolicy{Count::n100, Age::d7, 2}));
    EXPECT_NE(a, (RetentionPolicy{Count::n500, Age::d7, 1}));
    EXPECT_NE(a, (RetentionPolicy{Count::n100, Age::d1, 1}));

    std::unordered_set<RetentionPolicy> set;
    for (Count count : {Count::n100, Count::n500, Count::n2000, Count::unlimited}) {
        for (Age age : {Age::d1, Age::d7, Age::d30, Age::d90, Age::forever}) {
            set.insert({count, age, 5});
            set.insert({count, age, 6});
        }
    }
    EXPECT_EQ(set.size(), 40u);
    EXPECT_TRUE(set.contains(RetentionPolicy{Count::n2000, Age::d90, 6}));
}

TEST(RetentionPolicy, RoundTripsEveryCombination)
{
    for (Count count : {Count::n100, Count::n500, Count::n2000, Count::unlimited}) {
        for (Age age : {Age::d1, Age::d7, Age::d30, Age::d90, Age::forever}) {
            const RetentionPolicy policy{count, age, -42};
            auto decoded = RetentionPolicy::fromJson(nlohmann::json::parse(policy.toJson().dump()));
            ASSERT_TRUE(decoded.has_value()) << policy.toJson().dump();
            EXPECT_EQ(*decoded, policy);
        }
    }
}

TEST(RetentionPolicy, DecodesACaseFromItsOnlyCaseNameAndIgnoresOtherKeys)
{
    auto decoded = RetentionPolicy::fromJson(retentionJson(
        R"({"count":{"n500":{"ignored":1},"note":true},"age":{"d1":{}},"attachmentByteCap":7})"));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, (RetentionPolicy{Count::n500, Age::d1, 7}));
}

TEST(RetentionPolicy, RejectsMalformedStoredForms)
{
    using Kind = DecodingError::Kind;
    struct Case {
        const char* json;
        Kind kind;
        std::vector<std::string> path;
        const char* description; // checked when not null
    };
    const Case cases[] = {
        {R"({"count":{"n100":{},"n500":{}},"age":{"d7":{}},"attachmentByteCap":1})",
         Kind::typeMismatch,
         {"count"},
         "Invalid number of keys found, expected one."},
        {R"({"count":{},"age":{"d7":{}},"attachmentByteCap":1})",
         Kind::typeMismatch,
         {"count"},
         "Invalid number of keys found, expected one."},
        {R"({"count":{"n250":{}},"age":{"d7":{}},"attachmentByteCap":1})",
         Kind::typeMismatch,
         {"count"},
         "Invalid number of keys found, expected one."},
        {R"({"count":{"n100":{}},"age":{"d7":{},"forever":{}},"attachmentByteCap":1})",
         Kind::typeMismatch,
         {"age"},
         "Invalid number of keys found, expected one."},
        {R"({"count":{"n100":[]},"age":{"d7":{}},"attachmentByteCap":1})",
         Kind::typeMismatch,
         {"count", "n100"},
         nullptr},
        {R"({"count":{"n100":null},"age":{"d7":{}},"attachmentByteCap":1})",
         Kind::valueNotFound,
         {"count", "n100"},
         nullptr},
        {R"({"count":"n100","age":{"d7":{}},"attachmentByteCap":1})", Kind::typeMismatch, {"count"}, nullptr},
        {R"({"count":{"n100":{}},"age":{"d7":{}}})", Kind::keyNotFound, {}, nullptr},
        {R"({"age":{"d7":{}},"attachmentByteCap":1})", Kind::keyNotFound, {}, nullptr},
        {R"({"count":{"n100":{}},"age":{"d7":{}},"attachmentByteCap":null})",
         Kind::valueNotFound,
         {"attachmentByteCap"},
         nullptr},
        {R"({"count":{"n100":{}},"age":{"d7":{}},"attachmentByteCap":"1"})",
         Kind::typeMismatch,
         {"attachmentByteCap"},
         nullptr},
        {R"({"count":{"n100":{}},"age":{"d7":{}},"attachmentByteCap":1.5})",
         Kind::dataCorrupted,
         {"attachmentByteCap"},
         nullptr},
        {R"({"count":{"n100":{}},"age":{"d7":{}},"attachmentByteCap":9223372036854775808})",
         Kind::dataCorrupted,
         {"attachmentByteCap"},
         nullptr},
        {R"([1])", Kind::typeMismatch, {}, nullptr},
    };
    for (const Case& c : cases) {
        auto decoded = RetentionPolicy::fromJson(retentionJson(c.json));
        ASSERT_FALSE(decoded.has_value()) << c.json;
        EXPECT_EQ(decoded.error().kind, c.kind) << c.json;
        EXPECT_EQ(decoded.error().codingPath, c.path) << c.json;
        if (c.description) {
            EXPECT_EQ(decoded.error().debugDescription, c.description) << c.json;
        }
    }
}

TEST(RetentionPolicy, MapsTheSettingsChoicesAndTreatsEverythingElseAsUnbounded)
{
    struct Case {
        std::int64_t historyLimit;
        std::int64_t retentionDays;
        Count count;
        Age age;
    };
    const Case cases[] = {
        {100, 7, Count::n100, Age::d7},         {500, 30, Count::n500, Age::d30},
        {2000, 90, Count::n2000, Age::d90},     {0, 0, Count::unlimited, Age::forever},
        {1, 1, Count::unlimited, Age::forever}, {-100, 365, Count::unlimited, Age::forever},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RetentionPolicy::fromSettings(c.historyLimit, c.retentionDays),
                  (RetentionPolicy{c.count, c.age, RetentionPolicy::kDefaultAttachmentByteCap}))
            << c.historyLimit << " " << c.retentionDays;
    }
}

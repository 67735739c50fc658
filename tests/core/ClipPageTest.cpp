#include "core/ClipPage.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace tulvo {
namespace {

using Cursor = ClipPage::Cursor;
using nlohmann::json;

TEST(ClipPageCursor, EncodesAllThreeKeysInOrder)
{
    const Cursor cursor{1700000000.125, 42, 1};
    const nlohmann::ordered_json encoded = cursor.toJson();
    EXPECT_EQ(encoded.dump(), R"({"lastUsedAt":1700000000.125,"id":42,"rank":1})");
    EXPECT_EQ(Cursor::fromJson(json::parse(encoded.dump())), cursor);

    // Zero rank is written too.
    EXPECT_TRUE((Cursor{1.0, 2, 0}.toJson().contains("rank")));
}

TEST(ClipPageCursor, KeepsTimesExactly)
{
    // Keyset cursors compare the time exactly: no rounding on the way through JSON.
    const Cursor cursor{1712345678.9876543, 9007199254740993, 0};
    EXPECT_EQ(Cursor::fromJson(json::parse(cursor.toJson().dump())), cursor);
}

TEST(ClipPageCursor, MissingOrNullRankCountsAsZero)
{
    EXPECT_EQ(Cursor::fromJson(json::parse(R"({"lastUsedAt":5,"id":3})")), (Cursor{5, 3, 0}));
    EXPECT_EQ(Cursor::fromJson(json::parse(R"({"lastUsedAt":5,"id":3,"rank":null})")), (Cursor{5, 3, 0}));
}

TEST(ClipPageCursor, DecodingFailures)
{
    struct Case {
        const char* text;
        DecodingError::Kind kind;
        std::vector<std::string> path;
    };
    const Case cases[] = {
        {R"({"lastUsedAt":5})", DecodingError::Kind::keyNotFound, {}},
        {R"({"id":5})", DecodingError::Kind::keyNotFound, {}},
        {R"({"lastUsedAt":null,"id":1})", DecodingError::Kind::valueNotFound, {"lastUsedAt"}},
        {R"({"lastUsedAt":"5","id":1})", DecodingError::Kind::typeMismatch, {"lastUsedAt"}},
        {R"({"lastUsedAt":5,"id":1.5})", DecodingError::Kind::dataCorrupted, {"id"}},
        {R"({"lastUsedAt":5,"id":1,"rank":"0"})", DecodingError::Kind::typeMismatch, {"rank"}},
        {R"({"lastUsedAt":5,"id":1,"rank":99999999999})", DecodingError::Kind::dataCorrupted, {"rank"}},
        {R"([1,2,3])", DecodingError::Kind::typeMismatch, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto decoded = Cursor::fromJson(json::parse(c.text));
        ASSERT_FALSE(decoded.has_value());
        EXPECT_EQ(decoded.error().kind, c.kind);
        EXPECT_EQ(decoded.error().codingPath, c.path);
    }
}

TEST(ClipPage, EqualityCoversItemsAndCursorIncludingRank)
{
    EXPECT_NE((Cursor{5, 3, 0}), (Cursor{5, 3, 1}));

    ClipItem clip;
    clip.id = 3;
    clip.lastUsedAt = 5;
    const ClipPage page{{clip}, Cursor{5, 3, 0}};
    EXPECT_EQ(page, (ClipPage{{clip}, Cursor{5, 3, 0}}));
    EXPECT_NE(page, (ClipPage{{clip}, std::nullopt}));
    EXPECT_NE(page, (ClipPage{{}, Cursor{5, 3, 0}}));
    ClipItem renamed = clip;
    renamed.customTitle = QStringLiteral("x");
    EXPECT_NE(page, (ClipPage{{renamed}, Cursor{5, 3, 0}}));

    EXPECT_TRUE(ClipPage::empty().items.empty());
    EXPECT_FALSE(ClipPage::empty().next.has_value());
}

} // namespace
} // namespace tulvo

#include "annotation/AnnotationKind.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <vector>

namespace tulvo::annotation {
namespace annotation_kind_test {

TranslatedBlock sampleBlock()
{
    TranslatedBlock block;
    block.source = QStringLiteral("Hallo");
    block.target = QStringLiteral("Hello");
    block.targetLanguage = QStringLiteral("en");
    return block;
}

std::vector<AnnotationKind> everyKind()
{
    return {AnnotationKind::arrow(),
            AnnotationKind::line(),
            AnnotationKind::rectangle(),
            AnnotationKind::ellipse(),
            AnnotationKind::freehand(),
            AnnotationKind::highlighter(),
            AnnotationKind::text(QStringLiteral("Note")),
            AnnotationKind::stepBadge(QStringLiteral("1")),
            AnnotationKind::watermark(QString()),
            AnnotationKind::mosaic(),
            AnnotationKind::blur(),
            AnnotationKind::magnifier(),
            AnnotationKind::spotlight(),
            AnnotationKind::image(AnnotationImage(QUuid::createUuid(), "bytes", 30, 20)),
            AnnotationKind::translatedText(sampleBlock())};
}

TEST(AnnotationKindTest, OnlyMosaicBlurAndMagnifierAreRegionEffects)
{
    for (const AnnotationKind& kind : everyKind()) {
        const auto c = kind.kind();
        const bool expected = c == AnnotationKind::Case::mosaic || c == AnnotationKind::Case::blur ||
                              c == AnnotationKind::Case::magnifier;
        EXPECT_EQ(kind.isRegionEffect(), expected) << toJson(kind).dump();
    }
}

TEST(AnnotationKindTest, EqualityComparesCaseAndPayload)
{
    EXPECT_EQ(AnnotationKind::text("Note"), AnnotationKind::text("Note"));
    EXPECT_NE(AnnotationKind::text("Note"), AnnotationKind::text("note"));
    EXPECT_NE(AnnotationKind::text("1"), AnnotationKind::stepBadge("1"));
    EXPECT_EQ(AnnotationKind::text(QStringLiteral("caf\u00e9")),
              AnnotationKind::text(QStringLiteral("cafe\u0301")));
    EXPECT_EQ(hashValue(AnnotationKind::text(QStringLiteral("caf\u00e9"))),
              hashValue(AnnotationKind::text(QStringLiteral("cafe\u0301"))));

    const QUuid id = QUuid::createUuid();
    EXPECT_EQ(AnnotationKind::image(AnnotationImage(id, "one", 30, 20)),
              AnnotationKind::image(AnnotationImage(id, "two", 30, 20)));
    EXPECT_NE(AnnotationKind::image(AnnotationImage(id, "one", 30, 20)),
              AnnotationKind::image(AnnotationImage(QUuid::createUuid(), "one", 30, 20)));

    TranslatedBlock hidden = sampleBlock();
    hidden.isHidden = true;
    EXPECT_NE(AnnotationKind::translatedText(sampleBlock()), AnnotationKind::translatedText(hidden));

    const std::vector<AnnotationKind> kinds = everyKind();
    for (std::size_t i = 0; i < kinds.size(); ++i)
        for (std::size_t j = 0; j < kinds.size(); ++j)
            EXPECT_EQ(kinds[i] == kinds[j], i == j) << i << " " << j;
}

TEST(AnnotationKindJsonTest, WritesOneCaseKeyAndReadsEveryKindBack)
{
    EXPECT_EQ(toJson(AnnotationKind::arrow()), nlohmann::json::parse(R"({"arrow":{}})"));
    EXPECT_EQ(toJson(AnnotationKind::stepBadge("1")), nlohmann::json::parse(R"({"stepBadge":{"_0":"1"}})"));
    EXPECT_EQ(toJson(AnnotationKind::watermark("")), nlohmann::json::parse(R"({"watermark":{"_0":""}})"));
    for (const AnnotationKind& kind : everyKind()) {
        const nlohmann::json json = toJson(kind);
        EXPECT_EQ(json.size(), 1u);
        const auto read = kindFromJson(nlohmann::json::parse(json.dump()), {});
        ASSERT_TRUE(read.has_value()) << json.dump();
        EXPECT_EQ(*read, kind) << json.dump();
        if (const AnnotationImage* image = kind.imagePayload()) {
            EXPECT_EQ(read->imagePayload()->data(), image->data());
        }
    }
    const auto lenient = kindFromJson(nlohmann::json::parse(R"({"line":{"_0":"ignored"},"note":1})"), {});
    ASSERT_TRUE(lenient.has_value());
    EXPECT_EQ(*lenient, AnnotationKind::line());
}

TEST(AnnotationKindJsonTest, ReadingFailures)
{
    struct Case {
        const char* json;
        DecodingError::Kind kind;
        const char* description; // empty: any
    };
    const char* invalid = "Invalid number of keys found, expected one.";
    for (const Case& c : {Case{"{}", DecodingError::Kind::typeMismatch, invalid},
                          Case{R"({"arrow":{},"line":{}})", DecodingError::Kind::typeMismatch, invalid},
                          Case{R"({"circle":{}})", DecodingError::Kind::typeMismatch, invalid},
                          Case{R"({"text":{}})", DecodingError::Kind::keyNotFound, ""},
                          Case{R"({"text":{"_0":5}})", DecodingError::Kind::typeMismatch, ""},
                          Case{R"({"arrow":true})", DecodingError::Kind::typeMismatch, ""},
                          Case{R"({"image":{"_0":{"id":"x"}}})", DecodingError::Kind::dataCorrupted, ""},
                          Case{R"({"translatedText":{"_0":{}}})", DecodingError::Kind::keyNotFound, ""},
                          Case{R"("arrow")", DecodingError::Kind::typeMismatch, ""}}) {
        const auto read = kindFromJson(nlohmann::json::parse(c.json), {"kind"});
        ASSERT_FALSE(read.has_value()) << c.json;
        EXPECT_EQ(read.error().kind, c.kind) << c.json << ": " << read.error().debugDescription;
        if (*c.description) {
            EXPECT_EQ(read.error().debugDescription, c.description) << c.json;
            EXPECT_EQ(read.error().codingPath, (coding::CodingPath{"kind"})) << c.json;
        }
    }
}

} // namespace annotation_kind_test
} // namespace tulvo::annotation

#include "annotation/AnnotationElement.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <vector>

namespace tulvo::annotation {
namespace annotation_element_test {

AnnotationElement elementOf(AnnotationKind kind, Geometry geometry, double lineWidth = 4)
{
    AnnotationStyle style;
    style.lineWidth = lineWidth;
    return AnnotationElement{QUuid::createUuid(), std::move(kind), std::move(geometry), style};
}

TEST(AnnotationElementTest, DashDefaultsByKind)
{
    struct Case {
        AnnotationKind kind;
        double lineWidth;
        double dashLength;
        double gapScale;
    };
    const std::vector<Case> cases{
        {AnnotationKind::line(), 1, 40, 1.6},       {AnnotationKind::line(), 30, 40, 1.6},
        {AnnotationKind::arrow(), 4, 40, 1.6},      {AnnotationKind::freehand(), 4, 40, 1.6},
        {AnnotationKind::text("a"), 4, 36, 1.0},    {AnnotationKind::stepBadge("1"), 20, 36, 1.0},
        {AnnotationKind::rectangle(), 1, 4, 1.0},   {AnnotationKind::rectangle(), 8, 20, 1.0},
        {AnnotationKind::highlighter(), 2, 5, 1.0}, {AnnotationKind::spotlight(), -2, 4, 1.0},
    };
    for (const Case& c : cases) {
        const AnnotationElement e = elementOf(c.kind, Geometry::point({0, 0}), c.lineWidth);
        EXPECT_DOUBLE_EQ(e.defaultDashLength(), c.dashLength) << toJson(c.kind).dump() << " " << c.lineWidth;
        EXPECT_DOUBLE_EQ(e.dashGapScale(), c.gapScale) << toJson(c.kind).dump();
    }
}

TEST(AnnotationElementTest, EveryFieldCountsForEquality)
{
    const AnnotationElement e = elementOf(AnnotationKind::rectangle(), Geometry::rect(Rect(1, 2, 3, 4)));
    AnnotationElement otherId = e;
    otherId.id = QUuid::createUuid();
    AnnotationElement otherKind = e;
    otherKind.kind = AnnotationKind::ellipse();
    AnnotationElement otherGeometry = e;
    otherGeometry.geometry = Geometry::rect(Rect(1, 2, 3, 5));
    AnnotationElement otherOpacity = e;
    otherOpacity.style.opacity = 0.5;
    for (const AnnotationElement& other : {otherId, otherKind, otherGeometry, otherOpacity})
        EXPECT_NE(other, e);

    AnnotationElement same = e;
    same.geometry = Geometry::rect(Rect(4, 6, -3, -4));
    EXPECT_EQ(same, e) << "the same area stored the other way round";
    EXPECT_EQ(hashValue(same), hashValue(e));
}

TEST(AnnotationElementJsonTest, RoundTripsWithAnUpperCaseId)
{
    AnnotationStyle style;
    style.midPoints = std::vector<Point>{{5, 6}};
    style.fillColor = colors::white;
    const std::vector<AnnotationElement> elements{
        elementOf(AnnotationKind::arrow(), Geometry::segment({0, 0}, {100, 0})),
        elementOf(AnnotationKind::stepBadge("12"), Geometry::point({40, 50})),
        elementOf(AnnotationKind::freehand(), Geometry::path({{1, 1}, {2, 3}, {4, 4}})),
        AnnotationElement{QUuid::createUuid(), AnnotationKind::ellipse(), Geometry::rect(Rect(9, 9, -3, 4)),
                          style},
    };
    for (const AnnotationElement& e : elements) {
        const nlohmann::json json = toJson(e);
        const std::string id = json.at("id").get<std::string>();
        EXPECT_EQ(id.size(), 36u);
        for (const char c : id)
            EXPECT_FALSE(std::islower(static_cast<unsigned char>(c))) << id;
        const auto read = elementFromJson(nlohmann::json::parse(json.dump()), {});
        ASSERT_TRUE(read.has_value()) << json.dump();
        EXPECT_EQ(*read, e);
    }
}

TEST(AnnotationElementJsonTest, EveryMemberIsRequiredAndOthersAreIgnored)
{
    const nlohmann::json valid = toJson(elementOf(AnnotationKind::line(), Geometry::segment({0, 0}, {1, 1})));
    nlohmann::json extra = valid;
    extra["z"] = 1;
    extra["id"] = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower().toStdString();
    EXPECT_TRUE(elementFromJson(extra, {}).has_value());

    for (const char* key : {"id", "kind", "geometry", "style"}) {
        nlohmann::json without = valid;
        without.erase(key);
        const auto read = elementFromJson(without, {});
        ASSERT_FALSE(read.has_value()) << key;
        EXPECT_EQ(read.error().kind, DecodingError::Kind::keyNotFound) << key;
        EXPECT_NE(read.error().debugDescription.find(key), std::string::npos)
            << read.error().debugDescription;
    }
    nlohmann::json badId = valid;
    badId["id"] = "12345";
    ASSERT_FALSE(elementFromJson(badId, {}).has_value());
    EXPECT_EQ(elementFromJson(badId, {}).error().kind, DecodingError::Kind::dataCorrupted);

    nlohmann::json badGeometry = valid;
    badGeometry["geometry"] = nlohmann::json::object();
    const auto read = elementFromJson(badGeometry, {});
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().codingPath, (coding::CodingPath{"geometry"}));
    EXPECT_FALSE(elementFromJson(nlohmann::json::array(), {}).has_value());
}

} // namespace annotation_element_test
} // namespace tulvo::annotation

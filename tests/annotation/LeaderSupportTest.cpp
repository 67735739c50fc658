#include "annotation/LeaderSupport.h"
#include "annotation/ElementBounds.h"
#include "annotation/ElementRotation.h"
#include "annotation/SegmentCurve.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <optional>
#include <utility>
#include <vector>

namespace tulvo::annotation {
namespace leader_support_test {

// Five em dashes: 100 × 24 at size 20 in a face with Helvetica's widths.
const QString kDashes = QString(5, QChar(0x2014));

AnnotationElement element(AnnotationKind kind, Geometry geometry, AnnotationStyle style = {})
{
    return AnnotationElement{QUuid::createUuid(), std::move(kind), std::move(geometry), std::move(style)};
}

AnnotationStyle leaderStyle(double fontSize, Point tip, double curvature = 0,
                            std::optional<std::vector<Point>> midPoints = std::nullopt,
                            std::optional<double> rotation = std::nullopt)
{
    AnnotationStyle style;
    style.fontSize = fontSize;
    style.leaderTip = tip;
    style.curvature = curvature;
    style.midPoints = std::move(midPoints);
    style.rotation = rotation;
    return style;
}

void expectNear(std::optional<Point> actual, Point expected, const char* what)
{
    ASSERT_TRUE(actual.has_value()) << what;
    EXPECT_NEAR(actual->x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual->y, expected.y, 1e-9) << what;
}

TEST(LeaderSupportTest, OnlyTextsAndStepBadgesCarryLeaders)
{
    const std::vector<std::pair<AnnotationKind, bool>> cases{
        {AnnotationKind::text(QStringLiteral("a")), true},
        {AnnotationKind::stepBadge(QStringLiteral("1")), true},
        {AnnotationKind::arrow(), false},
        {AnnotationKind::line(), false},
        {AnnotationKind::rectangle(), false},
        {AnnotationKind::ellipse(), false},
        {AnnotationKind::freehand(), false},
        {AnnotationKind::highlighter(), false},
        {AnnotationKind::watermark(QStringLiteral("w")), false},
        {AnnotationKind::mosaic(), false},
        {AnnotationKind::blur(), false},
        {AnnotationKind::magnifier(), false},
        {AnnotationKind::spotlight(), false},
        {AnnotationKind::translatedText(TranslatedBlock{}), false},
    };
    for (const auto& [kind, expected] : cases)
        EXPECT_EQ(LeaderSupport::supportsLeader(kind), expected) << static_cast<int>(kind.kind());
}

TEST(LeaderSupportTest, TheTipIsTheStyleLeaderTip)
{
    AnnotationElement text = element(AnnotationKind::text(kDashes), Geometry::point({0, 0}));
    EXPECT_FALSE(LeaderSupport::tip(text).has_value());
    text.style.leaderTip = Point{300, -20};
    EXPECT_EQ(LeaderSupport::tip(text), (Point{300, -20}));
}

TEST(LeaderSupportTest, TheBodyRectangleDependsOnKindAndGeometry)
{
    AnnotationStyle size8;
    size8.fontSize = 8;
    AnnotationStyle size20;
    size20.fontSize = 20;
    AnnotationStyle size30;
    size30.fontSize = 30;
    struct Case {
        const char* what;
        AnnotationElement element;
        Rect expected;
    };
    const std::vector<Case> cases{
        {"text at a point: its measured block from the point",
         element(AnnotationKind::text(kDashes), Geometry::point({10, 20}), size20), Rect(10, 20, 100, 24)},
        {"badge with a small font: radius floored at 12",
         element(AnnotationKind::stepBadge(QStringLiteral("1")), Geometry::point({100, 100}), size8),
         Rect(88, 88, 24, 24)},
        {"badge: radius is the font size",
         element(AnnotationKind::stepBadge(QStringLiteral("1")), Geometry::point({100, 100}), size30),
         Rect(70, 70, 60, 60)},
        {"text without a point", element(AnnotationKind::text(kDashes), Geometry::rect({5, 5, 50, 50})),
         Rect()},
        {"badge without a point",
         element(AnnotationKind::stepBadge(QStringLiteral("2")), Geometry::segment({1, 2}, {30, 40})),
         Rect()},
        {"segment", element(AnnotationKind::line(), Geometry::segment({50, 10}, {10, 40})),
         Rect(10, 10, 40, 30)},
        {"rectangle stored with a negative size",
         element(AnnotationKind::rectangle(), Geometry::rect({100, 100, -40, -20})), Rect(60, 80, 40, 20)},
        {"path", element(AnnotationKind::freehand(), Geometry::path({{5, 9}, {-3, 2}, {8, 4}})),
         Rect(-3, 2, 11, 7)},
        {"empty path", element(AnnotationKind::freehand(), Geometry::path({})), Rect()},
        {"point of another kind", element(AnnotationKind::ellipse(), Geometry::point({7, 8})),
         Rect(7, 8, 0, 0)},
    };
    for (const Case& c : cases) {
        const Rect body = LeaderSupport::bodyRect(c.element);
        EXPECT_EQ(body, c.expected) << c.what;
        EXPECT_EQ(body.origin, c.expected.origin) << c.what;
        EXPECT_EQ(LeaderSupport::center(c.element), c.expected.center()) << c.what;
    }
}

TEST(LeaderSupportTest, WithoutATipThereIsNoLeaderStart)
{
    EXPECT_FALSE(LeaderSupport::leaderStart(element(AnnotationKind::text(kDashes), Geometry::point({0, 0})))
                     .has_value());
    EXPECT_FALSE(LeaderSupport::leaderStart(
                     element(AnnotationKind::stepBadge(QStringLiteral("1")), Geometry::point({0, 0})))
                     .has_value());
    EXPECT_FALSE(
        LeaderSupport::leaderStart(element(AnnotationKind::rectangle(), Geometry::rect({0, 0, 10, 10})))
            .has_value());
}

TEST(LeaderSupportTest, ABadgeLeaderStartsAtTheFirstSampleBeyondItsRadius)
{
    // Radius 12 for font size 8. The straight leader to (200, 100) is sampled every 100/48: the
    // seventh sample, 12.5 from the centre, is the first beyond 12 (a radius of 8 would take the
    // fifth, at 8.33).
    const AnnotationElement badge = element(AnnotationKind::stepBadge(QStringLiteral("1")),
                                            Geometry::point({100, 100}), leaderStyle(8, {200, 100}));
    expectNear(LeaderSupport::leaderStart(badge), {112.5, 100}, "straight");

    // A tip inside the badge: the whole leader is covered.
    const AnnotationElement covered = element(AnnotationKind::stepBadge(QStringLiteral("1")),
                                              Geometry::point({100, 100}), leaderStyle(8, {105, 100}));
    EXPECT_FALSE(LeaderSupport::leaderStart(covered).has_value());

    // A bend to the normal's side (+y for a chord to the right) leaves the badge below the chord.
    const AnnotationElement bent = element(AnnotationKind::stepBadge(QStringLiteral("1")),
                                           Geometry::point({100, 100}), leaderStyle(8, {300, 100}, 40));
    const std::optional<Point> start = LeaderSupport::leaderStart(bent);
    ASSERT_TRUE(start.has_value());
    EXPECT_GT(start->y, 100);
    EXPECT_GT(distance(*start, {100, 100}), 12);
}

TEST(LeaderSupportTest, ATextLeaderStartsOutsideItsBodyGrownByAFifthOfTheFontSize)
{
    // Body (0, 0, 100, 24), centre (50, 12), grown by 4 to x < 104. Samples every 2.5 along x.
    const AnnotationElement text =
        element(AnnotationKind::text(kDashes), Geometry::point({0, 0}), leaderStyle(20, {170, 12}));
    expectNear(LeaderSupport::leaderStart(text), {105, 12}, "to the right");

    // A straight leader whose tip lies inside the grown body: nothing is visible.
    const AnnotationElement inside =
        element(AnnotationKind::text(kDashes), Geometry::point({0, 0}), leaderStyle(20, {102, 26}));
    EXPECT_FALSE(LeaderSupport::leaderStart(inside).has_value());
}

TEST(LeaderSupportTest, ARotatedTextIsLeftInItsOwnFrameButTheStartIsOnTheCanvas)
{
    // Straight down from the centre (50, 12) to (50, 170): 158/48 per sample. Unturned, the leader
    // leaves the grown body (y < 28) at the sixth sample. Turned a quarter, the body's long side
    // lies along the leader: it leaves where the local x reaches 104, 54 below the centre, at the
    // eighteenth sample.
    const AnnotationElement upright =
        element(AnnotationKind::text(kDashes), Geometry::point({0, 0}), leaderStyle(20, {50, 170}));
    expectNear(LeaderSupport::leaderStart(upright), {50, 12 + 158.0 * 5 / 48}, "upright");

    const AnnotationElement turned = element(AnnotationKind::text(kDashes), Geometry::point({0, 0}),
                                             leaderStyle(20, {50, 170}, 0, std::nullopt, 90));
    expectNear(LeaderSupport::leaderStart(turned), {50, 12 + 158.0 * 17 / 48}, "turned");
}

TEST(LeaderSupportTest, MidPointsMakeTheLeaderASplineAndOverrideTheBend)
{
    // The spline heads down towards the mid point first, although the tip lies to the right.
    const std::vector<Point> midPoints{{100, 200}};
    const AnnotationElement straight =
        element(AnnotationKind::stepBadge(QStringLiteral("1")), Geometry::point({100, 100}),
                leaderStyle(8, {300, 100}, 0, midPoints));
    const AnnotationElement bent =
        element(AnnotationKind::stepBadge(QStringLiteral("1")), Geometry::point({100, 100}),
                leaderStyle(8, {300, 100}, -60, midPoints));
    const std::optional<Point> start = LeaderSupport::leaderStart(straight);
    ASSERT_TRUE(start.has_value());
    EXPECT_EQ(LeaderSupport::leaderStart(bent), start);
    EXPECT_GT(start->y, 110);
    EXPECT_GT(distance(*start, {100, 100}), 12);
    EXPECT_LT(distance(*start, {100, 100}), 12 + 100.0 / 12);
}

// Where the leader leaves the body as the rule reads: every sample of the leader computed into a
// list first, then the first one outside taken.
std::optional<Point> plainLeaderStart(const AnnotationElement& element)
{
    const std::optional<Point> tip = element.style.leaderTip;
    if (!tip) return std::nullopt;
    const Rect body = LeaderSupport::bodyRect(element);
    const Point c = body.center();
    const AnnotationStyle& style = element.style;
    std::vector<Point> samples;
    if (style.midPoints && !style.midPoints->empty()) {
        std::vector<Point> through{c};
        through.insert(through.end(), style.midPoints->begin(), style.midPoints->end());
        through.push_back(*tip);
        samples = SegmentCurve::splineSamples(through, 12);
    } else {
        const Point q =
            style.curvature != 0 ? SegmentCurve::control(c, *tip, style.curvature) : (c + *tip) * 0.5;
        for (int i = 0; i <= 48; ++i) {
            const double u = static_cast<double>(i) / 48;
            samples.push_back(c * ((1 - u) * (1 - u)) + q * (2 * (1 - u) * u) + *tip * (u * u));
        }
    }
    if (element.kind.kind() == AnnotationKind::Case::stepBadge) {
        for (const Point s : samples)
            if (distance(s, c) > LeaderSupport::badgeRadius(style)) return s;
        return std::nullopt;
    }
    const double margin = style.fontSize / 5;
    const std::optional<Rect> grown = body.insetBy(-margin, -margin);
    for (const Point s : samples)
        if (!grown || !grown->contains(ElementRotation::rotate(s, c, -style.rotation.value_or(0)))) return s;
    return std::nullopt;
}

TEST(LeaderSupportTest, TheLeaderStartIsTheFirstSampleOutsideAsIfEverySampleWereTaken)
{
    const std::vector<std::optional<std::vector<Point>>> bends{
        std::nullopt, std::vector<Point>{{60, 160}}, std::vector<Point>{{30, 20}, {260, -40}, {10, 15}}};
    int found = 0;
    for (const AnnotationKind& kind :
         {AnnotationKind::text(kDashes), AnnotationKind::text(QStringLiteral("A\nB")),
          AnnotationKind::stepBadge(QStringLiteral("7"))})
        for (const Point tip : {Point{240, 30}, Point{-80, -90}, Point{55, 14}, Point{0, 400}})
            for (const double curvature : {0.0, 35.0, -120.0})
                for (const auto& midPoints : bends)
                    for (const std::optional<double> rotation :
                         {std::optional<double>(), std::optional<double>(33)})
                        for (const double fontSize : {8.0, 20.0, -200.0}) {
                            const AnnotationElement callout =
                                element(kind, Geometry::point({10, 0}),
                                        leaderStyle(fontSize, tip, curvature, midPoints, rotation));
                            const std::optional<Point> expected = plainLeaderStart(callout);
                            EXPECT_EQ(LeaderSupport::leaderStart(callout), expected)
                                << tip.x << ", " << tip.y << " bend " << curvature << " size " << fontSize;
                            found += expected ? 1 : 0;
                        }
    // Both outcomes are covered: leaders that leave and leaders the body covers.
    EXPECT_GT(found, 100);
    EXPECT_LT(found, 3 * 4 * 3 * 3 * 2 * 3);
}

TEST(LeaderSupportTest, OtherKindsStartTheirLeaderAtTheirCentre)
{
    AnnotationStyle style;
    style.leaderTip = Point{500, 500};
    const AnnotationElement box = element(AnnotationKind::rectangle(), Geometry::rect({0, 0, 40, 20}), style);
    EXPECT_EQ(LeaderSupport::leaderStart(box), (Point{20, 10}));
}

} // namespace leader_support_test
} // namespace tulvo::annotation

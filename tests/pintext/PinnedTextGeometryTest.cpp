#include "pintext/PinnedTextResizeStrips.h"
#include "pintext/PinnedTextStickerMetrics.h"

#include "fakes/WidgetTestApplication.h"

#include <QFontInfo>
#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <cmath>

namespace tulvo::pinned_text_geometry_testing {

using Edge = PinnedImageResizeEdge;
namespace Metrics = PinnedTextStickerMetrics;

class PinnedTextStickerMetricsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::widgetApplication(); }
};

struct WidthCase {
    double visibleWidth;
    bool isCode;
    double width;
};

TEST_F(PinnedTextStickerMetricsTest, WidthIsAShareOfTheScreenWithinTheKindsLimits)
{
    const WidthCase cases[] = {
        {1440, false, 576}, {1920, false, 640}, {800, false, 360},
        {1440, true, 648},  {1920, true, 760},  {900, true, 480},
    };
    for (const WidthCase& c : cases) {
        const QRectF frame =
            Metrics::initialFrame(QStringLiteral("short"), c.isCode, QRectF(0, 0, c.visibleWidth, 900));
        EXPECT_DOUBLE_EQ(frame.width(), c.width) << c.visibleWidth << (c.isCode ? " code" : " prose");
    }
}

TEST_F(PinnedTextStickerMetricsTest, AnEmptyTextOpensAtTheLeastHeightCentredOnTheVisibleFrame)
{
    const QRectF visible(0, 25, 1920, 1055);
    const QRectF frame = Metrics::initialFrame(QString(), false, visible);
    EXPECT_EQ(frame.size(), QSizeF(640, Metrics::kMinimumHeight));
    EXPECT_EQ(frame.center(), visible.center());
    EXPECT_EQ(Metrics::initialFrame(QString(), true, visible).size(), QSizeF(760, Metrics::kMinimumHeight));
}

TEST_F(PinnedTextStickerMetricsTest, HeightFollowsTheWrappedTextPlusItsRoom)
{
    const QRectF visible(0, 0, 1440, 900);
    const QFont font = Metrics::font(Metrics::kProseFontSize, false);
    const double lineSpacing = QFontMetricsF(font).lineSpacing();
    // Ten short lines need more than the least height.
    const QString tenLines = QStringLiteral("line\n").repeated(9) + QStringLiteral("line");
    const QRectF frame = Metrics::initialFrame(tenLines, false, visible);
    // Lines are laid out at whole pixels: each may take up to one more than the font's spacing.
    EXPECT_NEAR(frame.height(), std::ceil(10 * lineSpacing) + Metrics::kTextRoom, 10.0);

    // One long paragraph wraps at the width less the room and grows as many lines.
    const QString paragraph = QStringLiteral("wrapping words ").repeated(80);
    const double wrapped = Metrics::wrappedHeight(paragraph, font, 576 - Metrics::kTextRoom, 1e9);
    EXPECT_GT(wrapped, 5 * lineSpacing);
    EXPECT_NEAR(Metrics::initialFrame(paragraph, false, visible).height(),
                std::ceil(wrapped) + Metrics::kTextRoom, 0.001);
}

struct CapCase {
    double visibleHeight;
    double height;
};

TEST_F(PinnedTextStickerMetricsTest, ALongTextStopsAtEightHundredOrSevenTenthsOfTheVisibleHeight)
{
    // As large as the largest text file a pin takes as text.
    const QString huge = QStringLiteral("0123456789abcdef ").repeated(262144 / 17);
    for (const CapCase& c : {CapCase{1400, 800}, CapCase{900, 630}, CapCase{600, 420}}) {
        const QRectF frame = Metrics::initialFrame(huge, true, QRectF(0, 0, 1440, c.visibleHeight));
        EXPECT_DOUBLE_EQ(frame.height(), c.height) << c.visibleHeight;
    }
}

TEST_F(PinnedTextStickerMetricsTest, MeasuringStopsOncePastTheLimit)
{
    const QFont font = Metrics::font(13, true);
    const QString manyLines = QStringLiteral("x\n").repeated(2000);
    const double lineSpacing = QFontMetricsF(font).lineSpacing();
    const double capped = Metrics::wrappedHeight(manyLines, font, 400, 100);
    EXPECT_GT(capped, 100);
    EXPECT_LT(capped, 100 + 2 * lineSpacing);
    EXPECT_NEAR(Metrics::wrappedHeight(manyLines, font, 400, 1e9), 2000 * lineSpacing, 2000.0);
}

TEST_F(PinnedTextStickerMetricsTest, CodeIsMonospacedAndProseIsNot)
{
    EXPECT_TRUE(QFontInfo(Metrics::font(13, true)).fixedPitch());
    const QFontMetricsF code(Metrics::font(13, true));
    EXPECT_DOUBLE_EQ(code.horizontalAdvance(QStringLiteral("iiii")),
                     code.horizontalAdvance(QStringLiteral("WWWW")));
    // Points are pixels here, as everywhere in the program.
    EXPECT_EQ(Metrics::font(15, false).pixelSize(), 15);
}

struct StripCase {
    QPointF point;
    std::optional<Edge> edge;
    const char* why;
};

TEST(PinnedTextResizeStripsTest, StripsAreTriedCornerLeftRightTopBottom)
{
    const QRectF bounds(0, 0, 200, 100);
    const StripCase cases[] = {
        {{197, 50}, Edge::right, "3 from the right"},
        {{197, 89}, Edge::bottomRight, "3 from the right, 11 from the bottom: the corner square first"},
        {{189, 89}, Edge::bottomRight, "11 from the right and the bottom"},
        {{187, 92}, Edge::bottom, "13 from the right, 8 from the bottom"},
        {{195, 50}, std::nullopt, "5 from the right: the scroll bar's"},
        {{5, 5}, Edge::left, "near the top-left corner"},
        {{2, 98}, Edge::left, "near the bottom-left corner"},
        {{197, 2}, Edge::right, "near the top-right corner, on the right strip"},
        {{190, 2}, Edge::top, "near the top-right corner, off the right strip"},
        {{100, 10}, Edge::top, "10 from the top, inclusive"},
        {{100, 90}, Edge::bottom, "10 from the bottom, inclusive"},
        {{100, 11}, std::nullopt, "11 from the top"},
        {{100, 50}, std::nullopt, "the middle"},
        {{-1, 50}, std::nullopt, "outside"},
        {{100, 101}, std::nullopt, "below"},
    };
    for (const StripCase& c : cases)
        EXPECT_EQ(PinnedTextResizeStrips::edge(bounds, c.point), c.edge) << c.why;
}

} // namespace tulvo::pinned_text_geometry_testing

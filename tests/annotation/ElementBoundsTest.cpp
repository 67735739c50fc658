#include "annotation/ElementBounds.h"
#include "annotation/AnnotationFonts.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>

namespace tulvo::annotation {
namespace element_bounds_test {

// A line's width in the regular face at `size`.
double lineWidth(const QString& line, double size)
{
    return QFontMetricsF(AnnotationFonts::font(AnnotationFonts::helvetica)).horizontalAdvance(line) *
           AnnotationFonts::scale(size);
}

TEST(ElementBoundsTextSizeTest, TheEmptyTextIsOneLineAsWideAsASpaceOrThreeFifthsOfTheSize)
{
    const Size empty = ElementBounds::textSize(QString(), 20);
    // A space is 5.56 wide at 20, narrower than 12.
    EXPECT_DOUBLE_EQ(empty.width, 12);
    EXPECT_DOUBLE_EQ(empty.height, ElementBounds::lineHeight(20));
    EXPECT_DOUBLE_EQ(ElementBounds::lineHeight(20), 24);
}

TEST(ElementBoundsTextSizeTest, LinesAreAQuarterLineApartAndTheWidestLineSetsTheWidth)
{
    const double h = ElementBounds::lineHeight(30);
    const Size threeLines = ElementBounds::textSize(QStringLiteral("Wide line\n\nab"), 30);
    EXPECT_DOUBLE_EQ(threeLines.height, 3 * h + 0.5 * h);
    EXPECT_DOUBLE_EQ(threeLines.width, lineWidth(QStringLiteral("Wide line"), 30));
    const Size twoLines = ElementBounds::textSize(QStringLiteral("ab\nWide line"), 30);
    EXPECT_DOUBLE_EQ(twoLines.height, 2 * h + 0.25 * h);
    EXPECT_DOUBLE_EQ(twoLines.width, threeLines.width);
}

TEST(ElementBoundsTextSizeTest, ANarrowCharacterIsAtLeastThreeFifthsOfTheSizeWide)
{
    const Size single = ElementBounds::textSize(QStringLiteral("i"), 40);
    EXPECT_GE(single.width, 24);
    EXPECT_DOUBLE_EQ(single.width, 24);
    EXPECT_DOUBLE_EQ(ElementBounds::textSize(QStringLiteral("W"), 40).width, 0.944 * 40);
}

TEST(ElementBoundsTextSizeTest, FractionalSizesMeasureInProportion)
{
    const QString text = QStringLiteral("Step two: press Save");
    const Size at20 = ElementBounds::textSize(text, 20);
    const Size at20Half = ElementBounds::textSize(text, 20.5);
    EXPECT_DOUBLE_EQ(at20Half.width, at20.width * 20.5 / 20);
    EXPECT_DOUBLE_EQ(at20Half.height, at20.height * 20.5 / 20);
    EXPECT_GT(at20Half.width, at20.width);
}

} // namespace element_bounds_test
} // namespace tulvo::annotation

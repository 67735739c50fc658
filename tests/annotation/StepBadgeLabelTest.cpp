#include "annotation/StepBadgeLabel.h"
#include "annotation/AnnotationFonts.h"

#include <gtest/gtest.h>

namespace tulvo::annotation {
namespace step_badge_label_test {

struct NextCase {
    QString previous;
    QString next;
};

TEST(StepBadgeLabelTest, NumbersAndLettersCountOnAndEverythingElseRepeats)
{
    const NextCase cases[] = {
        {"", "1"},
        {"1", "2"},
        {"9", "10"},
        {"99", "100"},
        {"007", "8"},
        {"0000000000000000000000005", "6"},
        {"9223372036854775806", "9223372036854775807"},
        {"a", "b"},
        {"Y", "Z"},
        {"z", "aa"},
        {"Z", "AA"},
        {"Az", "Ba"},
        {"az", "ba"},
        {"Zz", "AAa"},
        {"zZ", "aaA"},
        {"zz", "aaa"},
        {"3b", "3b"},
        {"-1", "-1"},
        {"+1", "+1"},
        {"A 1", "A 1"},
        {" 1", " 1"},
        {QString::fromUtf8("\u00e9"), QString::fromUtf8("\u00e9")},
        {QString::fromUtf8("e\u0301"), QString::fromUtf8("e\u0301")},
        {QString::fromUtf8("\u2460"), QString::fromUtf8("\u2460")},
        {QString::fromUtf8("\u0663"), QString::fromUtf8("\u0663")},
        {"\r\n", "\r\n"},
        // Too large for 64 bits: no successor, the badge repeats the label.
        {"99999999999999999999", "99999999999999999999"},
        {"9223372036854775807", "9223372036854775807"},
    };
    for (const NextCase& c : cases)
        EXPECT_EQ(StepBadgeLabel::next(c.previous), c.next) << c.previous.toStdString();
}

// Helvetica-Bold's digits are 0.556 of the size wide; lines are 1.2 sizes apart in the bundled face.
constexpr double kDigitWidth = 0.556;

TEST(StepBadgeLabelFontTest, EmptyLabelsAndNonPositiveRadiiKeepTheRadiusButAtLeastSix)
{
    EXPECT_DOUBLE_EQ(StepBadgeLabel::fittedFontSize(QString(), 4), 6);
    EXPECT_DOUBLE_EQ(StepBadgeLabel::fittedFontSize(QString(), 20), 20);
    EXPECT_DOUBLE_EQ(StepBadgeLabel::fittedFontSize(QStringLiteral("1"), 0), 6);
    EXPECT_DOUBLE_EQ(StepBadgeLabel::fittedFontSize(QStringLiteral("1"), -8), 6);
}

TEST(StepBadgeLabelFontTest, AShortLabelKeepsTheRadiusAndALongOneShrinksToTheRoom)
{
    // "7" at 20 is 11.12 wide and 24 high, within the 30-pixel room.
    EXPECT_DOUBLE_EQ(StepBadgeLabel::fittedFontSize(QStringLiteral("7"), 20), 20);
    // "12345" at 20 is 55.6 wide: shrunk by 30 / 55.6.
    EXPECT_NEAR(StepBadgeLabel::fittedFontSize(QStringLiteral("12345"), 20), 20 * 30 / (5 * kDigitWidth * 20),
                1e-9);
    EXPECT_DOUBLE_EQ(StepBadgeLabel::fittedFontSize(QStringLiteral("1234567890"), 20), 6) << "never below 6";
}

TEST(StepBadgeLabelFontTest, ALabelOfSeveralLinesShrinksUntilItsLinesFitTheRoom)
{
    const double lineHeightRatio = AnnotationFonts::lineMetrics(AnnotationFonts::helveticaBold).lineHeight() /
                                   AnnotationFonts::kReferencePixelSize;
    const double size = StepBadgeLabel::fittedFontSize(QStringLiteral("1\n2\n3"), 20);
    EXPECT_LT(size, 20);
    EXPECT_NEAR(3 * lineHeightRatio * size, 1.5 * 20, 1e-9);
    // Empty lines count too.
    EXPECT_DOUBLE_EQ(StepBadgeLabel::fittedFontSize(QStringLiteral("1\n\n"), 20), size);
}

} // namespace step_badge_label_test
} // namespace tulvo::annotation

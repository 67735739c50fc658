#include "annotation/TranslatedTextLayout.h"
#include "annotation/AnnotationFonts.h"

#include <gtest/gtest.h>

#include <QTextLayout>

#include <cmath>
#include <limits>
#include <optional>

namespace tulvo::annotation {
namespace translated_text_layout_test {

using TranslatedTextLayout::Fit;
using TranslatedTextLayout::Space;

const QString kSentence = QStringLiteral("The quick brown fox jumps over the lazy dog near the river bank");

Fit fitOf(const QString& text, const Rect& box, double size, const Space& space)
{
    const std::optional<Fit> result = TranslatedTextLayout::fit(text, box, size, space);
    EXPECT_TRUE(result.has_value());
    return result.value_or(Fit{});
}

TEST(TranslatedTextLayoutTest, StartingSizesFollowTheSourceLineHeight)
{
    struct Case {
        double lineHeight;
        bool isCJK;
        double size;
    };
    for (const Case c : {Case{8, false, 8}, Case{30, false, 23.4}, Case{30, true, 24.6}, Case{0, true, 8}})
        EXPECT_DOUBLE_EQ(TranslatedTextLayout::startingFontSize(c.lineHeight, c.isCJK), c.size)
            << c.lineHeight;
}

TEST(TranslatedTextLayoutTest, SpacesAreTheStandardizedBoxAndTheRoomBelowIt)
{
    const Rect box(100, 80, -40, -20); // (60, 60, 40, 20)
    EXPECT_EQ(Space::none(box), (Space{60, 80, 60, 100}));
    EXPECT_EQ(Space::below(box, 200), (Space{60, 200, 60, 100}));
    EXPECT_EQ(Space::below(box, 70), (Space{60, 80, 60, 100})) << "never above the box's own bottom";
}

TEST(TranslatedTextLayoutTest, LinesBreakAtLineFeedsAndBetweenWordsAndInsideWordsTooLongForTheLine)
{
    EXPECT_EQ(TranslatedTextLayout::lineCount(QString(), 200, 20), 0);
    EXPECT_EQ(TranslatedTextLayout::lineCount(QStringLiteral("one"), 200, 20), 1);
    EXPECT_EQ(TranslatedTextLayout::lineCount(QStringLiteral("one\ntwo\r\nthree"), 400, 20), 3);
    EXPECT_EQ(TranslatedTextLayout::lineCount(QStringLiteral("one\n\nthree"), 400, 20), 3);
    EXPECT_EQ(TranslatedTextLayout::lineCount(QStringLiteral("one\n"), 400, 20), 1)
        << "no empty line after the end";
    // "Hello" is 45.5 wide at 20 and "Hello Hello" 96.6: a text width of 80 (a box of 90) takes one word.
    EXPECT_EQ(TranslatedTextLayout::lineCount(QStringLiteral("Hello Hello"), 110, 20), 1);
    EXPECT_EQ(TranslatedTextLayout::lineCount(QStringLiteral("Hello Hello"), 90, 20), 2);
    const QString longWord = QStringLiteral("Donaudampfschifffahrtsgesellschaft");
    const auto layout = TranslatedTextLayout::typeset(longWord, 100, 20);
    ASSERT_GT(layout->lineCount(), 1);
    const double textWidth = (100 - 2 * 0.25 * 20) / AnnotationFonts::scale(20);
    for (int index = 0; index < layout->lineCount(); ++index)
        EXPECT_LE(layout->lineAt(index).naturalTextWidth(), textWidth + 1e-6) << index;
}

TEST(TranslatedTextLayoutTest, RequiredHeightIsWholeLinesWithGapsAndPadding)
{
    // Lines of 1.2 sizes, 0.18 sizes apart, rounded up, with 0.08 sizes above and below.
    EXPECT_DOUBLE_EQ(TranslatedTextLayout::requiredHeight(QStringLiteral("one"), 200, 20), 24 + 3.2);
    EXPECT_DOUBLE_EQ(TranslatedTextLayout::requiredHeight(QStringLiteral("one\ntwo\nthree"), 200, 20),
                     std::ceil(3 * 24 + 2 * 3.6) + 3.2);
    EXPECT_DOUBLE_EQ(TranslatedTextLayout::requiredHeight(QStringLiteral("one"), 200, 10.5),
                     std::ceil(12.6) + 1.68);
}

TEST(TranslatedTextLayoutTest, TypesetLinesArePitchedByLineHeightGapAndExtraSpacing)
{
    const double scale = AnnotationFonts::scale(20);
    const double ascent = AnnotationFonts::lineMetrics(TranslatedTextLayout::fontName).ascent;
    struct Case {
        double extra;
        double pitch; // image pixels
    };
    for (const Case c : {Case{0, 24 + 3.6}, Case{5, 24 + 3.6 + 5}, Case{-5, 24 + 3.6}}) {
        const auto layout = TranslatedTextLayout::typeset(QStringLiteral("a\nb\nc"), 200, 20, c.extra);
        ASSERT_EQ(layout->lineCount(), 3);
        for (int index = 0; index < 3; ++index) {
            const QTextLine line = layout->lineAt(index);
            EXPECT_NEAR((line.y() + line.ascent()) * scale, index * c.pitch + ascent * scale, 1e-9)
                << "baseline of line " << index << " with extra " << c.extra;
        }
    }
}

TEST(TranslatedTextLayoutTest, ExtraSpacingSpreadsLinesOverATallBoxUpToACap)
{
    const QString threeLines = QStringLiteral("one\ntwo\nthree");
    const double required = TranslatedTextLayout::requiredHeight(threeLines, 200, 20);
    EXPECT_DOUBLE_EQ(TranslatedTextLayout::extraLineSpacing(threeLines, 200, 20, required + 10), 5);
    EXPECT_DOUBLE_EQ(TranslatedTextLayout::extraLineSpacing(threeLines, 200, 20, required + 1), 0);
    EXPECT_DOUBLE_EQ(TranslatedTextLayout::extraLineSpacing(threeLines, 200, 20, required + 1000), 16);
    EXPECT_DOUBLE_EQ(TranslatedTextLayout::extraLineSpacing(QStringLiteral("one"), 200, 20, 500), 0);
}

TEST(TranslatedTextLayoutTest, EmptyTextsAndBoxesWithoutWidthKeepTheStandardizedBox)
{
    const Rect box(100, 80, -40, -20);
    EXPECT_EQ(fitOf(QString(), box, 14, Space::none(box)), (Fit{14, Rect(60, 60, 40, 20), false}));
    const Rect flat(10, 10, 0, 30);
    EXPECT_EQ(fitOf(kSentence, flat, 14, Space{0, 500, 0, 500}), (Fit{14, flat, false}));
}

TEST(TranslatedTextLayoutTest, AStartingSizeThatIsNoFiniteNumberHasNoFit)
{
    const Rect box(0, 0, 100, 20);
    for (const double size :
         {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
          std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(TranslatedTextLayout::fit(kSentence, box, size, Space{0, 1000, 0, 1000}), std::nullopt)
            << size;
}

TEST(TranslatedTextLayoutTest, ATextThatFitsKeepsTheSizeAndTheWholeSourceBox)
{
    const Rect box(30, 40, 300, 80);
    EXPECT_EQ(fitOf(QStringLiteral("Open the file"), box, 20, Space::none(box)), (Fit{20, box, false}));
}

TEST(TranslatedTextLayoutTest, ASmallStartingSizeGrowsToTheFloor)
{
    const Rect box(30, 40, 300, 80);
    EXPECT_EQ(fitOf(QStringLiteral("Open the file"), box, 6, Space::none(box)), (Fit{8, box, false}));
}

TEST(TranslatedTextLayoutTest, TheLargestHalfStepThatFitsWinsAndBelowTheFloorTheBoxOverflows)
{
    const Rect box(0, 0, 150, 60);
    const Fit shrunk = fitOf(kSentence, box, 20, Space::none(box));
    EXPECT_FALSE(shrunk.overflows);
    EXPECT_LT(shrunk.fontSize, 20);
    EXPECT_GE(shrunk.fontSize, 11);
    EXPECT_DOUBLE_EQ(std::fmod(20 - shrunk.fontSize, 0.5), 0);
    EXPECT_LE(TranslatedTextLayout::requiredHeight(kSentence, 150, shrunk.fontSize), 60.5);
    EXPECT_GT(TranslatedTextLayout::requiredHeight(kSentence, 150, shrunk.fontSize + 0.5), 60.5);
    EXPECT_EQ(shrunk.box, box);

    // Too long even at 11 (0.55 of 20): the text runs out of the box's own frame.
    const QString tooLong = kSentence + QStringLiteral(" ") + kSentence + QStringLiteral(" ") + kSentence;
    ASSERT_GT(TranslatedTextLayout::requiredHeight(tooLong, 150, 11), 60.5);
    EXPECT_EQ(fitOf(tooLong, box, 20, Space::none(box)), (Fit{11, box, true}));
}

TEST(TranslatedTextLayoutTest, WithRoomBelowTheBoxGrowsDownBeforeTheFontShrinks)
{
    const Rect box(0, 100, 150, 30);
    const Fit grown = fitOf(kSentence, box, 20, Space::below(box, 400));
    EXPECT_EQ(grown.fontSize, 20);
    EXPECT_FALSE(grown.overflows);
    EXPECT_EQ(grown.box, Rect(0, 100, 150, TranslatedTextLayout::requiredHeight(kSentence, 150, 20)));
}

TEST(TranslatedTextLayoutTest, AWidenedBoxEndsAtTheRoomsRightEdgeButNeverPassesItsLeftEdge)
{
    // One line of the sentence at 14 needs about 420: wider than every option but the room from
    // the left limit to the right one.
    const Rect box(300, 100, 80, 25);
    const Space room{100, 125, 250, 400};
    const Fit wide = fitOf(QStringLiteral("Save"), box, 14, room);
    EXPECT_EQ(wide, (Fit{14, box, false})) << "a text that fits needs no room";
    const Fit moved = fitOf(QStringLiteral("Save the changes"), box, 14, room);
    EXPECT_FALSE(moved.overflows);
    EXPECT_DOUBLE_EQ(moved.box.maxX(), 400);
    EXPECT_GE(moved.box.minX(), 250);
    EXPECT_LT(moved.box.minX(), 300);
    const Fit overflowing = fitOf(kSentence + kSentence, box, 14, room);
    EXPECT_TRUE(overflowing.overflows);
    EXPECT_EQ(overflowing.box, Rect(250, 100, 150, 25));
}

TEST(TranslatedTextLayoutTest, AWidthOptionOnlyHalfAPixelWiderIsNotTried)
{
    const Rect box(0, 0, 100, 20);
    struct Case {
        double maxRight;
        double lastWidth;
    };
    for (const Case c : {Case{100.5, 100}, Case{100.6, 100.6}}) {
        const Fit overflowing = fitOf(kSentence, box, 14, Space{0, 20, 0, c.maxRight});
        EXPECT_TRUE(overflowing.overflows);
        EXPECT_EQ(overflowing.box, Rect(0, 0, c.lastWidth, 20)) << c.maxRight;
    }
}

TEST(TranslatedTextLayoutTest, AtTheFloorTheBoxRisesFromTheBottomOfTheRoom)
{
    const Rect box(0, 100, 150, 20);
    const Space room{0, 120, 0, 150};
    const Fit risen = fitOf(kSentence, box, 14, room);
    const double needed = TranslatedTextLayout::requiredHeight(kSentence, 150, 8);
    ASSERT_GT(needed, 20.5);
    EXPECT_EQ(risen, (Fit{8, Rect(0, 120 - needed, 150, needed), false}));
}

} // namespace translated_text_layout_test
} // namespace tulvo::annotation

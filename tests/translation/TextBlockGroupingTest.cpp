// Text-block grouping: recognised lines filtered, sorted into reading order, gathered by distance,
// height and alignment, split at hard breaks and list items, joined, capped and indented.
//
// Lines are written in pixels of a 1024 x 1024 (or 4096 x 4096) image and turned into the
// recognizer's unit boxes; with a power-of-two size both conversions are exact, so boundary cases
// land exactly on their thresholds.

#include "translation/TextBlockGrouping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tulvo {

namespace text_block_grouping_test {

constexpr double kSide = 1024;
const QSizeF kImage(kSide, kSide);

// A line at the pixel box (x, y, width, height), origin at the top left, of an image `side` pixels
// square.
RecognizedLine line(const QString& text, double x, double y, double width, double height,
                    float confidence = 0.9f, double side = kSide)
{
    return RecognizedLine{text, QRectF(x / side, 1 - (y + height) / side, width / side, height / side),
                          confidence};
}

QStringList texts(const std::vector<TextBlock>& blocks)
{
    QStringList result;
    for (const auto& block : blocks)
        result.push_back(block.text);
    return result;
}

TextBlock blockAt(double x, double lineHeight)
{
    TextBlock block;
    block.pixelBox = QRectF(x, 0, 100, lineHeight);
    block.lineHeight = lineHeight;
    return block;
}

} // namespace text_block_grouping_test

using namespace text_block_grouping_test;

TEST(TextBlockGrouping, PixelBoxTurnsUnitBoxesUpsideDown)
{
    EXPECT_EQ(TextBlockGrouping::pixelBox(QRectF(0.25, 0.5, 0.5, 0.25), QSizeF(400, 200)),
              QRectF(100, 50, 200, 50));
    // A box of negative size is standardized.
    EXPECT_EQ(TextBlockGrouping::pixelBox(QRectF(0.75, 0.75, -0.5, -0.25), QSizeF(400, 200)),
              QRectF(100, 50, 200, 50));
}

TEST(TextBlockGrouping, ImageWithoutAreaGivesNoBlocks)
{
    const std::vector<RecognizedLine> lines{line(u"Hello"_qs, 10, 10, 100, 20)};
    for (const QSizeF& size : {QSizeF(0, 100), QSizeF(100, 0), QSizeF(-5, 100),
                               QSizeF(std::numeric_limits<double>::quiet_NaN(), 100)})
        EXPECT_TRUE(TextBlockGrouping::group(lines, size).empty()) << size.width() << "x" << size.height();
}

TEST(TextBlockGrouping, DropsDoubtfulBlankAndFlatLines)
{
    const float threshold = TextBlockGrouping::Tolerances().minConfidence;
    const std::vector<RecognizedLine> lines{
        line(u"kept"_qs, 10, 10, 100, 20, threshold),
        line(u"doubtful"_qs, 10, 100, 100, 20, std::nextafter(threshold, 0.0f)),
        line(u"unknown"_qs, 10, 200, 100, 20, std::numeric_limits<float>::quiet_NaN()),
        line(u" \t\u00A0 "_qs, 10, 300, 100, 20),
        line(u"flat"_qs, 10, 400, 100, 0),
        line(u"thin"_qs, 10, 500, 0, 20),
    };
    const auto blocks = TextBlockGrouping::group(lines, kImage);
    EXPECT_EQ(texts(blocks), QStringList{u"kept"_qs});
}

TEST(TextBlockGrouping, BuildsBlocksFromTheirLines)
{
    const std::vector<RecognizedLine> lines{line(u"second line"_qs, 100, 125, 180, 22, 0.5f),
                                            line(u"first line"_qs, 100, 100, 200, 20, 0.8f),
                                            line(u"third"_qs, 100, 150, 60, 18, 0.9f)};
    const auto blocks = TextBlockGrouping::group(lines, kImage);
    ASSERT_EQ(blocks.size(), 1u);
    const TextBlock& block = blocks.front();
    EXPECT_EQ(block.text, u"first line second line third"_qs);
    EXPECT_EQ(block.lines, (std::vector<RecognizedLine>{lines[1], lines[0], lines[2]}));
    EXPECT_EQ(block.pixelBox, QRectF(100, 100, 200, 68));
    EXPECT_DOUBLE_EQ(block.lineHeight, 20);
    EXPECT_FLOAT_EQ(block.confidence, 0.5f);
    EXPECT_EQ(block.marker, std::nullopt);
    EXPECT_EQ(block.indentLevel, 0);
}

TEST(TextBlockGrouping, ReadsRowsLeftToRightAndTopToBottom)
{
    // The right-hand line's top is 8 pixels lower, within half a line height: the same row.
    const std::vector<RecognizedLine> lines{line(u"bottom"_qs, 10, 300, 100, 20),
                                            line(u"right"_qs, 500, 108, 100, 20),
                                            line(u"left"_qs, 10, 100, 100, 20)};
    EXPECT_EQ(texts(TextBlockGrouping::group(lines, kImage)),
              (QStringList{u"left"_qs, u"right"_qs, u"bottom"_qs}));
}

TEST(TextBlockGrouping, LinesSideBySideFormTwoColumns)
{
    const std::vector<RecognizedLine> lines{line(u"one"_qs, 10, 100, 100, 20),
                                            line(u"two"_qs, 300, 100, 100, 20)};
    EXPECT_EQ(texts(TextBlockGrouping::group(lines, kImage)), (QStringList{u"one"_qs, u"two"_qs}));
}

struct JoinCase {
    const char* name;
    RecognizedLine candidate;
    bool joins;
};

class TextBlockGroupingJoin : public ::testing::TestWithParam<JoinCase> {};

// Against a block of one line at (100, 100, 200, 20): its bottom is at 120 and its line height 20.
TEST_P(TextBlockGroupingJoin, JoinsOnlyWithinTheTolerances)
{
    const JoinCase& c = GetParam();
    const std::vector<RecognizedLine> lines{line(u"top"_qs, 100, 100, 200, 20), c.candidate};
    const auto blocks = TextBlockGrouping::group(lines, kImage);
    EXPECT_EQ(blocks.size(), c.joins ? 1u : 2u) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextBlockGroupingJoin,
    ::testing::Values(JoinCase{"half a line below", line(u"x"_qs, 100, 130, 200, 20), true},
                      JoinCase{"exactly 0.6 lines below", line(u"x"_qs, 100, 132, 200, 20), false},
                      JoinCase{"touching", line(u"x"_qs, 100, 120, 200, 20), true},
                      JoinCase{"reaching up 0.3 lines", line(u"x"_qs, 100, 114, 200, 20), true},
                      JoinCase{"reaching up exactly 0.35 lines", line(u"x"_qs, 100, 113, 200, 20), false},
                      JoinCase{"1.4 times as tall", line(u"x"_qs, 100, 125, 200, 28), true},
                      JoinCase{"1.5 times as tall", line(u"x"_qs, 100, 125, 200, 30), false},
                      JoinCase{"0.7 times as tall", line(u"x"_qs, 100, 125, 200, 14), true},
                      JoinCase{"0.65 times as tall", line(u"x"_qs, 100, 125, 200, 13), false},
                      JoinCase{"centred, overlapping wholly", line(u"x"_qs, 150, 125, 100, 20), true},
                      JoinCase{"off to the right, overlapping a tenth", line(u"x"_qs, 280, 125, 200, 20),
                               false}));

TEST(TextBlockGrouping, LeftEdgesLineUpWithinOneAndAHalfCharacters)
{
    // A narrow line under a wider one, not overlapping it: only the left edges can line them up
    // (1.5 characters of 0.7 line heights: 21 pixels).
    const auto top = line(u"top"_qs, 121, 100, 100, 20);
    EXPECT_EQ(TextBlockGrouping::group({top, line(u"x"_qs, 101, 125, 10, 20)}, kImage).size(), 1u);
    EXPECT_EQ(TextBlockGrouping::group({top, line(u"x"_qs, 99, 125, 10, 20)}, kImage).size(), 2u);
}

TEST(TextBlockGrouping, LineJoinsTheNearestBlockAndOnATieTheOlder)
{
    // Two blocks in one row; the line below passes the test for both.
    const auto older = line(u"older"_qs, 0, 100, 200, 20);
    const auto lower = line(u"newer"_qs, 150, 105, 200, 20);
    const auto candidate = line(u"line"_qs, 150, 128, 60, 20);
    EXPECT_EQ(texts(TextBlockGrouping::group({older, lower, candidate}, kImage)),
              (QStringList{u"older"_qs, u"newer line"_qs}));

    const auto level = line(u"newer"_qs, 150, 100, 200, 20);
    EXPECT_EQ(texts(TextBlockGrouping::group({older, level, candidate}, kImage)),
              (QStringList{u"older line"_qs, u"newer"_qs}));
}

TEST(TextBlockGrouping, RaggedBlocksBreakAfterShortLines)
{
    // Three labels lined up at the left, the last the widest: every break follows a short line.
    EXPECT_EQ(texts(TextBlockGrouping::group({line(u"Name"_qs, 100, 100, 100, 20),
                                              line(u"Address"_qs, 100, 125, 120, 20),
                                              line(u"Telephone number"_qs, 100, 150, 200, 20)},
                                             kImage)),
              (QStringList{u"Name"_qs, u"Address"_qs, u"Telephone number"_qs}));
    // The widest first: nothing breaks after it.
    EXPECT_EQ(texts(TextBlockGrouping::group({line(u"Telephone number"_qs, 100, 100, 200, 20),
                                              line(u"Name"_qs, 100, 125, 100, 20),
                                              line(u"Address"_qs, 100, 150, 120, 20)},
                                             kImage)),
              (QStringList{u"Telephone number Name"_qs, u"Address"_qs}));
}

TEST(TextBlockGrouping, FlowingParagraphStaysOneBlock)
{
    EXPECT_EQ(texts(TextBlockGrouping::group({line(u"A paragraph whose exam-"_qs, 100, 100, 200, 20),
                                              line(u"ple runs over Three-"_qs, 100, 125, 196, 20),
                                              line(u"Lines."_qs, 100, 150, 50, 20)},
                                             kImage)),
              QStringList{u"A paragraph whose example runs over Three- Lines."_qs});
}

TEST(TextBlockGrouping, ListItemsStartBlocksAndKeepTheirMarker)
{
    const QString bullet = QStringLiteral("\u2022");
    const std::vector<RecognizedLine> lines{line(bullet + u" one"_qs, 100, 100, 200, 20),
                                            line(bullet + u" two"_qs, 100, 125, 200, 20)};
    const auto blocks = TextBlockGrouping::group(lines, kImage);
    ASSERT_EQ(blocks.size(), 2u);
    for (const auto& block : blocks)
        EXPECT_EQ(block.marker, bullet);
    EXPECT_EQ(blocks[0].text, bullet + u" one"_qs);
    EXPECT_EQ(blocks[1].translatableText(), u"two"_qs);

    TextBlockGrouping::Tolerances plain;
    plain.listMarkersStartBlocks = false;
    const auto merged = TextBlockGrouping::group(lines, kImage, plain);
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0].text, bullet + u" one "_qs + bullet + u" two"_qs);
    EXPECT_EQ(merged[0].marker, std::nullopt);
}

TEST(TextBlockGrouping, KeepsTheLargestBlocksBeyondTheCap)
{
    constexpr double side = 4096;
    std::vector<RecognizedLine> lines;
    QStringList expected;
    for (int i = 0; i < 65; ++i) {
        // One line per row, 40 pixels apart (too far to join); line 30 is the smallest.
        const double width = i == 30 ? 50 : 100 + i;
        lines.push_back(line(QString::number(i), 10, 40.0 * i, width, 20, 0.9f, side));
        if (i != 30) expected.push_back(QString::number(i));
    }
    std::reverse(lines.begin(), lines.end());
    EXPECT_EQ(texts(TextBlockGrouping::group(lines, QSizeF(side, side))), expected);

    TextBlockGrouping::Tolerances none;
    none.maxBlocks = 0;
    EXPECT_TRUE(TextBlockGrouping::group(lines, QSizeF(side, side), none).empty());
}

TEST(TextBlockGrouping, IndentLevelsCountStepsFromTheLeftmostBlock)
{
    const auto blocks =
        TextBlockGrouping::withIndentLevels({blockAt(10, 20), blockAt(50, 20), blockAt(16, 20),
                                             blockAt(2010, 20), blockAt(-2, 1), blockAt(-5, 1)});
    std::vector<int> levels;
    for (const auto& block : blocks)
        levels.push_back(block.indentLevel);
    // Relative to -5: 15/12 -> 1, 55/12 -> 5, 21/12 -> 2 (1.75), far right -> 6; a line height of one
    // pixel indents by whole pixels (3), not by 0.6 of a pixel; the leftmost is 0.
    EXPECT_EQ(levels, (std::vector<int>{1, 5, 2, 6, 3, 0}));

    const auto pair = TextBlockGrouping::withIndentLevels({blockAt(0, 20), blockAt(40, 20), blockAt(6, 20)});
    // Two line heights is 3.33 steps; half a step rounds up.
    EXPECT_EQ(pair[1].indentLevel, 3);
    EXPECT_EQ(pair[2].indentLevel, 1);
    EXPECT_TRUE(TextBlockGrouping::withIndentLevels({}).empty());
}

TEST(TextBlockGrouping, JoinsLineTexts)
{
    const struct {
        QStringList texts;
        QString joined;
    } cases[] = {
        {{u"  Hello\t"_qs, u" "_qs, u"world "_qs}, u"Hello world"_qs},
        {{u"exam-"_qs, u"ple"_qs}, u"example"_qs},
        {{u"Three-"_qs, u"Lines"_qs}, u"Three- Lines"_qs},
        {{u"dash\u2013"_qs, u"ple"_qs}, u"dash\u2013 ple"_qs},
        {{u"co-"_qs, u"\u00E9t\u00E9"_qs}, u"co\u00E9t\u00E9"_qs},
        {{u"\u65E5\u672C\u8A9E"_qs, u"\u30C6\u30AD\u30B9\u30C8"_qs},
         u"\u65E5\u672C\u8A9E\u30C6\u30AD\u30B9\u30C8"_qs},
        {{u"\u4E2D\u6587"_qs, u"Latin"_qs}, u"\u4E2D\u6587Latin"_qs},
        {{u"Latin"_qs, u"\uD55C\uAD6D\uC5B4"_qs}, u"Latin\uD55C\uAD6D\uC5B4"_qs},
        {{u"ends-"_qs, u"\u4E2D"_qs}, u"ends-\u4E2D"_qs},
        {{}, QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextBlockGrouping::join(c.texts), c.joined) << c.texts.join(u'|').toStdString();
}

TEST(TextBlockGrouping, TellsCJKText)
{
    EXPECT_TRUE(TextBlockGrouping::isCJK(u"\u3001"_qs));
    EXPECT_TRUE(TextBlockGrouping::isCJK(u"\U00020000"_qs));
    EXPECT_TRUE(TextBlockGrouping::isCJK(u"\uAC00"_qs));
    EXPECT_FALSE(TextBlockGrouping::isCJK(u"a"_qs));
    EXPECT_FALSE(TextBlockGrouping::isCJK(u"\u2E80"_qs));

    EXPECT_FALSE(TextBlockGrouping::isPredominantlyCJK(u"123 - 456!"_qs));
    EXPECT_FALSE(TextBlockGrouping::isPredominantlyCJK(QString()));
    EXPECT_TRUE(TextBlockGrouping::isPredominantlyCJK(u"ab\u4E2D\u6587"_qs));
    EXPECT_FALSE(TextBlockGrouping::isPredominantlyCJK(u"abc\u4E2D\u6587"_qs));
    EXPECT_TRUE(TextBlockGrouping::isPredominantlyCJK(u"\u3053\u3093\u306B\u3061\u306F OK"_qs));
}

TEST(TextBlockGrouping, TranslatableTextLeavesOutOnlyTheBlocksOwnMarker)
{
    TextBlock item;
    item.text = u"1. Intro"_qs;
    item.marker = u"1."_qs;
    EXPECT_EQ(item.translatableText(), u"Intro"_qs);
    item.marker = u"2."_qs;
    EXPECT_EQ(item.translatableText(), u"1. Intro"_qs);
    item.marker.reset();
    EXPECT_EQ(item.translatableText(), u"1. Intro"_qs);
}

} // namespace tulvo

// Runs of blocks that continue one another, their boxes, and blocks rendered as one text with
// paragraph gaps, indents, list markers and translations.

#include "translation/TextBlockRuns.h"

#include <gtest/gtest.h>

namespace tulvo {

namespace text_block_runs_test {

TextBlock block(QRectF box, double lineHeight, QString text = u"text"_qs)
{
    TextBlock result;
    result.text = std::move(text);
    result.pixelBox = box;
    result.lineHeight = lineHeight;
    result.confidence = 1;
    return result;
}

} // namespace text_block_runs_test

using namespace text_block_runs_test;

struct RunCase {
    const char* name;
    TextBlock next;
    bool continues;
};

class TextBlockRunsContinuation : public ::testing::TestWithParam<RunCase> {};

// After a block at (100, 100, 200, 40) with line height 20: its bottom is at 140.
TEST_P(TextBlockRunsContinuation, ContinuesOnlyWithinTheTolerances)
{
    const RunCase& c = GetParam();
    const std::vector<TextBlock> blocks{block(QRectF(100, 100, 200, 40), 20), c.next};
    const auto expected =
        c.continues ? std::vector<TextBlockRuns::Run>{{0, 1}} : std::vector<TextBlockRuns::Run>{{0}, {1}};
    EXPECT_EQ(TextBlockRuns::group(blocks), expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextBlockRunsContinuation,
    ::testing::Values(RunCase{"gap of exactly 0.9 lines", block(QRectF(100, 158, 200, 20), 20), true},
                      RunCase{"gap a little over 0.9 lines", block(QRectF(100, 158.5, 200, 20), 20), false},
                      RunCase{"overlapping by half a line", block(QRectF(100, 130, 200, 20), 20), true},
                      RunCase{"overlapping by more", block(QRectF(100, 129, 200, 20), 20), false},
                      RunCase{"another column", block(QRectF(240, 150, 200, 20), 20), false},
                      RunCase{"1.35 times the line height", block(QRectF(100, 150, 200, 27), 27), true},
                      RunCase{"a little more than 1.35 times", block(QRectF(100, 150, 200, 27.2), 27.2),
                              false},
                      RunCase{"indented by 0.75 lines", block(QRectF(115, 150, 185, 20), 20), true},
                      RunCase{"indented by more", block(QRectF(116, 150, 184, 20), 20), false},
                      RunCase{"no line height", block(QRectF(100, 150, 200, 20), 0), false},
                      RunCase{"box stored upside down", block(QRectF(100, 170, 200, -20), 20), true}));

TEST(TextBlockRuns, PartitionsTheBlocksInOrder)
{
    EXPECT_TRUE(TextBlockRuns::group({}).empty());
    EXPECT_EQ(TextBlockRuns::group({block(QRectF(0, 0, 10, 10), 0)}), std::vector<TextBlockRuns::Run>{{0}});
    const std::vector<TextBlock> blocks{
        block(QRectF(100, 100, 200, 20), 20), block(QRectF(100, 125, 200, 20), 20),
        block(QRectF(100, 400, 200, 20), 20), block(QRectF(100, 425, 200, 20), 20),
        block(QRectF(100, 450, 200, 20), 20)};
    EXPECT_EQ(TextBlockRuns::group(blocks), (std::vector<TextBlockRuns::Run>{{0, 1}, {2, 3, 4}}));
}

TEST(TextBlockRuns, BoxUnitesTheRunsBlocks)
{
    const std::vector<TextBlock> blocks{block(QRectF(100, 100, 200, 20), 20),
                                        block(QRectF(90, 150, 100, -25), 20),
                                        block(QRectF(500, 500, 0, 0), 20)};
    EXPECT_TRUE(TextBlockRuns::box({}, blocks).isNull());
    EXPECT_EQ(TextBlockRuns::box({1}, blocks), QRectF(90, 125, 100, 25));
    EXPECT_EQ(TextBlockRuns::box({0, 1}, blocks), QRectF(90, 100, 210, 50));
    // A block without area still counts.
    EXPECT_EQ(TextBlockRuns::box({0, 2}, blocks), QRectF(100, 100, 400, 400));
}

TEST(TextBlockLayoutText, RendersParagraphsIndentsAndMarkers)
{
    auto item = block(QRectF(100, 100, 200, 20), 20, u"1. Intro"_qs);
    item.marker = u"1."_qs;
    auto indented = block(QRectF(124, 120, 100, 20), 20, u"nested"_qs);
    indented.indentLevel = 2;
    // 27 pixels below: exactly 1.35 line heights, no blank line.
    auto close = block(QRectF(100, 167, 200, 20), 20, u"close"_qs);
    // A little more: one blank line, never more.
    auto far = block(QRectF(100, 214.5, 200, 20), 20, u"far"_qs);
    auto distant = block(QRectF(100, 900, 200, 20), 20, u"distant"_qs);

    EXPECT_EQ(TextBlockLayoutText::render({}), QString());
    EXPECT_EQ(TextBlockLayoutText::render({close}), u"close"_qs);
    EXPECT_EQ(TextBlockLayoutText::render({item, indented, close, far, distant}),
              u"1. Intro\n    nested\nclose\n\nfar\n\ndistant"_qs);
}

TEST(TextBlockLayoutText, RendersTranslationsInTheBodiesPlaces)
{
    auto numbered = block(QRectF(100, 100, 200, 20), 20, u"1. Intro"_qs);
    numbered.marker = u"1."_qs;
    auto ideographic = block(QRectF(100, 120, 200, 20), 20, u"\u4E09\u3001\u6587"_qs);
    ideographic.marker = u"\u4E09\u3001"_qs;
    // Its marker no longer begins its text: the whole text follows the marker.
    auto stale = block(QRectF(100, 140, 200, 20), 20, u"Intro"_qs);
    stale.marker = u"2."_qs;
    const std::vector<TextBlock> blocks{numbered, ideographic, stale};

    EXPECT_EQ(TextBlockLayoutText::render(blocks), u"1. Intro\n\u4E09\u3001\u6587\n2. Intro"_qs);
    EXPECT_EQ(TextBlockLayoutText::render(blocks, {u" x "_qs, u"y"_qs}),
              u"1.  x \n\u4E09\u3001y\n2. Intro"_qs);
    EXPECT_EQ(TextBlockLayoutText::render(blocks, {u"a"_qs, u"b"_qs, u"c"_qs, u"ignored"_qs}),
              u"1. a\n\u4E09\u3001b\n2. c"_qs);
}

TEST(TextBlockLayoutText, ReadyTextBlocksCountTheirGapsInPixels)
{
    // Line height 0: the threshold is 1.35 pixels.
    const auto first = block(QRectF(0, 0, 0, 0), 0, u"a"_qs);
    EXPECT_EQ(TextBlockLayoutText::render({first, block(QRectF(0, 1.35, 0, 0), 0, u"b"_qs)}), u"a\nb"_qs);
    EXPECT_EQ(TextBlockLayoutText::render({first, block(QRectF(0, 1.5, 0, 0), 0, u"b"_qs)}), u"a\n\nb"_qs);
}

} // namespace tulvo

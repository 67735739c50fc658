#include "scrollstitch/ScrollOverlap.h"

#include "ScrollTestPatches.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tulvo;

namespace scrolloverlaptest {

// `patch` with offsets[x] added to every value of column x.
ScrollPatch withColumnOffsets(const ScrollPatch& patch, const std::vector<float>& offsets)
{
    return scrolltest::patchOf(patch.width, patch.height,
                               [&](std::int64_t x, std::int64_t y) { return patch.row(y)[x] + offsets[x]; });
}

// A patch whose column block k (of `blockWidth` columns) is f_k(block of `base`).
ScrollPatch perBlock(const ScrollPatch& base, std::int64_t blockWidth,
                     const std::vector<std::function<float(float)>>& transforms)
{
    return scrolltest::patchOf(base.width, base.height, [&](std::int64_t x, std::int64_t y) {
        return transforms[static_cast<std::size_t>(x / blockWidth)](base.row(y)[x]);
    });
}

const std::function<float(float)> kSame = [](float v) { return v; };
const std::function<float(float)> kInverted = [](float v) { return 255.0f - v; };
const std::function<float(float)> kFlat = [](float) { return 90.0f; };
// Values 100..106: a spread under 5 gray levels counts as flat.
const std::function<float(float)> kFaint = [](float v) { return 100.0f + v / 255.0f * 6.0f; };

} // namespace scrolloverlaptest

TEST(ScrollOverlap, BlockProfileNeedsSixteenRowsAndSixTexturedOnes)
{
    const ScrollPatch doc = scrolltest::randomPatch(8, 80, 30);
    const std::vector<float> textured(40, 1.0f);
    const ScrollPatch prev = scrolltest::rowsOf(doc, 0, 40);
    struct Case {
        const char* name;
        std::int64_t delta;
        std::int64_t top;
        std::int64_t bottom;
        std::vector<float> texture;
        bool expected;
    };
    std::vector<float> fiveTextured(40, 0.0f);
    std::fill_n(fiveTextured.begin(), 5, 1.0f);
    std::vector<float> sixTextured = fiveTextured;
    sixTextured[5] = 1.0f;
    const Case cases[] = {
        {"16 rows", 0, 0, 16, textured, true},
        {"15 rows", 0, 0, 15, textured, false},
        {"20 rows less a shift of 5", 5, 0, 20, textured, false},
        {"20 rows less a shift of 4", 4, 0, 20, textured, true},
        {"20 rows less a shift of -5", -5, 0, 20, textured, false},
        {"5 textured rows", 0, 0, 16, fiveTextured, false},
        {"6 textured rows", 0, 0, 16, sixTextured, true},
        {"a texture array too short for the region", 0, 0, 16, std::vector<float>(5, 1.0f), false},
    };
    for (const Case& c : cases) {
        const ScrollPatch next = scrolltest::rowsOf(doc, std::max<std::int64_t>(0, c.delta), 40);
        EXPECT_EQ(
            ScrollOverlap::blockProfile(next, prev, c.delta, c.top, c.bottom, c.texture, 0.5f, 4).has_value(),
            c.expected)
            << c.name;
    }
}

TEST(ScrollOverlap, BlockProfileAndTrimmedScoreAverageEachBlock)
{
    // prev = the same content moved by d = 3, plus 1, 2, ... 8 gray levels in columns 0 .. 7.
    const ScrollPatch doc = scrolltest::randomPatch(8, 80, 31);
    const ScrollPatch prev =
        scrolloverlaptest::withColumnOffsets(scrolltest::rowsOf(doc, 0, 50), {1, 2, 3, 4, 5, 6, 7, 8});
    const ScrollPatch next = scrolltest::rowsOf(doc, 3, 50);
    std::vector<float> texture(50, 1.0f);
    // Untextured rows are left out; here they would not change the values anyway.
    texture[20] = 0.0f;

    const auto eight = ScrollOverlap::blockProfile(next, prev, 3, 0, 50, texture, 0.5f, 8);
    ASSERT_TRUE(eight);
    EXPECT_EQ(*eight, (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8}));
    const auto four = ScrollOverlap::blockProfile(next, prev, 3, 0, 50, texture, 0.5f, 4);
    ASSERT_TRUE(four);
    EXPECT_EQ(*four, (std::vector<double>{1.5, 3.5, 5.5, 7.5}));
    // 3 blocks of 8 columns: width 2, 4 blocks (more than asked).
    EXPECT_EQ(ScrollOverlap::blockProfile(next, prev, 3, 0, 50, texture, 0.5f, 3)->size(), 4u);

    struct Case {
        std::int64_t blocks;
        double expected;
    };
    const Case cases[] = {
        {8, 3.5}, // keep 6 of 8: (1 + ... + 6) / 6
        {1, 4.5}, // one block: its value
        {2, 2.5}, // keep 1 of 2: the lower
        {4, 3.5}, // keep 3 of 4: (1.5 + 3.5 + 5.5) / 3
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(
            ScrollOverlap::trimmedScore(next, prev, 3, 0, 50, texture, 0.5f, c.blocks).value_or(-1),
            c.expected)
            << c.blocks << " blocks";
    EXPECT_FALSE(ScrollOverlap::trimmedScore(next, prev, 3, 0, 15, texture, 0.5f, 8));
}

TEST(ScrollOverlap, DenseScoresOnePerDisplacement)
{
    const ScrollPatch doc = scrolltest::randomPatch(12, 80, 32);
    const ScrollPatch prev = scrolltest::rowsOf(doc, 0, 30);
    const ScrollPatch next = scrolltest::rowsOf(doc, 1, 30); // moved up by 1
    const std::vector<float> texture(30, 1.0f);

    const auto scores = ScrollOverlap::denseScores(next, prev, {-2, 2}, 0, 30, texture, 0.5f, 1);
    ASSERT_EQ(scores.size(), 5u);
    for (const auto& score : scores)
        EXPECT_TRUE(score);
    EXPECT_EQ(scores[3], 0.0);
    EXPECT_GT(*scores[2], 50.0);

    // At least 29 rows must stay in the region: only |d| <= 1 keeps them.
    const auto strict = ScrollOverlap::denseScores(next, prev, {-2, 2}, 0, 30, texture, 0.5f, 29);
    const std::vector<bool> present = {false, true, true, true, false};
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(strict[i].has_value(), present[i]) << i;

    // Flat rows do not count: with 10 textured rows, 10 rows are the most any displacement has.
    std::vector<float> sparse(30, 0.0f);
    std::fill_n(sparse.begin() + 10, 10, 1.0f);
    const auto fewRows = ScrollOverlap::denseScores(next, prev, {-2, 2}, 0, 30, sparse, 0.5f, 11);
    EXPECT_EQ(fewRows, (std::vector<std::optional<double>>(5)));
    // Region 10..30: displacements -2 and 2 each lose 2 of its 20 rows to the region's edges.
    const auto inner = ScrollOverlap::denseScores(next, prev, {-2, 2}, 10, 30, texture, 0.5f, 19);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(inner[i].has_value(), present[i]) << i;
    EXPECT_TRUE(ScrollOverlap::denseScores(next, prev, {2, 1}, 0, 30, texture, 0.5f, 1).empty());
}

TEST(ScrollOverlap, JointScoresAverageTheBlocksSomeCandidateFits)
{
    const std::vector<std::vector<double>> profiles = {{1, 5, 9}, {2, 1, 9}};
    const double largest = std::numeric_limits<double>::max();
    struct Case {
        double tau;
        std::set<std::int64_t> excluding;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {2, {}, {3, 1.5}},              // blocks 0 and 1
        {2, {0}, {5, 1}},               // block 1 only
        {0.5, {1}, {largest, largest}}, // nothing fits
        {9, {}, {5, 4}},                // every block
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScrollOverlap::jointScores(profiles, c.tau, c.excluding), c.expected) << "tau " << c.tau;
    EXPECT_TRUE(ScrollOverlap::jointScores({}, 2, {}).empty());
}

TEST(ScrollOverlap, FixedBlocksTolerateAFewChangedRows)
{
    // Four blocks of 2 columns. Block 0 stays in place but changes in `changed` rows; block 1 stays
    // and is flat; block 2 scrolls; block 3 stays unchanged.
    struct Case {
        std::int64_t rows;
        std::int64_t changed;
        std::set<std::int64_t> expected;
    };
    const Case cases[] = {
        {100, 1, {0, 3}}, {100, 2, {3}}, {400, 2, {0, 3}}, {400, 3, {3}}, {199, 1, {0, 3}}, {200, 1, {0, 3}},
    };
    for (const Case& c : cases) {
        const ScrollPatch doc = scrolltest::randomPatch(8, c.rows + 10, 33);
        const ScrollPatch prev = scrolltest::patchOf(8, c.rows, [&](std::int64_t x, std::int64_t y) {
            return x >= 2 && x < 4 ? 70.0f : doc.row(y)[x];
        });
        const ScrollPatch next = scrolltest::patchOf(8, c.rows, [&](std::int64_t x, std::int64_t y) {
            if (x < 2 && y < c.changed) return 255.0f - doc.row(y)[x];
            if (x >= 4 && x < 6) return doc.row(y + 7)[x];
            return prev.row(y)[x];
        });
        EXPECT_EQ(ScrollOverlap::fixedBlocks(next, prev, 0, c.rows, 4, 4.0f, 5.0f), c.expected)
            << c.rows << " rows, " << c.changed << " changed";
    }
    const ScrollPatch a = scrolltest::randomPatch(8, 20, 34);
    EXPECT_TRUE(ScrollOverlap::fixedBlocks(a, a, 10, 10, 4, 4.0f, 5.0f).empty());
    EXPECT_TRUE(
        ScrollOverlap::fixedBlocks(a, scrolltest::randomPatch(9, 20, 34), 0, 20, 4, 4.0f, 5.0f).empty());
}

TEST(ScrollOverlap, BlockPearsonTakesTheMedianOfTexturedBlocks)
{
    using namespace scrolloverlaptest;
    const ScrollPatch next = scrolltest::randomPatch(16, 40, 35);
    const ScrollBand band{5, 20};
    struct Case {
        const char* name;
        std::vector<std::function<float(float)>> transforms;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"four blocks: the third smallest", {kSame, kInverted, kSame, kInverted}, 1.0},
        {"three blocks: the middle", {kInverted, kSame, kFlat, kInverted}, -1.0},
        {"two textured blocks", {kInverted, kSame, kFlat, kFlat}, std::nullopt},
        {"a faint block does not take part", {kSame, kInverted, kFaint, kInverted}, -1.0},
        {"flat", {kFlat, kFlat, kFlat, kFlat}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto r = ScrollOverlap::blockPearson(next, perBlock(next, 4, c.transforms), band, 0, 4);
        ASSERT_EQ(r.has_value(), c.expected.has_value()) << c.name;
        if (r) {
            EXPECT_NEAR(*r, *c.expected, 1e-6) << c.name;
        }
    }
    // A flat band of `next` correlates with nothing.
    const ScrollPatch flat = scrolltest::patchOf(16, 40, [](auto, auto) { return 10.0f; });
    EXPECT_FALSE(ScrollOverlap::blockPearson(flat, next, band, 0, 4));
    EXPECT_FALSE(ScrollOverlap::blockPearson(next, next, band, 16, 4));
    EXPECT_FALSE(ScrollOverlap::blockPearson(next, scrolltest::randomPatch(15, 40, 1), band, 0, 4));
}

TEST(ScrollOverlap, BlockPearsonScanFindsTheBandInTheWindow)
{
    const ScrollPatch doc = scrolltest::randomPatch(16, 100, 36);
    const ScrollPatch window = scrolltest::rowsOf(doc, 0, 60);
    const ScrollPatch next = scrolltest::rowsOf(doc, 23, 40);
    const ScrollBand band{5, 10}; // doc rows 28 ..< 38: window position 28

    const auto scan = ScrollOverlap::blockPearsonScan(next, window, band, 4);
    ASSERT_TRUE(scan);
    ASSERT_EQ(scan->size(), 51u);
    for (std::size_t p = 0; p < scan->size(); ++p) {
        ASSERT_TRUE((*scan)[p]) << p; // random blocks are textured everywhere
        if (p != 28) {
            EXPECT_LT(*(*scan)[p], 0.6) << p;
        }
    }
    EXPECT_NEAR(*(*scan)[28], 1.0, 1e-6);

    // A window exactly as tall as the band: one position.
    const auto single = ScrollOverlap::blockPearsonScan(next, scrolltest::rowsOf(doc, 28, 10), band, 4);
    ASSERT_TRUE(single);
    ASSERT_EQ(single->size(), 1u);
    EXPECT_NEAR(single->front().value_or(0), 1.0, 1e-6);

    // Fewer than 3 textured blocks in the band (a faint one does not count): nothing, not an empty
    // array.
    using namespace scrolloverlaptest;
    const ScrollPatch mostlyFlat = perBlock(next, 4, {kSame, kFlat, kSame, kFaint});
    EXPECT_FALSE(ScrollOverlap::blockPearsonScan(mostlyFlat, window, band, 4));

    // Unusable bands give an empty array.
    for (const ScrollBand unusable : {ScrollBand{-1, 10}, ScrollBand{5, 0}, ScrollBand{35, 10}}) {
        const auto empty = ScrollOverlap::blockPearsonScan(next, window, unusable, 4);
        ASSERT_TRUE(empty) << unusable.start;
        EXPECT_TRUE(empty->empty()) << unusable.start;
    }
    const auto shortWindow = ScrollOverlap::blockPearsonScan(next, scrolltest::rowsOf(doc, 0, 9), band, 4);
    ASSERT_TRUE(shortWindow);
    EXPECT_TRUE(shortWindow->empty());
}

TEST(ScrollOverlap, TexturedColumnPearsonPoolsColumnsWithVerticalStructure)
{
    const ScrollPatch doc = scrolltest::randomPatch(10, 80, 37);
    const ScrollPatch prev = scrolltest::rowsOf(doc, 0, 40);
    const ScrollPatch next = scrolltest::rowsOf(doc, 4, 40);
    const ScrollBand band{5, 20};
    EXPECT_NEAR(ScrollOverlap::texturedColumnPearson(next, prev, band, 4).value_or(0), 1.0, 1e-9);
    const auto wrong = ScrollOverlap::texturedColumnPearson(next, prev, band, 3);
    ASSERT_TRUE(wrong);
    EXPECT_LT(*wrong, 0.5);

    // Columns that only vary sideways are flat columns: nothing to correlate.
    const ScrollPatch stripes =
        scrolltest::patchOf(10, 40, [](std::int64_t x, std::int64_t) { return 20.0f * x; });
    EXPECT_FALSE(ScrollOverlap::texturedColumnPearson(stripes, prev, band, 0));
    // `prev` flat over the textured columns: 0.
    const ScrollPatch flat = scrolltest::patchOf(10, 40, [](auto, auto) { return 77.0f; });
    EXPECT_EQ(ScrollOverlap::texturedColumnPearson(next, flat, band, 0), 0.0);
    // Nearly flat (under one gray level of spread) counts as flat too.
    const ScrollPatch nearlyFlat = scrolltest::patchOf(
        10, 40, [&](std::int64_t x, std::int64_t y) { return 77.0f + next.row(y)[x] / 255.0f; });
    EXPECT_EQ(ScrollOverlap::texturedColumnPearson(next, nearlyFlat, band, 0), 0.0);

    EXPECT_FALSE(ScrollOverlap::texturedColumnPearson(next, prev, {5, 1}, 0));
    EXPECT_FALSE(ScrollOverlap::texturedColumnPearson(next, prev, band, 16));
    EXPECT_FALSE(ScrollOverlap::texturedColumnPearson(next, scrolltest::randomPatch(9, 40, 1), band, 0));
}

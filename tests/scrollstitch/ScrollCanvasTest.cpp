#include "scrollstitch/ScrollCanvas.h"

#include "ScrollTestPatches.h"

#include <gtest/gtest.h>

using namespace tulvo;

namespace scrollcanvastest {

// A patch whose rows come in groups of `rowScale` equal rows, group k being groups[k].
ScrollPatch groupedRows(const std::vector<std::vector<float>>& groups, std::int64_t rowScale)
{
    const auto width = static_cast<std::int64_t>(groups.front().size());
    return scrolltest::patchOf(width, static_cast<std::int64_t>(groups.size()) * rowScale,
                               [&](std::int64_t x, std::int64_t y) { return groups[y / rowScale][x]; });
}

std::vector<float> randomRow(std::int64_t width, std::uint32_t seed)
{
    return scrolltest::randomPatch(width, 1, seed).pixels;
}

} // namespace scrollcanvastest

TEST(ScrollCanvas, PushAveragesGroupsOfRowsAndKeepsTheRestPending)
{
    ScrollCanvas canvas(3, 4);
    const ScrollPatch patch =
        scrolltest::patchOf(3, 12, [](std::int64_t x, std::int64_t y) { return float(10 * y + x); });
    canvas.push(patch, {0, 10});
    EXPECT_EQ(canvas.height(), 2);
    EXPECT_EQ(canvas.docRows(), 10);
    // Row 0 averages rows 0..3 (15 + x), row 1 rows 4..7 (55 + x).
    EXPECT_EQ(canvas.rows(), (std::vector<float>{15, 16, 17, 55, 56, 57}));
    canvas.push(patch, {10, 12});
    EXPECT_EQ(canvas.height(), 3);
    EXPECT_EQ(canvas.docRows(), 12);
    // The pending rows 8, 9 and the new rows 10, 11 make one group.
    EXPECT_EQ(std::vector<float>(canvas.rows().begin() + 6, canvas.rows().end()),
              (std::vector<float>{95, 96, 97}));
}

TEST(ScrollCanvas, PushIgnoresWhatItCannotUse)
{
    ScrollCanvas canvas(4, 2);
    canvas.push(scrolltest::randomPatch(3, 10, 1), {0, 10}); // narrower than the canvas
    EXPECT_EQ(canvas.docRows(), 0);
    const ScrollPatch patch = scrolltest::randomPatch(4, 10, 2);
    canvas.push(patch, {10, 20}); // below the patch
    canvas.push(patch, {5, 5});   // empty
    canvas.push(patch, {6, 2});   // reversed
    EXPECT_EQ(canvas.docRows(), 0);
    EXPECT_TRUE(canvas.rows().empty());
    canvas.push(patch, {-3, 2}); // rows -3..-1 are skipped without counting
    EXPECT_EQ(canvas.docRows(), 2);
    EXPECT_EQ(canvas.height(), 1);

    // Sizes below 1 are raised to 1.
    const ScrollCanvas tiny(0, -5);
    EXPECT_EQ(tiny.width(), 1);
    EXPECT_EQ(tiny.rowScale(), 1);
}

TEST(ScrollCanvas, PushAveragesColumnGroupsAndDropsTheRemainder)
{
    // 384 columns into 192: pairs averaged. A 385th column is ignored, whatever it holds.
    const ScrollPatch even = scrolltest::randomPatch(384, 4, 3);
    const ScrollPatch odd = scrolltest::patchOf(
        385, 4, [&](std::int64_t x, std::int64_t y) { return x < 384 ? even.row(y)[x] : 255.0f; });
    ScrollCanvas fromEven(192, 4);
    ScrollCanvas fromOdd(192, 4);
    fromEven.push(even, {0, 4});
    fromOdd.push(odd, {0, 4});
    ASSERT_EQ(fromEven.height(), 1);
    EXPECT_EQ(fromEven.rows(), fromOdd.rows());
    float expected = 0;
    for (std::int64_t y = 0; y < 4; ++y)
        expected += (even.row(y)[10] + even.row(y)[11]) / 2;
    EXPECT_FLOAT_EQ(fromEven.rows()[5], expected / 4);
}

TEST(ScrollCanvas, LocateFindsABandOfTheDocument)
{
    const ScrollPatch document = scrolltest::randomPatch(48, 400, 4);
    ScrollCanvas canvas(16, 4);
    canvas.push(document, {0, 400});
    const ScrollPatch frame = scrolltest::rowsOf(document, 100, 100);
    // Band rows 20..59 of the frame are document rows 120..159.
    EXPECT_EQ(canvas.locate({20, 40}, frame, 1.0, 5.0), 120);
    // Starting between two groups, a band of content that changes gradually from row to row still
    // lands within one group of the truth.
    const ScrollPatch keys = scrolltest::randomPatch(48, 60, 6);
    const ScrollPatch smooth = scrolltest::patchOf(48, 400, [&](std::int64_t x, std::int64_t y) {
        const float t = float(y % 8) / 8.0f;
        return keys.row(y / 8)[x] * (1 - t) + keys.row(y / 8 + 1)[x] * t;
    });
    ScrollCanvas smoothCanvas(16, 4);
    smoothCanvas.push(smooth, {0, 400});
    const auto unaligned = smoothCanvas.locate({22, 40}, scrolltest::rowsOf(smooth, 100, 100), 20.0, 5.0);
    ASSERT_TRUE(unaligned);
    EXPECT_TRUE(*unaligned == 120 || *unaligned == 124) << *unaligned;
    // Content the document does not hold.
    EXPECT_FALSE(canvas.locate({20, 40}, scrolltest::randomPatch(48, 100, 5), 10.0, 5.0));
    // A band shorter than one group, or a patch narrower than the canvas.
    EXPECT_FALSE(canvas.locate({20, 3}, frame, 100.0, 0.0));
    EXPECT_FALSE(canvas.locate({20, 40}, scrolltest::rowsOf(scrolltest::randomPatch(15, 400, 4), 100, 100),
                               100.0, 0.0));
}

TEST(ScrollCanvas, LocateNeedsMoreCanvasRowsThanTheBandFills)
{
    using scrollcanvastest::randomRow;
    const std::vector<std::vector<float>> groups = {randomRow(8, 6), randomRow(8, 7), randomRow(8, 8)};
    const ScrollPatch document = scrollcanvastest::groupedRows(groups, 4);
    // A band of two groups (rows 0..7).
    ScrollCanvas twoRows(8, 4);
    twoRows.push(document, {0, 8});
    EXPECT_FALSE(twoRows.locate({0, 8}, document, 1000.0, 0.0));

    // With one row more there are two offsets one row apart: no rival, the gate alone decides.
    ScrollCanvas threeRows(8, 4);
    threeRows.push(document, {0, 12});
    EXPECT_EQ(threeRows.locate({4, 8}, document, 0.0, 1e300), 4);
    EXPECT_FALSE(threeRows.locate(
        {4, 8}, scrollcanvastest::groupedRows({randomRow(8, 9), randomRow(8, 10)}, 4), 20.0, 0.0));
}

TEST(ScrollCanvas, LocateCountsOnlyRivalsThreeRowsAway)
{
    // One-group band found exactly at canvas row 10; a near copy of it (1 gray level off) sits `rival`
    // canvas rows away. Every other row is random. Dominance 2 is more than the copy's distance of 1.
    using scrollcanvastest::randomRow;
    struct Case {
        std::int64_t rival;
        bool found;
    };
    const Case cases[] = {{-3, false}, {-2, true}, {2, true}, {3, false}, {6, false}};
    for (const Case& c : cases) {
        std::vector<std::vector<float>> groups;
        for (std::uint32_t k = 0; k < 24; ++k)
            groups.push_back(randomRow(12, 100 + k));
        std::vector<float> nearCopy = groups[10];
        for (float& v : nearCopy)
            v += 1.0f;
        groups[static_cast<std::size_t>(10 + c.rival)] = nearCopy;
        const ScrollPatch document = scrollcanvastest::groupedRows(groups, 4);
        ScrollCanvas canvas(12, 4);
        canvas.push(document, {0, document.height});
        const auto found = canvas.locate({40, 4}, document, 0.5, 2.0);
        EXPECT_EQ(found.has_value(), c.found) << "rival at " << c.rival;
        if (found) {
            EXPECT_EQ(*found, 40);
        }
        // Without the dominance test every case finds it.
        EXPECT_EQ(canvas.locate({40, 4}, document, 0.5, 0.0), 40) << "rival at " << c.rival;
    }
}

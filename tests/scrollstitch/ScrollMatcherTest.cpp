#include "scrollstitch/ScrollMatcher.h"

#include "ScrollTestPatches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

using namespace tulvo;

namespace scrollmatchertest {

// A view `height` rows high of a document, `top` rows down.
struct Views {
    ScrollPatch document;
    ScrollPatch view(std::int64_t top, std::int64_t height) const
    {
        return scrolltest::rowsOf(document, top, height);
    }
};

// Rows whose content repeats every `period` rows, each phase its own random row.
ScrollPatch periodicPatch(std::int64_t width, std::int64_t height, std::int64_t period, std::uint32_t seed)
{
    const ScrollPatch phases = scrolltest::randomPatch(width, period, seed);
    return scrolltest::patchOf(width, height,
                               [&](std::int64_t x, std::int64_t y) { return phases.row(y % period)[x]; });
}

using Scores = std::vector<std::optional<double>>;

} // namespace scrollmatchertest

using scrollmatchertest::Scores;

TEST(ScrollMatcher, LocalMinimaTakesTiesAndSeparatesCandidates)
{
    struct Case {
        const char* name;
        Scores scores;
        std::int64_t base;
        double gate;
        std::int64_t limit;
        std::int64_t separation;
        std::vector<ScrollCandidate> expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"flat bottom", {5, 3, 3, 4}, -1, 10, 8, 1, {{0, 3}, {1, 3}}},
        {"flat bottom, separated", {5, 3, 3, 4}, -1, 10, 8, 2, {{0, 3}}},
        {"all above the gate", {5, 3, 3, 4}, -1, 2.5, 8, 1, {}},
        {"single present score", {std::nullopt, 2, std::nullopt}, 10, 5, 8, 1, {{11, 2}}},
        {"single score", {7}, 0, 7, 8, 1, {{0, 7}}},
        {"limit 0 still gives one", {1, 9, 2, 9, 0.5}, 0, 10, 0, 1, {{4, 0.5}}},
        {"best first, limit", {1, 9, 2, 9, 0.5}, 0, 10, 2, 1, {{4, 0.5}, {0, 1}}},
        {"entry 0 above entry 1", {2, 1, 3}, 0, 10, 8, 1, {{1, 1}}},
        {"entry 0 beside a missing one", {2, std::nullopt, 3}, 0, 10, 8, 1, {{0, 2}, {2, 3}}},
        {"NaN is never a minimum", {nan, 4, nan}, 0, 10, 8, 1, {{1, 4}}},
        {"equal scores keep displacement order", {1, 5, 1, 5, 1}, -2, 10, 8, 1, {{-2, 1}, {0, 1}, {2, 1}}},
        {"separation against every accepted", {1, 5, 2, 5, 1.5}, 0, 10, 8, 3, {{0, 1}, {4, 1.5}}},
        {"empty", {}, 0, 10, 8, 1, {}},
        {"many equal minima keep displacement order",
         {1, 5, 1, 5, 1, 5, 1, 5, 1, 5, 1, 5, 1, 5, 1, 5, 1, 5, 1, 5,
          1, 5, 1, 5, 1, 5, 1, 5, 1, 5, 1, 5, 1, 5, 1, 5, 1, 5, 1},
         0,
         10,
         100,
         1,
         {{0, 1},  {2, 1},  {4, 1},  {6, 1},  {8, 1},  {10, 1}, {12, 1}, {14, 1}, {16, 1}, {18, 1},
          {20, 1}, {22, 1}, {24, 1}, {26, 1}, {28, 1}, {30, 1}, {32, 1}, {34, 1}, {36, 1}, {38, 1}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScrollMatcher::localMinima(c.scores, c.base, c.gate, c.limit, c.separation), c.expected)
            << c.name;
}

TEST(ScrollMatcher, BandMADScoresTheTrueDisplacementZero)
{
    const scrollmatchertest::Views doc{scrolltest::randomPatch(40, 300, 7)};
    const ScrollPatch prev = doc.view(0, 120);
    const ScrollPatch next = doc.view(37, 120); // the content moved up by 37 rows
    EXPECT_EQ(ScrollMatcher::bandMAD(next, prev, {20, 30}, 37), 0.0);
    const auto wrong = ScrollMatcher::bandMAD(next, prev, {20, 30}, 36);
    ASSERT_TRUE(wrong);
    EXPECT_GT(*wrong, 50.0); // random rows differ by ~85 on average
    EXPECT_TRUE(ScrollMatcher::bandMAD(next, prev, {0, 10}, 37));

    // Usability: start >= 0, end <= next.height, start + d >= 0, end + d <= prev.height.
    struct Case {
        ScrollBand band;
        std::int64_t delta;
        bool usable;
    };
    const Case cases[] = {
        {{-1, 10}, 5, false}, {{110, 10}, 0, true}, {{111, 10}, -1, false}, {{5, 10}, -5, true},
        {{5, 10}, -6, false}, {{20, 30}, 70, true}, {{20, 30}, 71, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScrollMatcher::bandMAD(next, prev, c.band, c.delta).has_value(), c.usable)
            << c.band.start << "+" << c.band.height << " d " << c.delta;
}

TEST(ScrollMatcher, BandScoresGiveOneEntryPerDisplacement)
{
    const scrollmatchertest::Views doc{scrolltest::randomPatch(24, 200, 8)};
    const ScrollPatch prev = doc.view(0, 80);
    const ScrollPatch next = doc.view(12, 80);
    const Scores scores = ScrollMatcher::bandScores(next, prev, {40, 20}, {-45, 25});
    ASSERT_EQ(scores.size(), 71u);
    // d = -45 puts the band above prev; d = 21..25 puts it below.
    EXPECT_FALSE(scores.front());
    EXPECT_TRUE(scores[5]); // d = -40
    EXPECT_FALSE(scores[70]);
    EXPECT_EQ(scores[12 + 45], 0.0);
    const std::vector<ScrollCandidate> best = ScrollMatcher::localMinima(scores, -45, 20, 1, 1);
    ASSERT_EQ(best.size(), 1u);
    EXPECT_EQ(best.front().delta, 12);
}

TEST(ScrollMatcher, RefineSearchesTheWindowInsideTheBounds)
{
    // The content moved up by 12, so d = 12 is the true displacement; MAD grows away from it.
    const scrollmatchertest::Views doc{scrolltest::randomPatch(16, 200, 9)};
    const ScrollPatch prev = doc.view(0, 100);
    const ScrollPatch next = doc.view(12, 100);
    const ScrollBand band{30, 20};
    const auto found = ScrollMatcher::refine(next, prev, band, 10, 2, {-5, 20}); // 8..12 holds the truth
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, (ScrollCandidate{12, 0.0}));
    // 8..11 misses the truth but still answers inside it; lo 13 > hi 12 answers nothing.
    const auto clipped = ScrollMatcher::refine(next, prev, band, 10, 2, {-5, 11});
    ASSERT_TRUE(clipped);
    EXPECT_GE(clipped->delta, 8);
    EXPECT_LE(clipped->delta, 11);
    EXPECT_FALSE(ScrollMatcher::refine(next, prev, band, 10, 2, {13, 20}));
    // No usable displacement at all.
    EXPECT_FALSE(ScrollMatcher::refine(next, prev, {90, 10}, 40, 2, {-100, 100}));

    // Equal scores: the smallest displacement wins.
    const ScrollPatch flat = scrolltest::patchOf(8, 60, [](auto, auto) { return 50.0f; });
    const auto tie = ScrollMatcher::refine(flat, flat, {10, 10}, 3, 3, {-100, 100});
    ASSERT_TRUE(tie);
    EXPECT_EQ(tie->delta, 0);
}

TEST(ScrollMatcher, BandNCCFindsTheDisplacementAndMapsItsScore)
{
    const scrollmatchertest::Views doc{scrolltest::randomPatch(32, 300, 10)};
    const ScrollPatch prev = doc.view(0, 120);
    // Brighter and with more contrast: correlation still 1, MAD would not be 0.
    ScrollPatch next = doc.view(25, 120);
    for (float& v : next.pixels)
        v = v * 0.5f + 60.0f;
    const auto found = ScrollMatcher::bandNCC(next, prev, {30, 24}, {-20, 60}, 0.8, 0);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->delta, 25);
    EXPECT_NEAR(found->mad, 0.0, 1e-3);

    // A flat band has no correlation.
    const ScrollPatch flat = scrolltest::patchOf(32, 120, [](auto, auto) { return 90.0f; });
    EXPECT_FALSE(ScrollMatcher::bandNCC(flat, prev, {30, 24}, {-20, 60}, 0.8, 0));
    // Width mismatch and bands outside `next`.
    EXPECT_FALSE(ScrollMatcher::bandNCC(scrolltest::randomPatch(31, 120, 1), prev, {30, 24}, {0, 5}, 0.8, 0));
    EXPECT_FALSE(ScrollMatcher::bandNCC(next, prev, {-1, 24}, {0, 5}, 0.8, 0));
    EXPECT_FALSE(ScrollMatcher::bandNCC(next, prev, {100, 24}, {0, 5}, 0.8, 0));
    // Below the threshold.
    EXPECT_FALSE(
        ScrollMatcher::bandNCC(scrolltest::randomPatch(32, 120, 2), prev, {30, 24}, {-20, 60}, 0.8, 0));
}

TEST(ScrollMatcher, BandNCCPrefersTheBestOverANearerGoodMatch)
{
    // prev holds the band's content twice: exactly at rows 10.. and, with noise (correlation about
    // 0.9), at rows 40... The prediction points at the noisy copy; only matches within 0.02 of the
    // best compete for it.
    ScrollPatch prev = scrolltest::randomPatch(32, 80, 40);
    const ScrollPatch noise = scrolltest::randomPatch(32, 20, 41);
    for (std::int64_t y = 0; y < 20; ++y)
        for (std::int64_t x = 0; x < 32; ++x)
            prev.pixels[(40 + y) * 32 + x] = prev.row(10 + y)[x] + (noise.row(y)[x] - 127.5f) * 0.4f;
    const ScrollPatch next = prev;
    const auto found = ScrollMatcher::bandNCC(next, prev, {10, 20}, {-10, 40}, 0.5, 30);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->delta, 0);
    const auto nearCopy = ScrollMatcher::bandPearson(next, prev, {10, 20}, 30);
    ASSERT_TRUE(nearCopy);
    EXPECT_GT(*nearCopy, 0.8); // the copy is good, but not within 0.05 of the best
    EXPECT_LT(*nearCopy, 0.95);
}

TEST(ScrollMatcher, BandNCCRefusesAmbiguousProfiles)
{
    // Content repeating every `period` rows correlates perfectly at every multiple of the period.
    struct Case {
        std::int64_t period;
        ScrollDeltaRange deltas;
        std::int64_t predicted;
        std::optional<std::int64_t> expected;
    };
    const Case cases[] = {
        {3, {0, 10}, 0, {}}, // 11 entries, 4 perfect (0, 3, 6, 9): ambiguous
        {4, {0, 10}, 7, 8},  // 11 entries, 3 perfect (0, 4, 8): the one nearest 7
        {3, {0, 11}, 0, {}}, // 12 entries, 4 perfect: more than 12 / 4
        {4, {0, 15}, 6, 4},  // 16 entries, 4 perfect: not more than 16 / 4; 4 and 8 are as near as 6,
                             // the smaller wins
        {4, {0, 15}, 100, 12},
    };
    for (const Case& c : cases) {
        const ScrollPatch patch = scrollmatchertest::periodicPatch(32, 80, c.period, 11);
        const auto found = ScrollMatcher::bandNCC(patch, patch, {10, 20}, c.deltas, 0.5, c.predicted);
        EXPECT_EQ(found.has_value(), c.expected.has_value())
            << "period " << c.period << " over " << c.deltas.upper - c.deltas.lower + 1;
        if (found && c.expected) {
            EXPECT_EQ(found->delta, *c.expected) << "period " << c.period;
        }
    }
}

TEST(ScrollMatcher, AdjustedBandStaysInsideTheRegion)
{
    struct Case {
        std::int64_t delta;
        std::int64_t top;
        std::int64_t bottom;
        std::int64_t minRows;
        std::optional<ScrollBand> expected;
    };
    const Case cases[] = {
        {5, 12, 100, 8, ScrollBand{20, 20}}, {-15, 12, 100, 8, ScrollBand{27, 20}},
        {5, 12, 35, 8, ScrollBand{20, 10}},  {5, 12, 35, 11, std::nullopt},
        {5, 12, 35, 10, ScrollBand{20, 10}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScrollMatcher::adjustedBand({20, 20}, c.delta, c.top, c.bottom, c.minRows), c.expected)
            << "d " << c.delta << " region " << c.top << ".." << c.bottom << " min " << c.minRows;
}

TEST(ScrollMatcher, AdjustedScoresUseTheAdjustedBand)
{
    const scrollmatchertest::Views doc{scrolltest::randomPatch(24, 300, 12)};
    const ScrollPatch prev = doc.view(0, 100);
    const ScrollPatch next = doc.view(15, 100);
    // The nominal band (80, 20) with d = 15 would read prev rows 95..114; clipped to the region it is
    // (80, 5) and scores the truth perfectly.
    EXPECT_EQ(ScrollMatcher::adjustedMAD(next, prev, {80, 20}, 15, 0, 100, 5), 0.0);
    EXPECT_FALSE(ScrollMatcher::adjustedMAD(next, prev, {80, 20}, 15, 0, 100, 6));
    const auto r = ScrollMatcher::adjustedNCC(next, prev, {80, 20}, 15, 0, 100, 5);
    ASSERT_TRUE(r);
    EXPECT_NEAR(*r, 1.0, 1e-6);
    EXPECT_FALSE(ScrollMatcher::adjustedNCC(next, prev, {80, 20}, 15, 0, 100, 6));
}

TEST(ScrollMatcher, BandPearson)
{
    const ScrollPatch next = scrolltest::randomPatch(16, 40, 13);
    ScrollPatch inverted = next;
    for (float& v : inverted.pixels)
        v = 255.0f - v;
    ScrollPatch scaled = next;
    for (float& v : scaled.pixels)
        v = 0.5f * v + 20.0f;
    const ScrollPatch flat = scrolltest::patchOf(16, 40, [](auto, auto) { return 7.0f; });

    EXPECT_NEAR(ScrollMatcher::bandPearson(next, scaled, {5, 10}, 0).value_or(0), 1.0, 1e-6);
    EXPECT_NEAR(ScrollMatcher::bandPearson(next, inverted, {5, 10}, 0).value_or(0), -1.0, 1e-6);
    const auto unrelated = ScrollMatcher::bandPearson(next, scrolltest::randomPatch(16, 40, 14), {5, 10}, 0);
    ASSERT_TRUE(unrelated);
    EXPECT_LT(std::abs(*unrelated), 0.3);
    EXPECT_FALSE(ScrollMatcher::bandPearson(next, flat, {5, 10}, 0));
    EXPECT_FALSE(ScrollMatcher::bandPearson(flat, next, {5, 10}, 0));
    EXPECT_FALSE(ScrollMatcher::bandPearson(next, scrolltest::randomPatch(15, 40, 1), {5, 10}, 0));
    EXPECT_FALSE(ScrollMatcher::bandPearson(next, scaled, {5, 10}, 26));
}

TEST(ScrollMatcher, IdenticalRunsFindUnchangedTopAndBottomRows)
{
    const ScrollPatch prev = scrolltest::randomPatch(20, 50, 15);
    // Rows 6..46 changed in place: 6 rows at the top and 3 at the bottom stayed.
    ScrollPatch next = prev;
    for (std::int64_t y = 6; y < 47; ++y)
        for (std::int64_t x = 0; x < 20; ++x)
            next.pixels[y * 20 + x] = 255.0f - next.pixels[y * 20 + x];
    // A change of 2 gray levels in every column of row 2 stays under a threshold of 3.
    for (std::int64_t x = 0; x < 20; ++x)
        next.pixels[2 * 20 + x] += 2.0f;

    EXPECT_EQ(ScrollMatcher::identicalRuns(prev, prev, 3.0), (ScrollRuns{50, 0}));
    EXPECT_EQ(ScrollMatcher::identicalRuns(prev, next, 3.0), (ScrollRuns{6, 3}));
    EXPECT_EQ(ScrollMatcher::identicalRuns(prev, next, 1.0), (ScrollRuns{2, 3}));
    // Frames of different sizes have nothing in common.
    EXPECT_EQ(ScrollMatcher::identicalRuns(prev, scrolltest::rowsOf(prev, 0, 40), 3.0), (ScrollRuns{0, 0}));
}

TEST(ScrollMatcher, StickyRunsFindFixedBarsOverScrolledContent)
{
    // A document scrolled by d = 40 under a fixed 30-row toolbar and a fixed 20-row footer.
    const std::int64_t d = 40;
    const ScrollPatch document = scrolltest::randomPatch(24, 400, 16);
    const ScrollPatch toolbar = scrolltest::randomPatch(24, 30, 17);
    const ScrollPatch footer = scrolltest::randomPatch(24, 20, 18);
    const auto frame = [&](std::int64_t top) {
        return scrolltest::patchOf(24, 200, [&](std::int64_t x, std::int64_t y) {
            if (y < 30) return toolbar.row(y)[x];
            if (y >= 180) return footer.row(y - 180)[x];
            return document.row(top + y)[x];
        });
    };
    const ScrollPatch prev = frame(0);
    const ScrollPatch next = frame(d);
    EXPECT_EQ(ScrollMatcher::stickyRuns(prev, next, d, 3.0), (ScrollRuns{30, 20}));
    // Without scrolling nothing is sticky evidence: every static row is explained.
    EXPECT_EQ(ScrollMatcher::stickyRuns(prev, prev, 0, 3.0), (ScrollRuns{0, 0}));
    // A displacement larger than the frame leaves no shifted row to compare: no evidence.
    EXPECT_EQ(ScrollMatcher::stickyRuns(prev, next, 250, 3.0), (ScrollRuns{0, 0}));
}

TEST(ScrollMatcher, StickyRunsSkipRowsTheScrollExplains)
{
    // A blank (uniform) band at the top stays in place and also matches the blank rows d below it:
    // explained by the scroll, so it neither counts nor ends the walk; the toolbar row under it does.
    const std::int64_t d = 5;
    const ScrollPatch document = scrolltest::randomPatch(16, 200, 19);
    const ScrollPatch bar = scrolltest::randomPatch(16, 1, 20);
    const auto frame = [&](std::int64_t top) {
        return scrolltest::patchOf(16, 60, [&](std::int64_t x, std::int64_t y) {
            if (y < 10) return 128.0f; // blank
            if (y == 10) return bar.row(0)[x];
            return document.row(top + y)[x];
        });
    };
    EXPECT_EQ(ScrollMatcher::stickyRuns(frame(0), frame(d), d, 3.0).top, 11);
}

namespace scrollmatchertest {

// `prev` with the rows for which moved(y) holds shifted sideways: next[y][x] = prev[y][x + shift]
// (content moved left for a positive shift); columns shifted in from outside are mid gray.
ScrollPatch shiftedSideways(const ScrollPatch& prev, std::int64_t shift,
                            const std::function<bool(std::int64_t)>& moved)
{
    return scrolltest::patchOf(prev.width, prev.height, [&](std::int64_t x, std::int64_t y) {
        if (!moved(y)) return prev.row(y)[x];
        const std::int64_t source = x + shift;
        return source >= 0 && source < prev.width ? prev.row(y)[source] : 128.0f;
    });
}

bool inRows(std::int64_t y, std::initializer_list<std::pair<std::int64_t, std::int64_t>> ranges)
{
    for (const auto& [first, end] : ranges)
        if (y >= first && y < end) return true;
    return false;
}

} // namespace scrollmatchertest

TEST(ScrollMatcher, HorizontalShiftSeenOnlyForSidewaysMoves)
{
    const ScrollPatch prev = scrolltest::randomPatch(96, 100, 21);
    const auto everyRow = [](std::int64_t) { return true; };
    EXPECT_TRUE(ScrollMatcher::showsHorizontalShift(
        prev, scrollmatchertest::shiftedSideways(prev, 6, everyRow), 8, 12));
    EXPECT_TRUE(ScrollMatcher::showsHorizontalShift(
        prev, scrollmatchertest::shiftedSideways(prev, -7, everyRow), 8, 12));
    // Up and down, unchanged, or replaced: no sideways shift.
    const ScrollPatch tall = scrolltest::randomPatch(96, 140, 22);
    EXPECT_FALSE(ScrollMatcher::showsHorizontalShift(scrolltest::rowsOf(tall, 0, 100),
                                                     scrolltest::rowsOf(tall, 9, 100), 8, 12));
    EXPECT_FALSE(ScrollMatcher::showsHorizontalShift(prev, prev, 8, 12));
    EXPECT_FALSE(ScrollMatcher::showsHorizontalShift(prev, scrolltest::randomPatch(96, 100, 23), 8, 12));
    // Too narrow, or frames of different sizes.
    const ScrollPatch narrow = scrolltest::randomPatch(31, 100, 24);
    EXPECT_FALSE(ScrollMatcher::showsHorizontalShift(
        narrow, scrollmatchertest::shiftedSideways(narrow, 4, everyRow), 8, 12));
    const ScrollPatch fits = scrolltest::randomPatch(32, 100, 24);
    EXPECT_TRUE(ScrollMatcher::showsHorizontalShift(
        fits, scrollmatchertest::shiftedSideways(fits, 4, everyRow), 8, 12));
    EXPECT_FALSE(ScrollMatcher::showsHorizontalShift(
        prev, scrolltest::rowsOf(scrollmatchertest::shiftedSideways(prev, 6, everyRow), 0, 99), 8, 12));
    // Too short for two bands between the margins: 100 rows leave 70, fewer than 2 x 36.
    EXPECT_FALSE(ScrollMatcher::showsHorizontalShift(
        prev, scrollmatchertest::shiftedSideways(prev, 6, everyRow), 8, 36));
}

TEST(ScrollMatcher, HorizontalShiftLooksAtFourBandsOfAHundredRowFrame)
{
    // H = 100, R = 12: margin 15, usable 70, min(8, 70 / 16) = 4 bands at rows 15, 34, 53 and 73, and
    // two of them must show the shift.
    using scrollmatchertest::inRows;
    const ScrollPatch prev = scrolltest::randomPatch(96, 100, 25);
    struct Case {
        const char* name;
        std::function<bool(std::int64_t)> moved;
        bool expected;
    };
    const Case cases[] = {
        {"first two bands",
         [](auto y) {
             return inRows(y, {{15, 27}, {34, 46}});
         },
         true},
        {"last two bands",
         [](auto y) {
             return inRows(y, {{53, 65}, {73, 85}});
         },
         true},
        {"one band",
         [](auto y) {
             return inRows(y, {{53, 65}});
         },
         false},
        {"between the bands",
         [](auto y) {
             return inRows(y, {{0, 15}, {27, 34}, {46, 53}, {65, 73}, {85, 100}});
         },
         false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScrollMatcher::showsHorizontalShift(
                      prev, scrollmatchertest::shiftedSideways(prev, 6, c.moved), 8, 12),
                  c.expected)
            << c.name;
}

TEST(ScrollMatcher, HorizontalShiftBandsSpanExactlyTheirRows)
{
    // Rows of one gray level look the same however far they move sideways; only the textured rows
    // can show the shift, and one of them is enough for a band. So single textured rows tell which
    // rows the bands cover: 15..26, 34..45, 53..64 and 73..84.
    const ScrollPatch texture = scrolltest::randomPatch(96, 100, 27);
    struct Case {
        const char* name;
        std::vector<std::int64_t> texturedRows;
        bool expected;
    };
    const Case cases[] = {
        {"first rows of the first two bands", {15, 34}, true},
        {"rows just above them", {14, 33}, false},
        {"last rows of the last two bands", {64, 84}, true},
        {"rows just below them", {65, 85}, false},
        {"one band", {53, 60}, false},
    };
    for (const Case& c : cases) {
        const ScrollPatch prev = scrolltest::patchOf(96, 100, [&](std::int64_t x, std::int64_t y) {
            return std::ranges::count(c.texturedRows, y) > 0 ? texture.row(y)[x] : float(2 * y);
        });
        const ScrollPatch next = scrollmatchertest::shiftedSideways(
            prev, 6, [&](std::int64_t y) { return std::ranges::count(c.texturedRows, y) > 0; });
        EXPECT_EQ(ScrollMatcher::showsHorizontalShift(prev, next, 8, 12), c.expected) << c.name;
    }
}

TEST(ScrollMatcher, HorizontalShiftMustBeFarBetterThanNoShiftAndGoodItself)
{
    // Content of the given contrast moved 6 columns, with noise added to the newer frame. The shifted
    // difference is about the noise's mean magnitude; the unshifted one about a third of the contrast.
    struct Case {
        const char* name;
        float contrast;
        float noise;
        bool expected;
    };
    const Case cases[] = {
        {"faint content, faint noise", 30, 3, true},
        {"faint content, noise above 0.4 of the change", 30, 12, false},
        {"strong content, faint noise", 255, 6, true},
        {"strong content, noise above 10 gray levels", 255, 24, false},
    };
    for (const Case& c : cases) {
        // Both frames are windows of one wider picture, so every column has real content.
        const ScrollPatch base = scrolltest::randomPatch(102, 100, 28);
        const ScrollPatch noise = scrolltest::randomPatch(96, 100, 29);
        const ScrollPatch prev = scrolltest::patchOf(
            96, 100, [&](auto x, auto y) { return base.row(y)[x] * c.contrast / 255.0f; });
        const ScrollPatch next = scrolltest::patchOf(96, 100, [&](auto x, auto y) {
            return base.row(y)[x + 6] * c.contrast / 255.0f +
                   (noise.row(y)[x] / 255.0f * 2.0f - 1.0f) * c.noise;
        });
        EXPECT_EQ(ScrollMatcher::showsHorizontalShift(prev, next, 8, 12), c.expected) << c.name;
    }
}

TEST(ScrollMatcher, HorizontalShiftNeedsAnEighthOfTheColumnsChanged)
{
    // A textured strip over a flat background moves 2 columns left. At 96 columns a band needs 12
    // changed columns: a 9-column strip changes at most 11, a 20-column one 22.
    const auto strip = [](std::int64_t columns) {
        const ScrollPatch texture = scrolltest::randomPatch(columns, 100, 26);
        return scrolltest::patchOf(96, 100, [&](std::int64_t x, std::int64_t y) {
            return x >= 40 && x < 40 + columns ? texture.row(y)[x - 40] : 128.0f;
        });
    };
    const auto everyRow = [](std::int64_t) { return true; };
    const ScrollPatch narrowStrip = strip(9);
    EXPECT_FALSE(ScrollMatcher::showsHorizontalShift(
        narrowStrip, scrollmatchertest::shiftedSideways(narrowStrip, 2, everyRow), 8, 12));
    const ScrollPatch wideStrip = strip(20);
    EXPECT_TRUE(ScrollMatcher::showsHorizontalShift(
        wideStrip, scrollmatchertest::shiftedSideways(wideStrip, 2, everyRow), 8, 12));
}

#include "scrollstitch/ScrollStitcher.h"
#include "scrollstitch/ScrollTranspose.h"

#include "SyntheticScrollDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

namespace tulvo {

// Results read as "appended(rows 40) total 360 delta 40" in failures.
void PrintTo(const ScrollStitcher::Result& result, std::ostream* os)
{
    static constexpr const char* kNames[] = {"appended", "prepended", "first", "noChange", "lowConfidence"};
    *os << kNames[static_cast<int>(result.kind)] << "(rows " << result.rows << ") total "
        << result.totalHeight << " delta ";
    if (result.delta)
        *os << *result.delta;
    else
        *os << "none";
}

} // namespace tulvo

namespace stitchunit {

using tulvo::ScrollAxis;
using tulvo::ScrollImage;
using tulvo::ScrollImageRef;
using tulvo::ScrollStitcher;
using tulvo::synthetic::SyntheticScrollDocument;
using tulvo::synthetic::SyntheticScrollOptions;
using Result = ScrollStitcher::Result;
using Kind = Result::Kind;

ScrollStitcher sessionStitcher(ScrollAxis axis = ScrollAxis::vertical)
{
    return ScrollStitcher(ScrollStitcher::kSessionSampleColumns, ScrollStitcher::kSessionMatchThreshold,
                          ScrollStitcher::kSessionStaticThreshold, ScrollStitcher::kSessionMinOverlap, axis);
}

// The document rows an image shows, in order (0 for rows that are not document rows).
std::vector<std::int64_t> documentRows(const SyntheticScrollDocument& doc, const ScrollImage& image)
{
    std::vector<std::int64_t> rows;
    for (std::int64_t y = 0; y < image.height; ++y) {
        const std::uint32_t id = doc.rowId(image, y);
        rows.push_back(id < SyntheticScrollDocument::kFooterId ? static_cast<std::int64_t>(id) - 1 : -1);
    }
    return rows;
}

// Document rows from..<to, one per image row, after `header` header rows and before `footer` footer
// rows.
void expectDocument(const SyntheticScrollDocument& doc, const ScrollImage& image, std::int64_t header,
                    std::int64_t from, std::int64_t to, std::int64_t footer)
{
    ASSERT_EQ(image.height, header + (to - from) + footer);
    for (std::int64_t y = 0; y < header; ++y)
        ASSERT_EQ(doc.rowId(image, y), SyntheticScrollDocument::kHeaderId + y) << "row " << y;
    for (std::int64_t y = header; y < header + (to - from); ++y)
        ASSERT_EQ(doc.rowId(image, y), static_cast<std::uint32_t>(from + (y - header) + 1)) << "row " << y;
    for (std::int64_t i = 0; i < footer; ++i)
        ASSERT_EQ(doc.rowId(image, header + (to - from) + i), SyntheticScrollDocument::kFooterId + i)
            << "footer " << i;
}

std::vector<Result> feed(ScrollStitcher& stitcher, const SyntheticScrollDocument& doc,
                         const std::vector<std::int64_t>& tops, std::int64_t firstIndex = 0)
{
    std::vector<Result> results;
    for (std::size_t i = 0; i < tops.size(); ++i)
        results.push_back(stitcher.ingest(doc.frame(tops[i], firstIndex + static_cast<std::int64_t>(i))));
    return results;
}

TEST(ScrollStitcher, StartsEmpty)
{
    const ScrollStitcher stitcher = sessionStitcher();
    EXPECT_TRUE(stitcher.isEmpty());
    EXPECT_EQ(stitcher.frameCount(), 0);
    EXPECT_EQ(stitcher.totalHeight(), 0);
    EXPECT_EQ(stitcher.frameWidth(), 0);
    EXPECT_EQ(stitcher.frameHeight(), 0);
    EXPECT_EQ(stitcher.staticTop(), -1);
    EXPECT_EQ(stitcher.staticBottom(), -1);
    EXPECT_EQ(stitcher.footerMedian(), -1);
    EXPECT_EQ(stitcher.firstBottom(), -1);
    EXPECT_FALSE(stitcher.sidebarDetected());
    EXPECT_FALSE(stitcher.hasReference());
    EXPECT_TRUE(stitcher.pieces(true).empty());
    EXPECT_EQ(stitcher.composited(200, std::nullopt, false), nullptr);
    EXPECT_EQ(stitcher.finalize(), nullptr);
    EXPECT_EQ(stitcher.prependInsertRow(), 0);
}

TEST(ScrollStitcher, FirstFrameStartsTheDocumentAndAnIdenticalOneChangesNothing)
{
    const SyntheticScrollDocument doc({});
    ScrollStitcher stitcher = sessionStitcher();
    const ScrollImageRef frame = doc.frame(0, 0);
    EXPECT_EQ(stitcher.ingest(frame), Result::first(240));
    EXPECT_EQ(stitcher.frameWidth(), 320);
    EXPECT_EQ(stitcher.frameHeight(), 240);
    EXPECT_EQ(stitcher.ingest(doc.frame(0, 0)), Result::noChange(240, 0));
    EXPECT_EQ(stitcher.frameCount(), 1);
    // Before any motion the document is the first frame.
    const ScrollImageRef final = stitcher.finalize();
    ASSERT_TRUE(final);
    expectDocument(doc, *final, 0, 0, 240, 0);
}

TEST(ScrollStitcher, UnusableFramesAreLowConfidenceAndKeepTheReference)
{
    const SyntheticScrollDocument doc({});
    SyntheticScrollOptions otherSize;
    otherSize.height = 200;
    const SyntheticScrollDocument smaller(otherSize);
    ScrollStitcher stitcher = sessionStitcher();
    ASSERT_EQ(stitcher.ingest(doc.frame(0, 0)).kind, Kind::first);

    EXPECT_EQ(stitcher.ingest(smaller.frame(100, 1)), Result::lowConfidence(240));
    EXPECT_EQ(stitcher.ingest(nullptr), Result::lowConfidence(240));
    auto invalid = std::make_shared<ScrollImage>(ScrollImage::blank(320, 240, tulvo::ScrollPixelOrder::bgra));
    invalid->bytes.resize(10);
    EXPECT_EQ(stitcher.ingest(invalid), Result::lowConfidence(240));

    // Still measured against the first frame.
    EXPECT_EQ(stitcher.ingest(doc.frame(100, 2)), Result::appended(100, 340, 100));
}

TEST(ScrollStitcher, ABlinkingCursorIsNotScrolling)
{
    SyntheticScrollOptions options;
    options.blinkingCursor = true;
    const SyntheticScrollDocument doc(options);
    ScrollStitcher stitcher = sessionStitcher();
    ASSERT_EQ(stitcher.ingest(doc.frame(0, 0)).kind, Kind::first);
    // Frame 1 shows the cursor, frame 2 hides it again.
    EXPECT_EQ(stitcher.ingest(doc.frame(0, 1)), Result::noChange(240, 0));
    EXPECT_EQ(stitcher.ingest(doc.frame(0, 2)), Result::noChange(240, 0));
    EXPECT_EQ(stitcher.ingest(doc.frame(90, 3)), Result::appended(90, 330, 90));
}

TEST(ScrollStitcher, MotionlessFramesWaitForTheFirstMotionWhichSeedsAndAppends)
{
    // Strong noise makes every row differ from the last frame, so these frames go through the
    // search, which finds no motion.
    SyntheticScrollOptions options;
    options.noise = 6;
    const SyntheticScrollDocument doc(options);
    ScrollStitcher stitcher = sessionStitcher();
    const std::vector<Result> still = feed(stitcher, doc, {0, 0, 0});
    EXPECT_EQ(still[1], Result::noChange(240, 0));
    EXPECT_EQ(still[2], Result::noChange(240, 0));
    EXPECT_EQ(stitcher.firstBottom(), -1); // not seeded yet
    EXPECT_EQ(stitcher.ingest(doc.frame(100, 3)), Result::appended(100, 340, 100));
    EXPECT_EQ(stitcher.firstBottom(), 0);
    const ScrollImageRef final = stitcher.finalize();
    ASSERT_TRUE(final);
    expectDocument(doc, *final, 0, 0, 340, 0);
}

TEST(ScrollStitcher, RelocalizesOnlyOnTheThirdLostFrame)
{
    const SyntheticScrollDocument doc({});
    ScrollStitcher stitcher = sessionStitcher();
    std::vector<Result> results = feed(stitcher, doc, {0, 120, 240, 360, 480});
    ASSERT_EQ(results.back(), Result::appended(120, 720, 120));

    // The view jumps back up past the reach of the search. The same view on the first two lost
    // frames shows that no relocalization is tried before the third.
    results = feed(stitcher, doc, {200, 200, 200}, 5);
    EXPECT_EQ(results[0], Result::lowConfidence(720));
    EXPECT_EQ(results[1], Result::lowConfidence(720));
    EXPECT_EQ(results[2], Result::noChange(720, -280));

    // Tracking goes on from the found place.
    results = feed(stitcher, doc, {320, 440, 600}, 8);
    EXPECT_EQ(results[0], Result::noChange(720, 120));
    EXPECT_EQ(results[1], Result::noChange(720, 120));
    EXPECT_EQ(results[2], Result::appended(120, 840, 160));
    const ScrollImageRef final = stitcher.finalize();
    ASSERT_TRUE(final);
    expectDocument(doc, *final, 0, 0, 840, 0);
}

TEST(ScrollStitcher, AJumpDownIntoUnseenRowsIsNotJoinedToTheDocument)
{
    // A footer banner is voted while it shows and then closes: the rows it covered stay out of the
    // copied rows (the largest recent vote) while the search already reaches over them (the median
    // vote). A move that brings the view's top below the captured rows leaves rows nobody saw.
    SyntheticScrollOptions options;
    options.footer = 80;
    options.footerUntilFrame = 2;
    const SyntheticScrollDocument doc(options);
    ScrollStitcher stitcher = sessionStitcher();
    std::vector<Result> results = feed(stitcher, doc, {0, 40, 80, 120});
    ASSERT_EQ(results[3], Result::appended(40, 360, 40));
    ASSERT_EQ(stitcher.staticBottom(), 80);
    ASSERT_EQ(stitcher.footerMedian(), 0);
    const std::int64_t captured = results[3].totalHeight;

    results = feed(stitcher, doc, {120 + 170}, 4);
    EXPECT_EQ(results[0], Result::lowConfidence(captured));

    // The reference stays, so a smaller move from it is placed and the document stays whole.
    results = feed(stitcher, doc, {120 + 100}, 5);
    EXPECT_EQ(results[0], Result::appended(100, captured + 100, 100));
    const ScrollImageRef final = stitcher.finalize();
    ASSERT_TRUE(final);
    const std::vector<std::int64_t> rows = documentRows(doc, *final);
    for (std::size_t y = 1; y < rows.size(); ++y)
        ASSERT_EQ(rows[y], rows[y - 1] + 1) << "row " << y;
}

TEST(ScrollStitcher, ScrollingAboveTheFirstFramePrependsUnderTheHeader)
{
    SyntheticScrollOptions options;
    options.header = 60;
    options.footer = 40;
    const SyntheticScrollDocument doc(options);
    ScrollStitcher stitcher = sessionStitcher();
    std::vector<Result> results = feed(stitcher, doc, {600, 660, 720, 640, 560, 470});
    EXPECT_EQ(results[1], Result::appended(60, 300, 60));
    EXPECT_EQ(results[2], Result::appended(60, 360, 60));
    EXPECT_EQ(results[3], Result::noChange(360, -80));
    EXPECT_EQ(results[4], Result::prepended(40, 400, -80));
    EXPECT_EQ(results[5], Result::prepended(90, 490, -90));
    EXPECT_EQ(stitcher.staticTop(), 60);
    EXPECT_EQ(stitcher.prependInsertRow(), 60);
    ASSERT_TRUE(stitcher.lastPrependedStrip());
    EXPECT_EQ(stitcher.lastPrependedStrip()->height, 90);

    const ScrollImageRef final = stitcher.finalize();
    ASSERT_TRUE(final);
    // Header, document rows 470 ..< 720 + 140, footer.
    expectDocument(doc, *final, 60, 470, 860, 40);
}

TEST(ScrollStitcher, SidewaysScrollingComesBackTurned)
{
    SyntheticScrollOptions options;
    options.documentRows = 1200;
    const SyntheticScrollDocument doc(options);
    ScrollStitcher stitcher = sessionStitcher(ScrollAxis::horizontal);
    EXPECT_EQ(stitcher.axis(), ScrollAxis::horizontal);
    const std::vector<std::int64_t> tops{0, 100, 210, 330, 400};
    for (std::size_t i = 0; i < tops.size(); ++i) {
        const ScrollImageRef sideways =
            tulvo::ScrollTranspose::transposed(*doc.frame(tops[i], static_cast<std::int64_t>(i)));
        const Result result = stitcher.ingest(sideways);
        if (i > 0) {
            EXPECT_EQ(result.delta, tops[i] - tops[i - 1]) << "frame " << i;
        }
    }
    const ScrollImageRef final = stitcher.finalize();
    ASSERT_TRUE(final);
    EXPECT_EQ(final->height, 320);
    EXPECT_EQ(final->width, 640);
    const ScrollImageRef upright = tulvo::ScrollTranspose::transposed(*final);
    ASSERT_TRUE(upright);
    expectDocument(doc, *upright, 0, 0, 640, 0);
}

TEST(ScrollStitcher, PreviewsKeepEveryPieceAndScaleTheWholeImage)
{
    SyntheticScrollOptions options;
    options.header = 30;
    const SyntheticScrollDocument doc(options);
    ScrollStitcher stitcher = sessionStitcher();
    feed(stitcher, doc, {300, 360, 300, 250, 330, 420});
    const std::vector<ScrollImageRef> pieces = stitcher.pieces(false);
    ASSERT_GE(pieces.size(), 5u);
    std::int64_t total = 0;
    for (const ScrollImageRef& piece : pieces)
        total += piece->height;
    EXPECT_EQ(total, stitcher.totalHeight());

    struct Case {
        std::optional<std::int64_t> maxWidth;
        std::optional<std::int64_t> maxHeight;
        std::int64_t width;
        std::int64_t minHeight;
        std::int64_t maxHeightSeen;
    };
    const auto piecesCount = static_cast<std::int64_t>(pieces.size());
    const std::int64_t quarterWidth =
        std::llround(320.0 * static_cast<double>(total / 4) / static_cast<double>(total));
    const Case cases[] = {
        {200, std::nullopt, 200, total * 200 / 320 - piecesCount, total * 200 / 320 + piecesCount},
        {1000, std::nullopt, 320, total, total}, // never scaled up
        {std::nullopt, total / 4, quarterWidth, total / 4 - piecesCount,
         total / 4 + piecesCount},                      // width too
        {2, std::nullopt, 2, piecesCount, piecesCount}, // every piece keeps one row
    };
    for (const Case& c : cases) {
        const ScrollImageRef preview = stitcher.composited(c.maxWidth, c.maxHeight, false);
        ASSERT_TRUE(preview);
        EXPECT_EQ(preview->width, c.width);
        EXPECT_GE(preview->height, c.minHeight);
        EXPECT_LE(preview->height, c.maxHeightSeen);
        EXPECT_EQ(preview->order, tulvo::ScrollPixelOrder::rgba);
    }
}

TEST(ScrollStitcher, ACopyIngestsWithoutChangingTheOriginal)
{
    const SyntheticScrollDocument doc({});
    ScrollStitcher stitcher = sessionStitcher();
    feed(stitcher, doc, {0, 100});
    ScrollStitcher copy = stitcher;
    const Result onCopy = copy.ingest(doc.frame(200, 2));
    EXPECT_EQ(onCopy, Result::appended(100, 440, 100));
    EXPECT_EQ(stitcher.totalHeight(), 340);
    EXPECT_EQ(stitcher.frameCount(), 2);
    EXPECT_EQ(copy.frameCount(), 3);
    // The original still measures from its own reference frame.
    EXPECT_EQ(stitcher.ingest(doc.frame(150, 2)), Result::appended(50, 390, 50));
}

TEST(ScrollStitcher, NoticesAStaticTexturedSidebar)
{
    struct Case {
        const char* name;
        std::int64_t width;
        std::int64_t height;
        std::int64_t sidebar;
        bool detected;
    };
    const Case cases[] = {
        {"textured left column", 320, 240, 48, true},
        {"no side column", 320, 240, 0, false},
        {"side column under the minimum band", 320, 240, 24, false},
        {"frame too short", 320, 30, 48, false},
        {"frame too narrow", 16, 240, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticScrollOptions options;
        options.width = c.width;
        options.height = c.height;
        options.sidebar = c.sidebar;
        const SyntheticScrollDocument doc(options);
        ScrollStitcher stitcher = sessionStitcher();
        const std::int64_t step = std::max<std::int64_t>(c.height / 3, 8);
        feed(stitcher, doc, {0, step, 2 * step, 3 * step});
        EXPECT_EQ(stitcher.sidebarDetected(), c.detected);
    }
}

TEST(ScrollStitcher, TinyFramesAreHandledWithoutPlacingAnything)
{
    struct Case {
        std::int64_t width;
        std::int64_t height;
    };
    const Case cases[] = {{1, 1}, {1, 40}, {2, 2}, {40, 1}, {40, 3}, {3, 40}, {17, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        SyntheticScrollOptions options;
        options.width = c.width;
        options.height = c.height;
        const SyntheticScrollDocument doc(options);
        ScrollStitcher stitcher = sessionStitcher();
        for (const Result& result : feed(stitcher, doc, {0, 1, 5, 9, 9})) {
            EXPECT_NE(result.kind, Kind::appended);
            EXPECT_NE(result.kind, Kind::prepended);
        }
        EXPECT_LE(stitcher.totalHeight(), c.height);
        // Frames one column wide cannot be sampled and never start a document.
        EXPECT_EQ(stitcher.isEmpty(), c.width < 2);
        const ScrollImageRef preview = stitcher.composited(200, 200, true);
        EXPECT_EQ(preview != nullptr, !stitcher.isEmpty());
    }
}

TEST(ScrollStitcher, MedianIsTheUpperMiddleValue)
{
    EXPECT_EQ(ScrollStitcher::median({}), -1);
    EXPECT_EQ(ScrollStitcher::median({7}), 7);
    EXPECT_EQ(ScrollStitcher::median({10, 40, 10}), 10);
    EXPECT_EQ(ScrollStitcher::median({3, 1}), 3);
    EXPECT_EQ(ScrollStitcher::median({5, 1, 4, 2}), 4);
}

TEST(ScrollStitcher, AxisNamesRoundTrip)
{
    for (const ScrollAxis axis : {ScrollAxis::vertical, ScrollAxis::horizontal})
        EXPECT_EQ(tulvo::scrollAxisFromName(tulvo::scrollAxisName(axis)), axis);
    EXPECT_EQ(tulvo::scrollAxisName(ScrollAxis::horizontal), "horizontal");
    EXPECT_EQ(tulvo::scrollAxisFromName("diagonal"), std::nullopt);
}

} // namespace stitchunit

// Scrolls synthetic documents past the stitcher and checks every result against the truth: a
// reported displacement equals the true offset from the last accepted frame, the height never
// shrinks and grows by exactly the rows each result adds, and every row of the finished document
// traces back to consecutive document rows, with the header once at the top and the footer once at
// the tail.

#include "scrollstitch/ScrollStitcher.h"
#include "scrollstitch/ScrollTranspose.h"

#include "SyntheticScrollDocument.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

namespace stitchcorpus {

using tulvo::ScrollAxis;
using tulvo::ScrollImageRef;
using tulvo::ScrollStitcher;
using tulvo::synthetic::SyntheticScrollDocument;
using tulvo::synthetic::SyntheticScrollOptions;
using Kind = ScrollStitcher::Result::Kind;

ScrollStitcher sessionStitcher(ScrollAxis axis = ScrollAxis::vertical)
{
    return ScrollStitcher(ScrollStitcher::kSessionSampleColumns, ScrollStitcher::kSessionMatchThreshold,
                          ScrollStitcher::kSessionStaticThreshold, ScrollStitcher::kSessionMinOverlap, axis);
}

std::string kindName(Kind kind)
{
    switch (kind) {
    case Kind::appended: return "appended";
    case Kind::prepended: return "prepended";
    case Kind::first: return "first";
    case Kind::noChange: return "noChange";
    case Kind::lowConfidence: return "lowConfidence";
    }
    return "?";
}

struct RunReport {
    std::vector<ScrollStitcher::Result> results;
    int wrongDeltas = 0;
    int lowConfidence = 0;
    std::vector<std::int64_t> tops;
    std::string log;
};

// Chooses the next frame's top row from the last placed frame's top row and the last result;
// nothing ends the run.
using NextTop = std::function<std::optional<std::int64_t>(std::int64_t acceptedTop, Kind last)>;

// Changes frame i before the stitcher sees it (a window that had not finished drawing).
using Retouch = std::function<void(tulvo::ScrollImage& frame, std::int64_t index)>;

// Feeds frames (frame i with frame index i, from top row 0) and checks each result.
RunReport feed(ScrollStitcher& stitcher, const SyntheticScrollDocument& doc, const NextTop& nextTop,
               bool transpose = false, const Retouch& retouch = {})
{
    RunReport report;
    std::int64_t acceptedTop = 0;
    std::int64_t previousTotal = stitcher.totalHeight();
    std::ostringstream log;
    std::optional<std::int64_t> top = 0;
    for (std::int64_t i = 0; top; ++i) {
        ScrollImageRef frame = doc.frame(*top, i);
        if (retouch) {
            auto changed = std::make_shared<tulvo::ScrollImage>(*frame);
            retouch(*changed, i);
            frame = changed;
        }
        if (transpose) frame = tulvo::ScrollTranspose::transposed(*frame);
        const ScrollStitcher::Result r = stitcher.ingest(frame);
        report.results.push_back(r);
        report.tops.push_back(*top);
        log << i << ": top " << *top << " -> " << kindName(r.kind) << " rows " << r.rows << " total "
            << r.totalHeight << " delta " << (r.delta ? std::to_string(*r.delta) : "-") << "\n";
        EXPECT_GE(r.totalHeight, previousTotal) << "frame " << i;
        if (r.kind == Kind::first) {
            EXPECT_EQ(r.totalHeight, doc.options().height);
        } else {
            const std::int64_t grown = r.kind == Kind::appended || r.kind == Kind::prepended ? r.rows : 0;
            EXPECT_EQ(r.totalHeight - previousTotal, grown) << "frame " << i;
        }
        if (r.delta && i > 0 && *r.delta != *top - acceptedTop) {
            ++report.wrongDeltas;
            ADD_FAILURE() << "frame " << i << " placed at " << *r.delta << ", truth " << *top - acceptedTop;
        }
        if (r.kind == Kind::lowConfidence)
            ++report.lowConfidence;
        else
            acceptedTop = *top;
        previousTotal = r.totalHeight;
        top = nextTop(acceptedTop, r.kind);
    }
    report.log = log.str();
    return report;
}

struct Trace {
    std::int64_t firstRow = -1; // document rows firstRow ..< endRow, in order
    std::int64_t endRow = -1;
    std::int64_t headerRows = 0;
    std::int64_t footerRows = 0;
    bool consistent = false;
    std::string problem;
};

// Reads the identity of every row: header rows 0, 1, ... first, then consecutive document rows, then
// footer rows 0, 1, ... to the end; anything else is a problem.
Trace traceRows(const SyntheticScrollDocument& doc, const tulvo::ScrollImage& image)
{
    Trace t;
    std::int64_t y = 0;
    const auto id = [&](std::int64_t row) { return doc.rowId(image, row); };
    while (y < image.height && id(y) == SyntheticScrollDocument::kHeaderId + t.headerRows) {
        ++t.headerRows;
        ++y;
    }
    // On white paper a blank document row is plain white: it is the row that follows when that row
    // of the document is blank.
    const auto white = [&](std::int64_t row) { return id(row) == SyntheticScrollDocument::kWhiteId; };
    std::int64_t leadingWhite = 0;
    while (y + leadingWhite < image.height && white(y + leadingWhite))
        ++leadingWhite;
    if (y + leadingWhite < image.height && id(y + leadingWhite) >= 1 &&
        id(y + leadingWhite) < SyntheticScrollDocument::kFooterId) {
        const std::int64_t firstRow = id(y + leadingWhite) - 1 - leadingWhite;
        bool blankBefore = firstRow >= 0;
        for (std::int64_t r = firstRow; r < firstRow + leadingWhite && blankBefore; ++r)
            blankBefore = doc.isBlankRow(r);
        if (blankBefore) {
            t.firstRow = firstRow;
            t.endRow = t.firstRow;
            while (y < image.height && (id(y) == static_cast<std::uint32_t>(t.endRow + 1) ||
                                        (white(y) && doc.isBlankRow(t.endRow)))) {
                ++t.endRow;
                ++y;
            }
        }
    }
    while (y < image.height && id(y) == SyntheticScrollDocument::kFooterId + t.footerRows) {
        ++t.footerRows;
        ++y;
    }
    t.consistent = y == image.height;
    if (!t.consistent) {
        std::ostringstream s;
        s << "row " << y << " of " << image.height << " has id " << std::hex << id(y)
          << " after document rows " << std::dec << t.firstRow << ".." << t.endRow;
        t.problem = s.str();
    }
    return t;
}

// Scrolls down the document in steps of low ..< high of the view, at most `maxFrames` frames. After a
// frame that could not be placed it goes back to a short step from the last placed frame, as the
// automatic scrolling does when it recovers.
NextTop steadyScroll(const SyntheticScrollDocument& doc, double low, double high, std::uint32_t seed,
                     std::size_t maxFrames = 60)
{
    auto frames = std::make_shared<std::size_t>(1);
    auto n = std::make_shared<std::uint32_t>(0);
    auto top = std::make_shared<std::int64_t>(0);
    return [=, &doc](std::int64_t acceptedTop, Kind last) -> std::optional<std::int64_t> {
        if (*frames >= maxFrames || (last != Kind::lowConfidence && *top >= doc.maxTop()))
            return std::nullopt;
        ++*frames;
        const double u = (SyntheticScrollDocument::mix(seed, ++*n) % 1000) / 1000.0;
        const double share = last == Kind::lowConfidence ? low / 2 : low + (high - low) * u;
        const auto step = static_cast<std::int64_t>(static_cast<double>(doc.contentRows()) * share);
        *top = std::min(acceptedTop + std::max<std::int64_t>(step, 1), doc.maxTop());
        return *top;
    };
}

struct CorpusCase {
    const char* name;
    SyntheticScrollOptions options;
    bool everyFramePlaced; // otherwise lowConfidence is allowed, a wrong placement never
    double stepLow = 0.3;  // each frame moves this share of the view or more
    double stepHigh = 0.7; // and less than this
};

SyntheticScrollOptions with(void (*change)(SyntheticScrollOptions&))
{
    SyntheticScrollOptions o;
    o.documentRows = 2400;
    change(o);
    return o;
}

const CorpusCase kCorpus[] = {
    {"steady", with([](SyntheticScrollOptions&) {}), true},
    {"small steps", with([](SyntheticScrollOptions&) {}), true, 0.05, 0.25},
    {"grey noise", with([](SyntheticScrollOptions& o) { o.noise = 2; }), true},
    {"header and footer", with([](SyntheticScrollOptions& o) {
         o.header = 60;
         o.footer = 40;
     }),
     true},
    {"sidebar", with([](SyntheticScrollOptions& o) { o.sidebar = 48; }), true},
    {"animated block", with([](SyntheticScrollOptions& o) { o.animatedBlock = true; }), false},
    {"cursor and thumb", with([](SyntheticScrollOptions& o) {
         o.blinkingCursor = true;
         o.scrollThumb = true;
     }),
     true},
    {"all of it", with([](SyntheticScrollOptions& o) {
         o.header = 60;
         o.footer = 40;
         o.sidebar = 40;
         o.noise = 2;
         o.scrollThumb = true;
         o.seed = 7;
     }),
     true},
    {"list repeating every 40 rows", with([](SyntheticScrollOptions& o) { o.period = 40; }), false},
    {"long flat gaps", with([](SyntheticScrollOptions& o) {
         o.flatGaps = {{300, 450}, {900, 1080}, {1500, 1700}};
     }),
     false},
    {"region under 32 rows", with([](SyntheticScrollOptions& o) {
         o.height = 30;
         o.documentRows = 600;
     }),
     false},
    {"region under 96 rows", with([](SyntheticScrollOptions& o) {
         o.height = 90;
         o.documentRows = 1200;
     }),
     true},
    {"width under 24", with([](SyntheticScrollOptions& o) { o.width = 20; }), false},
    {"width under 240", with([](SyntheticScrollOptions& o) { o.width = 200; }), true},
    {"width under 800", with([](SyntheticScrollOptions& o) {
         o.width = 640;
         o.height = 400;
     }),
     true},
    {"wide", with([](SyntheticScrollOptions& o) {
         o.width = 1000;
         o.height = 300;
     }),
     true},
};

void PrintTo(const CorpusCase& c, std::ostream* os)
{
    *os << c.name;
}

class ScrollStitcherCorpus : public testing::TestWithParam<CorpusCase> {};

TEST_P(ScrollStitcherCorpus, EveryPlacementMatchesTheTrueOffset)
{
    const CorpusCase& c = GetParam();
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
        SyntheticScrollOptions options = c.options;
        options.seed ^= seed * 1000;
        const SyntheticScrollDocument doc(options);
        ScrollStitcher stitcher = sessionStitcher();
        const RunReport report = feed(stitcher, doc, steadyScroll(doc, c.stepLow, c.stepHigh, seed));
        EXPECT_EQ(report.wrongDeltas, 0) << report.log;
        if (c.everyFramePlaced) {
            EXPECT_EQ(report.lowConfidence, 0) << report.log;
        }

        const ScrollImageRef final = stitcher.finalize();
        ASSERT_TRUE(final);
        const Trace trace = traceRows(doc, *final);
        EXPECT_TRUE(trace.consistent) << trace.problem << "\n" << report.log;
        EXPECT_EQ(trace.headerRows, options.header);
        EXPECT_EQ(trace.firstRow, 0);
        if (c.everyFramePlaced) {
            EXPECT_EQ(trace.footerRows, options.footer);
            EXPECT_EQ(trace.endRow, report.tops.back() + doc.contentRows()) << report.log;
        }
    }
}

// A case's name as a test name.
template <typename Case> std::string caseName(const testing::TestParamInfo<Case>& info)
{
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Synthetic, ScrollStitcherCorpus, testing::ValuesIn(kCorpus), caseName<CorpusCase>);

// Sessions whose first frame was read before the window beneath had drawn itself: from `drawnRows`
// down it still shows the window's white background (0: nothing drawn at all). The view is the
// size of a picked region, and it is scrolled by hand in small steps.
struct UndrawnCase {
    const char* name;
    std::int64_t drawnRows;
    double stepLow;
    double stepHigh;
};

const UndrawnCase kUndrawn[] = {
    {"blank", 0, 0.05, 0.2},
    {"half drawn", 170, 0.05, 0.2},
    {"half drawn, long steps", 170, 0.1, 0.3},
    {"top rows drawn", 60, 0.05, 0.2},
};

void PrintTo(const UndrawnCase& c, std::ostream* os)
{
    *os << c.name;
}

// Scrolls a region of 560 x 440 whose first frame is white from `drawnRows` down and checks that
// no frame is placed wrongly and that the picture holds consecutive document rows only (a white
// row carries no row identity), from the first view kept to the last view.
void expectUndrawnFirstFrameStitched(std::int64_t drawnRows, double stepLow, double stepHigh,
                                     std::uint32_t seeds, bool whitePaper = false, int standingFrames = 0,
                                     std::int64_t documentRows = 1500)
{
    for (std::uint32_t seed = 1; seed <= seeds; ++seed) {
        SCOPED_TRACE(testing::Message() << "white from row " << drawnRows << ", seed " << seed);
        SyntheticScrollOptions options;
        options.width = 560;
        options.height = 440;
        options.documentRows = documentRows;
        options.whitePaper = whitePaper;
        options.seed ^= seed * 1000;
        const SyntheticScrollDocument doc(options);
        ScrollStitcher stitcher = sessionStitcher();
        const Retouch paintWhite = [&](tulvo::ScrollImage& frame, std::int64_t index) {
            if (index != 0) return;
            for (std::int64_t y = drawnRows; y < frame.height; ++y)
                std::fill_n(frame.bytes.data() + y * frame.bytesPerRow, frame.width * 4, std::uint8_t{255});
        };
        // The view may stand for a few frames before the user scrolls.
        const NextTop scroll = steadyScroll(doc, stepLow, stepHigh, seed);
        auto stood = std::make_shared<int>(0);
        const NextTop next = [=](std::int64_t acceptedTop, Kind last) -> std::optional<std::int64_t> {
            if (*stood < standingFrames) {
                ++*stood;
                return std::int64_t{0};
            }
            return scroll(acceptedTop, last);
        };
        const RunReport report = feed(stitcher, doc, next, false, paintWhite);
        EXPECT_EQ(report.wrongDeltas, 0) << report.log;

        // The picture starts at the first view the stitcher kept and runs to the last view.
        std::int64_t firstTop = 0;
        for (std::size_t i = 0; i < report.results.size(); ++i)
            if (report.results[i].kind == Kind::first) firstTop = report.tops[i];
        const ScrollImageRef final = stitcher.finalize();
        ASSERT_TRUE(final);
        const Trace trace = traceRows(doc, *final);
        EXPECT_TRUE(trace.consistent) << trace.problem << "\n" << report.log;
        EXPECT_EQ(trace.firstRow, firstTop) << report.log;
        EXPECT_EQ(trace.endRow, report.tops.back() + doc.contentRows()) << report.log;
    }
}

class ScrollStitcherUndrawnFirstFrame : public testing::TestWithParam<UndrawnCase> {};

TEST_P(ScrollStitcherUndrawnFirstFrame, NoRowIsPlacedWronglyAndNoWhiteRowStays)
{
    const UndrawnCase& c = GetParam();
    expectUndrawnFirstFrameStitched(c.drawnRows, c.stepLow, c.stepHigh, 3);
}

INSTANTIATE_TEST_SUITE_P(Undrawn, ScrollStitcherUndrawnFirstFrame, testing::ValuesIn(kUndrawn),
                         caseName<UndrawnCase>);

// The first frame white from every tenth row of the region down: a window that paints its top at
// once and the rest later may be read at any point of its paint. Its paper is the white of its
// background, so that its blank rows look like the rows it has not painted yet.
class ScrollStitcherFirstFrameWhiteFrom : public testing::TestWithParam<std::int64_t> {};

TEST_P(ScrollStitcherFirstFrameWhiteFrom, NoRowIsPlacedWronglyAndNoWhiteRowStays)
{
    expectUndrawnFirstFrameStitched(GetParam(), 0.05, 0.2, 1, true, 4, 900);
}

INSTANTIATE_TEST_SUITE_P(EveryTenthRow, ScrollStitcherFirstFrameWhiteFrom,
                         testing::Range<std::int64_t>(0, 441, 10),
                         [](const testing::TestParamInfo<std::int64_t>& info) {
                             return "row" + std::to_string(info.param);
                         });

} // namespace stitchcorpus

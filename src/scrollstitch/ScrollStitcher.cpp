#include "scrollstitch/ScrollStitcher.h"

#include "scrollstitch/ScrollCanvas.h"
#include "scrollstitch/ScrollFullGray.h"
#include "scrollstitch/ScrollMatcher.h"
#include "scrollstitch/ScrollOverlap.h"
#include "scrollstitch/ScrollPatch.h"
#include "scrollstitch/ScrollTranspose.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace tulvo {

namespace {

// A row whose mean vertical gradient is below this carries no information about motion.
constexpr float kIngestFlatTexture = 0.35f;
// Frames under these widths leave out no scroll-bar columns, 12, or else 32.
constexpr std::int64_t kNarrowFrameWidth = 240;
constexpr std::int64_t kMediumFrameWidth = 800;
constexpr std::int64_t kMediumFrameInset = 12;
constexpr std::int64_t kWideFrameInset = 32;
// The changed zone under which a frame counts as not scrolled (a blinking cursor): 16 rows for
// frames under 128 rows, else an eighth of the height.
constexpr std::int64_t kSmallFrameHeight = 128;
constexpr std::int64_t kSmallChangeUnit = 16;
// The overlap two frames must share when it is derived from the region.
constexpr std::int64_t kShortRegionRows = 16;
constexpr std::int64_t kShortRegionOverlap = 4;
constexpr std::int64_t kMinSearchRows = 8;

// Fixed bars: motion under 8 rows casts no vote (unless forced before seeding); at most 7 votes are
// kept; a vote never exceeds a third of the frame; side columns are looked for on the 1st, 13th, ...
// counted frame.
constexpr std::int64_t kVoteMinMotion = 8;
constexpr std::size_t kMaxVotes = 7;
constexpr std::int64_t kSidebarEvery = 12;
// Moving content: scores decay by 0.6 per frame; rows above 0.3 are masked.
constexpr float kDynamicDecay = 0.6f;
constexpr float kDynamicMask = 0.3f;
// Side columns: at least 33 usable rows and 17 columns; a band at least 12 columns (under 96) or an
// eighth of the width; a column with a mean gradient above 1 is textured.
constexpr std::int64_t kSidebarMinRows = 33;
constexpr std::int64_t kSidebarMinWidth = 17;
constexpr std::int64_t kSidebarNarrowWidth = 96;
constexpr std::int64_t kSidebarNarrowBand = 12;
constexpr double kSidebarTexture = 1.0;
constexpr std::int64_t kSidebarSmallBand = 16;
constexpr std::int64_t kSidebarSmallBandTextured = 4;

// Verification against the document.
constexpr std::int64_t kVerifyShortRegion = 72;
constexpr std::int64_t kVerifyShortBand = 12;
constexpr std::int64_t kVerifyMaxBand = 48;
constexpr std::int64_t kVerifyBandStep = 8;
constexpr std::int64_t kVerifyMargin = 26;
constexpr double kVerifyConfirmNcc = 0.8;
constexpr double kVerifyRejectNcc = 0.6;
constexpr std::int64_t kVerifyMaxCorrection = 20;
constexpr std::int64_t kPlacementBlocks = 12;
constexpr double kPlacementTie = 1e-9;

// Relocalization.
constexpr std::int64_t kRelocMinCanvasRows = 9;
constexpr std::int64_t kRelocShortRegion = 48;
constexpr std::int64_t kRelocShortProbe = 16;
constexpr std::int64_t kRelocMaxProbe = 240;
constexpr std::int64_t kRelocProbeSpare = 8;
constexpr float kRelocProbeTexture = 0.55f;
constexpr double kRelocDominance = 4;
constexpr std::int64_t kRelocFineMargins = 3;
constexpr std::int64_t kRelocShortWitnessProbe = 24;
constexpr std::int64_t kRelocShortWitness = 12;
constexpr std::int64_t kRelocMaxWitness = 96;
constexpr std::int64_t kRelocWitnessGap = 8;
constexpr std::int64_t kRelocWitnessMargin = 6;
constexpr std::int64_t kRelocWitnessSlack = 3;

double textureSum(const std::vector<float>& texture, std::int64_t from, std::int64_t to)
{
    double sum = 0;
    for (std::int64_t y = from; y < to; ++y)
        sum += texture[static_cast<std::size_t>(y)];
    return sum;
}

// The position (0 ..< window height - band height + 1) at which the band's rows of `patch` differ
// least from the window's rows (first strictly smallest) with its mean absolute difference.
std::optional<std::pair<std::int64_t, double>> bestRowMatch(const ScrollPatch& patch,
                                                            const ScrollPatch& window, ScrollBand band)
{
    std::optional<std::pair<std::int64_t, double>> best;
    for (std::int64_t pos = 0; pos + band.height <= window.height; ++pos) {
        const auto mad = ScrollMatcher::bandMAD(patch, window, band, pos - band.start);
        if (mad && (!best || *mad < best->second)) best = std::pair{pos, *mad};
    }
    return best;
}

} // namespace

std::string_view scrollAxisName(ScrollAxis axis)
{
    return axis == ScrollAxis::horizontal ? "horizontal" : "vertical";
}

std::optional<ScrollAxis> scrollAxisFromName(std::string_view name)
{
    if (name == "vertical") return ScrollAxis::vertical;
    if (name == "horizontal") return ScrollAxis::horizontal;
    return std::nullopt;
}

ScrollStitcher::Result ScrollStitcher::Result::appended(std::int64_t rows, std::int64_t totalHeight,
                                                        std::optional<std::int64_t> delta)
{
    return {Kind::appended, rows, totalHeight, delta};
}

ScrollStitcher::Result ScrollStitcher::Result::prepended(std::int64_t rows, std::int64_t totalHeight,
                                                         std::optional<std::int64_t> delta)
{
    return {Kind::prepended, rows, totalHeight, delta};
}

ScrollStitcher::Result ScrollStitcher::Result::first(std::int64_t totalHeight)
{
    return {Kind::first, 0, totalHeight, std::nullopt};
}

ScrollStitcher::Result ScrollStitcher::Result::noChange(std::int64_t totalHeight,
                                                        std::optional<std::int64_t> delta)
{
    return {Kind::noChange, 0, totalHeight, delta};
}

ScrollStitcher::Result ScrollStitcher::Result::lowConfidence(std::int64_t totalHeight)
{
    return {Kind::lowConfidence, 0, totalHeight, std::nullopt};
}

ScrollStitcher::ScrollStitcher(int sampleColumns, double matchThreshold, double staticThreshold,
                               int minOverlap, ScrollAxis axis)
    : m_sampleColumns(sampleColumns), m_matchThreshold(matchThreshold), m_staticThreshold(staticThreshold),
      m_minOverlap(minOverlap), m_fullGrays(std::make_shared<ScrollFullGrayCache>()), m_axis(axis)
{
}

std::int64_t ScrollStitcher::median(std::vector<std::int64_t> values)
{
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::int64_t ScrollStitcher::trailingInsetFor(std::int64_t frameWidth)
{
    if (frameWidth < kNarrowFrameWidth) return 0;
    return frameWidth < kMediumFrameWidth ? kMediumFrameInset : kWideFrameInset;
}

std::int64_t ScrollStitcher::bottomExclusion() const
{
    return std::max<std::int64_t>({0, m_staticBottom, std::min(m_pairIdenticalBottom, m_frameHeight / 3)});
}

std::optional<ScrollPatch> ScrollStitcher::documentPatch(const Image& image) const
{
    if (!image) return std::nullopt;
    return ScrollPatch::make(*image, m_sampleColumns, trailingInsetFor(image->width));
}

void ScrollStitcher::takeReference(const Image& frame, PatchRef patch, PatchRef coarse,
                                   const std::vector<float>& texture)
{
    m_lastFrame = frame;
    m_lastPatch = std::move(patch);
    m_lastCoarse = std::move(coarse);
    m_lastTexture = texture;
}

ScrollStitcher::Result ScrollStitcher::ingest(const Image& frame)
{
    if (!frame) return Result::lowConfidence(m_totalHeight);
    if (m_axis == ScrollAxis::vertical) return ingestOriented(frame);
    Image turned = ScrollTranspose::transposed(*frame);
    if (!turned) return Result::lowConfidence(m_totalHeight);
    return ingestOriented(turned);
}

namespace {

// Every pixel of row `y` is the row's first pixel.
bool plainRow(const ScrollImage& image, std::int64_t y)
{
    const std::uint8_t* row = image.row(y);
    for (std::int64_t x = 1; x < image.width; ++x)
        if (std::memcmp(row, row + 4 * x, 4) != 0) return false;
    return true;
}

// The rows of `image` that are plain, and whether all of them are of one colour.
std::pair<std::vector<bool>, bool> plainRows(const ScrollImage& image)
{
    std::vector<bool> plain(static_cast<std::size_t>(image.height));
    bool oneColour = true;
    for (std::int64_t y = 0; y < image.height; ++y) {
        plain[static_cast<std::size_t>(y)] = plainRow(image, y);
        oneColour = oneColour && plain[static_cast<std::size_t>(y)] &&
                    std::memcmp(image.row(y), image.row(0), 4) == 0;
    }
    return {std::move(plain), oneColour};
}

} // namespace

bool ScrollStitcher::drawsUndrawnRows(const ScrollImage& frame) const
{
    if (m_undrawnFirstRows.empty() || frame.height != static_cast<std::int64_t>(m_undrawnFirstRows.size()))
        return false;
    std::int64_t undrawn = 0;
    std::int64_t drawn = 0;
    for (std::int64_t y = 0; y < frame.height; ++y) {
        if (!m_undrawnFirstRows[static_cast<std::size_t>(y)]) continue;
        ++undrawn;
        if (!plainRow(frame, y)) ++drawn;
    }
    return drawn * 2 >= undrawn;
}

void ScrollStitcher::redrawUndrawnRows(const Image& frame, std::int64_t viewDocTop)
{
    if (m_undrawnFirstRows.empty() || m_strips.empty() || !frame) return;
    const Image& first = m_strips.front();
    std::shared_ptr<ScrollImage> redrawn;
    bool undrawnLeft = false;
    for (std::int64_t y = 0; y < first->height; ++y) {
        if (!m_undrawnFirstRows[static_cast<std::size_t>(y)]) continue;
        const std::int64_t source = y - viewDocTop;
        if (source < 0 || source >= frame->height || plainRow(*frame, source)) {
            undrawnLeft = true;
            continue;
        }
        if (!redrawn) redrawn = std::make_shared<ScrollImage>(*first);
        std::memcpy(redrawn->row(y), frame->row(source), static_cast<std::size_t>(4 * first->width));
        m_undrawnFirstRows[static_cast<std::size_t>(y)] = false;
    }
    if (!undrawnLeft) m_undrawnFirstRows.clear();
    if (!redrawn) return;
    if (m_deepestFrame == first) m_deepestFrame = redrawn;
    m_strips.front() = std::move(redrawn);
}

ScrollStitcher::Result ScrollStitcher::ingestOriented(const Image& frame)
{
    if (m_firstPlain && !m_seeded && m_strips.size() == 1 && !plainRows(*frame).second)
        *this = ScrollStitcher(m_sampleColumns, m_matchThreshold, m_staticThreshold, m_minOverlap, m_axis);

    std::optional<ScrollPatch> made = documentPatch(frame);
    // The coarse patches average column pairs, so a patch needs two columns.
    if (!made || made->height < 1 || made->width < m_coarseColScale)
        return Result::lowConfidence(m_totalHeight);
    const auto patch = std::make_shared<const ScrollPatch>(std::move(*made));
    // Worked out once: the search, the checks and the next frame's search region all read it.
    const std::vector<float> texture = patch->rowTexture();

    if (m_strips.empty()) {
        m_frameWidth = frame->width;
        m_frameHeight = frame->height;
        m_strips = {frame};
        m_stripDocStarts = {0};
        m_totalHeight = frame->height;
        m_dynRows.assign(static_cast<std::size_t>(patch->height), 0.0f);
        takeReference(frame, patch, nullptr, texture);
        auto [plain, oneColour] = plainRows(*frame);
        m_firstPlain = oneColour;
        if (!oneColour && std::find(plain.begin(), plain.end(), true) != plain.end())
            m_undrawnFirstRows = std::move(plain);
        return Result::first(m_totalHeight);
    }
    if (frame->width != m_frameWidth || frame->height != m_frameHeight || !m_lastPatch ||
        m_lastPatch->width != patch->width || m_lastPatch->height != patch->height)
        return Result::lowConfidence(m_totalHeight);

    m_pendingFrame = frame;
    struct PendingReset {
        Image& pending;
        ~PendingReset() { pending = nullptr; }
    } pendingReset{m_pendingFrame};

    const std::int64_t height = patch->height;
    const ScrollRuns runs = ScrollMatcher::identicalRuns(*m_lastPatch, *patch, m_staticThreshold);
    if (runs.top + runs.bottom >= height) {
        takeReference(frame, patch, nullptr, texture);
        return Result::noChange(m_totalHeight, 0);
    }

    // The search region: below the header and the identical top run, above the footer and the
    // identical bottom run, with flat rows at the runs' inner ends given back to the search.
    m_pairIdenticalBottom = runs.bottom;
    const std::vector<float>& previousTexture = m_lastTexture;
    std::int64_t trimmedTop = runs.top;
    while (trimmedTop > 0 && previousTexture[static_cast<std::size_t>(trimmedTop - 1)] < kIngestFlatTexture)
        --trimmedTop;
    std::int64_t trimmedBottom = 0;
    for (std::int64_t y = height - runs.bottom; y < height; ++y) {
        if (previousTexture[static_cast<std::size_t>(y)] >= kIngestFlatTexture) {
            trimmedBottom = height - y;
            break;
        }
    }
    const std::int64_t header = std::max<std::int64_t>(m_staticTop, 0);
    const std::int64_t footer = std::max<std::int64_t>(m_footerMedian, 0);
    const std::int64_t regionTop = std::max(header, trimmedTop);
    std::int64_t regionBottom = std::min(height - trimmedBottom, height - footer);
    // The reference is the first frame, read before the window had painted its lower part: its plain
    // rows there are no picture of the content, and matched against they pair with any blank rows.
    // The search keeps to its painted rows while they are at least half of it (fewer leave too little
    // room for the motion: such a frame is followed by the next that shows what it lacked).
    if (!m_seeded && m_lastFrame == m_strips.front() && !m_undrawnFirstRows.empty()) {
        std::int64_t drawnBottom = height;
        while (drawnBottom > 0 && m_undrawnFirstRows[static_cast<std::size_t>(drawnBottom - 1)])
            --drawnBottom;
        if (height - drawnBottom >= kSmallChangeUnit && 2 * drawnBottom >= height)
            regionBottom = std::min(regionBottom, drawnBottom);
    }

    const std::int64_t changed = std::min(height - runs.bottom, height - footer) - std::max(runs.top, header);
    const std::int64_t unit = height < kSmallFrameHeight ? kSmallChangeUnit : height / 8;
    if (changed < unit && runs.top + runs.bottom >= height - 2 * unit) {
        takeReference(frame, patch, nullptr, texture);
        return Result::noChange(m_totalHeight, 0);
    }

    const std::int64_t rows = regionBottom - regionTop;
    const std::int64_t overlap =
        m_minOverlap >= 1 ? m_minOverlap : (rows < kShortRegionRows ? kShortRegionOverlap : rows / 4);
    const std::int64_t maxOffset = rows - overlap;
    if (rows <= std::max(overlap, kMinSearchRows)) return Result::lowConfidence(m_totalHeight);

    const auto nextCoarse =
        std::make_shared<const ScrollPatch>(patch->coarsened(m_coarseRowScale, m_coarseColScale));
    const PatchRef prevCoarse =
        m_lastCoarse
            ? m_lastCoarse
            : std::make_shared<const ScrollPatch>(m_lastPatch->coarsened(m_coarseRowScale, m_coarseColScale));

    std::optional<std::int64_t> delta = findDelta(*m_lastPatch, *prevCoarse, *patch, *nextCoarse, texture,
                                                  regionTop, regionBottom, maxOffset);
    if (delta && *delta != 0 && !texturesAgree(m_lastTexture, texture, *delta, regionTop, regionBottom))
        delta.reset();
    if (!delta) return lostFrame(frame, patch, texture, nextCoarse, regionTop, regionBottom);

    std::int64_t applied = 0;
    bool force = false;
    if (*delta != 0 && m_seeded) {
        const Verdict verdict =
            verifyPlacement(*patch, texture, m_viewDocTop + *delta, regionTop, regionBottom);
        // A move against the previous one that the captured rows cannot confirm is a match of
        // look-alike rows, not a change of direction: nothing but the match speaks for it.
        const bool reversed = m_lastDelta != 0 && (*delta > 0) != (m_lastDelta > 0);
        if (verdict.kind == VerdictKind::rejected || (reversed && verdict.kind != VerdictKind::confirmed))
            return lostFrame(frame, patch, texture, nextCoarse, regionTop, regionBottom);
        applied = verdict.kind == VerdictKind::confirmed ? verdict.docTop - m_viewDocTop : *delta;
    } else if (*delta != 0) {
        applied = *delta;
        force = true;
    }

    // Kept to undo this frame when its rows would not join the captured ones.
    const ScrollStitcher before = *this;
    m_lostStreak = 0;

    updateSticky(*m_lastPatch, *patch, *delta, force);
    updateDynamics(*m_lastPatch, *patch, *delta);
    if (!m_seeded && *delta != 0) seed(*m_lastPatch);

    if (!m_seeded) {
        // The view has not moved: what it shows where the first frame was plain, the window drew.
        redrawUndrawnRows(frame, m_viewDocTop);
        takeReference(frame, patch, nextCoarse, texture);
        return Result::noChange(m_totalHeight, 0);
    }
    // A view whose content starts below the captured rows would leave a gap: the rows in between were
    // never seen, and putting the visible rows straight under the captured ones would join content
    // that does not belong together. Such a frame is not placed.
    if (m_viewDocTop + applied + std::max<std::int64_t>(m_staticTop, 0) > m_capturedDocBottom) {
        *this = before;
        return lostFrame(frame, patch, texture, nextCoarse, regionTop, regionBottom);
    }

    takeReference(frame, patch, nextCoarse, texture);
    m_viewDocTop += applied;
    if (applied != 0) m_lastDelta = applied;
    redrawUndrawnRows(frame, m_viewDocTop);
    std::optional<Result> result = prependNewRows(frame);
    if (!result) result = appendNewRows(frame, *patch);
    result->delta = applied;
    return *result;
}

ScrollStitcher::Result ScrollStitcher::lostFrame(const Image& frame, const PatchRef& patch,
                                                 const std::vector<float>& texture,
                                                 const PatchRef& nextCoarse, std::int64_t regionTop,
                                                 std::int64_t regionBottom)
{
    if (!m_seeded && m_strips.size() == 1 && drawsUndrawnRows(*frame)) {
        // Nothing is placed yet and the first frame cannot be followed: it was read while the window
        // was still drawing, and this frame, which shows what it lacked, starts the document.
        *this = ScrollStitcher(m_sampleColumns, m_matchThreshold, m_staticThreshold, m_minOverlap, m_axis);
        return ingestOriented(frame);
    }
    m_lostStreak += 1;
    if (!m_seeded || m_lostStreak % m_relocEvery != 0) return Result::lowConfidence(m_totalHeight);
    const std::optional<std::int64_t> docTop = relocalize(*patch, texture, regionTop, regionBottom);
    if (!docTop || *docTop + std::max<std::int64_t>(m_staticTop, 0) > m_capturedDocBottom)
        return Result::lowConfidence(m_totalHeight);
    m_lostStreak = 0;
    const std::int64_t applied = *docTop - m_viewDocTop;
    m_viewDocTop = *docTop;
    takeReference(frame, patch, nextCoarse, texture);
    Result result = appendNewRows(frame, *patch);
    result.delta = applied;
    return result;
}

// Fixed bars, moving content and side columns.

void ScrollStitcher::updateSticky(const ScrollPatch& prev, const ScrollPatch& next, std::int64_t delta,
                                  bool force)
{
    if (!(std::abs(delta) >= kVoteMinMotion || (delta != 0 && force))) return;
    const ScrollRuns runs = ScrollMatcher::stickyRuns(prev, next, delta, m_staticThreshold);
    const std::int64_t cap = next.height / 3;
    m_topVotes.push_back(std::min(cap, runs.top));
    m_bottomVotes.push_back(std::min(cap, runs.bottom));
    if (m_topVotes.size() > kMaxVotes) m_topVotes.erase(m_topVotes.begin());
    if (m_bottomVotes.size() > kMaxVotes) m_bottomVotes.erase(m_bottomVotes.begin());
    m_staticTop = median(m_topVotes);
    m_staticBottom = *std::max_element(m_bottomVotes.begin(), m_bottomVotes.end());
    m_footerMedian = median(m_bottomVotes);
    m_confidentScrolls += 1;
    if (std::abs(delta) >= kVoteMinMotion && m_confidentScrolls % kSidebarEvery == 1)
        detectSidebar(prev, next);
}

void ScrollStitcher::updateDynamics(const ScrollPatch& prev, const ScrollPatch& next, std::int64_t delta)
{
    if (static_cast<std::int64_t>(m_dynRows.size()) != next.height)
        m_dynRows.assign(static_cast<std::size_t>(std::max<std::int64_t>(next.height, 0)), 0.0f);
    if (next.height <= 0) return;
    const double gate = 3 * m_staticThreshold + 6;
    for (std::int64_t i = 0; i < next.height; ++i) {
        float score = m_dynRows[static_cast<std::size_t>(i)] * kDynamicDecay;
        const std::int64_t partner = i + delta;
        if (partner >= 0 && partner < prev.height &&
            next.changedRowMAD(i, prev, partner, static_cast<float>(m_staticThreshold)) > gate)
            score = 1;
        m_dynRows[static_cast<std::size_t>(i)] = score;
    }
}

std::vector<float> ScrollStitcher::maskDynamic(std::vector<float> texture) const
{
    if (m_dynRows.empty() || m_dynRows.size() != texture.size()) return texture;
    for (std::size_t i = 0; i < texture.size(); ++i) {
        if (m_dynRows[i] > kDynamicMask) texture[i] = 0;
    }
    return texture;
}

void ScrollStitcher::detectSidebar(const ScrollPatch& prev, const ScrollPatch& next)
{
    const std::int64_t top = std::max<std::int64_t>(m_staticTop, 0);
    const std::int64_t rows = next.height - std::max<std::int64_t>(m_staticBottom, 0) - top;
    const std::int64_t width = next.width;
    if (rows < kSidebarMinRows || width != prev.width || width < kSidebarMinWidth) return;
    const ScrollRowRange range{top, top + rows};
    const auto isStatic = [&](std::int64_t x) {
        return next.columnMAD(x, prev, x, range) <= m_staticThreshold;
    };
    std::int64_t left = 0;
    while (left < width && isStatic(left))
        ++left;
    std::int64_t right = 0;
    while (right < width - left && isStatic(width - 1 - right))
        ++right;
    const std::int64_t minBand = width < kSidebarNarrowWidth ? kSidebarNarrowBand : width / 8;
    const auto bandCounts = [&](std::int64_t from, std::int64_t count) {
        std::int64_t textured = 0;
        for (std::int64_t x = from; x < from + count; ++x) {
            if (next.columnTexture(x, range) > kSidebarTexture) ++textured;
        }
        return count < kSidebarSmallBand ? textured >= kSidebarSmallBandTextured : textured >= count / 4;
    };
    if ((left >= minBand && bandCounts(0, left)) || (right >= minBand && bandCounts(width - right, right)))
        m_sidebarDetected = true;
}

// Placement verification and relocalization.

namespace {

// Where the band of `patch` sits best in `window`, by block correlation or, when too few blocks are
// textured, by the correlation of the textured columns. Among scores alike the one nearest `expected`
// wins: text that repeats a line further on correlates as well, and nothing then speaks for moving.
std::optional<std::pair<std::int64_t, double>>
bestPlacementIn(const ScrollPatch& patch, const ScrollPatch& window, ScrollBand band, std::int64_t expected)
{
    if (window.height < band.height) return std::nullopt;
    std::vector<std::optional<double>> scores;
    if (auto scan = ScrollOverlap::blockPearsonScan(patch, window, band, kPlacementBlocks)) {
        if (scan->empty()) return std::nullopt;
        scores = std::move(*scan);
    } else {
        for (std::int64_t pos = 0; pos + band.height <= window.height; ++pos)
            scores.push_back(ScrollOverlap::texturedColumnPearson(patch, window, band, pos - band.start));
    }
    std::optional<std::pair<std::int64_t, double>> best;
    for (std::size_t pos = 0; pos < scores.size(); ++pos) {
        if (!scores[pos]) continue;
        const auto at = static_cast<std::int64_t>(pos);
        const bool alike = best && std::abs(*scores[pos] - best->second) <= kPlacementTie;
        if (!best || (!alike && *scores[pos] > best->second) ||
            (alike && std::abs(at - expected) < std::abs(best->first - expected)))
            best = std::pair{at, *scores[pos]};
    }
    return best;
}

} // namespace

ScrollStitcher::Verdict ScrollStitcher::verifyPlacement(const ScrollPatch& patch,
                                                        const std::vector<float>& patchTexture,
                                                        std::int64_t candidateDocTop, std::int64_t regionTop,
                                                        std::int64_t regionBottom) const
{
    const Verdict unverifiable{VerdictKind::unverifiable, 0};
    const std::int64_t rows = regionBottom - regionTop;
    const std::vector<float> texture = maskDynamic(patchTexture);
    const std::int64_t b = rows < kVerifyShortRegion ? kVerifyShortBand : std::min(rows / 6, kVerifyMaxBand);
    if (regionTop + b > regionBottom) return unverifiable;

    std::optional<std::int64_t> start;
    double bestSum = 0;
    for (std::int64_t s = regionTop; s + b <= regionBottom; s += kVerifyBandStep) {
        if (candidateDocTop + s < m_firstTop || candidateDocTop + s + b > m_capturedDocBottom) continue;
        const double sum = textureSum(texture, s, s + b);
        if (!start || sum > bestSum) {
            start = s;
            bestSum = sum;
        }
    }
    if (!start || bestSum / static_cast<double>(b) < kIngestFlatTexture) return unverifiable;

    const std::int64_t expected = candidateDocTop + *start;
    const std::int64_t from = std::max(m_firstTop, expected - kVerifyMargin);
    const std::int64_t to = std::min(expected + b + kVerifyMargin, m_capturedDocBottom);
    if (to - from < b) return unverifiable;
    const std::optional<ScrollPatch> window = documentPatch(docWindowImage(from, to));
    if (!window || window->width != patch.width) return unverifiable;
    const auto placement = bestPlacementIn(patch, *window, {*start, b}, expected - from);
    if (!placement) return unverifiable;
    const std::int64_t found = from + placement->first;
    if (placement->second >= kVerifyConfirmNcc && std::abs(found - expected) <= kVerifyMaxCorrection)
        return {VerdictKind::confirmed, found - *start};
    return placement->second < kVerifyRejectNcc ? Verdict{VerdictKind::rejected, 0} : unverifiable;
}

std::optional<std::int64_t> ScrollStitcher::relocalize(const ScrollPatch& patch,
                                                       const std::vector<float>& texture,
                                                       std::int64_t regionTop,
                                                       std::int64_t regionBottom) const
{
    if (!m_canvas || m_canvas->height() < kRelocMinCanvasRows) return std::nullopt;
    const std::int64_t rows = regionBottom - regionTop;
    const std::int64_t h = rows < kRelocShortRegion ? kRelocShortProbe : std::min(rows / 3, kRelocMaxProbe);
    if (rows < h + kRelocProbeSpare) return std::nullopt;
    const ScrollBand probe = selectMidBand(texture, regionTop, regionBottom, h)
                                 .value_or(ScrollBand{regionTop + (rows - h) / 2, h});
    if (textureSum(texture, probe.start, probe.end()) / static_cast<double>(h) < kRelocProbeTexture)
        return std::nullopt;

    const std::optional<std::int64_t> located =
        m_canvas->locate(probe, patch, m_matchThreshold, kRelocDominance);
    if (!located) return std::nullopt;
    const std::int64_t margin = kRelocFineMargins * m_canvas->rowScale();
    const std::int64_t from = std::max(m_firstTop, *located - margin);
    const std::int64_t to = std::min(*located + h + margin, m_capturedDocBottom);
    if (to - from < h) return std::nullopt;
    const std::optional<ScrollPatch> window = documentPatch(docWindowImage(from, to));
    if (!window || window->width != patch.width) return std::nullopt;
    const auto fine = bestRowMatch(patch, *window, probe);
    if (!fine || fine->second > m_matchThreshold) return std::nullopt;
    const std::int64_t docTop = from + fine->first - probe.start;

    const std::optional<ScrollBand> witness = relocWitnessBand(texture, probe, regionTop, regionBottom);
    if (!witness) return std::nullopt;
    const std::int64_t w = witness->height;
    const std::int64_t expected = docTop + witness->start;
    if (expected < m_firstTop || expected + w > m_capturedDocBottom) return std::nullopt;
    const std::int64_t witnessFrom = std::max(m_firstTop, expected - kRelocWitnessMargin);
    const std::int64_t witnessTo = std::min(expected + w + kRelocWitnessMargin, m_capturedDocBottom);
    if (witnessTo - witnessFrom < w) return std::nullopt;
    const std::optional<ScrollPatch> witnessWindow = documentPatch(docWindowImage(witnessFrom, witnessTo));
    if (!witnessWindow || witnessWindow->width != patch.width) return std::nullopt;
    const auto check = bestRowMatch(patch, *witnessWindow, *witness);
    if (!check || check->second > m_matchThreshold ||
        std::abs(witnessFrom + check->first - expected) >= kRelocWitnessSlack)
        return std::nullopt;
    return docTop;
}

std::optional<ScrollBand> ScrollStitcher::relocWitnessBand(const std::vector<float>& texture,
                                                           const ScrollBand& probe, std::int64_t regionTop,
                                                           std::int64_t regionBottom) const
{
    const std::int64_t w = probe.height < kRelocShortWitnessProbe
                               ? kRelocShortWitness
                               : std::min(probe.height / 2, kRelocMaxWitness);
    const auto best = [&](std::int64_t lo, std::int64_t hi) -> std::optional<ScrollBand> {
        if (hi - lo < w) return std::nullopt;
        std::int64_t bestStart = lo;
        double bestSum = -1;
        for (std::int64_t s = lo; s + w <= hi; ++s) {
            const double sum = textureSum(texture, s, s + w);
            if (sum > bestSum) {
                bestSum = sum;
                bestStart = s;
            }
        }
        if (bestSum / static_cast<double>(w) < kIngestFlatTexture) return std::nullopt;
        return ScrollBand{bestStart, w};
    };
    if (auto above = best(regionTop, std::max(regionTop, probe.start - kRelocWitnessGap))) return above;
    return best(std::min(probe.end() + kRelocWitnessGap, regionBottom), regionBottom);
}

} // namespace tulvo

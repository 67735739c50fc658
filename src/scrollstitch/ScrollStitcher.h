#pragma once

// Turns the frames of one scrolling capture into one tall document. Every frame is compared with
// the last accepted one to find how far the content moved; trustworthy motion moves the view down
// (or up) the document and the rows that came into view are cut from the frame and added below (or
// above) what was captured so far. Fixed headers and footers, rows that change in place and static
// side columns are tracked so that they neither steer the search nor repeat in the document.
//
// Coordinates are frame pixel rows. Document row 0 is the top row of the first frame; a positive
// displacement means the content moved up in the view (the view moved down the document) and pairs
// row y of the newer frame with row y + displacement of the older one. A horizontal stitcher turns
// every frame on its side on the way in and the finished document back on the way out.
//
// The stitcher is a plain value with no threads of its own: one caller drives it at a time. Its
// strips are shared immutable images, so copying a stitcher does not copy the document; the
// full-resolution gray cache and the coarse document canvas are shared by copies as well.

#include "scrollstitch/ScrollImage.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace tulvo {

struct ScrollPatch;
struct ScrollBand;
struct ScrollCandidate;
class ScrollCanvas;
class ScrollFullGrayCache;

// The axis a capture scrolls along.
enum class ScrollAxis { vertical, horizontal };

// "vertical" / "horizontal", and back; nothing for any other text.
std::string_view scrollAxisName(ScrollAxis axis);
std::optional<ScrollAxis> scrollAxisFromName(std::string_view name);

class ScrollStitcher {
public:
    using Image = ScrollImageRef;

    // What one ingested frame did to the document.
    struct Result {
        enum class Kind {
            appended,      // `rows` rows were added below the document
            prepended,     // `rows` rows were added above the document
            first,         // the frame became the start of the document
            noChange,      // accepted, nothing added (no motion, or motion inside the captured rows)
            lowConfidence, // the frame could not be used or placed; nothing changed
        };

        Kind kind = Kind::lowConfidence;
        // The rows added: the payload of `appended` and `prepended`, 0 for every other kind.
        std::int64_t rows = 0;
        // The stitcher's totalHeight after the frame.
        std::int64_t totalHeight = 0;
        // The displacement applied to the view for this frame; nothing when none was determined.
        std::optional<std::int64_t> delta;

        static Result appended(std::int64_t rows, std::int64_t totalHeight,
                               std::optional<std::int64_t> delta);
        static Result prepended(std::int64_t rows, std::int64_t totalHeight,
                                std::optional<std::int64_t> delta);
        static Result first(std::int64_t totalHeight);
        static Result noChange(std::int64_t totalHeight, std::optional<std::int64_t> delta);
        static Result lowConfidence(std::int64_t totalHeight);

        bool operator==(const Result&) const = default;
    };

    // The settings of the session's own stitcher.
    static constexpr int kSessionSampleColumns = 384;
    static constexpr double kSessionMatchThreshold = 18;
    static constexpr double kSessionStaticThreshold = 3;
    static constexpr int kSessionMinOverlap = 0; // derived from the region

    // sampleColumns: the widest gray sample taken across a frame. matchThreshold: the mean absolute
    // gray difference that still counts as a match. staticThreshold: the one under which a row or
    // column counts as unchanged. minOverlap: the rows two frames must share at least; below 1 it
    // is derived from the region.
    ScrollStitcher(int sampleColumns, double matchThreshold, double staticThreshold, int minOverlap,
                   ScrollAxis axis = ScrollAxis::vertical);

    // Ingests the next captured frame (32-bit pixels). Never fails: an unusable frame is reported
    // as lowConfidence and leaves the document and the reference frame as they were.
    Result ingest(const Image& frame);

    std::int64_t frameWidth() const { return m_frameWidth; }
    std::int64_t frameHeight() const { return m_frameHeight; }
    std::int64_t totalHeight() const { return m_totalHeight; }
    const Image& lastAppendedStrip() const { return m_lastAppendedStrip; }
    std::int64_t staticTop() const { return m_staticTop; }
    std::int64_t staticBottom() const { return m_staticBottom; }
    std::int64_t footerMedian() const { return m_footerMedian; }
    std::int64_t firstBottom() const { return m_firstBottom; }
    bool sidebarDetected() const { return m_sidebarDetected; }
    ScrollAxis axis() const { return m_axis; }
    bool isEmpty() const { return m_strips.empty(); }
    std::int64_t frameCount() const { return static_cast<std::int64_t>(m_strips.size()); }
    bool hasReference() const { return m_lastFrame != nullptr; }

    // The document, top to bottom, as pieces in the stitched (vertical) orientation: the first
    // frame's header, the rows added above the first frame, the rest of the first frame down to its
    // bottom exclusion, every appended strip and, with includeTail, the footer of the frame that
    // reached furthest down. The pieces share their pixels with the stitcher where they can. Empty
    // before the first frame.
    std::vector<Image> pieces(bool includeTail) const;

    // The whole document scaled down to fit (never up); every piece keeps at least one row. Nothing
    // before the first frame.
    Image composited(std::optional<std::int64_t> maxWidth, std::optional<std::int64_t> maxHeight,
                     bool includeTail) const;
    // The full-size document with its tail, turned back on a horizontal stitcher.
    Image finalize() const;

    // The first frame as it was captured.
    Image firstStrip() const;
    // The rows most recently added above the first frame.
    Image lastPrependedStrip() const;
    // The output row at which the rows added above the first frame begin (below its header).
    std::int64_t prependInsertRow() const;

    // A copy of the image in its own pixel buffer; nothing for a missing or empty image.
    static Image detached(const Image& image);

    // The upper median (the element at index count / 2 of the ascending sort); -1 for no values.
    static std::int64_t median(std::vector<std::int64_t> values);

private:
    enum class ArbitrationKind { accepted, resolved, undecided };
    struct Arbitration {
        ArbitrationKind kind = ArbitrationKind::undecided;
        std::optional<std::int64_t> delta;
        bool decisive = false;
    };
    enum class VerdictKind { confirmed, unverifiable, rejected };
    struct Verdict {
        VerdictKind kind = VerdictKind::unverifiable;
        std::int64_t docTop = 0; // confirmed: the corrected document row of the view's top
    };
    struct FullResolutionChoice {
        std::int64_t delta = 0;
        bool decisive = false;
    };

    Result ingestOriented(const Image& frame);
    using PatchRef = std::shared_ptr<const ScrollPatch>;
    Result lostFrame(const Image& frame, const PatchRef& patch, const std::vector<float>& texture,
                     const PatchRef& nextCoarse, std::int64_t regionTop, std::int64_t regionBottom);
    // The frame becomes the reference, with its gray sample, the sample's row texture and (when made)
    // its coarse sample.
    void takeReference(const Image& frame, PatchRef patch, PatchRef coarse,
                       const std::vector<float>& texture);
    // Scroll-bar columns at the right edge that gray samples leave out.
    static std::int64_t trailingInsetFor(std::int64_t frameWidth);
    std::int64_t bottomExclusion() const;
    std::optional<ScrollPatch> documentPatch(const Image& image) const;

    // Document strips and composition.
    void seed(const ScrollPatch& prev);
    Result appendNewRows(const Image& frame, const ScrollPatch& patch);
    std::optional<Result> prependNewRows(const Image& frame);
    Image docWindowImage(std::int64_t from, std::int64_t to) const;

    // Displacement search and arbitration.
    std::optional<std::int64_t> findDelta(const ScrollPatch& prev, const ScrollPatch& prevCoarse,
                                          const ScrollPatch& next, const ScrollPatch& nextCoarse,
                                          const std::vector<float>& nextTexture, std::int64_t regionTop,
                                          std::int64_t regionBottom, std::int64_t maxOffset);
    bool texturesAgree(const std::vector<float>& prevTexture, const std::vector<float>& nextTexture,
                       std::int64_t delta, std::int64_t regionTop, std::int64_t regionBottom) const;
    std::optional<ScrollBand> selectMidBand(const std::vector<float>& texture, std::int64_t regionTop,
                                            std::int64_t regionBottom, std::int64_t bandH) const;
    Arbitration arbitrate(const std::vector<ScrollCandidate>& candidates, const ScrollPatch& next,
                          const ScrollPatch& prev, const std::vector<float>& texture, std::int64_t regionTop,
                          std::int64_t regionBottom);
    std::optional<FullResolutionChoice> fullResolutionSelect(const std::vector<std::int64_t>& deltas,
                                                             std::int64_t regionTop,
                                                             std::int64_t regionBottom);
    std::vector<ScrollCandidate> denseCandidates(const ScrollPatch& next, const ScrollPatch& prev,
                                                 const ScrollPatch& nextCoarse, const ScrollPatch& prevCoarse,
                                                 const std::vector<float>& texture, std::int64_t regionTop,
                                                 std::int64_t regionBottom, std::int64_t maxOffset) const;
    std::optional<std::int64_t> nccFallback(const ScrollPatch& prev, const ScrollPatch& next,
                                            const ScrollBand& band, const std::optional<ScrollBand>& band2,
                                            std::int64_t regionTop, std::int64_t regionBottom,
                                            std::int64_t maxOffset) const;

    // A window read before it had drawn itself shows rows of its plain background. A first frame
    // with nothing else is no view at all: the next frame that shows something starts the document
    // instead. The plain rows of a first frame that shows something are taken from the first placed
    // frame that shows something there (with the view at the document's row `viewDocTop`).
    void redrawUndrawnRows(const Image& frame, std::int64_t viewDocTop);
    // `frame` shows something in at least half of the rows in which the first frame was plain.
    bool drawsUndrawnRows(const ScrollImage& frame) const;

    // Fixed bars, moving content and side columns.
    void updateSticky(const ScrollPatch& prev, const ScrollPatch& next, std::int64_t delta, bool force);
    void updateDynamics(const ScrollPatch& prev, const ScrollPatch& next, std::int64_t delta);
    std::vector<float> maskDynamic(std::vector<float> texture) const;
    void detectSidebar(const ScrollPatch& prev, const ScrollPatch& next);

    // Placement verification and relocalization.
    Verdict verifyPlacement(const ScrollPatch& patch, const std::vector<float>& patchTexture,
                            std::int64_t candidateDocTop, std::int64_t regionTop,
                            std::int64_t regionBottom) const;
    std::optional<std::int64_t> relocalize(const ScrollPatch& patch, const std::vector<float>& texture,
                                           std::int64_t regionTop, std::int64_t regionBottom) const;
    std::optional<ScrollBand> relocWitnessBand(const std::vector<float>& texture, const ScrollBand& probe,
                                               std::int64_t regionTop, std::int64_t regionBottom) const;

    int m_sampleColumns;
    double m_matchThreshold;
    double m_staticThreshold;
    int m_minOverlap;
    int m_coarseRowScale = 4;
    int m_coarseColScale = 2;
    double m_nccThreshold = 0.8;
    int m_relocEvery = 3;
    std::int64_t m_frameWidth = 0;
    std::int64_t m_frameHeight = 0;
    std::vector<Image> m_strips;
    std::vector<std::int64_t> m_stripDocStarts;
    std::int64_t m_totalHeight = 0;
    Image m_lastFrame;
    PatchRef m_lastPatch;
    PatchRef m_lastCoarse;
    std::vector<float> m_lastTexture; // m_lastPatch->rowTexture()
    Image m_lastAppendedStrip;
    std::int64_t m_staticTop = -1;
    std::int64_t m_staticBottom = -1;
    std::int64_t m_footerMedian = -1;
    std::vector<std::int64_t> m_topVotes;
    std::vector<std::int64_t> m_bottomVotes;
    std::int64_t m_firstBottom = -1;
    std::int64_t m_pairIdenticalBottom = 0;
    bool m_seeded = false;
    std::int64_t m_viewDocTop = 0;
    std::int64_t m_capturedDocBottom = 0;
    std::int64_t m_contentDocTop = 0;
    std::int64_t m_firstTop = 0;
    std::vector<Image> m_prepended; // topmost first
    Image m_deepestFrame;
    std::int64_t m_deepestViewDocTop = 0;
    std::int64_t m_lastDelta = 0;
    std::vector<float> m_dynRows;
    Image m_pendingFrame;
    std::shared_ptr<ScrollFullGrayCache> m_fullGrays;
    std::shared_ptr<ScrollCanvas> m_canvas;
    std::int64_t m_lostStreak = 0;
    std::int64_t m_confidentScrolls = 0;
    bool m_sidebarDetected = false;
    // The first frame held nothing but its background; which of its rows did (none left: empty).
    bool m_firstPlain = false;
    std::vector<bool> m_undrawnFirstRows;
    ScrollAxis m_axis;
};

} // namespace tulvo

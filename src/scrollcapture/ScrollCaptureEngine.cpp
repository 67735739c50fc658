#include "scrollcapture/ScrollCaptureEngine.h"

#include "scrollstitch/ScrollPngWriter.h"

namespace tulvo {

namespace {

class StitchingEngine final : public ScrollCaptureEngine {
public:
    StitchingEngine()
        : m_stitcher(ScrollStitcher::kSessionSampleColumns, ScrollStitcher::kSessionMatchThreshold,
                     ScrollStitcher::kSessionStaticThreshold, ScrollStitcher::kSessionMinOverlap)
    {
    }

    std::unique_ptr<ScrollCaptureEngine> clone() const override
    {
        return std::make_unique<StitchingEngine>(*this);
    }
    Result ingest(const ScrollImageRef& frame) override { return m_stitcher.ingest(frame); }
    // The stitcher alone scrolls vertically only.
    std::optional<ScrollAxis> decidedAxis() const override { return ScrollAxis::vertical; }
    void lockVertical() override {}

    std::int64_t frameWidth() const override { return m_stitcher.frameWidth(); }
    std::int64_t frameHeight() const override { return m_stitcher.frameHeight(); }
    std::int64_t totalHeight() const override { return m_stitcher.totalHeight(); }
    ScrollAxis axis() const override { return m_stitcher.axis(); }
    bool sidebarDetected() const override { return m_stitcher.sidebarDetected(); }
    ScrollImageRef firstStrip() const override { return m_stitcher.firstStrip(); }
    ScrollImageRef lastAppendedStrip() const override { return m_stitcher.lastAppendedStrip(); }
    ScrollImageRef lastPrependedStrip() const override { return m_stitcher.lastPrependedStrip(); }
    std::int64_t prependInsertRow() const override { return m_stitcher.prependInsertRow(); }
    ScrollImageRef composited(std::optional<std::int64_t> maxWidth, std::optional<std::int64_t> maxHeight,
                              bool includeTail) const override
    {
        return m_stitcher.composited(maxWidth, maxHeight, includeTail);
    }
    std::optional<QByteArray> encodePNG(std::int64_t rowsPerBand) const override
    {
        if (m_stitcher.isEmpty()) return std::nullopt;
        StitchRowSource source(m_stitcher.pieces(true), m_stitcher.frameWidth(), rowsPerBand,
                               m_stitcher.axis() == ScrollAxis::horizontal);
        const auto png = ScrollPngWriter::encode(source);
        if (!png) return std::nullopt;
        return QByteArray(reinterpret_cast<const char*>(png->data()), static_cast<qsizetype>(png->size()));
    }

private:
    ScrollStitcher m_stitcher;
};

} // namespace

std::unique_ptr<ScrollCaptureEngine> makeStitchingEngine(bool)
{
    return std::make_unique<StitchingEngine>();
}

} // namespace tulvo

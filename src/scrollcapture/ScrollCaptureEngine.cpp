#include "scrollcapture/ScrollCaptureEngine.h"

#include "scrollstitch/ScrollAxisRouter.h"
#include "scrollstitch/ScrollPngWriter.h"

namespace tulvo {

namespace {

class RoutingEngine final : public ScrollCaptureEngine {
public:
    explicit RoutingEngine(bool detectsAxis) : m_router(detectsAxis) {}

    std::unique_ptr<ScrollCaptureEngine> clone() const override
    {
        return std::make_unique<RoutingEngine>(*this);
    }
    Result ingest(const ScrollImageRef& frame) override { return m_router.ingest(frame); }
    std::optional<ScrollAxis> decidedAxis() const override { return m_router.decidedAxis(); }
    void lockVertical() override { m_router.lockVertical(); }

    std::int64_t frameWidth() const override { return stitcher().frameWidth(); }
    std::int64_t frameHeight() const override { return stitcher().frameHeight(); }
    std::int64_t totalHeight() const override { return stitcher().totalHeight(); }
    ScrollAxis axis() const override { return stitcher().axis(); }
    bool sidebarDetected() const override { return stitcher().sidebarDetected(); }
    ScrollImageRef firstStrip() const override { return stitcher().firstStrip(); }
    ScrollImageRef lastAppendedStrip() const override { return stitcher().lastAppendedStrip(); }
    ScrollImageRef lastPrependedStrip() const override { return stitcher().lastPrependedStrip(); }
    std::int64_t prependInsertRow() const override { return stitcher().prependInsertRow(); }
    ScrollImageRef composited(std::optional<std::int64_t> maxWidth, std::optional<std::int64_t> maxHeight,
                              bool includeTail) const override
    {
        return stitcher().composited(maxWidth, maxHeight, includeTail);
    }
    std::optional<QByteArray> encodePNG(std::int64_t rowsPerBand) const override
    {
        const auto png = ScrollPngWriter::encode(stitcher(), rowsPerBand);
        if (!png) return std::nullopt;
        return QByteArray(reinterpret_cast<const char*>(png->data()), static_cast<qsizetype>(png->size()));
    }

private:
    const ScrollStitcher& stitcher() const { return m_router.stitcher(); }

    ScrollAxisRouter m_router;
};

} // namespace

std::unique_ptr<ScrollCaptureEngine> makeStitchingEngine(bool detectsAxis)
{
    return std::make_unique<RoutingEngine>(detectsAxis);
}

} // namespace tulvo

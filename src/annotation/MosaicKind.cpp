#include "annotation/ElementKindFamilies.h"
#include "annotation/RegionDrawing.h"

namespace tulvo::annotation {

namespace {

class MosaicKind final : public EffectRegionKind {
public:
    std::string_view name() const override { return "mosaic"; }
    Decoded<AnnotationKind> decode(const nlohmann::json&, const coding::CodingPath&) const override
    {
        return AnnotationKind::mosaic();
    }
    void paint(QPainter& painter, const AnnotationElement& element, const KindPainting& with) const override
    {
        ElementDrawing::drawEffectRegion(painter, element, with.mosaic);
    }
};

} // namespace

const ElementKind& mosaicKind()
{
    static const MosaicKind kind;
    return kind;
}

} // namespace tulvo::annotation

#include "annotation/ElementKindFamilies.h"
#include "annotation/MosaicEngine.h"
#include "annotation/RegionDrawing.h"

namespace tulvo::annotation {

namespace {

class MagnifierKind final : public EffectRegionKind {
public:
    std::string_view name() const override { return "magnifier"; }
    Decoded<AnnotationKind> decode(const nlohmann::json&, const coding::CodingPath&) const override
    {
        return AnnotationKind::magnifier();
    }
    void paint(QPainter& painter, const AnnotationElement& element, const KindPainting& with) const override
    {
        ElementDrawing::drawMagnifier(painter, with.mosaic.baseImage(), element, with.canvas,
                                      &with.mosaic.layers());
    }
    // The box's handles and the lens dial that pans and zooms it.
    std::vector<HandlePoint> boxHandles(const AnnotationElement& element, const Rect& box) const override
    {
        std::vector<HandlePoint> list = EffectRegionKind::boxHandles(element, box);
        list.push_back({Handle::lensPan(), LensDial::center(box)});
        list.push_back({Handle::lensZoom(), LensDial::dotPosition(box)});
        return list;
    }
};

} // namespace

const ElementKind& magnifierKind()
{
    static const MagnifierKind kind;
    return kind;
}

} // namespace tulvo::annotation

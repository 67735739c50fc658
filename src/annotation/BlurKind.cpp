#include "annotation/ElementKindFamilies.h"
#include "annotation/RegionDrawing.h"

namespace tulvo::annotation {

namespace {

class BlurKind final : public EffectRegionKind {
public:
    std::string_view name() const override { return "blur"; }
    Decoded<AnnotationKind> decode(const nlohmann::json&, const coding::CodingPath&) const override
    {
        return AnnotationKind::blur();
    }
    void paint(QPainter& painter, const AnnotationElement& element, const KindPainting& with) const override
    {
        ElementDrawing::drawEffectRegion(painter, element, with.mosaic);
    }
};

} // namespace

const ElementKind& blurKind()
{
    static const BlurKind kind;
    return kind;
}

} // namespace tulvo::annotation

#include "annotation/ArrowDrawing.h"
#include "annotation/ElementKindFamilies.h"
#include "annotation/MosaicEngine.h"

namespace tulvo::annotation {

namespace {

class ArrowKind final : public SegmentKind {
public:
    std::string_view name() const override { return "arrow"; }
    Decoded<AnnotationKind> decode(const nlohmann::json&, const coding::CodingPath&) const override
    {
        return AnnotationKind::arrow();
    }
    void paint(QPainter& painter, const AnnotationElement& element, const KindPainting& with) const override
    {
        ElementDrawing::drawArrow(painter, element, &with.mosaic.layers(), with.canvas);
    }
};

} // namespace

const ElementKind& arrowKind()
{
    static const ArrowKind kind;
    return kind;
}

} // namespace tulvo::annotation

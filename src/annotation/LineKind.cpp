#include "annotation/ElementKindFamilies.h"
#include "annotation/MosaicEngine.h"

namespace tulvo::annotation {

namespace {

class LineKind final : public SegmentKind {
public:
    std::string_view name() const override { return "line"; }
    Decoded<AnnotationKind> decode(const nlohmann::json&, const coding::CodingPath&) const override
    {
        return AnnotationKind::line();
    }
    void paint(QPainter& painter, const AnnotationElement& element, const KindPainting& with) const override
    {
        ElementDrawing::strokeLine(painter, element, &with.mosaic.layers(), with.canvas);
    }
};

} // namespace

const ElementKind& lineKind()
{
    static const LineKind kind;
    return kind;
}

} // namespace tulvo::annotation

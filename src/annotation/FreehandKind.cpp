#include "annotation/ElementKindFamilies.h"
#include "annotation/MosaicEngine.h"

namespace tulvo::annotation {

namespace {

class FreehandKind final : public StrokeKind {
public:
    std::string_view name() const override { return "freehand"; }
    Decoded<AnnotationKind> decode(const nlohmann::json&, const coding::CodingPath&) const override
    {
        return AnnotationKind::freehand();
    }
    void paint(QPainter& painter, const AnnotationElement& element, const KindPainting& with) const override
    {
        ElementDrawing::drawFreehand(painter, element, &with.mosaic.layers(), with.canvas);
    }
    bool turnsWithPainter() const override { return true; }
    bool smoothsPath() const override { return true; }
    bool takesInsertedPoints(const AnnotationElement&) const override { return true; }
};

} // namespace

const ElementKind& freehandKind()
{
    static const FreehandKind kind;
    return kind;
}

} // namespace tulvo::annotation

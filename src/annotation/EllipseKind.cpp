#include "annotation/ElementKind.h"
#include "annotation/HitTesting.h"
#include "annotation/MosaicEngine.h"

namespace tulvo::annotation {

namespace {

class EllipseKind final : public ElementKind {
public:
    std::string_view name() const override { return "ellipse"; }
    Decoded<AnnotationKind> decode(const nlohmann::json&, const coding::CodingPath&) const override
    {
        return AnnotationKind::ellipse();
    }
    void paint(QPainter& painter, const AnnotationElement& element, const KindPainting& with) const override
    {
        ElementDrawing::drawShape(painter, element, &with.mosaic.layers(), with.canvas);
    }
    bool turnsWithPainter() const override { return true; }
    bool needsGroupCompositing(const AnnotationStyle& style) const override
    {
        return style.fillColor.has_value();
    }
    std::optional<QPainterPath> shapeOutline(const AnnotationElement& element) const override
    {
        QPainterPath path;
        path.addEllipse(ElementDrawing::regionRect(element).standardized().toQt());
        return path;
    }
    // A filled ellipse is picked anywhere inside, an outlined one near its border.
    bool hitsBox(const AnnotationElement& element, const Rect& box, Point q, double,
                 double threshold) const override
    {
        const double rx = box.width() * 0.5;
        const double ry = box.height() * 0.5;
        if (element.style.fillColor && rx > 0 && ry > 0) {
            const double nx = (q.x - box.midX()) / rx;
            const double ny = (q.y - box.midY()) / ry;
            return nx * nx + ny * ny <= 1;
        }
        return HitTesting::distanceToEllipseBorder(q, box) <= threshold;
    }
};

} // namespace

const ElementKind& ellipseKind()
{
    static const EllipseKind kind;
    return kind;
}

} // namespace tulvo::annotation

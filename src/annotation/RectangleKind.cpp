#include "annotation/ElementKind.h"
#include "annotation/MosaicEngine.h"

#include <algorithm>

namespace tulvo::annotation {

namespace {

class RectangleKind final : public ElementKind {
public:
    std::string_view name() const override { return "rectangle"; }
    Decoded<AnnotationKind> decode(const nlohmann::json&, const coding::CodingPath&) const override
    {
        return AnnotationKind::rectangle();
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
    bool roundsCorners() const override { return true; }
    std::optional<QPainterPath> shapeOutline(const AnnotationElement& element) const override
    {
        const Rect box = ElementDrawing::regionRect(element).standardized();
        QPainterPath path;
        if (element.style.cornerRadius > 0) {
            // A corner can be no rounder than half the shorter side; Qt would squash a larger radius
            // into an elliptic corner instead.
            const double radius =
                std::min(element.style.cornerRadius, std::min(box.width(), box.height()) / 2);
            path.addRoundedRect(box.toQt(), radius, radius);
        } else {
            path.addRect(box.toQt());
        }
        return path;
    }
};

} // namespace

const ElementKind& rectangleKind()
{
    static const RectangleKind kind;
    return kind;
}

} // namespace tulvo::annotation

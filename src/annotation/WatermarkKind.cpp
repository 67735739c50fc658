#include "annotation/ElementKind.h"
#include "annotation/MosaicEngine.h"
#include "annotation/PointHandles.h"
#include "annotation/TextDrawing.h"
#include "annotation/WatermarkLayout.h"

namespace tulvo::annotation {

namespace {

class WatermarkKind final : public ElementKind {
public:
    std::string_view name() const override { return "watermark"; }
    Decoded<AnnotationKind> decode(const nlohmann::json& value, const coding::CodingPath& path) const override
    {
        auto shown = decodeTextPayload(value, path);
        if (!shown) return std::unexpected(shown.error());
        return AnnotationKind::watermark(std::move(*shown));
    }
    void paint(QPainter& painter, const AnnotationElement& element, const KindPainting& with) const override
    {
        if (const QString* text = element.kind.string())
            ElementDrawing::drawWatermark(painter, *text, element, with.canvas,
                                          with.hidden.watermarkCenterTile, &with.mosaic.layers());
    }
    bool needsGroupCompositing(const AnnotationStyle& style) const override { return style.textOutline; }
    bool paintsWholeCanvas() const override { return true; }
    // The pattern turns by its own angle, never by the style's rotation.
    bool supportsRotation() const override { return false; }
    // Only the centre tile can be grabbed. The rectangle is the canvas the pattern covers; the tile
    // sits at the same anchor drawing and handles use.
    bool hitsBox(const AnnotationElement& element, const Rect& box, Point q, double,
                 double threshold) const override
    {
        const QString* text = element.kind.string();
        const AnnotationStyle& style = element.style;
        return text && WatermarkLayout::centerTileHitTest(*text, style.fontSize, style.watermarkAngle,
                                                          style.watermarkOffset, box.size, q, threshold);
    }
    // The dial for angle and spacing and the centre tile's size grip, in place of a box's handles.
    std::vector<HandlePoint> boxHandles(const AnnotationElement& element, const Rect& box) const override
    {
        return {{Handle::watermarkDial(), HandleLayout::watermarkDialPosition(element, box)},
                {Handle::rect(RectHandle::bottomRight), HandleLayout::watermarkSizeGrip(element, box)}};
    }
    std::optional<AnnotationElement> drag(const AnnotationElement& element,
                                          const HandleDrag& drag) const override
    {
        if (!element.geometry.asRect()) return std::nullopt;
        if (drag.handle.kind() == Handle::Case::watermarkDial)
            return HandleLayout::PointDrag::watermarkDial(element, drag.pointer, drag.keepAspect);
        return HandleLayout::PointDrag::watermarkSize(element, drag.pointer);
    }
};

} // namespace

const ElementKind& watermarkKind()
{
    static const WatermarkKind kind;
    return kind;
}

} // namespace tulvo::annotation

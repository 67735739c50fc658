#include "annotation/ElementKind.h"
#include "annotation/HitTesting.h"
#include "annotation/RegionDrawing.h"
#include "annotation/Resizing.h"

namespace tulvo::annotation {

namespace {

class ImageKind final : public ElementKind {
public:
    std::string_view name() const override { return "image"; }
    Decoded<AnnotationKind> decode(const nlohmann::json& value, const coding::CodingPath& path) const override
    {
        auto payload = requirePayload(value, path);
        if (!payload) return std::unexpected(payload.error());
        auto picture = annotationImageFromJson(*payload->value, payload->path);
        if (!picture) return std::unexpected(picture.error());
        return AnnotationKind::image(std::move(*picture));
    }
    void paint(QPainter& painter, const AnnotationElement& element, const KindPainting& with) const override
    {
        ElementDrawing::drawImageElement(painter, element, with.images);
    }
    bool turnsWithPainter() const override { return true; }
    bool hitsBox(const AnnotationElement&, const Rect& box, Point q, double tolerance, double) const override
    {
        return HitTesting::withinGrown(box, tolerance, q);
    }
    bool keepsAspect() const override { return true; }
    std::optional<AnnotationElement> drag(const AnnotationElement& element,
                                          const HandleDrag& drag) const override
    {
        const std::optional<RectHandle> corner = drag.handle.rectHandle();
        const Rect* box = element.geometry.asRect();
        if (!corner || !box) return std::nullopt;
        return HandleLayout::resizeImage(element, *box, *corner, drag.pointer, drag.keepAspect,
                                         drag.fromCenter);
    }
};

} // namespace

const ElementKind& imageKind()
{
    static const ImageKind kind;
    return kind;
}

} // namespace tulvo::annotation

#include "annotation/ElementKind.h"
#include "annotation/HitTesting.h"

namespace tulvo::annotation {

namespace {

class SpotlightKind final : public ElementKind {
public:
    std::string_view name() const override { return "spotlight"; }
    Decoded<AnnotationKind> decode(const nlohmann::json&, const coding::CodingPath&) const override
    {
        return AnnotationKind::spotlight();
    }
    // Spotlights dim the image together, drawn once by the renderer.
    void paint(QPainter&, const AnnotationElement&, const KindPainting&) const override {}
    bool castsOwnShadow() const override { return true; }
    bool roundsCorners() const override { return true; }
    // The clear inside of a spotlight is what it shows, so only its border picks it.
    bool hitsBox(const AnnotationElement&, const Rect& box, Point q, double, double threshold) const override
    {
        return HitTesting::distanceToRectBorder(q, box) <= threshold;
    }
};

} // namespace

const ElementKind& spotlightKind()
{
    static const SpotlightKind kind;
    return kind;
}

} // namespace tulvo::annotation

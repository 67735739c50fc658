#include "annotation/ElementKindFamilies.h"
#include "annotation/LeaderSupport.h"
#include "annotation/MosaicEngine.h"
#include "annotation/TextDrawing.h"

namespace tulvo::annotation {

namespace {

class StepBadgeKind final : public CalloutKind {
public:
    std::string_view name() const override { return "stepBadge"; }
    Decoded<AnnotationKind> decode(const nlohmann::json& value, const coding::CodingPath& path) const override
    {
        auto label = decodeTextPayload(value, path);
        if (!label) return std::unexpected(label.error());
        return AnnotationKind::stepBadge(std::move(*label));
    }
    void paint(QPainter& painter, const AnnotationElement& element, const KindPainting& with) const override
    {
        if (const QString* label = element.kind.string())
            ElementDrawing::drawStepBadge(painter, *label, element, with.hidden.stepBadgeNumber,
                                          &with.mosaic.layers(), with.canvas);
    }
    // The square about the badge's centre that holds its circle.
    Rect bodyRect(const AnnotationElement& element) const override
    {
        const Point* centre = element.geometry.asPoint();
        if (!centre) return {};
        const double r = LeaderSupport::badgeRadius(element.style);
        return {centre->x - r, centre->y - r, 2 * r, 2 * r};
    }
    std::optional<Point> leaderStart(const AnnotationElement& element, const Rect& body) const override
    {
        return LeaderSupport::leaderExitFromCircle(element, body.center(),
                                                   LeaderSupport::badgeRadius(element.style));
    }
    Rect frameBox(const AnnotationElement& element) const override { return bodyRect(element); }
};

} // namespace

const ElementKind& stepBadgeKind()
{
    static const StepBadgeKind kind;
    return kind;
}

} // namespace tulvo::annotation

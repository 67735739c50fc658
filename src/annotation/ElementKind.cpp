#include "annotation/ElementKind.h"

#include "annotation/ElementBounds.h"
#include "annotation/ElementKindFamilies.h"
#include "annotation/HitTesting.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tulvo::annotation {

namespace element_kind_detail {

// Most kinds dash in proportion to their line, but never finer than this.
constexpr double kDashPerLineWidth = 2.5;
constexpr double kMinimumDashLength = 4;

} // namespace element_kind_detail

double ElementKind::defaultDashLength(const AnnotationStyle& style) const
{
    namespace detail = element_kind_detail;
    return std::max(detail::kDashPerLineWidth * style.lineWidth, detail::kMinimumDashLength);
}

Rect ElementKind::frameBox(const AnnotationElement& element) const
{
    return ElementBounds::visualBox(element);
}

bool ElementKind::hitsBox(const AnnotationElement& element, const Rect& box, Point q, double,
                          double threshold) const
{
    if (element.style.fillColor) return box.contains(q);
    return HitTesting::distanceToRectBorder(q, box) <= threshold;
}

bool ElementKind::takesInsertedPoints(const AnnotationElement& element) const
{
    return supportsLeader() && element.style.leaderTip.has_value();
}

std::vector<HandlePoint> ElementKind::boxHandles(const AnnotationElement& element, const Rect& box) const
{
    std::vector<HandlePoint> list;
    HandleLayout::appendBoxHandles(list, box);
    if (roundsCorners()) {
        const double inset =
            std::min(0.5 * std::min(box.width(), box.height()),
                     std::max(HandleLayout::cornerRadiusHandleMinInset, element.style.cornerRadius));
        list.push_back({Handle::cornerRadius(), {box.minX() + inset, box.minY() + inset}});
    }
    return list;
}

std::vector<HandlePoint> ElementKind::bodyHandles(const AnnotationElement&, const Rect& body) const
{
    return {{Handle::rect(RectHandle::bottomRight), {body.maxX(), body.maxY()}}};
}

bool EffectRegionKind::hitsBox(const AnnotationElement&, const Rect& box, Point q, double tolerance,
                               double) const
{
    return HitTesting::withinGrown(box, tolerance, q);
}

Decoded<KindPayload> requirePayload(const nlohmann::json& value, const coding::CodingPath& path)
{
    auto payload = coding::requireKey(value, kindPayloadKey, path);
    if (!payload) return std::unexpected(payload.error());
    return KindPayload{*payload, coding::appending(path, kindPayloadKey)};
}

Decoded<QString> decodeTextPayload(const nlohmann::json& value, const coding::CodingPath& path)
{
    auto payload = requirePayload(value, path);
    if (!payload) return std::unexpected(payload.error());
    return coding::stringValue(*payload->value, payload->path);
}

} // namespace tulvo::annotation

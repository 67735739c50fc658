#include "annotation/AnnotationElement.h"

#include "annotation/UUIDCoding.h"
#include "core/HashMixing.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tulvo::annotation {

namespace annotation_element_detail {

constexpr double kStrokeDashLength = 40;
constexpr double kTextDashLength = 36;
// Other kinds dash in proportion to their line, but never finer than this.
constexpr double kDashPerLineWidth = 2.5;
constexpr double kMinimumDashLength = 4;
constexpr double kStrokeDashGapScale = 1.6;

bool isStroke(AnnotationKind::Case c)
{
    using Case = AnnotationKind::Case;
    return c == Case::arrow || c == Case::line || c == Case::freehand;
}

} // namespace annotation_element_detail

double AnnotationElement::defaultDashLength() const
{
    namespace detail = annotation_element_detail;
    using Case = AnnotationKind::Case;
    if (detail::isStroke(kind.kind())) return detail::kStrokeDashLength;
    if (kind.kind() == Case::text || kind.kind() == Case::stepBadge) return detail::kTextDashLength;
    return std::max(detail::kDashPerLineWidth * style.lineWidth, detail::kMinimumDashLength);
}

double AnnotationElement::dashGapScale() const
{
    namespace detail = annotation_element_detail;
    return detail::isStroke(kind.kind()) ? detail::kStrokeDashGapScale : 1.0;
}

std::size_t hashValue(const AnnotationElement& element)
{
    std::size_t h = qHash(element.id, 0);
    h = hashing::mix(h, hashValue(element.kind));
    h = hashing::mix(h, hashValue(element.geometry));
    return hashing::mix(h, hashValue(element.style));
}

nlohmann::json toJson(const AnnotationElement& element)
{
    return nlohmann::json{{"id", uuidText(element.id)},
                          {"kind", toJson(element.kind)},
                          {"geometry", toJson(element.geometry)},
                          {"style", toJson(element.style)}};
}

Decoded<AnnotationElement> elementFromJson(const nlohmann::json& value, const coding::CodingPath& path)
{
    auto object = coding::requireObject(value, path);
    if (!object) return std::unexpected(object.error());
    auto id = requireUUID(value, "id", path);
    if (!id) return std::unexpected(id.error());

    auto kindValue = coding::requireKey(value, "kind", path);
    if (!kindValue) return std::unexpected(kindValue.error());
    auto kind = kindFromJson(**kindValue, coding::appending(path, "kind"));
    if (!kind) return std::unexpected(kind.error());

    auto geometryValue = coding::requireKey(value, "geometry", path);
    if (!geometryValue) return std::unexpected(geometryValue.error());
    auto geometry = geometryFromJson(**geometryValue, coding::appending(path, "geometry"));
    if (!geometry) return std::unexpected(geometry.error());

    auto styleValue = coding::requireKey(value, "style", path);
    if (!styleValue) return std::unexpected(styleValue.error());
    auto style = styleFromJson(**styleValue, coding::appending(path, "style"));
    if (!style) return std::unexpected(style.error());

    return AnnotationElement{*id, std::move(*kind), std::move(*geometry), std::move(*style)};
}

} // namespace tulvo::annotation

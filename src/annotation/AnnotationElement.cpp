#include "annotation/AnnotationElement.h"

#include "annotation/ElementKind.h"
#include "annotation/UUIDCoding.h"
#include "core/HashMixing.h"

#include <nlohmann/json.hpp>

namespace tulvo::annotation {

double AnnotationElement::defaultDashLength() const
{
    return kindOf(kind).defaultDashLength(style);
}

double AnnotationElement::dashGapScale() const
{
    return kindOf(kind).dashGapScale();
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

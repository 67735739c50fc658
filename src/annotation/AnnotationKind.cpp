#include "annotation/AnnotationKind.h"

#include "annotation/ElementKind.h"
#include "annotation/ValueHashing.h"
#include "core/HashMixing.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <span>
#include <string_view>

namespace tulvo::annotation {

bool AnnotationKind::isRegionEffect() const
{
    return kindOf(m_case).isRegionEffect();
}

bool AnnotationKind::operator==(const AnnotationKind& other) const
{
    if (m_case != other.m_case) return false;
    if (const QString* mine = string()) return sameText(*mine, *other.string());
    return m_payload == other.m_payload;
}

std::size_t hashValue(const AnnotationKind& kind)
{
    const std::size_t seed = static_cast<std::size_t>(kind.kind());
    if (const QString* s = kind.string()) return hashing::mix(seed, hashText(*s));
    if (const AnnotationImage* image = kind.imagePayload()) return hashing::mix(seed, hashValue(*image));
    if (const TranslatedBlock* block = kind.translatedBlock()) return hashing::mix(seed, hashValue(*block));
    return seed;
}

nlohmann::json toJson(const AnnotationKind& kind)
{
    nlohmann::json payload = nlohmann::json::object();
    if (const QString* s = kind.string())
        payload[kindPayloadKey] = coding::utf8(*s);
    else if (const AnnotationImage* image = kind.imagePayload())
        payload[kindPayloadKey] = toJson(*image);
    else if (const TranslatedBlock* block = kind.translatedBlock())
        payload[kindPayloadKey] = toJson(*block);
    return nlohmann::json{{kindOf(kind).name(), std::move(payload)}};
}

Decoded<AnnotationKind> kindFromJson(const nlohmann::json& value, const coding::CodingPath& path)
{
    const std::span<const std::string_view> names = kindNames();
    auto keyed = coding::decodeKeyedCase(value, names, path);
    if (!keyed) return std::unexpected(keyed.error());
    const auto named = std::ranges::find(names, keyed->name);
    return kindOf(static_cast<AnnotationKind::Case>(named - names.begin()))
        .decode(*keyed->value, keyed->path);
}

} // namespace tulvo::annotation

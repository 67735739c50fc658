#include "annotation/AnnotationKind.h"

#include "annotation/ValueHashing.h"
#include "core/HashMixing.h"

#include <nlohmann/json.hpp>

#include <array>
#include <string_view>

namespace tulvo::annotation {

namespace annotation_kind_detail {

using Case = AnnotationKind::Case;

// Indexed by the case's position.
constexpr std::array<std::string_view, 15> kCaseNames{
    "arrow",       "line",      "rectangle", "ellipse",   "freehand",
    "highlighter", "text",      "stepBadge", "watermark", "mosaic",
    "blur",        "magnifier", "spotlight", "image",     "translatedText",
};
constexpr std::string_view kPayloadKey = "_0";

std::string_view nameOf(Case c)
{
    return kCaseNames[static_cast<std::size_t>(c)];
}

} // namespace annotation_kind_detail

bool AnnotationKind::isRegionEffect() const
{
    return m_case == Case::mosaic || m_case == Case::blur || m_case == Case::magnifier;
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
    namespace detail = annotation_kind_detail;
    nlohmann::json payload = nlohmann::json::object();
    if (const QString* s = kind.string())
        payload[detail::kPayloadKey] = coding::utf8(*s);
    else if (const AnnotationImage* image = kind.imagePayload())
        payload[detail::kPayloadKey] = toJson(*image);
    else if (const TranslatedBlock* block = kind.translatedBlock())
        payload[detail::kPayloadKey] = toJson(*block);
    return nlohmann::json{{detail::nameOf(kind.kind()), std::move(payload)}};
}

Decoded<AnnotationKind> kindFromJson(const nlohmann::json& value, const coding::CodingPath& path)
{
    namespace detail = annotation_kind_detail;
    using Case = AnnotationKind::Case;
    auto keyed = coding::decodeKeyedCase(value, detail::kCaseNames, path);
    if (!keyed) return std::unexpected(keyed.error());
    std::size_t index = 0;
    while (detail::kCaseNames[index] != keyed->name)
        ++index;
    const Case c = static_cast<Case>(index);

    switch (c) {
    case Case::arrow: return AnnotationKind::arrow();
    case Case::line: return AnnotationKind::line();
    case Case::rectangle: return AnnotationKind::rectangle();
    case Case::ellipse: return AnnotationKind::ellipse();
    case Case::freehand: return AnnotationKind::freehand();
    case Case::highlighter: return AnnotationKind::highlighter();
    case Case::mosaic: return AnnotationKind::mosaic();
    case Case::blur: return AnnotationKind::blur();
    case Case::magnifier: return AnnotationKind::magnifier();
    case Case::spotlight: return AnnotationKind::spotlight();
    case Case::text:
    case Case::stepBadge:
    case Case::watermark:
    case Case::image:
    case Case::translatedText: break;
    }

    auto payload = coding::requireKey(*keyed->value, detail::kPayloadKey, keyed->path);
    if (!payload) return std::unexpected(payload.error());
    const coding::CodingPath payloadPath = coding::appending(keyed->path, detail::kPayloadKey);
    if (c == Case::image) {
        auto image = annotationImageFromJson(**payload, payloadPath);
        if (!image) return std::unexpected(image.error());
        return AnnotationKind::image(std::move(*image));
    }
    if (c == Case::translatedText) {
        auto block = translatedBlockFromJson(**payload, payloadPath);
        if (!block) return std::unexpected(block.error());
        return AnnotationKind::translatedText(std::move(*block));
    }
    auto s = coding::stringValue(**payload, payloadPath);
    if (!s) return std::unexpected(s.error());
    if (c == Case::text) return AnnotationKind::text(std::move(*s));
    if (c == Case::stepBadge) return AnnotationKind::stepBadge(std::move(*s));
    return AnnotationKind::watermark(std::move(*s));
}

} // namespace tulvo::annotation

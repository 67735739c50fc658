#include "annotation/AnnotationStyle.h"

#include "annotation/ValueHashing.h"
#include "core/HashMixing.h"

#include <nlohmann/json.hpp>

#include <array>
#include <string_view>

namespace tulvo::annotation {

namespace annotation_style_detail {

constexpr std::array<std::string_view, 2> kArrowHeadNames{"standard", "none"};

std::size_t mixOptional(std::size_t seed, const std::optional<double>& value)
{
    seed = hashing::mix(seed, std::size_t{value.has_value()});
    return value ? hashing::mix(seed, hashNumber(*value)) : seed;
}

template <typename T> std::size_t mixOptionalValue(std::size_t seed, const std::optional<T>& value)
{
    seed = hashing::mix(seed, std::size_t{value.has_value()});
    return value ? hashing::mix(seed, hashValue(*value)) : seed;
}

std::size_t hashSize(Size size)
{
    return hashValue(Point{size.width, size.height});
}

// Reads one style key at a time and keeps the first failure; later reads are skipped.
class StyleReader {
public:
    StyleReader(const nlohmann::json& object, const coding::CodingPath& path) : m_object(object), m_path(path)
    {
    }

    const std::optional<DecodingError>& error() const { return m_error; }

    void number(std::string_view key, double& out)
    {
        if (m_error) return;
        keep(coding::requireDouble(m_object, key, m_path), out);
    }

    void flag(std::string_view key, bool& out)
    {
        if (m_error) return;
        keep(coding::requireBool(m_object, key, m_path), out);
    }

    // A required value read by `decode` (which takes the value and its path).
    template <typename T, typename Decode> void required(std::string_view key, T& out, Decode decode)
    {
        if (m_error) return;
        auto value = coding::requireKey(m_object, key, m_path);
        if (!value) {
            m_error = value.error();
            return;
        }
        keep(decode(**value, coding::appending(m_path, key)), out);
    }

    // An optional value: a missing key or null leaves it absent.
    template <typename T, typename Decode>
    void optional(std::string_view key, std::optional<T>& out, Decode decode)
    {
        if (m_error) return;
        out.reset();
        auto it = m_object.find(key);
        if (it == m_object.end() || it->is_null()) return;
        T value{};
        keep(decode(*it, coding::appending(m_path, key)), value);
        if (!m_error) out = std::move(value);
    }

private:
    template <typename T> void keep(Decoded<T> decoded, T& out)
    {
        if (decoded)
            out = std::move(*decoded);
        else
            m_error = decoded.error();
    }

    const nlohmann::json& m_object;
    const coding::CodingPath& m_path;
    std::optional<DecodingError> m_error;
};

Decoded<std::vector<Point>> pointListFromJson(const nlohmann::json& value, const coding::CodingPath& path)
{
    if (!value.is_array()) return std::unexpected(coding::typeMismatch(path, "array", value));
    std::vector<Point> points;
    points.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        auto point = pointFromJson(value[i], coding::appending(path, i));
        if (!point) return std::unexpected(point.error());
        points.push_back(*point);
    }
    return points;
}

} // namespace annotation_style_detail

const AnnotationStyle& AnnotationStyle::defaultStyle()
{
    static const AnnotationStyle style;
    return style;
}

std::size_t hashValue(const AnnotationStyle& s)
{
    namespace detail = annotation_style_detail;
    std::size_t h = hashValue(s.strokeColor);
    h = detail::mixOptionalValue(h, s.fillColor);
    h = hashing::mix(h, hashNumber(s.lineWidth));
    h = hashing::mix(h, hashNumber(s.opacity));
    h = hashing::mix(h, hashNumber(s.cornerRadius));
    h = hashing::mix(h, static_cast<std::size_t>(s.arrowHead));
    h = hashing::mix(h, hashNumber(s.fontSize));
    h = hashing::mix(h, hashNumber(s.mosaicBlockSize));
    h = hashing::mix(h, hashNumber(s.blurRadius));
    h = detail::mixOptional(h, s.magnifierZoom);
    h = hashing::mix(h, std::size_t{s.magnifierOffset.has_value()});
    if (s.magnifierOffset) h = hashing::mix(h, detail::hashSize(*s.magnifierOffset));
    h = hashing::mix(h, std::size_t{s.dashed});
    h = hashing::mix(h, std::size_t{s.shadow});
    h = hashing::mix(h, std::size_t{s.outline});
    h = detail::mixOptional(h, s.outlineWidth);
    h = detail::mixOptional(h, s.shadowRadius);
    h = hashing::mix(h, std::size_t{s.shadowOffset.has_value()});
    if (s.shadowOffset) h = hashing::mix(h, detail::hashSize(*s.shadowOffset));
    h = detail::mixOptional(h, s.dashLength);
    h = hashing::mix(h, hashNumber(s.curvature));
    h = hashing::mix(h, std::size_t{s.textOutline});
    h = hashing::mix(h, hashNumber(s.watermarkAngle));
    h = hashing::mix(h, hashNumber(s.watermarkSpacing));
    h = hashing::mix(h, detail::hashSize(s.watermarkOffset));
    h = detail::mixOptionalValue(h, s.leaderTip);
    h = detail::mixOptional(h, s.leaderWidth);
    h = hashing::mix(h, std::size_t{s.midPoints.has_value()});
    if (s.midPoints) {
        h = hashing::mix(h, s.midPoints->size());
        for (const Point p : *s.midPoints)
            h = hashing::mix(h, hashValue(p));
    }
    return detail::mixOptional(h, s.rotation);
}

nlohmann::json toJson(ArrowHeadStyle head)
{
    return nlohmann::json{{head == ArrowHeadStyle::none ? "none" : "standard", nlohmann::json::object()}};
}

Decoded<ArrowHeadStyle> arrowHeadFromJson(const nlohmann::json& value, const coding::CodingPath& path)
{
    auto keyed = coding::decodeKeyedCase(value, annotation_style_detail::kArrowHeadNames, path);
    if (!keyed) return std::unexpected(keyed.error());
    return keyed->name == "none" ? ArrowHeadStyle::none : ArrowHeadStyle::standard;
}

nlohmann::json toJson(const AnnotationStyle& s)
{
    nlohmann::json json = nlohmann::json::object();
    const auto optionalNumber = [&](const char* key, const std::optional<double>& value) {
        if (value) json[key] = *value;
    };
    json["strokeColor"] = toJson(s.strokeColor);
    if (s.fillColor) json["fillColor"] = toJson(*s.fillColor);
    json["lineWidth"] = s.lineWidth;
    json["opacity"] = s.opacity;
    json["cornerRadius"] = s.cornerRadius;
    json["arrowHead"] = toJson(s.arrowHead);
    json["fontSize"] = s.fontSize;
    json["mosaicBlockSize"] = s.mosaicBlockSize;
    json["blurRadius"] = s.blurRadius;
    optionalNumber("magnifierZoom", s.magnifierZoom);
    if (s.magnifierOffset) json["magnifierOffset"] = toJson(*s.magnifierOffset);
    json["dashed"] = s.dashed;
    json["shadow"] = s.shadow;
    json["outline"] = s.outline;
    optionalNumber("outlineWidth", s.outlineWidth);
    optionalNumber("shadowRadius", s.shadowRadius);
    if (s.shadowOffset) json["shadowOffset"] = toJson(*s.shadowOffset);
    optionalNumber("dashLength", s.dashLength);
    json["curvature"] = s.curvature;
    json["textOutline"] = s.textOutline;
    json["watermarkAngle"] = s.watermarkAngle;
    json["watermarkSpacing"] = s.watermarkSpacing;
    json["watermarkOffset"] = toJson(s.watermarkOffset);
    if (s.leaderTip) json["leaderTip"] = toJson(*s.leaderTip);
    optionalNumber("leaderWidth", s.leaderWidth);
    if (s.midPoints) {
        nlohmann::json points = nlohmann::json::array();
        for (const Point p : *s.midPoints)
            points.push_back(toJson(p));
        json["midPoints"] = std::move(points);
    }
    optionalNumber("rotation", s.rotation);
    return json;
}

Decoded<AnnotationStyle> styleFromJson(const nlohmann::json& value, const coding::CodingPath& path)
{
    namespace detail = annotation_style_detail;
    auto object = coding::requireObject(value, path);
    if (!object) return std::unexpected(object.error());

    AnnotationStyle s;
    detail::StyleReader read(value, path);
    read.required("strokeColor", s.strokeColor, colorFromJson);
    read.optional("fillColor", s.fillColor, colorFromJson);
    read.number("lineWidth", s.lineWidth);
    read.number("opacity", s.opacity);
    read.number("cornerRadius", s.cornerRadius);
    read.required("arrowHead", s.arrowHead, arrowHeadFromJson);
    read.number("fontSize", s.fontSize);
    read.number("mosaicBlockSize", s.mosaicBlockSize);
    read.number("blurRadius", s.blurRadius);
    read.optional("magnifierZoom", s.magnifierZoom, coding::doubleValue);
    read.optional("magnifierOffset", s.magnifierOffset, sizeFromJson);
    read.flag("dashed", s.dashed);
    read.flag("shadow", s.shadow);
    read.flag("outline", s.outline);
    read.optional("outlineWidth", s.outlineWidth, coding::doubleValue);
    read.optional("shadowRadius", s.shadowRadius, coding::doubleValue);
    read.optional("shadowOffset", s.shadowOffset, sizeFromJson);
    read.optional("dashLength", s.dashLength, coding::doubleValue);
    read.number("curvature", s.curvature);
    read.flag("textOutline", s.textOutline);
    read.number("watermarkAngle", s.watermarkAngle);
    read.number("watermarkSpacing", s.watermarkSpacing);
    read.required("watermarkOffset", s.watermarkOffset, sizeFromJson);
    read.optional("leaderTip", s.leaderTip, pointFromJson);
    read.optional("leaderWidth", s.leaderWidth, coding::doubleValue);
    read.optional("midPoints", s.midPoints, detail::pointListFromJson);
    read.optional("rotation", s.rotation, coding::doubleValue);
    if (read.error()) return std::unexpected(*read.error());
    return s;
}

} // namespace tulvo::annotation

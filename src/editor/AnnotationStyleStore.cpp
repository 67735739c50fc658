#include "editor/AnnotationStyleStore.h"

#include "core/KeyedCaseCoding.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <string>

namespace tulvo::editor {

namespace style_store_coding {

using Json = nlohmann::json;
using coding::CodingPath;

template <typename T> using ToolMap = AnnotationStyleStore::ToolMap<T>;

// Decoding stops at the first problem; the caller then falls back to the defaults as a whole.
class StoreReader {
public:
    explicit StoreReader(const Json& object) : m_object(object) {}

    bool failed() const { return m_failed; }

    void number(const char* key, double& out)
    {
        if (m_failed) return;
        auto value = coding::requireDouble(m_object, key, {});
        if (!value || !std::isfinite(*value)) {
            m_failed = true;
            return;
        }
        out = *value;
    }

    void optionalNumber(const char* key, std::optional<double>& out)
    {
        if (const Json* value = present(key)) {
            auto number = coding::doubleValue(*value, {key});
            if (!number || !std::isfinite(*number)) {
                m_failed = true;
                return;
            }
            out = *number;
        }
    }

    void optionalInteger(const char* key, std::optional<int>& out)
    {
        if (const Json* value = present(key)) {
            auto number = coding::int64Value(*value, {key});
            if (!number || *number < std::numeric_limits<int>::min() ||
                *number > std::numeric_limits<int>::max()) {
                m_failed = true;
                return;
            }
            out = static_cast<int>(*number);
        }
    }

    template <typename T, typename Decode> void map(const char* key, ToolMap<T>& out, Decode decode)
    {
        if (m_failed) return;
        if (!m_object.contains(key)) {
            m_failed = true;
            return;
        }
        readMap(m_object.at(key), out, decode);
    }

    template <typename T, typename Decode>
    void optionalMap(const char* key, std::optional<ToolMap<T>>& out, Decode decode)
    {
        if (const Json* value = present(key)) {
            ToolMap<T> map;
            readMap(*value, map, decode);
            if (!m_failed) out = std::move(map);
        }
    }

    void color(const char* key, annotation::RGBAColor& out)
    {
        if (m_failed) return;
        if (!m_object.contains(key)) {
            m_failed = true;
            return;
        }
        auto decoded = annotation::colorFromJson(m_object.at(key), {key});
        if (!decoded) {
            m_failed = true;
            return;
        }
        out = *decoded;
    }

private:
    // The value of an optional key; null reads as absent.
    const Json* present(const char* key)
    {
        if (m_failed) return nullptr;
        const auto found = m_object.find(key);
        if (found == m_object.end() || found->is_null()) return nullptr;
        return &*found;
    }

    template <typename T, typename Decode> void readMap(const Json& value, ToolMap<T>& out, Decode decode)
    {
        if (!value.is_object()) {
            m_failed = true;
            return;
        }
        for (const auto& [name, entry] : value.items()) {
            std::optional<T> decoded = decode(entry);
            if (!decoded) {
                m_failed = true;
                return;
            }
            out[QString::fromStdString(name)] = std::move(*decoded);
        }
    }

    const Json& m_object;
    bool m_failed = false;
};

// Numbers too large for a double parse as infinities; they are no usable value.
std::optional<double> numberEntry(const Json& value)
{
    if (!value.is_number()) return std::nullopt;
    const double number = value.get<double>();
    if (!std::isfinite(number)) return std::nullopt;
    return number;
}

std::optional<bool> flagEntry(const Json& value)
{
    if (!value.is_boolean()) return std::nullopt;
    return value.get<bool>();
}

std::optional<std::vector<double>> numbersEntry(const Json& value)
{
    if (!value.is_array()) return std::nullopt;
    std::vector<double> numbers;
    for (const Json& item : value) {
        const std::optional<double> number = numberEntry(item);
        if (!number) return std::nullopt;
        numbers.push_back(*number);
    }
    return numbers;
}

template <typename T> Json mapJson(const ToolMap<T>& map)
{
    Json object = Json::object();
    for (const auto& [name, value] : map)
        object[name.toStdString()] = value;
    return object;
}

bool finite(double value)
{
    return std::isfinite(value);
}

template <typename T> bool finiteMap(const std::optional<ToolMap<T>>& map)
{
    if (!map) return true;
    for (const auto& [name, value] : *map) {
        if constexpr (std::is_same_v<T, double>) {
            if (!finite(value)) return false;
        } else if constexpr (std::is_same_v<T, std::vector<double>>) {
            for (const double number : value)
                if (!finite(number)) return false;
        }
    }
    return true;
}

// A JSON number cannot be infinite or NaN; such a record is not written rather than written wrong.
bool encodable(const AnnotationStyleStore& s)
{
    const auto optionalFinite = [](const std::optional<double>& value) { return !value || finite(*value); };
    return finite(s.strokeColor.red) && finite(s.strokeColor.green) && finite(s.strokeColor.blue) &&
           finite(s.strokeColor.alpha) && finiteMap(std::optional(s.toolWidths)) &&
           finiteMap(s.toolOutlineWidth) && finiteMap(s.toolShadowRadius) && finiteMap(s.toolShadowOffset) &&
           finiteMap(s.toolDashLength) && finite(s.textFontSize) && finite(s.mosaicBlockSize) &&
           finite(s.blurRadius) && optionalFinite(s.magnifierZoom) && optionalFinite(s.watermarkAngle) &&
           optionalFinite(s.watermarkOpacity) && optionalFinite(s.watermarkSpacing) &&
           optionalFinite(s.spotlightVeilOpacity) && finiteMap(s.toolOpacity) && finiteMap(s.toolFillOpacity);
}

} // namespace style_store_coding

const AnnotationStyleStore& AnnotationStyleStore::defaults()
{
    static const AnnotationStyleStore record = [] {
        AnnotationStyleStore s;
        s.strokeColor = annotation::colors::red;
        s.toolWidths = {{QStringLiteral("arrow"), 12},    {QStringLiteral("line"), 8},
                        {QStringLiteral("freehand"), 8},  {QStringLiteral("highlighter"), 8},
                        {QStringLiteral("rectangle"), 8}, {QStringLiteral("ellipse"), 8}};
        s.textFontSize = 40;
        s.mosaicBlockSize = 16;
        s.blurRadius = 12;
        s.magnifierZoom = 4;
        s.watermarkAngle = -45;
        s.watermarkOpacity = 0.25;
        s.watermarkSpacing = 1;
        s.spotlightVeilOpacity = 0.5;
        s.version = kCurrentVersion;
        return s;
    }();
    return record;
}

AnnotationStyleStore AnnotationStyleStore::load(const std::optional<QByteArray>& stored)
{
    if (!stored) return defaults();
    std::optional<AnnotationStyleStore> record = decoded(*stored);
    if (!record) return defaults();
    for (const auto& [name, width] : defaults().toolWidths)
        record->toolWidths.try_emplace(name, width);
    record->version = kCurrentVersion;
    return *record;
}

QByteArray AnnotationStyleStore::encoded() const
{
    using namespace style_store_coding;
    if (!encodable(*this)) return {};
    Json json = Json::object();
    json["strokeColor"] = annotation::toJson(strokeColor);
    json["toolWidths"] = mapJson(toolWidths);
    const auto optionalMap = [&](const char* key, const auto& map) {
        if (map) json[key] = mapJson(*map);
    };
    const auto optionalNumber = [&](const char* key, const std::optional<double>& value) {
        if (value) json[key] = *value;
    };
    optionalMap("toolDashed", toolDashed);
    optionalMap("toolShadow", toolShadow);
    optionalMap("toolOutline", toolOutline);
    optionalMap("toolFill", toolFill);
    optionalMap("toolOutlineWidth", toolOutlineWidth);
    optionalMap("toolShadowRadius", toolShadowRadius);
    optionalMap("toolShadowOffset", toolShadowOffset);
    optionalMap("toolDashLength", toolDashLength);
    json["textFontSize"] = textFontSize;
    json["mosaicBlockSize"] = mosaicBlockSize;
    json["blurRadius"] = blurRadius;
    optionalNumber("magnifierZoom", magnifierZoom);
    optionalNumber("watermarkAngle", watermarkAngle);
    optionalNumber("watermarkOpacity", watermarkOpacity);
    optionalNumber("watermarkSpacing", watermarkSpacing);
    optionalNumber("spotlightVeilOpacity", spotlightVeilOpacity);
    optionalMap("toolOpacity", toolOpacity);
    optionalMap("toolFillOpacity", toolFillOpacity);
    if (version) json["version"] = *version;
    const std::string text = json.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

std::optional<AnnotationStyleStore> AnnotationStyleStore::decoded(const QByteArray& data)
{
    using namespace style_store_coding;
    const Json json = Json::parse(data.constBegin(), data.constEnd(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;

    AnnotationStyleStore s;
    StoreReader read(json);
    read.color("strokeColor", s.strokeColor);
    read.map("toolWidths", s.toolWidths, numberEntry);
    read.optionalMap("toolDashed", s.toolDashed, flagEntry);
    read.optionalMap("toolShadow", s.toolShadow, flagEntry);
    read.optionalMap("toolOutline", s.toolOutline, flagEntry);
    read.optionalMap("toolFill", s.toolFill, flagEntry);
    read.optionalMap("toolOutlineWidth", s.toolOutlineWidth, numberEntry);
    read.optionalMap("toolShadowRadius", s.toolShadowRadius, numberEntry);
    read.optionalMap("toolShadowOffset", s.toolShadowOffset, numbersEntry);
    read.optionalMap("toolDashLength", s.toolDashLength, numberEntry);
    read.number("textFontSize", s.textFontSize);
    read.number("mosaicBlockSize", s.mosaicBlockSize);
    read.number("blurRadius", s.blurRadius);
    read.optionalNumber("magnifierZoom", s.magnifierZoom);
    read.optionalNumber("watermarkAngle", s.watermarkAngle);
    read.optionalNumber("watermarkOpacity", s.watermarkOpacity);
    read.optionalNumber("watermarkSpacing", s.watermarkSpacing);
    read.optionalNumber("spotlightVeilOpacity", s.spotlightVeilOpacity);
    read.optionalMap("toolOpacity", s.toolOpacity, numberEntry);
    read.optionalMap("toolFillOpacity", s.toolFillOpacity, numberEntry);
    read.optionalInteger("version", s.version);
    if (read.failed()) return std::nullopt;
    return s;
}

} // namespace tulvo::editor

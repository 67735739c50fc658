#include "annotation/RGBAColor.h"

#include "annotation/ValueHashing.h"
#include "core/HashMixing.h"

#include <QColor>

#include <nlohmann/json.hpp>

namespace tulvo::annotation {

QColor RGBAColor::qColor() const
{
    // Components outside 0...1 give an extended-range colour rather than being cut off here.
    return QColor::fromRgbF(static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue),
                            static_cast<float>(alpha));
}

std::size_t hashValue(const RGBAColor& color)
{
    std::size_t h = hashNumber(color.red);
    h = hashing::mix(h, hashNumber(color.green));
    h = hashing::mix(h, hashNumber(color.blue));
    return hashing::mix(h, hashNumber(color.alpha));
}

nlohmann::json toJson(const RGBAColor& color)
{
    return nlohmann::json{
        {"red", color.red}, {"green", color.green}, {"blue", color.blue}, {"alpha", color.alpha}};
}

Decoded<RGBAColor> colorFromJson(const nlohmann::json& value, const coding::CodingPath& path)
{
    auto object = coding::requireObject(value, path);
    if (!object) return std::unexpected(object.error());
    RGBAColor color;
    for (auto [key, field] : {std::pair{"red", &RGBAColor::red}, std::pair{"green", &RGBAColor::green},
                              std::pair{"blue", &RGBAColor::blue}, std::pair{"alpha", &RGBAColor::alpha}}) {
        auto component = coding::requireDouble(value, key, path);
        if (!component) return std::unexpected(component.error());
        color.*field = *component;
    }
    return color;
}

} // namespace tulvo::annotation

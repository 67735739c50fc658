#pragma once

// The colour value of annotations: sRGB components, nominally 0...1, stored as given (nothing is
// clamped, so an out-of-range value survives a JSON round trip unchanged).
//
// JSON: {"red": r, "green": g, "blue": b, "alpha": a}; all four keys are required on reading.

#include "core/DecodingError.h"
#include "core/KeyedCaseCoding.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstddef>

class QColor;

namespace tulvo::annotation {

struct RGBAColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    // A copy with another alpha, unclamped.
    RGBAColor withAlpha(double newAlpha) const { return {red, green, blue, newAlpha}; }
    // The same components as an sRGB colour for painting.
    QColor qColor() const;

    // Component-wise floating-point comparison: 0 equals -0, a NaN equals nothing.
    bool operator==(const RGBAColor&) const = default;
};

// The named colours, in the order palettes offer them; red is the default stroke colour.
namespace colors {
inline constexpr RGBAColor red{1.0, 0.23, 0.19, 1.0};
inline constexpr RGBAColor yellow{1.0, 0.8, 0.0, 1.0};
inline constexpr RGBAColor green{0.2, 0.78, 0.35, 1.0};
inline constexpr RGBAColor blue{0.0, 0.48, 1.0, 1.0};
inline constexpr RGBAColor white{1.0, 1.0, 1.0, 1.0};
inline constexpr RGBAColor black{0.0, 0.0, 0.0, 1.0};
inline constexpr std::array<RGBAColor, 6> all{red, yellow, green, blue, white, black};
} // namespace colors

std::size_t hashValue(const RGBAColor& color);

nlohmann::json toJson(const RGBAColor& color);
Decoded<RGBAColor> colorFromJson(const nlohmann::json& value, const coding::CodingPath& path);

} // namespace tulvo::annotation

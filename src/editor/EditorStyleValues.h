#pragma once

// The built-in style values of the editor's tools and the ranges its style controls offer, shared by
// the controller's style files. The setters do not clamp to the ranges; the adjusters clamp to theirs.

#include <algorithm>
#include <utility>

namespace tulvo::editor::style_values {

// The width of a stroke tool that has none of its own.
inline constexpr double kFallbackToolWidth = 8;
inline constexpr double kDefaultTextFontSize = 40;
inline constexpr double kDefaultStepBadgeFontSize = 32;
inline constexpr double kDefaultMosaicBlockSize = 16;
inline constexpr double kDefaultBlurRadius = 12;
inline constexpr double kDefaultMagnifierZoom = 4;
inline constexpr double kDefaultWatermarkAngle = -45;
inline constexpr double kDefaultWatermarkOpacity = 0.25;
inline constexpr double kDefaultWatermarkSpacing = 1;
inline constexpr double kDefaultSpotlightVeilOpacity = 0.5;
// A magnifier lens this round is a circle.
inline constexpr double kMaxCornerRadius = 100000;

// The values a style control offers, from `lower` to `upper`.
struct Range {
    double lower;
    double upper;
    // Lower bound first, so a range whose bounds cross still ends at the upper one.
    constexpr double clamp(double value) const { return std::min(std::max(value, lower), upper); }
    constexpr std::pair<double, double> pair() const { return {lower, upper}; }
};

inline constexpr Range kLineWidthRange{1, 50};
inline constexpr Range kToolFontSizeRange{10, 200};
inline constexpr Range kOpacityRange{0, 1};
inline constexpr Range kMosaicBlockSizeRange{4, 80};
inline constexpr Range kBlurRadiusRange{2, 60};
inline constexpr Range kMagnifierZoomRange{1, 8};
inline constexpr Range kOutlineWidthRange{1, 24};
inline constexpr Range kShadowRadiusRange{1, 24};
inline constexpr Range kDashLengthRange{4, 60};
// Arrows, lines and freehand strokes take longer dashes than the control's range.
inline constexpr Range kLongDashLengthRange{4, 120};

} // namespace tulvo::editor::style_values

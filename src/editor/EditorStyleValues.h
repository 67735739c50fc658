#pragma once

// The built-in style values of the editor's tools and the ranges its style controls offer, shared by
// the controller's style files. The setters do not clamp to the ranges; the adjusters clamp to theirs.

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

inline constexpr std::pair<double, double> kMosaicBlockSizeRange{4, 80};
inline constexpr std::pair<double, double> kBlurRadiusRange{2, 60};
inline constexpr std::pair<double, double> kMagnifierZoomRange{1, 8};
inline constexpr std::pair<double, double> kOutlineWidthRange{1, 24};
inline constexpr std::pair<double, double> kShadowRadiusRange{1, 24};
inline constexpr std::pair<double, double> kDashLengthRange{4, 60};

} // namespace tulvo::editor::style_values

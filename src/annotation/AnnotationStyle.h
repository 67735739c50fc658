#pragma once

// The drawing parameters every annotation element carries. One record serves every kind; each kind
// reads the fields that concern it. Nothing here clamps or checks a value: the readers of a field
// apply their own limits, so what is stored is compared and written back unchanged.
//
// JSON: an object keyed by the field names. The sixteen plain fields are always written and
// required on reading (no default is filled in); the eleven optional fields are written only when
// present and may be missing or null on reading. An arrow head is {"standard":{}} or {"none":{}}.

#include "annotation/Coordinates.h"
#include "annotation/RGBAColor.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <optional>
#include <vector>

namespace tulvo::annotation {

// Carried, compared and written with arrows; every arrow is drawn with its head.
enum class ArrowHeadStyle { standard, none };

struct AnnotationStyle {
    // The member initializers are the default style.
    RGBAColor strokeColor = colors::red;
    std::optional<RGBAColor> fillColor;
    double lineWidth = 4.0;
    double opacity = 1.0;
    double cornerRadius = 16.0;
    ArrowHeadStyle arrowHead = ArrowHeadStyle::standard;
    double fontSize = 24.0;
    double mosaicBlockSize = 16.0;
    double blurRadius = 12.0;
    // Absent reads as 4.
    std::optional<double> magnifierZoom;
    std::optional<Size> magnifierOffset;
    bool dashed = false;
    bool shadow = false;
    bool outline = false;
    std::optional<double> outlineWidth;
    std::optional<double> shadowRadius;
    std::optional<Size> shadowOffset;
    // Absent: the element's own default dash length.
    std::optional<double> dashLength;
    // Signed offset of a bent segment's apex from the chord's middle; 0 is straight.
    double curvature = 0.0;
    bool textOutline = true;
    double watermarkAngle = -45.0;
    double watermarkSpacing = 1.0;
    Size watermarkOffset{0, 0};
    // Where a callout's leader points; absent means no leader.
    std::optional<Point> leaderTip;
    std::optional<double> leaderWidth;
    // Absent is not the same value as an empty list.
    std::optional<std::vector<Point>> midPoints;
    // Degrees, clockwise; absent reads as 0.
    std::optional<double> rotation;

    static constexpr double kDefaultLeaderWidth = 8.0;

    // The style new elements start from.
    static const AnnotationStyle& defaultStyle();

    double resolvedLeaderWidth() const { return leaderWidth.value_or(kDefaultLeaderWidth); }

    bool operator==(const AnnotationStyle&) const = default;
};

std::size_t hashValue(const AnnotationStyle& style);

nlohmann::json toJson(ArrowHeadStyle head);
Decoded<ArrowHeadStyle> arrowHeadFromJson(const nlohmann::json& value, const coding::CodingPath& path);

nlohmann::json toJson(const AnnotationStyle& style);
Decoded<AnnotationStyle> styleFromJson(const nlohmann::json& value, const coding::CodingPath& path);

} // namespace tulvo::annotation

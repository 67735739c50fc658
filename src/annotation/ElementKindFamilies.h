#pragma once

// Traits that several element kinds share, as bases their objects derive from.

#include "annotation/ElementKind.h"

namespace tulvo::annotation {

// Arrows, lines and freehand strokes: long dashes with wide gaps.
class StrokeKind : public ElementKind {
public:
    static constexpr double strokeDashLength = 40;
    static constexpr double strokeDashGapScale = 1.6;

    double defaultDashLength(const AnnotationStyle&) const override { return strokeDashLength; }
    double dashGapScale() const override { return strokeDashGapScale; }
};

// Arrows and lines: segments that never turn, drawn over a halo when outlined.
class SegmentKind : public StrokeKind {
public:
    bool needsGroupCompositing(const AnnotationStyle& style) const override { return style.outline; }
    bool supportsRotation() const override { return false; }
};

// Texts and step badges: glyphs in a body that a leader can point away from.
class CalloutKind : public ElementKind {
public:
    static constexpr double textDashLength = 36;

    bool needsGroupCompositing(const AnnotationStyle& style) const override
    {
        return style.textOutline || style.leaderTip.has_value();
    }
    bool drawsGlyphs() const override { return true; }
    double defaultDashLength(const AnnotationStyle&) const override { return textDashLength; }
    bool supportsLeader() const override { return true; }
};

// Mosaic, blur and magnifier: regions computed from the image under them, picked anywhere inside.
class EffectRegionKind : public ElementKind {
public:
    bool castsOwnShadow() const override { return true; }
    bool isRegionEffect() const override { return true; }
    bool roundsCorners() const override { return true; }
    bool hitsBox(const AnnotationElement& element, const Rect& box, Point q, double tolerance,
                 double threshold) const override;
};

} // namespace tulvo::annotation

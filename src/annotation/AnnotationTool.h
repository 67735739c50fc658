#pragma once

// The tools of the annotation editor by their stored identity, and the pure functions that turn a
// pointer drag into annotation geometry: the rectangle of a drag with its constraints, angle
// snapping, and moving a geometry. What each tool does is its object in the editor.

#include "annotation/AnnotationElement.h"
#include "annotation/Coordinates.h"
#include "annotation/Geometry.h"
#include "core/NameTable.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <type_traits>

namespace tulvo::annotation {

// The raw names are the tools' stored identity (the keys of per-tool style defaults).
enum class AnnotationTool {
    select,
    arrow,
    line,
    rectangle,
    ellipse,
    freehand,
    highlighter,
    text,
    stepBadge,
    watermark,
    mosaic,
    blur,
    magnifier,
    spotlight,
    crop,
    // Live drawing only (presentation mode and the recording session); the editor offers neither.
    // The laser pointer's trail is no element; the eraser removes the elements it touches.
    laser,
    eraser,
};

inline constexpr auto kAnnotationToolNames = makeNameTable<AnnotationTool>({
    {AnnotationTool::select, u"select"},
    {AnnotationTool::arrow, u"arrow"},
    {AnnotationTool::line, u"line"},
    {AnnotationTool::rectangle, u"rectangle"},
    {AnnotationTool::ellipse, u"ellipse"},
    {AnnotationTool::freehand, u"freehand"},
    {AnnotationTool::highlighter, u"highlighter"},
    {AnnotationTool::text, u"text"},
    {AnnotationTool::stepBadge, u"stepBadge"},
    {AnnotationTool::watermark, u"watermark"},
    {AnnotationTool::mosaic, u"mosaic"},
    {AnnotationTool::blur, u"blur"},
    {AnnotationTool::magnifier, u"magnifier"},
    {AnnotationTool::spotlight, u"spotlight"},
    {AnnotationTool::crop, u"crop"},
    {AnnotationTool::laser, u"laser"},
    {AnnotationTool::eraser, u"eraser"},
});
constexpr const auto& nameTable(std::type_identity<AnnotationTool>)
{
    return kAnnotationToolNames;
}

namespace ToolDraft {

// Constrained segment drags snap onto multiples of 30 degrees when within 2 degrees of one.
inline constexpr double kSnapStepDegrees = 30;
inline constexpr double kSnapToleranceDegrees = 2;

// The rectangle spanned by two points.
Rect rect(Point a, Point b);

// The rectangle of a drag from `start` to `current`, always standardized and never enlarged to a
// minimum: `constrained` makes it a square in the drag's quadrant (a zero offset counts as
// positive), `fromCenter` centres it on `start`.
Rect dragRect(Point start, Point current, bool constrained, bool fromCenter);

// `end` turned about `start` onto the nearest multiple of the step angle when it lies within the
// tolerance of it, at the same distance; otherwise, or when the points coincide, `end` unchanged.
Point snappedToAngle(Point start, Point end, double stepDegrees, double toleranceDegrees);

// The geometry moved by the offset.
Geometry translate(const Geometry& geometry, Size offset);

// A drawn draft shorter than this (a segment's length, a box's side) is dropped on release.
inline constexpr double kMinimumDraftSize = 3;

// Which short sides make a drawn box too small to keep.
enum class TinyBox { bothSidesShort, eitherSideShort };

// Whether a draft just drawn is too small to keep: a segment shorter than the minimum, a box short
// on the sides `rule` names, a stroke of fewer than two points. A point (text, badge) always stays.
bool isTiny(const Geometry& geometry, TinyBox rule);

} // namespace ToolDraft

} // namespace tulvo::annotation

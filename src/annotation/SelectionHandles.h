#pragma once

// The grips a selected annotation element shows: which handles each element has and where they sit
// in image pixels (y growing downward, "top" the smaller y). What a drag on a handle does is in
// PointHandles.h and Resizing.h.
//
// Positions are in the element's unrotated frame. A caller showing a rotated element turns each
// handle about ElementRotation::center by ElementRotation::degrees, except the lens handles (the lens
// dial stays upright) and the leader handles of a text or step badge (segmentEnd, curveMid,
// midPoint), whose leader tip is stored in canvas coordinates already.

#include "annotation/AnnotationElement.h"
#include "annotation/Coordinates.h"

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

namespace tulvo::annotation {

// The eight grips of a box, in the order the box handle lists use (and the region-selection overlay
// draws its region handles in).
enum class RectHandle { topLeft, top, topRight, right, bottomRight, bottom, bottomLeft, left };

inline constexpr std::array<RectHandle, 8> allRectHandles = {
    RectHandle::topLeft,     RectHandle::top,    RectHandle::topRight,   RectHandle::right,
    RectHandle::bottomRight, RectHandle::bottom, RectHandle::bottomLeft, RectHandle::left,
};

// topLeft, topRight, bottomRight and bottomLeft; the other four are edge handles.
bool isCorner(RectHandle handle);

// Where the handle sits on a box (standardized first): a corner, or the middle of an edge.
Point position(RectHandle handle, const Rect& box);

// One grip of a selected element; two handles are equal when their case and value are.
class Handle {
public:
    enum class Case {
        // A box handle; also a text frame's corners, a step badge's size handle and the watermark's
        // size grip.
        rect,
        segmentStart,
        // The end of a segment, or the leader tip of a text or step badge.
        segmentEnd,
        cornerRadius,
        // The apex of a single-bend curve (segment or leader).
        curveMid,
        watermarkDial,
        // Pulls a leader out of a text or badge that has none.
        leaderSpawn,
        // A mid point of a segment or leader, or a point of a path, by index.
        midPoint,
        lensPan,
        lensZoom,
    };

    static Handle rect(RectHandle handle) { return Handle(Case::rect, handle, 0); }
    static Handle segmentStart() { return Handle(Case::segmentStart); }
    static Handle segmentEnd() { return Handle(Case::segmentEnd); }
    static Handle cornerRadius() { return Handle(Case::cornerRadius); }
    static Handle curveMid() { return Handle(Case::curveMid); }
    static Handle watermarkDial() { return Handle(Case::watermarkDial); }
    static Handle leaderSpawn() { return Handle(Case::leaderSpawn); }
    static Handle midPoint(int index) { return Handle(Case::midPoint, RectHandle::topLeft, index); }
    static Handle lensPan() { return Handle(Case::lensPan); }
    static Handle lensZoom() { return Handle(Case::lensZoom); }

    Case kind() const { return m_case; }
    // The box handle of a `rect` handle; nothing for the other cases.
    std::optional<RectHandle> rectHandle() const;
    // The index of a `midPoint` handle; nothing for the other cases.
    std::optional<int> midPointIndex() const;

    bool operator==(const Handle&) const = default;

private:
    explicit Handle(Case c, RectHandle handle = RectHandle::topLeft, int index = 0)
        : m_case(c), m_rect(handle), m_index(index)
    {
    }

    // Cases without a value keep the defaults, so equality compares only what the case carries.
    Case m_case;
    RectHandle m_rect;
    int m_index;
};

std::size_t hashValue(const Handle& handle);

// A handle and where it sits.
struct HandlePoint {
    Handle handle;
    Point point;

    bool operator==(const HandlePoint&) const = default;
};

namespace HandleLayout {

// Room around a text body inside its selection frame.
inline constexpr double textFramePadding = 20;
// How far the frame sits raised above the body, as a part of the font size.
inline constexpr double textFrameLiftRatio = 0.1;
// The corner-radius grip stays at least this far in from the box's top-left corner, so it does not
// sit on the corner handle of a box with a small radius.
inline constexpr double cornerRadiusHandleMinInset = 18;

// The handles of a selected element, in the order the canvas draws and hit-tests them.
std::vector<HandlePoint> handles(const AnnotationElement& element);

// The eight box handles of `box`, in allRectHandles order, appended to `list`.
void appendBoxHandles(std::vector<HandlePoint>& list, const Rect& box);

// One midPoint(i) handle on each point of a path, in path order, for editing the points one by one;
// empty for any other geometry.
std::vector<HandlePoint> pathPointHandles(const AnnotationElement& element);

// The frame drawn around a text body: the body grown by textFramePadding, raised by the rounded
// textFrameLiftRatio × fontSize.
Rect textFrameBox(const Rect& body, double fontSize);

// The watermark's angle and spacing dial for the watermark's rectangle: below the pattern's anchor
// at angle 0, turned with the angle, farther out with more spacing.
Point watermarkDialPosition(const AnnotationElement& element, const Rect& box);

// The watermark's size grip: the bottom-right corner of the centre tile's text box (a single space
// when the text is empty), turned with the angle about the pattern's anchor.
Point watermarkSizeGrip(const AnnotationElement& element, const Rect& box);

} // namespace HandleLayout

// The magnifier's dial: a ring below the middle of the magnifier's box, panned from its centre and
// zoomed by dragging the dot on its right.
namespace LensDial {

inline constexpr double minZoom = 1;
inline constexpr double maxZoom = 8;
// Horizontal drag distance, in view points, for one zoom unit.
inline constexpr double pointsPerZoomUnit = 36;

Point center(const Rect& box);
double ringRadius(const Rect& box);
// The zoom dot, on the right of the ring.
Point dotPosition(const Rect& box);

// The zoom after dragging the dot `draggedBy` view points (rightward positive) from where the drag
// began at `startZoom`: within minZoom...maxZoom, to one decimal.
double zoom(double startZoom, double draggedBy);

// How much the ring grows while the zoom is dragged from `startZoom` to `currentZoom`.
double ringSwell(double startZoom, double currentZoom);

} // namespace LensDial

} // namespace tulvo::annotation

#pragma once

// The cursors the annotation canvas draws itself: a resize arrow that turns with the element, the
// corner-radius glyph, the leader-spawn arrow, the marquee cursor, the add and delete point cursors,
// a brush circle in the stroke's size and colour, a preview of the next step badge and the curved
// rotation arrow. Each glyph is stroked twice, a dark outline under a white core, so it reads on
// light and dark pictures alike.
//
// Angles are degrees counterclockwise on screen (the mathematical sense, 0 pointing right), whatever
// the direction of the canvas's y axis. Made on first use and kept: the angle caches stay small
// because angles are taken in 15-degree steps; brush and badge cursors are looked up by a key before
// anything is drawn. One cache per canvas; main thread only.

#include "annotation/RGBAColor.h"
#include "annotation/SelectionHandles.h"

#include <QCursor>
#include <QString>

#include <map>
#include <optional>

namespace tulvo::widgets {

class CanvasCursors {
public:
    // Sizes of the drawn images, in logical pixels.
    static constexpr int kGlyphSide = 26;
    static constexpr int kRotationSide = 28;
    static constexpr int kMinBrushDiameter = 4;
    static constexpr int kMaxBrushDiameter = 96;
    static constexpr int kMinBadgeDiameter = 16;
    static constexpr int kMaxBadgeDiameter = 128;

    // The angle in 15-degree steps (halves away from zero), within 0...179 or 0...359.
    static int angleKey180(double degrees);
    static int angleKey360(double degrees);

    // A two-headed arrow across a box handle of an element turned by `rotationDegrees` (clockwise
    // on the image); nothing for a handle that is not a box handle.
    std::optional<QCursor> resizeCursor(const annotation::Handle& handle, double rotationDegrees);
    // The corner-radius glyph: a rounded top-left corner, or turned with an element's rotation.
    QCursor cornerRadiusCursor();
    QCursor cornerRadiusCursor(double rotationDegrees);
    QCursor leaderSpawnCursor();
    // A crosshair with a small dashed box beside it.
    QCursor marqueeCursor();
    // An arrow pointer with a minus or plus badge.
    QCursor pointDeleteCursor();
    QCursor pointAddCursor();
    // A circle of the diameter (whole points, 4...96) in the colour; the alpha plays no part.
    QCursor brushCursor(double diameter, const annotation::RGBAColor& color);
    // The next step badge: a disc of the diameter (whole points, 16...128) with the label's first
    // line.
    QCursor badgeCursor(const QString& label, const annotation::RGBAColor& color, double diameter);
    // A curved double arrow bulging towards `outwardDegrees`.
    QCursor rotationCursor(double outwardDegrees);

private:
    QCursor pointBadgeCursor(bool plus);
    QCursor makeCornerRadiusCursor(double clockwiseDegrees);

    std::map<int, QCursor> m_resize;
    std::map<int, QCursor> m_cornerRadius;
    std::map<int, QCursor> m_rotation;
    std::map<QString, QCursor> m_brush;
    std::map<QString, QCursor> m_badge;
    std::optional<QCursor> m_leaderSpawn;
    std::optional<QCursor> m_marquee;
    std::optional<QCursor> m_pointDelete;
    std::optional<QCursor> m_pointAdd;
};

} // namespace tulvo::widgets

#pragma once

// The region badge's content: the region's size in device pixels and, when it has a label, the
// check box that switches the drop shadow of finished screenshots. Measured and painted here; the
// overlay uses the same size text and font for the label it draws beside a region being dragged.
//
// Coordinates are the badge's own, y growing downward. Main thread (fonts).

#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

class QPainter;

namespace tulvo::RegionInfoBadgePainter {

// Room around the size text, the gap before the box, the box, and the gap before its label.
inline constexpr double textInsetX = 6;
inline constexpr double textInsetY = 3;
inline constexpr double boxGap = 10;
inline constexpr double boxSide = 12;
inline constexpr double labelGap = 5;
inline constexpr double cornerRadius = 4;
// The check box area's hover backing starts this far right of the size text.
inline constexpr double toggleAreaGap = 5;

// The size text's font (12, semibold) and the check box label's (12, medium).
QFont sizeFont();
QFont labelFont();

// "401 × 200": the region's width and height times `scale`, fractions dropped.
QString sizeText(const QRectF& region, double scale);

// The badge's size: the size text with its insets, and with a label the box and the label too;
// rounded up to whole pixels.
QSizeF measure(const QString& sizeText, const std::optional<QString>& toggleLabel);

// The check box area of a badge standing in `badge`: from just right of the size text to the
// badge's right edge, over its full height. None without a label.
std::optional<QRectF> toggleRect(const QRectF& badge, const QString& sizeText,
                                 const std::optional<QString>& toggleLabel);

// Paints the badge into `badge`. The check box is drawn only with both a label and a state.
void paint(QPainter& painter, const QRectF& badge, const QString& sizeText,
           const std::optional<QString>& toggleLabel, std::optional<bool> shadowOn, bool toggleHovered);

} // namespace tulvo::RegionInfoBadgePainter

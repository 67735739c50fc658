#pragma once

// Where capture cards go and how big they are: the fixed card sizes, the corner of the screen that
// holds the stack, and the rule that picks the rectangle the stack is laid out in.
//
// Lengths are logical pixels in the X root window's space: origin at the top left, y grows
// downward. A card's origin is its top-left corner. This is the one place where the vertical
// direction matters: a bottom corner's card sits against the rectangle's bottom edge (its origin one
// card height above it) and its stack grows upward, toward smaller y; a top corner's stack grows
// downward.

#include "settings/SettingsChoices.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace tulvo {

namespace CaptureCardMetrics {
// Every card is this big.
inline constexpr double width = 196;
inline constexpr double height = 138;
inline constexpr QSizeF size{width, height};
// Distance of the stack from the two screen edges of its corner, within the screen's work area.
inline constexpr double screenInset = 20;
inline constexpr double cornerRadius = 14;
// Gap between stacked cards.
inline constexpr double stackSpacing = 10;
inline constexpr double actionButtonSide = 24;
inline constexpr double actionRowSpacing = 5;
// Distance of the action row from the card's bottom edge.
inline constexpr double actionRowBottomInset = 9;
// The most buttons whose row fits the card's width (six take 169, seven would take 198).
inline constexpr int maximumActionCount = 6;
// The card's height above its action row.
inline constexpr double grabAreaHeight = height - actionRowBottomInset - actionButtonSide;

// Width of a row of `count` action buttons; 0 for none.
double actionRowWidth(int count);
} // namespace CaptureCardMetrics

// The key of the corner's label in the language tables: "card.corner." and the corner's raw name.
QString titleKey(CaptureCardCorner corner);
// How far, horizontally, a new card starts outside its place before it slides in: toward the
// nearer side edge of the screen.
double slideInDX(CaptureCardCorner corner);
// The sign of the outward direction, toward the nearer side edge: +1 right, -1 left.
double outwardX(CaptureCardCorner corner);
// The origin of a card of `size` in `corner` of `rect`, `inset` from both of the corner's edges.
QPointF origin(CaptureCardCorner corner, QSizeF size, const QRectF& rect, double inset);
// Whether the corner is at the bottom of the screen.
bool isBottom(CaptureCardCorner corner);

// The rectangle the card stack is laid out in: the first rectangle given, in this order (the stack's
// own screen, the screen of a remaining card, the main screen); none when none is given.
std::optional<QRectF> captureStackFrame(const std::optional<QRectF>& stackScreen,
                                        const std::optional<QRectF>& survivor,
                                        const std::optional<QRectF>& fallback);

} // namespace tulvo

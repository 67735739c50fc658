#pragma once

// The arithmetic of the bar-mode panel, free of widgets: the size of the cards in the strip, how a
// mouse wheel, a page request and a reveal move the strip sideways, which card a page scroll
// selects, and how far the bar's height follows a drag of its handle.
//
// Offsets are the x of the strip's visible part in its content (0 at the left end); rectangles that
// cards report are in the coordinates of the visible part (x = 0 at its left edge).

#include "panel/PanelState.h"
#include "settings/Appearance.h"

#include <QRectF>
#include <QString>

#include <optional>

namespace tulvo::barstrip {

// The strip: cards side by side with this gap, inside this padding.
inline constexpr double kCardSpacing = 24;
inline constexpr double kPaddingLeading = 16;
inline constexpr double kPaddingTrailing = 16;
inline constexpr double kPaddingTop = 12;
inline constexpr double kPaddingBottom = 24;
inline constexpr double kMinimumCardWidth = 140;
inline constexpr double kLoadMoreCardWidth = 120;
// A line-based wheel moves this many points per line; precise deltas are taken as they come.
inline constexpr double kLineWheelFactor = 40;
// A page is this share of the visible width.
inline constexpr double kPageFraction = 0.9;
// A revealed card keeps this distance from the visible edges.
inline constexpr double kRevealMargin = 64;
// A nudge animates this long; one asked for sooner than kNudgeJumpWindow after the last one jumps.
inline constexpr int kNudgeAnimationMs = 140;
inline constexpr double kNudgeJumpWindow = 0.2;
// The height handle along the bar's inner edge, and the limits of the bar's height.
inline constexpr double kHandleHeight = 10;
inline constexpr double kMinimumBarHeight = 240;
inline constexpr double kMaximumBarHeight = 560;
inline constexpr double kScreenHeadroom = 40;

// A card fills the strip's inner height, but is never narrower than the minimum.
double cardWidth(double stripHeight);
// The largest offset: how far the content reaches beyond the visible width (never negative).
double maxOffset(double contentWidth, double visibleWidth);
// An offset kept within 0 ... maxOffset.
double clampOffset(double x, double maximum);

// A wheel event over the strip.
struct Wheel {
    double dx = 0;
    double dy = 0;
    bool precise = false; // pixel deltas (touchpads, smooth wheels); else wheel lines
    bool phased = false;  // part of a gesture or its momentum
};
// The offset a mostly vertical wheel turn moves the strip to (clamped); none when the event is left
// alone: a gesture, or one that is not mostly vertical.
std::optional<double> wheelTarget(const Wheel& wheel, double current, double maximum);

// The offset one page forward or back moves to (clamped); none while the strip has no width.
std::optional<double> pageTarget(bool forward, double current, double visibleWidth, double maximum);

// The least move that shows `rect` (visible coordinates) with `margin` on both sides; none when the
// rectangle is already shown, or does not fit with its margins. `current` is where the strip is
// heading (a running animation's target, else the offset `visibleX`).
std::optional<double> nudgeTarget(const QRectF& rect, double margin, double visibleX, double current,
                                  double visibleWidth, double maximum);

// After a page scroll: the first card whose left edge is at or after the visible left edge
// (`first`), or the last card whose slot ends at or before the visible right edge; clamped to the
// cards there are. None without cards.
std::optional<int> viewportEdgeCard(bool first, double visibleX, double visibleWidth, double cardWidth,
                                    int count);

// The tallest the bar may be on a screen whose available height is given (none: no screen).
double maximumBarHeight(std::optional<double> screenAvailableHeight);
// The height a drag of the handle asks for: `dy` is the pointer's movement with y growing downwards.
// A bottom bar's handle is on its top edge (dragging up makes it taller), a top bar's on its bottom.
double draggedBarHeight(BarEdge edge, double startHeight, double dy, double maximum);

// A card looks selected when its clip is the selected one or in the multi-selection, unless the
// load-more card is selected.
bool cardLooksSelected(const PanelSelection& selection, bool inMultiSelection, ClipID id);

// What the strip shows when the list is empty.
struct EmptyState {
    QString symbol;
    const char* textKey = "";
};
EmptyState emptyState(bool queryEmpty, bool manualCategorySelected);

} // namespace tulvo::barstrip

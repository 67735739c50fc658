#pragma once

// The arithmetic of the panel's window layout, apart from any widget: the sizes of the top bar, the
// search field and the columns, where the category section puts its add button, how a drag on the
// list/preview divider turns into a list width, and the distances of the bottom overlays (the
// multi-selection bar and the toast) from the panel's bottom edge. Sizes are in points (1 pt = 1
// device-independent pixel).

#include "settings/Appearance.h"

#include <QString>

#include <cstddef>
#include <optional>

namespace tulvo::panel_layout {

// Top bar.
inline constexpr double kTopBarHorizontalPadding = 10;
inline constexpr double kTopBarVerticalPadding = 6;
inline constexpr double kTopBarSpacing = 12;    // between the items of a row
inline constexpr double kTopBarRowSpacing = 8;  // between the two rows of the narrow arrangement
inline constexpr double kTopBarButtonSize = 32; // keep-open and settings
inline constexpr double kTopBarButtonRadius = 8;
inline constexpr double kTopBarButtonIconSize = 14;
inline constexpr double kHairline = 1;

// Search field.
inline constexpr double kSearchFieldWidth = 170; // in the one-row arrangement
inline constexpr double kSearchFieldHeight = 32;
inline constexpr double kSearchFieldHorizontalPadding = 12;
inline constexpr double kSearchFieldIconSpacing = 8;
inline constexpr double kSearchIconSize = 16;
inline constexpr double kSearchTextSize = 14.5;
inline constexpr double kSearchRingRadius = 9;
inline constexpr double kSearchRingWidth = 1.5;

// Category section.
inline constexpr double kTabSpacing = 8;
inline constexpr double kTabStripVerticalPadding = 2;
inline constexpr double kAddCategoryButtonSize = 26;
inline constexpr double kAddCategoryButtonRadius = 8;
inline constexpr double kAddCategoryIconSize = 12;
// The add button's frame and the spacing before it.
inline constexpr double kAddCategoryReserve = kAddCategoryButtonSize + kTabSpacing;
inline constexpr int kTabScrollMilliseconds = 150;

// Columns.
inline constexpr double kThemeDividerHeight = 1;
inline constexpr double kListVerticalPadding = 5;
inline constexpr double kMinimumListWidth = 260;
inline constexpr double kMaximumListWidth = 520;
inline constexpr double kDividerGrabWidth = 9; // 4 pt each side of the 1-pt line
inline constexpr double kDividerHoverBarWidth = 2;
inline constexpr double kDividerHoverOpacity = 0.4;

// Preview column's empty state.
inline constexpr double kEmptyStateSymbolSize = 36;
inline constexpr double kEmptyStateSpacing = 12;
inline constexpr double kEmptyStateTextSize = 16;

// The window layout's smallest size: wide enough for the list and the preview, or for the list alone.
struct MinimumSize {
    double width = 0;
    double height = 0;
    bool operator==(const MinimumSize&) const = default;
};
MinimumSize windowMinimumSize(bool previewVisible);

// How the top bar lays out its items.
enum class TopBarArrangement {
    oneRow,  // search field (170 pt), tabs, buttons: the wide window with the preview
    twoRows, // tabs and buttons, then the search field across the window
};
TopBarArrangement topBarArrangement(bool previewVisible);

// The accent ring around the search field shows while there is a query.
bool searchRingShown(const QString& query);

// Whether the category tabs overflow their strip, so that the add button leaves the strip and stands
// beside it. Before the strip has been measured (width 0) nothing overflows.
bool tabsOverflow(double tabsContentWidth, double tabsContainerWidth);

// A drag on the list/preview divider. The divider reports the distance from where the mouse went
// down; the width asked for is that distance added to the width the list had when the drag began, so
// a drag that goes past a limit and comes back is measured from the start, not from the clamp.
class ListWidthDrag {
public:
    // The list width to ask for; `currentWidth` is the stored width now (read only at the first
    // change of a drag).
    double changed(double delta, double currentWidth);
    void ended() { m_startWidth.reset(); }
    bool isDragging() const { return m_startWidth.has_value(); }

private:
    std::optional<double> m_startWidth;
};

} // namespace tulvo::panel_layout

namespace tulvo::PanelBottomOverlay {

// The multi-selection bar shows from two multi-selected clips on.
inline constexpr std::size_t kMultiSelectionBarMinimumCount = 2;
bool capsuleShown(std::size_t multiSelectionCount);

// Distance of the multi-selection bar from the panel's bottom edge.
double multiSelectionBarInset(PanelDisplayMode displayMode, bool previewVisible);
// Distance of the toast from the panel's bottom edge; while the bar shows, 40 pt above the bar's own.
double toastInset(PanelDisplayMode displayMode, bool previewVisible, bool capsuleShown);

// The toast's text and capsule.
inline constexpr double kToastTextSize = 13;
inline constexpr double kToastHorizontalPadding = 14;
inline constexpr double kToastVerticalPadding = 9;
inline constexpr int kOverlayAnimationMilliseconds = 180;

} // namespace tulvo::PanelBottomOverlay

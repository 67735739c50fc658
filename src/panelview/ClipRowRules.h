#pragma once

// The decisions behind one row of the clip list, free of drawing: its geometry, the keyboard hint
// at its end, the room its title has, its background, the side padding of the multi-selection
// badge, and where a long title starts so that the first search match stays visible.

#include <QString>

#include <functional>

namespace tulvo::cliprow {

// Geometry of a clip row, in points.
inline constexpr double kTileSize = 30;
inline constexpr double kPaddingH = 10;
inline constexpr double kPaddingV = 6;
inline constexpr double kSpacing = 10;
inline constexpr double kCornerRadius = 10;
inline constexpr double kRowHeight = kTileSize + 2 * kPaddingV;
// The list's rows: 2 points apart, 10 points in from the list's sides.
inline constexpr double kRowGap = 2;
inline constexpr double kListSideInset = 10;
inline constexpr double kTitleFontSize = 14;
inline constexpr double kTitleGroupSpacing = 7;
inline constexpr double kStarSize = 10;
inline constexpr double kMinSpacer = 4;
inline constexpr double kTrailingBoxWidth = 26;
inline constexpr double kHintFontSize = 12;
// The selected row's hint is a key name, not a single glyph: the same size, bolder.
inline constexpr double kSelectedHintFontSize = 12;
inline constexpr double kBadgeSize = 18;
inline constexpr double kGripReserve = 22;
inline constexpr double kGripBoxWidth = 28;
inline constexpr double kGripInsetFromTrailing = 36;
inline constexpr double kGripSymbolSize = 12;
inline constexpr double kChipFontSize = 11;
inline constexpr double kChipMaxWidth = 90;
// The badge's text is this fraction of its side; from two digits on it gets this much side padding.
inline constexpr double kBadgeTextRatio = 0.62;
inline constexpr double kBadgeWidePadding = 0.28;
// The load-more row's content.
inline constexpr double kLoadMoreFontSize = 13;
inline constexpr double kLoadMoreSymbolSize = 10;
inline constexpr double kLoadMoreSpacing = 6;

// The hint at the end of a row: Enter on the selected row, Ctrl+1 to Ctrl+9 on the first nine.
QString shortcutHint(bool selected, int shortcut);

struct TitleRoom {
    bool isSnippet = false;
    bool isEditingAbbreviation = false;
    bool reservesDragGrip = false;
    bool showsAbbreviationChip = false;
    double listWidth = 0;
};
// The width the title may take for the match arithmetic: never below 40 points.
double titleAvailableWidth(const TitleRoom& room);

enum class Background { clear, hovered, selected };
Background rowBackground(bool selected, bool hovered, bool pointerOverSelectionBar);

// The space left and right of a multi-selection number in a badge of that side.
double badgeSidePadding(int number, double size);

// The text a title row shows so that the first match of the needle stays in view: when the text
// before the match is wider than `width` − 32, it starts at most min(0.3 × width, 60) points before
// the match, behind an ellipsis. `measure` gives a text's width in the title's font.
QString titleSourceKeepingMatchVisible(const QString& source, const QString& needle, double width,
                                       const std::function<double(const QString&)>& measure);

} // namespace tulvo::cliprow

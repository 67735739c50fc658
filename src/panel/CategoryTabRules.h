#pragma once

// The arithmetic behind the two category tab rows: the window's row of 30-pt glyph pills on a fixed
// 42-pt stride, and the bar's row of name pills of measured width, 8 pt apart. Both reorder a tab by
// dragging it sideways; the other tabs step aside by one slot while the dragged one follows the
// pointer. Also the press tracking shared by both (click, double click or drag after 8 pt of travel)
// and the drop of dragged clips on a tab. Pure functions.

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace tulvo::CategoryTabRules {

inline constexpr double kDragThreshold = 8;

// A reorder drag under way: the tab's position when it began, where it would land now, and the
// pointer's horizontal travel since the press (positive to the right).
struct TabDrag {
    int startIndex = 0;
    int targetIndex = 0;
    double translationX = 0;
    bool operator==(const TabDrag&) const = default;
};

// ---- The window's row: fixed slots.
inline constexpr double kWindowSlotStride = 42; // 30-pt pill and 12-pt spacing

// The slot under x (the gap after a pill belongs to it), clamped to 0 ... max(count - 1, 0).
int slotAt(double x, int count, double stride = kWindowSlotStride);
// The pill under the pointer, none outside the row or past its last pill.
std::optional<int> hoveredSlot(double x, bool insideRow, int count, double stride = kWindowSlotStride);
// start + dx / stride rounded half away from zero, clamped to the row.
int strideTargetIndex(int start, double dx, int count, double stride = kWindowSlotStride);
// How far the pill at `index` stands aside while `drag` runs.
double strideOffset(int index, const std::optional<TabDrag>& drag, double stride = kWindowSlotStride);

// ---- The bar's row: measured pills.
inline constexpr double kBarSpacing = 8;
inline constexpr double kBarUnmeasuredWidth = 60;

// The measured width of each pill by category id; the row's order of ids.
using PillWidths = std::map<QString, double>;
double pillWidth(const QString& id, const PillWidths& widths);
// Sum of the slots (width + 8) before `index` plus half the width at `index`.
double centerX(int index, const std::vector<QString>& order, const PillWidths& widths);
// The last pill after `start` whose centre lies strictly before the moved centre (moving right), or
// the first before `start` whose centre lies strictly after it (moving left); else `start`.
int centerTargetIndex(int start, double translation, const std::vector<QString>& order,
                      const PillWidths& widths);
// The dragged pill follows the pointer; pills between start and target step aside by the dragged
// pill's slot. A drag whose start has left the order moves nothing.
double centerOffset(int index, const std::optional<TabDrag>& drag, const std::vector<QString>& order,
                    const PillWidths& widths);

// ---- A press on a tab.
enum class PressEnd { none, select, doubleClick, dragEnd };

class PressTracker {
public:
    explicit PressTracker(double threshold = kDragThreshold) : m_threshold(threshold) {}
    void press(double x);
    // The travel to report to the drag, once it reached the threshold; every later move reports.
    std::optional<double> move(double x);
    // What the release means: a drag's end, else a click (count below 2) or a double click.
    PressEnd release(int clickCount);
    bool pressed() const { return m_pressed; }
    bool dragging() const { return m_didDrag; }

private:
    double m_threshold;
    double m_startX = 0;
    bool m_pressed = false;
    bool m_didDrag = false;
};

// ---- Dropping dragged clips on a tab: only manual categories take them, and only while the panel
// drags clips out. A drop with no clip ids to file moves nothing and so is not taken either.
bool dropAcceptable(bool draggingOut, bool manualCategory);
bool dropTakesClips(bool draggingOut, bool manualCategory, bool haveClipIDs);

} // namespace tulvo::CategoryTabRules

#pragma once

// Moving the list's selection: keyboard steps with and without wrapping, first, page end and last
// row, Shift extension, category tab cycling, plain and modified clicks, the load-more row, the
// numbering of multi-selected rows and the alignment of the selection with the visible rows. It
// changes the selection only through SelectionRules and asks HistoryList for pages; it never
// changes what is listed.
//
// Main thread.

#include "panel/HistoryList.h"
#include "panel/PanelPublisher.h"
#include "panel/PanelRequests.h"
#include "panel/PanelState.h"
#include "panel/SelectionRules.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

class Clock;

class ListNavigation {
public:
    // Rows are this high, the first one this far below the top of the scrolled content.
    static constexpr double kRowHeight = 44;
    static constexpr double kListTopInset = 12;
    // After jumping to the last row, scrolling loads no page for this long.
    static constexpr double kScrollAutoLoadPauseSeconds = 1;

    // `setPointerHidden` hides or shows the mouse pointer.
    ListNavigation(PanelState& state, PanelPublisher& publisher, SelectionRules& selection, HistoryList& list,
                   std::shared_ptr<const Clock> clock, const PointerHiding& setPointerHidden);

    void moveSelection(int delta, bool wrap);
    void selectFirst();
    void selectPageEnd();
    void selectLast();
    void extendSelection(int delta);
    void cycleTab(bool reverse);
    // Leaves the load-more row by keyboard: up to the last clip, down with wrapping to the first,
    // down without wrapping stays on the row.
    void moveSelectionFromLoadMoreRow(int delta, bool wrap);

    // The panel's key handling asks the list to scroll without moving the selection.
    void requestListScroll(ListScrollIntent intent);
    // The panel's key handling asks for the keyboard focus in the search field.
    void requestSearchFocus();

    // A plain click on a row (also a right click).
    void selectFromPointer(const ClipItem& clip);
    // A click with Ctrl or Shift on a row or card: Shift adds the range from the anchor, otherwise
    // the clip is toggled in or out of the multi-selection. Never scrolls.
    void handleModifiedClick(const ClipItem& clip, bool command, bool shift);
    // Selects, without scrolling, the row at the top (or bottom) of the visible part of the list.
    void alignSelectionWithVisibleViewport(double scrollY, double viewportHeight, bool preferBottom);

    // Selects the listed clip at `index` without asking the list to scroll to it.
    void selectWithoutScrolling(std::size_t index);

    // The pointer is used again: the list follows hovering, and a pointer the keys hid shows again.
    void showPointerAgain();

    // The ids of the listed clips from position `from` to `to`, both included, starting at `from`.
    std::vector<ClipID> rangeIDs(std::size_t from, std::size_t to) const;
    // The 1-based place of the clip in a multi-selection of at least two clips.
    std::optional<int> multiSelectionNumber(ClipID id) const;
    // The listed multi-selected clips in selection order (the first listed clip of a repeated id).
    std::vector<ClipItem> multiSelectedItemsInOrder() const;

private:
    // Hides the pointer while the keyboard drives the list; `clearMulti` also ends the
    // multi-selection.
    void keyboardPreamble(bool clearMulti);
    void selectLoadMoreRow();

    PanelState& m_state;
    PanelPublisher& m_publisher;
    SelectionRules& m_selection;
    HistoryList& m_list;
    std::shared_ptr<const Clock> m_clock;
    const PointerHiding& m_setPointerHidden;
};

} // namespace tulvo

#pragma once

// The rules every writer of the selection keeps, in one place: the list (when pages arrive or the
// list is replaced) and the navigation (keys and clicks) both change the selection only through
// these, so the invariants hold whoever writes:
//   - setting the selected id takes the selection off the load-more row;
//   - multiSelectedIDs is always the set of the multi-selection's order;
//   - a change is announced only when a published value really changed.
// Main thread.

#include "panel/PanelPublisher.h"
#include "panel/PanelState.h"

#include <optional>
#include <vector>

namespace tulvo {

class SelectionRules {
public:
    SelectionRules(PanelState& state, PanelPublisher& publisher) : m_state(state), m_publisher(publisher) {}

    // The selected clip: the listed clip with the selected id, else the first listed clip; none only
    // when nothing is listed.
    const ClipItem* selected() const;

    void setSelectedID(std::optional<ClipID> id);
    void setMultiSelectionOrder(std::vector<ClipID> order);
    void setLoadMoreRowSelected(bool selected);
    // Empties the multi-selection and forgets the Shift anchor.
    void clearMultiSelection();
    // Asks the list to scroll the selection into view, placed at `anchor`.
    void reveal(ScrollAnchor anchor, bool forced);
    // Selects the first listed clip (none when the list is empty) and reveals it at the top.
    void jumpToTop();

private:
    PanelState& m_state;
    PanelPublisher& m_publisher;
};

} // namespace tulvo

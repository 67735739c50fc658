#pragma once

// What each row of the clip list shows, read from the panel's view model once per paint: the values
// all rows share (the selected id, the multi-selection, the search needle) are computed once, then
// each row's state is derived from them. Also the list's empty state and whether hovering a row
// may move the selection.

#include "core/ClipItem.h"

#include <QString>

#include <optional>

namespace tulvo {

class ClipboardPanelViewModel;

// One clip row's look.
struct ClipRowState {
    int index = 0;
    bool selected = false;
    bool reorderable = false;
    bool showDragGrip = false;
    bool isRenaming = false;
    bool isEditingAbbreviation = false;
    std::optional<int> multiSelectionNumber;
    bool pointerOverSelectionBar = false;

    bool operator==(const ClipRowState&) const = default;
};

class ClipListRows {
public:
    // `hoveredRowID` is the row the pointer is over (it shows the reorder grip when reordering is
    // possible); `draggingIndex` the row being dragged to a new place.
    ClipListRows(ClipboardPanelViewModel& model, std::optional<std::int64_t> hoveredRowID = {},
                 std::optional<int> draggingIndex = {});

    ClipRowState row(int index, const ClipItem& clip) const;
    const QString& needle() const { return m_needle; }
    bool canReorder() const { return m_reorderable; }

private:
    ClipboardPanelViewModel& m_model;
    std::optional<std::int64_t> m_selectedForRows;
    bool m_loadMoreRowSelected = false;
    bool m_reorderable = false;
    bool m_pointerOverSelectionBar = false;
    std::optional<std::int64_t> m_hoveredRowID;
    std::optional<int> m_draggingIndex;
    QString m_needle;
};

// The message shown when nothing is listed.
struct EmptyListState {
    QString symbol;
    QString textKey;

    bool operator==(const EmptyListState&) const = default;
};
EmptyListState emptyListState(bool queryIsEmpty, bool manualCategory);
EmptyListState emptyListState(ClipboardPanelViewModel& model);

// Hovering a row selects it only while no reorder drag runs, the hover is not suppressed (the keys
// moved the selection), no inline editor is open and nothing is multi-selected.
bool hoverMaySelect(const ClipboardPanelViewModel& model, bool reorderDragRunning);

} // namespace tulvo

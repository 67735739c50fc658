#pragma once

// Everything the clipboard panel shows and remembers, in one record owned by the panel's view model.
// The view model's components read and write their own groups of it and read the others; nothing is
// kept twice. Main thread only: no field is touched anywhere else.

#include "core/ClipItem.h"
#include "core/ClipPage.h"
#include "core/ClipSyncSituation.h"
#include "core/FilterCategory.h"
#include "core/SnippetFolder.h"
#include "core/TextExpansion.h"
#include "panel/DragOutContents.h"
#include "settings/Appearance.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tulvo {

using ClipID = std::int64_t;

// The newest clip of the whole history and how many clips the newest page holds (at most a page).
// Recorded when the panel hides and compared when it shows again, to find out whether the history
// changed meanwhile.
struct HistorySnapshot {
    std::optional<ClipID> topItemID;
    std::optional<TimePoint> topLastUsedAt;
    int itemCount = 0;

    bool operator==(const HistorySnapshot&) const = default;
    static HistorySnapshot empty() { return {}; }
};

// Where a reveal puts the selected row in the list.
enum class ScrollAnchor { top, bottom };

// A request to the list view to scroll without moving the selection.
enum class ListScrollIntent { pageUp, pageDown, toTop };

// The list's selection, which rows and cards watch on its own: the selected clip, the ordered
// multi-selection, the load-more row, and a counter that asks the list to scroll the selection into
// view each time it grows.
struct PanelSelection {
    std::optional<ClipID> selectedID;
    std::vector<ClipID> multiSelectionOrder; // in the order the clips joined it
    bool loadMoreRowSelected = false;
    int revealToken = 0;

    bool operator==(const PanelSelection&) const = default;
};

// The panel window's own flags. The settings are the settings service's, read through the view model.
struct PanelWindowState {
    bool savePanelOpen = false;
    bool isPinned = false;
    std::optional<HistorySnapshot> historySnapshotAtLastPanelClose;
};

// The listed clips: the observed first page (head) followed by the pages loaded below it (tail).
struct PanelListState {
    std::vector<ClipItem> items;                           // always headItems followed by tailItems
    std::unordered_map<ClipID, std::size_t> itemIndexByID; // first position of each id in items
    int itemIDsVersion = 0; // grows whenever the sequence of ids in items changes
    std::vector<ClipItem> headItems;
    std::vector<ClipItem> tailItems; // never holds an id of the head
    bool canLoadMore = false;
    bool isLoadingMore = false;
    bool tailExhausted = false;
    std::optional<ClipPage::Cursor> headCursor;
    std::optional<ClipPage::Cursor> tailCursor;
    // Grows whenever the tail is dropped; a page asked for under an older generation is not applied.
    int listGeneration = 0;
    QString query;
    QString selectedCategoryID = FilterCategory::BuiltinID::all.toString();
    bool resetListOnNextItemsUpdate = false;
    // The store has answered the list once (an empty history included); false only at the start.
    bool loaded = false;
    TimePoint scrollAutoLoadSuppressedUntil = -std::numeric_limits<double>::infinity();
    // Runs once after the next page has been applied; dropped when that page is outdated or fails.
    std::function<void()> onNextPageLoaded;
    std::vector<ClipItem> managedSnippets;
};

// The selection and the keyboard and pointer state around it.
struct PanelSelectionState {
    PanelSelection selection;
    std::unordered_set<ClipID> multiSelectedIDs;       // always the set of selection.multiSelectionOrder
    std::optional<ClipID> selectionAnchor;             // the fixed end of a Shift range
    std::optional<ScrollAnchor> selectionScrollAnchor; // none: the next selection change does not scroll
    bool selectionScrollForced = false;                // place the row exactly at the anchor
    std::optional<ListScrollIntent> listScrollIntent;
    int listScrollIntentToken = 0;
    int searchFocusToken = 0;
    bool suppressListHover = false;
    bool pointerOverSelectionBar = false;
    bool isMouseInListPane = false;
    bool listCursorHidden = false;
};

// The panel's toast and the last deletion that can still be undone.
struct PanelFeedbackState {
    std::optional<QString> toast;             // the localized text shown now; none: no toast
    std::vector<ClipID> pendingDelete;        // the ids of the deletion that can be undone
    std::vector<ClipItem> pendingDeleteItems; // its clips as they were listed, in list order
};

// The preview's content editor and reloads.
struct PanelContentState {
    bool isEditingPreviewContent = false; // the preview's content editor is open
    int contentEditRequestToken = 0;      // grows to ask the preview to open its editor
    int previewReloadToken = 0;           // grows when the selected clip's preview must reload
};

// A drag of clips out of the panel: the payload prepared at the press and the running drag.
struct PanelDragState {
    std::optional<ClipID> pendingDragItemID;
    // The prepared items; none while they are being prepared.
    std::optional<std::vector<DragContent>> pendingDragWriters;
    std::vector<ClipID> draggingItemIDs; // in drag order
    bool isDraggingOut = false;
    bool dragOutWasInsidePanel = true;
    bool dragHandledInternally = false;
    std::optional<QImage> currentDragImage;
    // Grows whenever a pending close request is cancelled or replaced.
    int dragOutHideGeneration = 0;
    bool dragOutHidePending = false;
    // Grows with every preparation; a payload of an older one is dropped.
    int preparationGeneration = 0;
    // The private folders of the prepared payload's image files.
    std::vector<QString> temporaryFolders;
};

// The inline field that creates a manual category or edits one.
struct CategoryCreatePrompt {
    QUuid id;
    std::vector<ClipID> pendingItemIDs;       // clips to file under the new category
    std::optional<QString> editingCategoryID; // present: edits that category

    bool operator==(const CategoryCreatePrompt&) const = default;
};

// The category prompt and the guard of categories written by sync.
struct PanelCategoryState {
    std::optional<CategoryCreatePrompt> categoryCreatePrompt;
    QRectF categoryEditorFrame;
    int categoryEditorCommitToken = 0;
    // True while categories received from another computer are written into the settings.
    bool applyingRemoteCategories = false;
    // The bar mode the panel last left, to go back to from the window mode.
    PanelDisplayMode lastBarDisplayMode = PanelDisplayMode::bottomBar;
};

// The inline title and abbreviation editors.
struct PanelEditingState {
    std::optional<ClipID> renamingItemID;
    QRectF renameEditorFrame;
    int renameCommitToken = 0;
    std::optional<ClipID> abbreviationEditingItemID;
    QRectF abbreviationEditorFrame;
    int abbreviationCommitToken = 0;
    std::vector<TextExpansionTrigger> abbreviationTriggers;
};

// Where each listed clip stands in sync, and the transfers of originals under way.
struct PanelSyncState {
    bool syncStatusEnabled = false;
    std::unordered_map<ClipID, ClipSyncSituation> syncSituations;
    int syncStatusToken = 0;
    std::unordered_map<ClipID, double> syncUploadProgress;
    std::optional<ClipID> syncDownloadingItemID;
    std::optional<double> syncDownloadProgress;
    // Grows with every full refresh; results of an older one are dropped.
    int syncSituationsGeneration = 0;
};

// The snippet folders in display order, and whether a new order of them waits to be written.
struct PanelSnippetState {
    std::vector<SnippetFolder> folders;
    bool folderOrderSavePending = false;
};

struct PanelState {
    PanelWindowState window;
    PanelListState list;
    PanelSelectionState selection;
    PanelFeedbackState feedback;
    PanelContentState content;
    PanelDragState drag;
    PanelCategoryState categories;
    PanelEditingState editing;
    PanelSyncState sync;
    PanelSnippetState snippets;
};

} // namespace tulvo

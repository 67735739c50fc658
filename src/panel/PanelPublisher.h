#pragma once

// How the panel's components announce a change of the state they own. The view model turns each
// topic into its Qt signal, so views can watch one group of fields without watching the rest.

namespace tulvo {

enum class PanelTopic {
    settings,        // a group of the settings the panel shows
    windowFlags,     // window.savePanelOpen, isPinned
    items,           // list.items (and its index)
    paging,          // list.canLoadMore, list.isLoadingMore
    query,           // list.query
    category,        // list.selectedCategoryID
    managedSnippets, // list.managedSnippets
    selection,       // selection.selection's selectedID, multiSelectionOrder, loadMoreRowSelected
    reveal,          // selection.selection.revealToken
    scrollIntent,    // selection.listScrollIntent and its token
    searchFocus,     // selection.searchFocusToken
    pointer,         // selection.pointerOverSelectionBar
    toast,           // feedback.toast
    pendingDelete,   // feedback.pendingDelete (whether a deletion can be undone)
    // content.isEditingPreviewContent
    contentEditing,
    // content.contentEditRequestToken
    contentEditRequest,
    // content.previewReloadToken
    previewReload,
    dragOut,        // drag.isDraggingOut
    dragPayload,    // drag.pendingDragItemID, pendingDragWriters, draggingItemIDs
    categoryPrompt, // categories.categoryCreatePrompt, categoryEditorCommitToken
    inlineEditors,  // editing: the editor ids, their commit tokens, abbreviationTriggers
    syncState,      // sync: every field
    snippetFolders, // snippets.folders
};

class PanelPublisher {
public:
    virtual void publish(PanelTopic topic) = 0;

protected:
    ~PanelPublisher() = default;
};

} // namespace tulvo

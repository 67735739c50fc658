#pragma once

// Deleting clips from the panel with a short undo window. The rows leave the list at once and the
// clips are soft-deleted in the store; undoing within the window restores them, otherwise the
// deletion is committed as a hard delete. Only one deletion can be undone at a time: a new one
// commits the one it replaces at once, and so does the owner's end (the application's shutdown).
//
// A store failure is never shown as success: a failed soft delete puts the rows back and says so;
// a failed restore takes the rows out again and leaves the deletion pending (undo can be tried
// again until the window ends); a failed hard delete restores the clips in the store and puts them
// back, so nothing is left hidden for good.
//
// The store writes run one at a time, in the order asked, on a serial queue over the background
// executor, so an undo never overtakes its deletion and a commit never overtakes an undo. Answers
// come back on the main queue, tied to the owner's lifetime; the window runs on the injected clock.
// Main thread.

#include "core/Clock.h"
#include "core/SerialQueue.h"
#include "panel/HistoryList.h"
#include "panel/PanelPublisher.h"
#include "panel/PanelState.h"
#include "panel/PanelToasts.h"
#include "panel/SelectionRules.h"

#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

namespace tulvo {

class Lifetime;

class DeleteUndo {
public:
    static constexpr double kUndoWindowSeconds = 10;

    // Where the rows of a deletion stood, so a failed deletion can put them back.
    struct RemovedRows {
        int listGeneration = 0;
        std::vector<std::pair<std::size_t, ClipItem>> head; // ascending positions in headItems
        std::vector<std::pair<std::size_t, ClipItem>> tail; // ascending positions in tailItems
    };

    DeleteUndo(PanelState& state, PanelPublisher& publisher, SelectionRules& selection, HistoryList& list,
               PanelToasts& toasts, PanelServicesForList services, const Lifetime& lifetime);
    // Commits the pending deletion and waits for the store writes still queued.
    ~DeleteUndo();
    DeleteUndo(const DeleteUndo&) = delete;
    DeleteUndo& operator=(const DeleteUndo&) = delete;

    // Deletes the listed multi-selected clips (in list order), else the selected clip.
    void deleteSelected();
    void undoDelete();
    // Ends the undo window now: the pending deletion becomes a hard delete.
    void commitPendingDelete();
    // Hard-deletes the clips at once, without undo, and reports the outcome as a toast; `done` runs
    // on the main thread afterwards. The store's observation updates the list.
    void hardDeleteClips(std::vector<ClipID> ids, std::function<void()> done = {});
    // Deletes these clips with undo, as a deletion of listed clips; `clips` are the clips as they
    // were (also ones not listed), for the undo.
    void deleteClips(std::vector<ClipID> ids, std::vector<ClipItem> clips)
    {
        startDeletion(std::move(ids), std::move(clips));
    }

    // Takes the listed clips with these ids out of the list; a removed selected clip hands the
    // selection to the clip that moves up into its place (or the new last one).
    RemovedRows removeFromList(const std::unordered_set<ClipID>& ids);
    // Puts restored clips that sort after a full first page back into the tail, in list order;
    // the others come back through the store's observation.
    void restoreToList(const std::vector<ClipItem>& clips);

private:
    struct Batch;

    void startDeletion(std::vector<ClipID> ids, std::vector<ClipItem> items);
    void setPending(const std::shared_ptr<Batch>& batch);
    std::shared_ptr<Batch> takePending();
    void startUndoWindow();
    void softDeleteAnswered(const std::shared_ptr<Batch>& batch, bool succeeded);
    void undoAnswered(const std::shared_ptr<Batch>& batch, StoreResult<ClipStore::ClipIDs> result);
    void commit(const std::shared_ptr<Batch>& batch);
    // Puts back the rows of a deletion that did not happen, where they stood.
    void putBack(const Batch& batch);
    void setList(std::vector<ClipItem> head, std::vector<ClipItem> tail);

    PanelState& m_state;
    PanelPublisher& m_publisher;
    SelectionRules& m_selection;
    HistoryList& m_list;
    PanelToasts& m_toasts;
    PanelServicesForList m_services;
    const Lifetime& m_lifetime;
    std::shared_ptr<Batch> m_pending;
    Cancellable m_undoTimer;
    // Each window outdates the ones before it, also one whose end is already on its way back.
    int m_windowGeneration = 0;
    // Last: drained before the rest goes.
    SerialQueue m_writes;
};

} // namespace tulvo

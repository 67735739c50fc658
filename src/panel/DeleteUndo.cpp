#include "panel/DeleteUndo.h"

#include "core/BackgroundExecutor.h"
#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "panel/PanelStoreCall.h"

#include <algorithm>
#include <utility>

namespace tulvo {

namespace {

const QString kDeletedUndo = QStringLiteral("toast.deletedUndo");
const QString kRestored = QStringLiteral("toast.restored");
const QString kDeleteFailed = QStringLiteral("toast.deleteFailed");
const QString kRestoreFailed = QStringLiteral("toast.restoreFailed");
const QString kHistoryCleared = QStringLiteral("toast.historyCleared");

// List order: the more recently used first, ties by the larger id.
bool listsBefore(const ClipItem& a, const ClipItem& b)
{
    if (a.lastUsedAt != b.lastUsedAt) return a.lastUsedAt > b.lastUsedAt;
    return a.id > b.id;
}

} // namespace

struct DeleteUndo::Batch {
    std::vector<ClipID> ids;
    std::vector<ClipItem> items; // list order
    RemovedRows removed;
    // Written and read only by the serial write queue: a deletion that never happened in the store
    // is neither restored nor hard-deleted.
    bool softDeleteFailed = false;
};

DeleteUndo::DeleteUndo(PanelState& state, PanelPublisher& publisher, SelectionRules& selection,
                       HistoryList& list, PanelToasts& toasts, PanelServicesForList services,
                       const Lifetime& lifetime)
    : m_state(state), m_publisher(publisher), m_selection(selection), m_list(list), m_toasts(toasts),
      m_services(std::move(services)), m_lifetime(lifetime), m_writes(*m_services.executor, "tulvo.delete")
{
}

DeleteUndo::~DeleteUndo()
{
    m_undoTimer.cancel();
    // The application is going: what the user deleted stays deleted. The answer is not awaited on
    // the main thread any more (the owner has ended), but the write itself runs before m_writes
    // is gone. Nothing is published from here: the owner is being destroyed.
    if (auto batch = std::exchange(m_pending, nullptr)) commit(batch);
}

void DeleteUndo::deleteSelected()
{
    const PanelListState& list = m_state.list;
    std::vector<ClipID> ids;
    std::vector<ClipItem> items;
    const auto& multi = m_state.selection.multiSelectedIDs;
    if (!multi.empty()) {
        for (const ClipItem& clip : list.items) {
            if (!multi.contains(clip.id) || std::ranges::find(ids, clip.id) != ids.end()) continue;
            ids.push_back(clip.id);
            items.push_back(clip);
        }
        if (ids.empty()) return;
    } else {
        const ClipItem* selected = m_selection.selected();
        if (!selected) return;
        ids.push_back(selected->id);
        items.push_back(*selected);
    }
    startDeletion(std::move(ids), std::move(items));
}

void DeleteUndo::startDeletion(std::vector<ClipID> ids, std::vector<ClipItem> items)
{
    // The deletion this one replaces can no longer be undone: it is made final now rather than
    // left soft-deleted for good.
    if (auto replaced = takePending()) commit(replaced);

    auto batch = std::make_shared<Batch>();
    batch->ids = std::move(ids);
    batch->items = std::move(items);
    setPending(batch);
    m_selection.clearMultiSelection();
    batch->removed = removeFromList({batch->ids.begin(), batch->ids.end()});

    runStoreCall<bool>([this](std::function<void()> work) { m_writes.async(std::move(work)); },
                       m_services.store, m_services.mainQueue, m_lifetime,
                       [batch](ClipStore& store) {
                           const bool succeeded = store.softDelete(batch->ids).has_value();
                           batch->softDeleteFailed = !succeeded;
                           return succeeded;
                       },
                       [this, batch](bool succeeded) { softDeleteAnswered(batch, succeeded); });
    startUndoWindow();
}

void DeleteUndo::softDeleteAnswered(const std::shared_ptr<Batch>& batch, bool succeeded)
{
    if (succeeded) {
        // A deletion already undone or replaced offers no undo any more.
        if (m_pending == batch) m_toasts.showToastKey(kDeletedUndo);
        return;
    }
    if (m_pending == batch) {
        takePending();
        m_undoTimer.cancel();
    }
    putBack(*batch);
    // Snippets taken off the snippet pages come back there too.
    m_list.reloadManagedSnippets();
    m_toasts.showToastKey(kDeleteFailed);
}

void DeleteUndo::setPending(const std::shared_ptr<Batch>& batch)
{
    m_pending = batch;
    m_state.feedback.pendingDelete = batch->ids;
    m_state.feedback.pendingDeleteItems = batch->items;
    m_publisher.publish(PanelTopic::pendingDelete);
}

std::shared_ptr<DeleteUndo::Batch> DeleteUndo::takePending()
{
    auto batch = std::exchange(m_pending, nullptr);
    if (!batch) return nullptr;
    m_state.feedback.pendingDelete.clear();
    m_state.feedback.pendingDeleteItems.clear();
    m_publisher.publish(PanelTopic::pendingDelete);
    return batch;
}

void DeleteUndo::startUndoWindow()
{
    m_undoTimer.cancel();
    const int generation = ++m_windowGeneration;
    m_undoTimer = m_services.mainQueue->after(kUndoWindowSeconds, m_lifetime, [this, generation] {
        if (generation == m_windowGeneration) commitPendingDelete();
    });
}

void DeleteUndo::commitPendingDelete()
{
    auto batch = takePending();
    if (!batch) return;
    m_undoTimer.cancel();
    ++m_windowGeneration;
    commit(batch);
}

void DeleteUndo::commit(const std::shared_ptr<Batch>& batch)
{
    // Answered: true when the clips are gone (or were never deleted, which was reported already).
    struct Outcome {
        bool hardDeleted = true;
        bool restored = false;
        ClipStore::ClipIDs stayedDeleted;
    };
    runStoreCall<Outcome>([this](std::function<void()> work) { m_writes.async(std::move(work)); },
                          m_services.store, m_services.mainQueue, m_lifetime,
                          [batch](ClipStore& store) {
                              Outcome outcome;
                              if (batch->softDeleteFailed || store.hardDelete(batch->ids)) return outcome;
                              // The clips could not be removed: bring them back rather than leave them
                              // hidden.
                              outcome.hardDeleted = false;
                              if (auto stayed = store.restore(batch->ids)) {
                                  outcome.restored = true;
                                  outcome.stayedDeleted = std::move(*stayed);
                              }
                              return outcome;
                          },
                          [this, batch](Outcome outcome) {
                              if (outcome.hardDeleted) return;
                              m_toasts.showToastKey(kDeleteFailed);
                              if (!outcome.restored) return;
                              std::vector<ClipItem> back;
                              for (const ClipItem& clip : batch->items)
                                  if (std::ranges::find(outcome.stayedDeleted, clip.id) ==
                                      outcome.stayedDeleted.end())
                                      back.push_back(clip);
                              restoreToList(back);
                          });
}

void DeleteUndo::undoDelete()
{
    auto batch = takePending();
    if (!batch) return;
    m_undoTimer.cancel();
    ++m_windowGeneration;
    restoreToList(batch->items);

    runStoreCall<StoreResult<ClipStore::ClipIDs>>(
        [this](std::function<void()> work) { m_writes.async(std::move(work)); }, m_services.store,
        m_services.mainQueue, m_lifetime,
        [batch](ClipStore& store) -> StoreResult<ClipStore::ClipIDs> {
            if (batch->softDeleteFailed) return ClipStore::ClipIDs{};
            return store.restore(batch->ids);
        },
        [this, batch](StoreResult<ClipStore::ClipIDs> result) { undoAnswered(batch, std::move(result)); });
}

void DeleteUndo::undoAnswered(const std::shared_ptr<Batch>& batch, StoreResult<ClipStore::ClipIDs> result)
{
    if (!result) {
        // The clips are still deleted in the store: the list says so again, and the deletion stays
        // undoable (or final, when another one has taken its place meanwhile).
        removeFromList({batch->ids.begin(), batch->ids.end()});
        m_toasts.showToastKey(kRestoreFailed);
        if (m_pending) {
            commit(batch);
        } else {
            setPending(batch);
            startUndoWindow();
        }
        return;
    }
    // A clip whose content a live clip holds again stays deleted in the store.
    if (!result->empty()) removeFromList({result->begin(), result->end()});
    m_list.reloadManagedSnippets([this] { m_toasts.showToastKey(kRestored); });
}

void DeleteUndo::hardDeleteClips(std::vector<ClipID> ids, std::function<void()> done)
{
    if (ids.empty()) {
        if (done) done();
        return;
    }
    runStoreCall<bool>([this](std::function<void()> work) { m_writes.async(std::move(work)); },
                       m_services.store, m_services.mainQueue, m_lifetime,
                       [ids = std::move(ids)](ClipStore& store) { return store.hardDelete(ids).has_value(); },
                       [this, done = std::move(done)](bool succeeded) {
                           m_toasts.showToastKey(succeeded ? kHistoryCleared : kDeleteFailed);
                           if (done) done();
                       });
}

DeleteUndo::RemovedRows DeleteUndo::removeFromList(const std::unordered_set<ClipID>& ids)
{
    PanelListState& list = m_state.list;
    RemovedRows removed;
    removed.listGeneration = list.listGeneration;
    if (std::ranges::none_of(list.items, [&](const ClipItem& clip) { return ids.contains(clip.id); }))
        return removed;

    const auto selectedID = m_state.selection.selection.selectedID;
    std::size_t index = 0;
    if (selectedID) {
        if (const auto found = list.itemIndexByID.find(*selectedID); found != list.itemIndexByID.end())
            index = found->second;
    }
    const bool selectedRemoved = selectedID && ids.contains(*selectedID);

    const auto split = [&](const std::vector<ClipItem>& from, auto& positions) {
        std::vector<ClipItem> kept;
        for (std::size_t position = 0; position < from.size(); ++position) {
            if (ids.contains(from[position].id))
                positions.emplace_back(position, from[position]);
            else
                kept.push_back(from[position]);
        }
        return kept;
    };
    auto head = split(list.headItems, removed.head);
    auto tail = split(list.tailItems, removed.tail);
    setList(std::move(head), std::move(tail));

    if (selectedRemoved) {
        m_state.selection.selectionScrollAnchor.reset();
        m_selection.setSelectedID(
            list.items.empty()
                ? std::nullopt
                : std::optional<ClipID>(list.items[std::min(index, list.items.size() - 1)].id));
    }
    return removed;
}

void DeleteUndo::restoreToList(const std::vector<ClipItem>& clips)
{
    PanelListState& list = m_state.list;
    // A first page that is not full is the whole list, and the observation refills it.
    if (list.headItems.size() < static_cast<std::size_t>(HistoryList::kPageSize)) return;
    const ClipItem& boundary = list.headItems.back();
    std::vector<ClipItem> tail = list.tailItems;
    bool added = false;
    for (const ClipItem& clip : clips) {
        if (!listsBefore(boundary, clip) || list.itemIndexByID.contains(clip.id)) continue;
        tail.push_back(clip);
        added = true;
    }
    if (!added) return;
    std::ranges::stable_sort(tail, listsBefore);
    setList(list.headItems, std::move(tail));
}

void DeleteUndo::putBack(const Batch& batch)
{
    PanelListState& list = m_state.list;
    // A list rebuilt since came from the store, which still holds the clips.
    if (batch.removed.listGeneration != list.listGeneration) return;
    const auto insert = [&](std::vector<ClipItem> into, const auto& positions) {
        for (const auto& [position, clip] : positions) {
            if (list.itemIndexByID.contains(clip.id)) continue;
            into.insert(into.begin() + static_cast<std::ptrdiff_t>(std::min(position, into.size())), clip);
        }
        return into;
    };
    auto head = insert(list.headItems, batch.removed.head);
    auto tail = insert(list.tailItems, batch.removed.tail);
    if (head.size() == list.headItems.size() && tail.size() == list.tailItems.size()) return;
    setList(std::move(head), std::move(tail));
}

void DeleteUndo::setList(std::vector<ClipItem> head, std::vector<ClipItem> tail)
{
    PanelListState& list = m_state.list;
    list.headItems = std::move(head);
    list.tailItems = std::move(tail);
    std::vector<ClipItem> items = list.headItems;
    items.insert(items.end(), list.tailItems.begin(), list.tailItems.end());
    m_list.setItems(std::move(items));
    m_list.updateCanLoadMore();
}

} // namespace tulvo

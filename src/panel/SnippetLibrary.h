#pragma once

// The snippets as the snippet settings pages manage them: their folders (followed live from the
// store, created, renamed, reordered and deleted), filing snippets into folders, the manual order
// inside a folder view, adding new snippet clips and deleting snippets with undo.
//
// The folder list and the managed snippets change on screen first where the user moved something;
// the store is written in the background, in the order the operations were made. A failed write
// says so in a toast and leaves the local change until the store's next list replaces it.
//
// A burst of folder reorders (one drag) is written once, a delay after the last of them; while that
// write is pending the store's folder lists are not shown, so the order the user just set stays.
//
// Main thread. Owns PanelState::snippets; writes list.managedSnippets besides HistoryList's reloads.

#include "core/ClipItem.h"
#include "core/Clock.h"
#include "core/Lifetime.h"
#include "core/SerialQueue.h"
#include "core/SnippetFolder.h"
#include "core/Subscription.h"
#include "panel/PanelPublisher.h"
#include "panel/PanelRequests.h"
#include "panel/PanelState.h"
#include "panel/PanelTexts.h"
#include "panel/SnippetFolderLayout.h"

#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace tulvo {

class BackgroundExecutor;
class ClipStore;
class HistoryList;
class Localizer;
class MainQueue;

struct SnippetLibraryServices {
    std::shared_ptr<ClipStore> store;
    std::shared_ptr<const Clock> clock;
    std::shared_ptr<MainQueue> mainQueue;
    std::shared_ptr<BackgroundExecutor> executor;
    const Localizer* texts = nullptr;
    ShowToast showToast;
    // Deletes the clips with an undo window (the panel's deletion); the clips as they were.
    std::function<void(std::vector<ClipID> ids, std::vector<ClipItem> clips)> deleteWithUndo;
};

class SnippetLibrary {
public:
    // The delay the folder column asks for after a drag step.
    static constexpr double kFolderDragSaveDelaySeconds = 0.4;

    SnippetLibrary(PanelState& state, PanelPublisher& publisher, HistoryList& list,
                   const PanelRequests& requests, SnippetLibraryServices services, const Lifetime& lifetime);
    ~SnippetLibrary();
    SnippetLibrary(const SnippetLibrary&) = delete;
    SnippetLibrary& operator=(const SnippetLibrary&) = delete;

    const std::vector<SnippetFolder>& folders() const { return m_state.snippets.folders; }
    QSet<QString> knownSnippetFolderIDs() const;
    // The managed snippets a folder view shows, in manual order.
    std::vector<ClipItem> managedSnippets(const SnippetFolderFilter& filter) const;

    // Starts following the store's folders (once; later calls do nothing).
    void observeSnippetFolders();
    // Without a name: the untitled name, numbered to be unique. `done` gets the stored folder, or
    // none when the store refused it (shown as a toast).
    void createSnippetFolder(const std::optional<QString>& name,
                             std::function<void(std::optional<SnippetFolder>)> done = {});
    // A blank name does nothing.
    void renameSnippetFolder(const QString& id, const QString& name);
    // Moves the folders at `from` in front of the one at `to` (the count: to the end); the order is
    // written `persistAfter` seconds after the last move (none: at once).
    void moveSnippetFolders(const std::set<int>& from, int to,
                            std::optional<double> persistAfter = std::nullopt);
    // Its snippets stay, outside any folder.
    void deleteSnippetFolder(const QString& id);
    // Files the snippets in the folder (none: in no folder).
    void moveSnippets(const std::vector<ClipID>& ids, const std::optional<QString>& folderID);
    // Moves rows of a folder view; the snippets the view does not show keep their places.
    void moveManagedSnippets(const SnippetFolderFilter& filter, const std::set<int>& from, int to);

    // Adds a new snippet (or makes the clip with the same content one), files it and gives it its
    // abbreviation; `successToast` is shown when all went well.
    void enqueueAddSnippetClip(const CapturedClip& clip, const std::optional<QString>& title,
                               const std::optional<QString>& abbreviation,
                               const std::optional<QString>& folderID, const QString& successToast);
    // Deletes snippets with undo (the panel's undo of its last deletion).
    void deleteSnippets(const std::vector<ClipID>& ids);
    void reloadManagedSnippets();

private:
    template <typename Result>
    void write(std::function<Result(ClipStore&)> call, std::function<void(Result)> apply);
    void foldersObserved(std::vector<SnippetFolder> folders);
    void publishFolders();
    void saveFolderOrder(int generation);
    void toastKey(const QString& key) const;

    PanelState& m_state;
    PanelPublisher& m_publisher;
    HistoryList& m_list;
    const PanelRequests& m_requests;
    SnippetLibraryServices m_services;
    const Lifetime& m_lifetime;
    Subscription m_foldersObservation;
    bool m_observing = false;
    // The folder ids at the last reload the observation caused; none before the first list.
    std::optional<QSet<QString>> m_reloadedFolderIDs;
    Cancellable m_orderSaveTimer;
    // Each folder reorder outdates the pending save before it.
    int m_orderSaveGeneration = 0;
    // Last: drained before the rest goes.
    SerialQueue m_writes;
};

} // namespace tulvo

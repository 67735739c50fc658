#pragma once

// Runs at most one paste queue at a time for the application: loads the next entries' contents from
// the history ahead of time, catches the paste key in other applications while the queue wants it,
// puts the due entry on the clipboard (served by the program itself, so the target's read is seen)
// and posts the paste key on, paces the posts by the target's reads, keeps the user's own clipboard
// content in memory and puts it back when the queue is done, and feeds the floating list.
//
// A plain queue starts with the clips the user chose and finishes by itself; a collecting queue
// starts empty, takes every copy made while it runs, and ends only when the user ends it.
//
// What it guards against: a clipboard write that fails posts no paste key and marks its entry as
// failed in the list; a history that cannot be read is told apart from content kept on another
// device; the user's earlier content is not put back over something the user copied while the queue
// ran; the kept content is never logged or stored, and is dropped when the queue ends.
//
// Main thread only; the history is read on the background executor and the clipboard snapshot on
// the read queue, their results applied on the main queue.

#include "core/ClipItem.h"
#include "core/Lifetime.h"
#include "core/Observers.h"
#include "pasteboard/PasteboardSnapshot.h"
#include "pastequeue/PasteQueue.h"
#include "pastequeueui/PasteQueueHUD.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace tulvo {

class BackgroundExecutor;
class DesktopAppearance;
class HistoryReading;
class Clock;
class GeneralPasteboard;
class Localizer;
class MainQueue;
class OwnPasteboardLedger;
class PasteKeyGrabbing;
class PasteQueueItemProvider;
class PasteQueueTap;
class SerialQueue;
class SyntheticKeystroke;

// Why an entry's content could not be pasted.
enum class PasteQueueContentProblem {
    // The history has no content for it here (kept on another device).
    onOtherDevice,
    // The history could not be read.
    unreadable,
};

// Posts a paste key to the application in front, tagged as the queue's own.
class PasteQueueKeyPosting {
public:
    virtual ~PasteQueueKeyPosting() = default;
    virtual void postKey(PasteQueue::Key key) = 0;
};

// The queue's keys as synthetic key events (Ctrl and Shift kept of the user's press) on the
// keystroke's current route; none without a keystroke. `keystroke` must outlive it.
class SyntheticPasteQueueKeys final : public PasteQueueKeyPosting {
public:
    explicit SyntheticPasteQueueKeys(SyntheticKeystroke* keystroke) : m_keystroke(keystroke) {}
    void postKey(PasteQueue::Key key) override;

private:
    SyntheticKeystroke* m_keystroke;
};

class PasteQueueController {
public:
    enum class StartResult { started, needsAccessibility, alreadyRunning };

    struct Services {
        std::shared_ptr<HistoryReading> store;
        // The general clipboard; must outlive the controller.
        GeneralPasteboard* pasteboard = nullptr;
        // The own-write ledger of that clipboard (none for another clipboard).
        std::shared_ptr<OwnPasteboardLedger> ownWrites;
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<MainQueue> mainQueue;
        // History reads.
        std::shared_ptr<BackgroundExecutor> executor;
        // Where the clipboard is read for the snapshot; must outlive the controller.
        SerialQueue* readQueue = nullptr;
        // The paste key catcher; none where the key cannot be caught. Must outlive the controller.
        PasteKeyGrabbing* keyGrabbing = nullptr;
        std::shared_ptr<const Localizer> texts;
        // Whether the desktop looks dark now (the list's colours); none: light. Must outlive the
        // controller.
        const DesktopAppearance* appearance = nullptr;
        // Keeps the list on every workspace; none: not asked. Must outlive the controller.
        AllDesktopsShowing* desktops = nullptr;
        // Where the paste keys go, once the user's own paste key is up again; none: nowhere. Must
        // outlive the controller.
        PasteQueueKeyPosting* keyPosting = nullptr;
    };

    explicit PasteQueueController(Services services);
    ~PasteQueueController();
    PasteQueueController(const PasteQueueController&) = delete;
    PasteQueueController& operator=(const PasteQueueController&) = delete;

    // Told once per queue and problem when entries' contents are missing.
    Observers<PasteQueueContentProblem> contentMissing;
    // The running state, remaining count or pause changed.
    Observers<> changed;
    // The user toggled keep-list in the list.
    Observers<bool> keepsListChanged;
    // True while a key press is meant for this program (one of its windows has the keyboard).
    std::function<bool()> keystrokeIsTulvos;
    // Asked when the paste key cannot be caught, to let the user grant what is missing.
    std::function<void()> requestSystemAccess;
    // Starting needs the paste key catcher; without it the queue moves only through the list and
    // direct calls.
    bool requiresSystemAccess = true;

    StartResult start(const std::vector<ClipItem>& clips, bool collecting, bool keepsListWhenDone);
    // A newly stored copy: the last entry of a running queue that is not paused.
    void append(const ClipItem& clip);
    void end();
    bool isRunning() const { return m_queue.has_value(); }
    const std::optional<PasteQueue>& queue() const { return m_queue; }
    std::size_t remaining() const { return m_queue ? m_queue->remaining() : 0; }

    // The list's controls.
    void pasteRow(std::size_t row);
    void move(std::size_t from, std::size_t to);
    void togglePause();
    void stepBack();
    void skip();
    void reverse();
    void toggleKeepsList();

    // The paste key tap's callbacks, reachable for tests.
    bool wantsPasteKey() const;
    void pasteKeyPressed(PasteQueue::Key key);

    PasteQueueHUD& hud() { return m_hud; }
    // Whether a snapshot of the user's clipboard is held now (its content is not exposed).
    bool holdsSnapshot() const { return m_snapshot.has_value(); }

    // The key a click on a row pastes with: Ctrl+V whatever the layout.
    static constexpr PasteQueue::Key kRowClickKey{9, 0x100000};

private:
    struct DeferredPaste {
        std::int64_t entryID = 0;
        PasteQueue::Key key;
    };

    double now() const;
    void perform(const PasteQueue::Actions& actions);
    void paste(std::size_t index, PasteQueue::Key key);
    void writeEntry(std::size_t index, PasteQueue::Key key);
    void restore();
    void retire(std::unique_ptr<PasteQueueItemProvider> provider);
    // Posts the paste key once the user's own is up.
    void postPasteKey(PasteQueue::Key key);
    void retireTap();
    void read();
    void scheduleWake(double at);
    void prefetchDue();
    void load(std::int64_t entryID, std::int64_t clipID);
    void loadFinished(std::int64_t entryID, int generation,
                      const std::optional<std::vector<Representation>>& content);
    void refreshHUD();
    void reportChange();
    void tearDown();
    void renewSnapshot();
    void reportMissing(PasteQueueContentProblem problem);
    std::optional<std::size_t> indexOf(std::int64_t entryID) const;
    std::vector<QString> titles() const;
    PasteQueueHUDActions hudActions();

    Services m_services;
    PasteQueueHUD m_hud;
    std::optional<PasteQueue> m_queue;
    std::vector<ClipItem> m_items;
    std::vector<std::int64_t> m_entryIDs;
    std::int64_t m_nextEntryID = 0;
    std::map<std::int64_t, std::vector<Representation>> m_loaded;
    std::set<std::int64_t> m_loading;
    // Why a failed load failed, by entry.
    std::map<std::int64_t, PasteQueueContentProblem> m_loadProblems;
    // Entries whose clipboard write failed; shown as failed.
    std::set<std::int64_t> m_writeFailed;
    int m_generation = 0;
    std::unique_ptr<PasteQueueTap> m_tap;
    // The user's clipboard content while a queue runs; in memory only.
    std::optional<PasteboardSnapshot> m_snapshot;
    int m_snapshotChangeCount = -1;
    // A snapshot is being read; pastes wait for it.
    bool m_snapshotPending = false;
    std::deque<DeferredPaste> m_deferredPastes;
    bool m_holdsPasteboard = false;
    // The change count of the queue's last clipboard write.
    std::optional<int> m_lastWriteChangeCount;
    struct Reported {
        bool running = false;
        std::size_t remaining = 0;
        bool paused = false;
        bool operator==(const Reported&) const = default;
    };
    std::optional<Reported> m_reported;
    std::unique_ptr<PasteQueueItemProvider> m_provider;
    // Replaced or stopped while they may still be calling; dropped on the next turn of the main queue.
    // The tap of a finished queue stops once the user's paste key is up, after the pastes waiting
    // for that.
    std::unique_ptr<PasteQueueTap> m_retiredTap;
    std::uint64_t m_retiredTapNumber = 0;
    std::vector<std::unique_ptr<PasteQueueItemProvider>> m_retiredProviders;
    // The pending wake-up's token; a wake-up with another token does nothing.
    int m_wakeToken = 0;
    std::set<PasteQueueContentProblem> m_reportedMissing;
    Lifetime m_lifetime;
};

} // namespace tulvo

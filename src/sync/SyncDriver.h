#pragma once

// Moves record changes between this device and the cloud database on behalf of the sync engine,
// which is its delegate: it keeps the pending changes and the zones' change tokens (SyncDriverState),
// fetches what changed on the server page by page, sends what changed here in batches the delegate
// builds, and reports every step as an event. It knows nothing of what the records hold.
//
// Threads: every public call returns at once; the work runs in call order on the sync queue given at
// construction, where every cloud call (they block) and every delegate call is made. Called from the
// sync queue itself (from inside a delegate call), the pending-change calls take effect at once;
// fetchChanges and sendChanges are queued behind the work under way.
//
// Tokens: a fetched page's token is kept only after the delegate has applied the page, so a page that
// failed to apply is fetched again next time.
//
// Sending: pending zone changes go first, then record batches until none is left or a batch brings
// nothing new. Each record has its own result. A change the server refused is reported and leaves the
// pending list (the delegate queues it again if it wants to: a conflict is resolved first, so the
// driver never retries it on its own); a change that failed because the server could not be reached
// or could not serve stays pending for the next send, which ends there.
//
// Adding pending changes sends them automatically a short time later, on the injected clock.

#include "core/Clock.h"
#include "core/Lifetime.h"
#include "core/SerialQueue.h"
#include "sync/SyncDriverDelegate.h"
#include "sync/SyncDriverState.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tulvo {

class SyncDriver {
public:
    // How long after pending changes are added they are sent, unless a send comes first.
    static constexpr double kAutomaticSendDelaySeconds = 1.0;

    // The queue, clock, database and delegate must outlive the driver. The driver works from the
    // start; its first state update comes with its first change.
    SyncDriver(SerialQueue& queue, const Clock& clock, CloudDatabase& database, SyncDriverDelegate& delegate,
               SyncDriverState initialState);
    // Stops the driver and waits for the cloud or delegate call under way, if any (never from the
    // sync queue itself, where nothing waits).
    ~SyncDriver();

    SyncDriver(const SyncDriver&) = delete;
    SyncDriver& operator=(const SyncDriver&) = delete;

    void addPendingRecordZoneChanges(std::vector<PendingRecordZoneChange> changes);
    void removePendingRecordZoneChanges(std::vector<PendingRecordZoneChange> changes);
    void addPendingDatabaseChanges(std::vector<PendingDatabaseChange> changes);
    void removePendingDatabaseChanges(std::vector<PendingDatabaseChange> changes);

    // Zone deletions first, then each zone of the delegate's fetch options from its token on, page
    // by page while the server has more.
    void fetchChanges();
    // Pending zone changes, then record batches.
    void sendChanges();

    // Ends at once, from any thread: nothing queued runs afterwards, no further cloud or delegate call
    // starts, and the automatic send is cancelled. A cloud call under way finishes unreported.
    void stop();

    // The driver's state as it is now. Only on the sync queue (from inside a delegate call).
    const SyncDriverState& state() const;

private:
    void post(std::function<void()> work);
    bool stopped() const { return m_stopped.load(); }
    void onQueue(const std::function<void()>& work);
    void stateChanged();
    void publishState();
    // Calls the delegate; the state update for what it changed follows once it has returned.
    template <typename Call> auto callDelegate(Call call);
    SyncEventHandling deliver(const SyncDriverEvent& event);
    void scheduleAutomaticSend();

    // Sees whether the account changed and reports it; false when the pass must end, with `error` set
    // when the account could not be asked.
    bool checkAccount(std::optional<CloudError>& error);

    void runFetch();
    // Fetches the zones of the delegate's options; `error` set when the fetch ended early.
    void fetchZones(std::optional<CloudError>& error);
    void runSend();
    // Sends the pending zone changes; false when the send must end (`error` set).
    bool sendDatabaseChanges(std::optional<CloudError>& error);
    // Sends the record batches; false when the send must end (`error` set).
    bool sendRecordBatches(std::optional<CloudError>& error);
    bool sendBatch(const SyncDriverBatch& batch, std::optional<CloudError>& error);

    SerialQueue& m_queue;
    const Clock& m_clock;
    CloudDatabase& m_database;
    SyncDriverDelegate& m_delegate;

    // Touched on the sync queue only.
    SyncDriverState m_state;
    bool m_stateDirty = false;
    int m_delegateDepth = 0;

    std::atomic<bool> m_stopped = false;
    std::mutex m_autoSendMutex;
    bool m_autoSendScheduled = false;
    Cancellable m_autoSend;

    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo

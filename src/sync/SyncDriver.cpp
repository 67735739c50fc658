#include "sync/SyncDriver.h"

#include <QtGlobal>

#include <set>
#include <tuple>
#include <utility>

namespace tulvo {

namespace {

// Failures that say nothing about the change itself: the server could not be reached, could not serve
// now, or refused the login. The change is tried again on the next send.
bool isTransient(CloudErrorCode code)
{
    switch (code) {
    case CloudErrorCode::networkUnavailable:
    case CloudErrorCode::networkFailure:
    case CloudErrorCode::serviceUnavailable:
    case CloudErrorCode::notAuthenticated:
    case CloudErrorCode::operationCancelled: return true;
    default: return false;
    }
}

bool isZoneGone(CloudErrorCode code)
{
    return code == CloudErrorCode::userDeletedZone || code == CloudErrorCode::zoneNotFound;
}

using ChangeKey = std::tuple<PendingRecordZoneChange::Kind, QString, QString>;

ChangeKey keyOf(const PendingRecordZoneChange& change)
{
    return {change.kind, change.id.zone, change.id.recordName};
}

std::vector<PendingRecordZoneChange> untried(const std::vector<PendingRecordZoneChange>& pending,
                                             const std::set<ChangeKey>& tried)
{
    std::vector<PendingRecordZoneChange> result;
    for (const PendingRecordZoneChange& change : pending)
        if (!tried.contains(keyOf(change))) result.push_back(change);
    return result;
}

// The batch as requests: one for all of it, or one per zone when its zones must go alone.
std::vector<SyncDriverBatch> requestsOf(const SyncDriverBatch& batch)
{
    if (!batch.atomicByZone) return {batch};
    std::vector<SyncDriverBatch> requests;
    auto requestFor = [&](const QString& zone) -> SyncDriverBatch& {
        for (SyncDriverBatch& request : requests)
            if ((!request.recordsToSave.empty() && request.recordsToSave.front().zone == zone) ||
                (!request.recordIDsToDelete.empty() && request.recordIDsToDelete.front().zone == zone))
                return request;
        requests.push_back({});
        return requests.back();
    };
    for (const CloudRecord& record : batch.recordsToSave)
        requestFor(record.zone).recordsToSave.push_back(record);
    for (const CloudRecordID& id : batch.recordIDsToDelete)
        requestFor(id.zone).recordIDsToDelete.push_back(id);
    return requests;
}

CloudError missingResult()
{
    return {CloudErrorCode::internalError, QStringLiteral("the server gave no result for this change"),
            std::nullopt};
}

} // namespace

SyncDriver::SyncDriver(SerialQueue& queue, const Clock& clock, CloudDatabase& database,
                       SyncDriverDelegate& delegate, SyncDriverState initialState)
    : m_queue(queue), m_clock(clock), m_database(database), m_delegate(delegate),
      m_state(std::move(initialState))
{
}

SyncDriver::~SyncDriver()
{
    stop();
}

void SyncDriver::addPendingRecordZoneChanges(std::vector<PendingRecordZoneChange> changes)
{
    onQueue([this, changes = std::move(changes)] {
        if (!m_state.addPendingRecordZoneChanges(changes)) return;
        stateChanged();
        scheduleAutomaticSend();
    });
}

void SyncDriver::removePendingRecordZoneChanges(std::vector<PendingRecordZoneChange> changes)
{
    onQueue([this, changes = std::move(changes)] {
        if (m_state.removePendingRecordZoneChanges(changes)) stateChanged();
    });
}

void SyncDriver::addPendingDatabaseChanges(std::vector<PendingDatabaseChange> changes)
{
    onQueue([this, changes = std::move(changes)] {
        if (!m_state.addPendingDatabaseChanges(changes)) return;
        stateChanged();
        scheduleAutomaticSend();
    });
}

void SyncDriver::removePendingDatabaseChanges(std::vector<PendingDatabaseChange> changes)
{
    onQueue([this, changes = std::move(changes)] {
        if (m_state.removePendingDatabaseChanges(changes)) stateChanged();
    });
}

void SyncDriver::fetchChanges()
{
    post([this] { runFetch(); });
}

void SyncDriver::sendChanges()
{
    post([this] { runSend(); });
}

void SyncDriver::stop()
{
    m_stopped = true;
    std::lock_guard lock(m_autoSendMutex);
    m_autoSend.cancel();
    m_autoSendScheduled = false;
}

const SyncDriverState& SyncDriver::state() const
{
    Q_ASSERT(m_queue.isCurrent());
    return m_state;
}

void SyncDriver::post(std::function<void()> work)
{
    m_queue.async(m_lifetime, [this, work = std::move(work)] {
        if (stopped()) return;
        work();
        publishState();
    });
}

void SyncDriver::onQueue(const std::function<void()>& work)
{
    if (!m_queue.isCurrent()) {
        post(work);
        return;
    }
    if (stopped()) return;
    work();
    // Inside a delegate call the update follows once the delegate has returned.
    if (m_delegateDepth == 0) publishState();
}

void SyncDriver::stateChanged()
{
    m_stateDirty = true;
}

void SyncDriver::publishState()
{
    if (!m_stateDirty || stopped()) return;
    m_stateDirty = false;
    deliver(SyncStateUpdateEvent{m_state.toJson()});
}

template <typename Call> auto SyncDriver::callDelegate(Call call)
{
    ++m_delegateDepth;
    auto result = call();
    --m_delegateDepth;
    if (m_delegateDepth == 0) publishState();
    return result;
}

SyncEventHandling SyncDriver::deliver(const SyncDriverEvent& event)
{
    if (stopped()) return SyncEventHandling::handled;
    return callDelegate([&] { return m_delegate.handleEvent(event); });
}

void SyncDriver::scheduleAutomaticSend()
{
    std::lock_guard lock(m_autoSendMutex);
    if (m_autoSendScheduled || stopped()) return;
    m_autoSendScheduled = true;
    m_autoSend = m_clock.schedule(kAutomaticSendDelaySeconds, m_lifetime, [this] {
        {
            std::lock_guard fired(m_autoSendMutex);
            m_autoSendScheduled = false;
        }
        post([this] {
            if (m_state.pendingDatabaseChanges().empty() && m_state.pendingRecordZoneChanges().empty())
                return;
            runSend();
        });
    });
}

bool SyncDriver::checkAccount(std::optional<CloudError>& error)
{
    const auto identity = m_database.accountIdentity();
    const std::optional<CloudAccountIdentity> previous = m_state.account();
    if (!identity) {
        error = identity.error();
        if (identity.error().code != CloudErrorCode::notAuthenticated || !previous) return false;
        // The tokens and pending changes belonged to that account's cloud.
        m_state.setAccount(std::nullopt);
        m_state.removeAllChangeTokens();
        stateChanged();
        deliver(SyncAccountChangeEvent{SyncAccountChangeEvent::ChangeType::signOut, previous, std::nullopt});
        return false;
    }
    if (previous == *identity) return true;
    m_state.setAccount(*identity);
    if (!previous) {
        stateChanged();
        deliver(SyncAccountChangeEvent{SyncAccountChangeEvent::ChangeType::signIn, std::nullopt, *identity});
        return !stopped();
    }
    m_state.removeAllChangeTokens();
    stateChanged();
    deliver(SyncAccountChangeEvent{SyncAccountChangeEvent::ChangeType::switchAccounts, previous, *identity});
    // What is pending was meant for the other account: the delegate decides what goes on.
    return false;
}

void SyncDriver::runFetch()
{
    deliver(SyncWillFetchChangesEvent{});
    std::optional<CloudError> error;
    if (!stopped() && checkAccount(error) && !stopped()) fetchZones(error);
    deliver(SyncDidFetchChangesEvent{error});
}

void SyncDriver::fetchZones(std::optional<CloudError>& error)
{
    const SyncDriverFetchOptions options = callDelegate([&] { return m_delegate.nextFetchChangesOptions(); });
    struct FirstPage {
        QString zone;
        QByteArray token;
        CloudZoneChanges changes;
    };
    std::vector<FirstPage> pages;
    std::vector<QString> deletedZones;
    std::set<QString> seen;
    for (const QString& zone : options.zones) {
        if (stopped()) return;
        if (!seen.insert(zone).second) continue;
        const std::optional<QByteArray> known = m_state.changeToken(zone);
        QByteArray token = known.value_or(QByteArray());
        auto changes = m_database.fetchZoneChanges(zone, token);
        if (!changes && changes.error().code == CloudErrorCode::changeTokenExpired && !token.isEmpty()) {
            // The server no longer knows where we were: read the zone again from its beginning.
            token.clear();
            changes = m_database.fetchZoneChanges(zone, token);
        }
        if (!changes) {
            if (!isZoneGone(changes.error().code)) {
                error = changes.error();
                return;
            }
            // A zone never fetched is simply not there yet; one that was fetched has been deleted.
            if (known) deletedZones.push_back(zone);
            continue;
        }
        pages.push_back({zone, token, std::move(*changes)});
    }
    if (stopped()) return;

    if (!deletedZones.empty() &&
        deliver(SyncFetchedDatabaseChangesEvent{deletedZones}) == SyncEventHandling::handled && !stopped()) {
        for (const QString& zone : deletedZones)
            m_state.removeChangeToken(zone);
        stateChanged();
        publishState();
    }

    for (FirstPage& first : pages) {
        QByteArray token = first.token;
        CloudZoneChanges page = std::move(first.changes);
        while (!stopped()) {
            if (!page.modified.empty() || !page.deletions.empty()) {
                const SyncEventHandling handling =
                    deliver(SyncFetchedRecordZoneChangesEvent{first.zone, page.modified, page.deletions});
                if (stopped()) return;
                // Not applied: the token stays, so the next fetch brings this page again.
                if (handling == SyncEventHandling::applyFailed) break;
            }
            if (m_state.changeToken(first.zone) != page.newToken) {
                m_state.setChangeToken(first.zone, page.newToken);
                stateChanged();
                publishState();
            }
            // A server that claims more without moving on would keep us here for ever.
            if (!page.moreComing || page.newToken == token) break;
            token = page.newToken;
            auto next = m_database.fetchZoneChanges(first.zone, token);
            if (!next) {
                error = next.error();
                return;
            }
            page = std::move(*next);
        }
    }
}

void SyncDriver::runSend()
{
    deliver(SyncWillSendChangesEvent{});
    std::optional<CloudError> error;
    if (!stopped() && checkAccount(error) && !stopped() && sendDatabaseChanges(error) && !stopped())
        sendRecordBatches(error);
    deliver(SyncDidSendChangesEvent{error});
}

bool SyncDriver::sendDatabaseChanges(std::optional<CloudError>& error)
{
    const std::vector<PendingDatabaseChange> changes = m_state.pendingDatabaseChanges();
    if (changes.empty()) return true;
    SyncSentDatabaseChangesEvent sent;
    for (const PendingDatabaseChange& change : changes) {
        if (stopped()) return false;
        const bool saving = change.kind == PendingDatabaseChange::Kind::saveZone;
        const CloudResult<void> result =
            saving ? m_database.saveZone(change.zone) : m_database.deleteZone(change.zone);
        if (!result && isTransient(result.error().code)) {
            error = result.error();
            break;
        }
        m_state.removePendingDatabaseChanges({change});
        stateChanged();
        if (result) {
            (saving ? sent.savedZones : sent.deletedZones).push_back(change.zone);
        } else if (!saving && isZoneGone(result.error().code)) {
            sent.deletedZones.push_back(change.zone); // already gone is what was asked
        } else {
            sent.failedZoneChanges.push_back({change, result.error()});
            continue;
        }
        if (!saving) m_state.removeChangeToken(change.zone);
    }
    publishState();
    if (!sent.savedZones.empty() || !sent.deletedZones.empty() || !sent.failedZoneChanges.empty())
        deliver(sent);
    return !error && !stopped();
}

bool SyncDriver::sendRecordBatches(std::optional<CloudError>& error)
{
    std::set<ChangeKey> tried;
    while (!stopped()) {
        const std::vector<PendingRecordZoneChange> candidates =
            untried(m_state.pendingRecordZoneChanges(), tried);
        if (candidates.empty()) return true;
        const SyncDriverBatch batch =
            callDelegate([&] { return m_delegate.nextRecordZoneChangeBatch(candidates); });
        if (stopped()) return false;
        // The delegate may have dropped changes it could not supply: that is progress too.
        const bool dropped = untried(m_state.pendingRecordZoneChanges(), tried) != candidates;
        bool fresh = false;
        for (const CloudRecord& record : batch.recordsToSave)
            fresh |=
                tried.insert(keyOf(PendingRecordZoneChange::save(record.zone, record.recordName))).second;
        for (const CloudRecordID& id : batch.recordIDsToDelete)
            fresh |= tried.insert(keyOf(PendingRecordZoneChange::deletion(id.zone, id.recordName))).second;
        if (!fresh) {
            if (dropped) continue;
            return true;
        }
        for (const SyncDriverBatch& request : requestsOf(batch))
            if (!sendBatch(request, error)) return false;
    }
    return false;
}

bool SyncDriver::sendBatch(const SyncDriverBatch& batch, std::optional<CloudError>& error)
{
    const auto results = m_database.modifyRecords(batch.recordsToSave, batch.recordIDsToDelete,
                                                  CloudSavePolicy::ifServerRecordUnchanged);
    if (stopped()) return false;
    if (!results && isTransient(results.error().code)) {
        error = results.error();
        return false;
    }
    // Every record's own result; a refused request is every record's result.
    auto saveResult = [&](std::size_t i) -> CloudResult<CloudRecord> {
        if (!results) return std::unexpected(results.error());
        if (i < results->saves.size() && results->saves[i].recordName == batch.recordsToSave[i].recordName)
            return results->saves[i].result;
        return std::unexpected(missingResult());
    };
    auto deleteResult = [&](std::size_t i) -> CloudResult<void> {
        if (!results) return std::unexpected(results.error());
        if (i < results->deletions.size() && results->deletions[i].id == batch.recordIDsToDelete[i])
            return results->deletions[i].result;
        return std::unexpected(missingResult());
    };
    SyncSentRecordZoneChangesEvent sent;
    for (std::size_t i = 0; i < batch.recordsToSave.size(); ++i) {
        const CloudRecord& record = batch.recordsToSave[i];
        const CloudResult<CloudRecord> result = saveResult(i);
        if (result) {
            sent.savedRecords.push_back(*result);
        } else {
            sent.failedRecordSaves.push_back({record, result.error()});
            if (isTransient(result.error().code)) continue;
        }
        if (m_state.removePendingRecordZoneChanges(
                {PendingRecordZoneChange::save(record.zone, record.recordName)}))
            stateChanged();
    }
    for (std::size_t i = 0; i < batch.recordIDsToDelete.size(); ++i) {
        const CloudRecordID& id = batch.recordIDsToDelete[i];
        const CloudResult<void> result = deleteResult(i);
        if (result) {
            sent.deletedRecordIDs.push_back(id);
        } else {
            sent.failedRecordDeletes.push_back({id, result.error()});
            if (isTransient(result.error().code)) continue;
        }
        if (m_state.removePendingRecordZoneChanges(
                {PendingRecordZoneChange::deletion(id.zone, id.recordName)}))
            stateChanged();
    }
    publishState();
    deliver(sent);
    return !stopped();
}

} // namespace tulvo

#include "sync/SyncDriver.h"

#include "core/SerialQueue.h"
#include "core/ThreadPoolExecutor.h"
#include "fakes/InMemoryCloudDatabase.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ReadGate.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace tulvo {
namespace syncdrivertest {

const QString kZone = QStringLiteral("ClipHistory");

CloudRecord record(const QString& name, const QByteArray& changeTag = {}, const QString& zone = kZone)
{
    return {zone,
            QStringLiteral("ClipItem"),
            name,
            changeTag,
            QJsonObject{{QStringLiteral("v"), 1}},
            QByteArray("sealed ") + name.toUtf8()};
}

CloudError error(CloudErrorCode code)
{
    return {code, QStringLiteral("injected"), std::nullopt};
}

// Records every event; applies fetched pages unless told otherwise; builds batches from the records it
// was given, dropping the pending saves it has no record for.
class RecordingDelegate final : public SyncDriverDelegate {
public:
    SyncDriver* driver = nullptr;
    std::vector<SyncDriverEvent> events;
    std::map<QString, CloudRecord> records; // by record name
    std::vector<QString> zones{kZone};
    std::size_t batchLimit = 100;
    bool atomicByZone = false;
    int batchRequests = 0;
    std::function<SyncEventHandling(const SyncDriverEvent&)> onEvent;
    std::function<void()> onFetchOptions;

    SyncEventHandling handleEvent(const SyncDriverEvent& event) override
    {
        events.push_back(event);
        return onEvent ? onEvent(event) : SyncEventHandling::handled;
    }

    SyncDriverBatch nextRecordZoneChangeBatch(const std::vector<PendingRecordZoneChange>& pending) override
    {
        ++batchRequests;
        SyncDriverBatch batch;
        batch.atomicByZone = atomicByZone;
        std::vector<PendingRecordZoneChange> unavailable;
        for (const PendingRecordZoneChange& change : pending) {
            if (batch.recordsToSave.size() + batch.recordIDsToDelete.size() >= batchLimit) break;
            if (change.kind == PendingRecordZoneChange::Kind::deleteRecord) {
                batch.recordIDsToDelete.push_back(change.id);
            } else if (const auto found = records.find(change.id.recordName); found != records.end()) {
                batch.recordsToSave.push_back(found->second);
            } else {
                unavailable.push_back(change);
            }
        }
        if (!unavailable.empty()) driver->removePendingRecordZoneChanges(unavailable);
        return batch;
    }

    SyncDriverFetchOptions nextFetchChangesOptions() override
    {
        if (onFetchOptions) onFetchOptions();
        return {zones};
    }

    template <typename Event> std::vector<Event> eventsOf() const
    {
        std::vector<Event> found;
        for (const SyncDriverEvent& event : events)
            if (const auto* value = std::get_if<Event>(&event)) found.push_back(*value);
        return found;
    }

    std::vector<QString> names() const
    {
        std::vector<QString> found;
        for (const SyncDriverEvent& event : events)
            found.push_back(syncDriverEventName(event));
        return found;
    }

    // The state as the last state update gave it.
    SyncDriverState lastState() const
    {
        const auto updates = eventsOf<SyncStateUpdateEvent>();
        if (updates.empty()) return {};
        const SyncDriverStateReading read = SyncDriverState::fromJson(updates.back().stateSerialization);
        EXPECT_FALSE(read.damaged());
        return read.state;
    }
};

std::vector<QString> namesOf(const std::vector<CloudRecord>& records)
{
    std::vector<QString> names;
    for (const CloudRecord& record : records)
        names.push_back(record.recordName);
    return names;
}

} // namespace syncdrivertest

using namespace syncdrivertest;

class SyncDriverTest : public ::testing::Test {
protected:
    void SetUp() override { makeDriver({}); }

    void makeDriver(SyncDriverState state)
    {
        driver.reset();
        driver = std::make_unique<SyncDriver>(queue, clock, cloud, delegate, std::move(state));
        delegate.driver = driver.get();
    }

    void run() { executor.runAll(); }

    // Puts records on the server as another device would.
    void serverSaves(const std::vector<QString>& names)
    {
        std::vector<CloudRecord> saves;
        for (const QString& name : names)
            saves.push_back(record(name));
        ASSERT_TRUE(cloud.saveZone(kZone));
        ASSERT_TRUE(cloud.modifyRecords(saves, {}, CloudSavePolicy::allKeys));
    }

    std::vector<QString> fetchedNames() const
    {
        std::vector<QString> names;
        for (const auto& page : delegate.eventsOf<SyncFetchedRecordZoneChangesEvent>())
            for (const CloudRecord& record : page.modifications)
                names.push_back(record.recordName);
        return names;
    }

    ManualExecutor executor;
    SerialQueue queue{executor, "sync-test"};
    ManualClock clock;
    InMemoryCloudDatabase cloud;
    RecordingDelegate delegate;
    std::unique_ptr<SyncDriver> driver;
};

TEST_F(SyncDriverTest, FetchDeliversEachPageAndKeepsItsTokenOnceApplied)
{
    serverSaves({"a", "b", "c", "d", "e"});
    cloud.setChangesPerFetch(2);

    driver->fetchChanges();
    EXPECT_TRUE(delegate.events.empty()) << "the work runs on the sync queue, not in the call";
    run();

    const auto pages = delegate.eventsOf<SyncFetchedRecordZoneChangesEvent>();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(namesOf(pages[0].modifications), (std::vector<QString>{"a", "b"}));
    EXPECT_EQ(namesOf(pages[2].modifications), (std::vector<QString>{"e"}));
    EXPECT_EQ(pages[0].zone, kZone);
    EXPECT_EQ(delegate.names().front(), "willFetchChanges");
    EXPECT_EQ(delegate.names().back(), "didFetchChanges");
    EXPECT_FALSE(delegate.eventsOf<SyncDidFetchChangesEvent>().back().error.has_value());
    // Each page's token is stored right after that page, before the next one is delivered.
    std::vector<QString> order;
    for (const QString& name : delegate.names())
        if (name == "fetchedRecordZoneChanges" || name == "stateUpdate") order.push_back(name);
    EXPECT_EQ(order, (std::vector<QString>{"stateUpdate", "fetchedRecordZoneChanges", "stateUpdate",
                                           "fetchedRecordZoneChanges", "stateUpdate",
                                           "fetchedRecordZoneChanges", "stateUpdate"}));
    const auto stored = delegate.lastState().changeToken(kZone);
    ASSERT_TRUE(stored.has_value());

    // From the stored token on there is nothing new; a change made meanwhile comes alone.
    ASSERT_TRUE(cloud.modifyRecords({}, {{kZone, QStringLiteral("b")}}, CloudSavePolicy::allKeys));
    delegate.events.clear();
    driver->fetchChanges();
    run();
    const auto next = delegate.eventsOf<SyncFetchedRecordZoneChangesEvent>();
    ASSERT_EQ(next.size(), 1u);
    EXPECT_TRUE(next[0].modifications.empty());
    EXPECT_EQ(next[0].deletions,
              (std::vector<CloudDeletion>{{QStringLiteral("b"), QStringLiteral("ClipItem")}}));
}

TEST_F(SyncDriverTest, APageThatFailedToApplyIsFetchedAgain)
{
    serverSaves({"a", "b", "c"});
    cloud.setChangesPerFetch(2);
    int pagesSeen = 0;
    delegate.onEvent = [&](const SyncDriverEvent& event) {
        if (!std::holds_alternative<SyncFetchedRecordZoneChangesEvent>(event))
            return SyncEventHandling::handled;
        // The second page fails to apply.
        return ++pagesSeen == 2 ? SyncEventHandling::applyFailed : SyncEventHandling::handled;
    };

    driver->fetchChanges();
    run();
    EXPECT_EQ(fetchedNames(), (std::vector<QString>{"a", "b", "c"}));
    EXPECT_EQ(cloud.callCount(CloudCall::fetchZoneChanges), 2) << "no page is fetched after a failed one";
    const auto afterFirst = delegate.lastState().changeToken(kZone);

    // The next fetch starts after the first page, the last one applied.
    delegate.events.clear();
    driver->fetchChanges();
    run();
    EXPECT_EQ(fetchedNames(), (std::vector<QString>{"c"}));
    EXPECT_NE(delegate.lastState().changeToken(kZone), afterFirst);

    delegate.events.clear();
    driver->fetchChanges();
    run();
    EXPECT_TRUE(fetchedNames().empty());
}

TEST_F(SyncDriverTest, AFailedFirstPageKeepsTheZoneUnfetched)
{
    serverSaves({"a"});
    delegate.onEvent = [](const SyncDriverEvent& event) {
        return std::holds_alternative<SyncFetchedRecordZoneChangesEvent>(event)
                   ? SyncEventHandling::applyFailed
                   : SyncEventHandling::handled;
    };
    driver->fetchChanges();
    run();
    EXPECT_FALSE(delegate.lastState().changeToken(kZone).has_value());

    // A new driver made from the stored state (a restart) brings the same change again.
    const SyncDriverState stored = delegate.lastState();
    delegate.onEvent = nullptr;
    delegate.events.clear();
    makeDriver(stored);
    driver->fetchChanges();
    run();
    EXPECT_EQ(fetchedNames(), (std::vector<QString>{"a"}));
    EXPECT_TRUE(delegate.lastState().changeToken(kZone).has_value());
}

TEST_F(SyncDriverTest, ADeletedZoneIsReportedBeforeAnyZoneChanges)
{
    serverSaves({"a"});
    ASSERT_TRUE(cloud.saveZone(QStringLiteral("Other")));
    ASSERT_TRUE(cloud.modifyRecords({record(QStringLiteral("o"), {}, QStringLiteral("Other"))}, {},
                                    CloudSavePolicy::allKeys));
    delegate.zones = {kZone, QStringLiteral("Other"), QStringLiteral("NeverMade")};
    driver->fetchChanges();
    run();
    ASSERT_TRUE(delegate.eventsOf<SyncFetchedDatabaseChangesEvent>().empty())
        << "a zone never fetched and not on the server is not a deletion";

    ASSERT_TRUE(cloud.deleteZone(kZone));
    ASSERT_TRUE(cloud.modifyRecords({record(QStringLiteral("p"), {}, QStringLiteral("Other"))}, {},
                                    CloudSavePolicy::allKeys));
    delegate.events.clear();
    driver->fetchChanges();
    run();
    const std::vector<QString> names = delegate.names();
    const auto deleted = std::find(names.begin(), names.end(), "fetchedDatabaseChanges");
    const auto page = std::find(names.begin(), names.end(), "fetchedRecordZoneChanges");
    ASSERT_NE(deleted, names.end());
    ASSERT_NE(page, names.end());
    EXPECT_LT(deleted, page);
    EXPECT_EQ(delegate.eventsOf<SyncFetchedDatabaseChangesEvent>()[0].deletedZones,
              (std::vector<QString>{kZone}));
    EXPECT_EQ(fetchedNames(), (std::vector<QString>{"p"}));
    EXPECT_FALSE(delegate.lastState().changeToken(kZone).has_value());
    EXPECT_TRUE(delegate.lastState().changeToken(QStringLiteral("Other")).has_value());
}

TEST_F(SyncDriverTest, AFetchThatCannotReachTheServerReportsItAndKeepsTheTokens)
{
    serverSaves({"a"});
    driver->fetchChanges();
    run();

    for (const CloudCall failing : {CloudCall::accountIdentity, CloudCall::fetchZoneChanges}) {
        ASSERT_TRUE(cloud.modifyRecords({record(QStringLiteral("new"))}, {}, CloudSavePolicy::allKeys));
        cloud.failNext(failing, error(CloudErrorCode::networkFailure));
        delegate.events.clear();
        driver->fetchChanges();
        run();
        EXPECT_TRUE(fetchedNames().empty()) << int(failing);
        const auto done = delegate.eventsOf<SyncDidFetchChangesEvent>();
        ASSERT_EQ(done.size(), 1u);
        ASSERT_TRUE(done[0].error.has_value());
        EXPECT_EQ(done[0].error->code, CloudErrorCode::networkFailure);
        EXPECT_TRUE(delegate.eventsOf<SyncStateUpdateEvent>().empty());
    }
    delegate.events.clear();
    driver->fetchChanges();
    run();
    // The token was kept: only what came after it is fetched.
    EXPECT_EQ(fetchedNames(), (std::vector<QString>{"new"}));
}

TEST_F(SyncDriverTest, SendReportsEveryRecordsOwnResult)
{
    ASSERT_TRUE(cloud.saveZone(kZone));
    // "conflict" is newer on the server; "gone" was sent before but is no longer there; "full" meets
    // the quota; "missing" is deleted although the server never had it.
    ASSERT_TRUE(cloud.modifyRecords({record(QStringLiteral("conflict"))}, {}, CloudSavePolicy::allKeys));
    cloud.failNextSave(QStringLiteral("full"), error(CloudErrorCode::quotaExceeded));
    for (const QString name : {"fine", "conflict", "full"})
        delegate.records[name] = record(name);
    delegate.records["gone"] = record(QStringLiteral("gone"), "41");

    driver->addPendingRecordZoneChanges(
        {PendingRecordZoneChange::save(kZone, QStringLiteral("fine")),
         PendingRecordZoneChange::save(kZone, QStringLiteral("conflict")),
         PendingRecordZoneChange::save(kZone, QStringLiteral("gone")),
         PendingRecordZoneChange::save(kZone, QStringLiteral("full")),
         PendingRecordZoneChange::deletion(kZone, QStringLiteral("missing"))});
    driver->sendChanges();
    run();

    const auto sent = delegate.eventsOf<SyncSentRecordZoneChangesEvent>();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(namesOf(sent[0].savedRecords), (std::vector<QString>{"fine"}));
    EXPECT_FALSE(sent[0].savedRecords[0].changeTag.isEmpty());
    EXPECT_EQ(cloud.storedRecord(kZone, QStringLiteral("fine")), sent[0].savedRecords[0]);
    ASSERT_EQ(sent[0].failedRecordSaves.size(), 3u);
    std::map<QString, CloudError> failures;
    for (const SyncFailedRecordSave& failure : sent[0].failedRecordSaves)
        failures[failure.record.recordName] = failure.error;
    EXPECT_EQ(failures["conflict"].code, CloudErrorCode::serverRecordChanged);
    EXPECT_EQ(failures["conflict"].serverRecord, cloud.storedRecord(kZone, QStringLiteral("conflict")));
    EXPECT_EQ(failures["gone"].code, CloudErrorCode::unknownItem);
    EXPECT_EQ(failures["full"].code, CloudErrorCode::quotaExceeded);
    ASSERT_EQ(sent[0].failedRecordDeletes.size(), 1u);
    EXPECT_EQ(sent[0].failedRecordDeletes[0].error.code, CloudErrorCode::unknownItem);

    // Refused changes are reported once and leave the pending list; the driver does not retry them.
    EXPECT_EQ(cloud.callCount(CloudCall::modifyRecords), 1 + 1);
    EXPECT_TRUE(delegate.lastState().pendingRecordZoneChanges().empty());
    EXPECT_EQ(delegate.names().back(), "didSendChanges");
    EXPECT_FALSE(delegate.eventsOf<SyncDidSendChangesEvent>().back().error.has_value());
}

TEST_F(SyncDriverTest, AConflictQueuedAgainByTheDelegateWaitsForTheNextSend)
{
    serverSaves({"c"});
    delegate.records["c"] = record(QStringLiteral("c"));
    delegate.onEvent = [&](const SyncDriverEvent& event) {
        if (const auto* sent = std::get_if<SyncSentRecordZoneChangesEvent>(&event)) {
            for (const SyncFailedRecordSave& failure : sent->failedRecordSaves) {
                // Resolved on the server's copy, then queued again, as the engine does.
                delegate.records["c"] = *failure.error.serverRecord;
                driver->addPendingRecordZoneChanges(
                    {PendingRecordZoneChange::save(kZone, QStringLiteral("c"))});
            }
        }
        return SyncEventHandling::handled;
    };
    driver->addPendingRecordZoneChanges({PendingRecordZoneChange::save(kZone, QStringLiteral("c"))});
    driver->sendChanges();
    run();
    EXPECT_EQ(cloud.callCount(CloudCall::modifyRecords), 1 + 1) << "sent once in this send";
    EXPECT_EQ(
        delegate.lastState().pendingRecordZoneChanges(),
        (std::vector<PendingRecordZoneChange>{PendingRecordZoneChange::save(kZone, QStringLiteral("c"))}));

    delegate.events.clear();
    driver->sendChanges();
    run();
    const auto sent = delegate.eventsOf<SyncSentRecordZoneChangesEvent>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(namesOf(sent[0].savedRecords), (std::vector<QString>{"c"}));
    EXPECT_TRUE(delegate.lastState().pendingRecordZoneChanges().empty());
}

TEST_F(SyncDriverTest, ChangesThatCouldNotReachTheServerStayPending)
{
    ASSERT_TRUE(cloud.saveZone(kZone));
    delegate.records["a"] = record(QStringLiteral("a"));
    const std::vector<PendingRecordZoneChange> pending{
        PendingRecordZoneChange::save(kZone, QStringLiteral("a")),
        PendingRecordZoneChange::deletion(kZone, QStringLiteral("d"))};
    driver->addPendingRecordZoneChanges(pending);
    const struct {
        const char* what;
        CloudCall call;
        CloudErrorCode code;
    } cases[] = {
        {"network down while sending", CloudCall::modifyRecords, CloudErrorCode::networkUnavailable},
        {"connection broken", CloudCall::modifyRecords, CloudErrorCode::networkFailure},
        {"server busy", CloudCall::modifyRecords, CloudErrorCode::serviceUnavailable},
        {"account unreachable", CloudCall::accountIdentity, CloudErrorCode::networkUnavailable},
    };
    for (const auto& c : cases) {
        cloud.failNext(c.call, error(c.code));
        delegate.events.clear();
        driver->sendChanges();
        run();
        EXPECT_TRUE(delegate.eventsOf<SyncSentRecordZoneChangesEvent>().empty()) << c.what;
        const auto done = delegate.eventsOf<SyncDidSendChangesEvent>();
        ASSERT_EQ(done.size(), 1u) << c.what;
        ASSERT_TRUE(done[0].error.has_value()) << c.what;
        EXPECT_EQ(done[0].error->code, c.code) << c.what;
        EXPECT_FALSE(cloud.storedRecord(kZone, QStringLiteral("a")).has_value()) << c.what;
    }

    delegate.events.clear();
    driver->sendChanges();
    run();
    const auto sent = delegate.eventsOf<SyncSentRecordZoneChangesEvent>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(namesOf(sent[0].savedRecords), (std::vector<QString>{"a"}));
    EXPECT_TRUE(delegate.lastState().pendingRecordZoneChanges().empty());
}

TEST_F(SyncDriverTest, ARecordThatCouldNotReachTheServerAloneStaysPending)
{
    ASSERT_TRUE(cloud.saveZone(kZone));
    delegate.records["a"] = record(QStringLiteral("a"));
    delegate.records["b"] = record(QStringLiteral("b"));
    cloud.failNextSave(QStringLiteral("b"), error(CloudErrorCode::networkFailure));
    driver->addPendingRecordZoneChanges({PendingRecordZoneChange::save(kZone, QStringLiteral("a")),
                                         PendingRecordZoneChange::save(kZone, QStringLiteral("b"))});
    driver->sendChanges();
    run();
    const auto sent = delegate.eventsOf<SyncSentRecordZoneChangesEvent>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(namesOf(sent[0].savedRecords), (std::vector<QString>{"a"}));
    ASSERT_EQ(sent[0].failedRecordSaves.size(), 1u);
    EXPECT_EQ(
        delegate.lastState().pendingRecordZoneChanges(),
        (std::vector<PendingRecordZoneChange>{PendingRecordZoneChange::save(kZone, QStringLiteral("b"))}));
}

TEST_F(SyncDriverTest, ZoneChangesAreSentBeforeRecords)
{
    // The zone does not exist yet: its records can only be saved once it is made.
    delegate.records["a"] = record(QStringLiteral("a"));
    driver->addPendingRecordZoneChanges({PendingRecordZoneChange::save(kZone, QStringLiteral("a"))});
    driver->addPendingDatabaseChanges({PendingDatabaseChange::save(kZone)});
    driver->sendChanges();
    run();

    std::vector<QString> order;
    for (const QString& name : delegate.names())
        if (name.startsWith("sent")) order.push_back(name);
    EXPECT_EQ(order, (std::vector<QString>{"sentDatabaseChanges", "sentRecordZoneChanges"}));
    EXPECT_EQ(delegate.eventsOf<SyncSentDatabaseChangesEvent>()[0].savedZones, (std::vector<QString>{kZone}));
    EXPECT_EQ(namesOf(delegate.eventsOf<SyncSentRecordZoneChangesEvent>()[0].savedRecords),
              (std::vector<QString>{"a"}));
    EXPECT_TRUE(delegate.lastState().pendingDatabaseChanges().empty());

    // A zone change that cannot reach the server keeps it and everything after it pending.
    delegate.events.clear();
    driver->addPendingDatabaseChanges({PendingDatabaseChange::deletion(kZone)});
    driver->addPendingRecordZoneChanges({PendingRecordZoneChange::save(kZone, QStringLiteral("a"))});
    cloud.failNext(CloudCall::deleteZone, error(CloudErrorCode::networkUnavailable));
    driver->sendChanges();
    run();
    EXPECT_EQ(cloud.callCount(CloudCall::modifyRecords), 1);
    EXPECT_EQ(delegate.lastState().pendingDatabaseChanges(),
              (std::vector<PendingDatabaseChange>{PendingDatabaseChange::deletion(kZone)}));
    EXPECT_EQ(delegate.lastState().pendingRecordZoneChanges().size(), 1u);
}

TEST_F(SyncDriverTest, ZoneDeletionsAreReportedAndForgetTheZonesToken)
{
    serverSaves({"a"});
    driver->fetchChanges();
    run();
    ASSERT_TRUE(delegate.lastState().changeToken(kZone).has_value());

    driver->addPendingDatabaseChanges(
        {PendingDatabaseChange::deletion(kZone), PendingDatabaseChange::deletion(QStringLiteral("Absent"))});
    delegate.events.clear();
    driver->sendChanges();
    run();
    const auto sent = delegate.eventsOf<SyncSentDatabaseChangesEvent>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].deletedZones, (std::vector<QString>{kZone, "Absent"}));
    EXPECT_TRUE(sent[0].failedZoneChanges.empty());
    EXPECT_FALSE(delegate.lastState().changeToken(kZone).has_value());
    EXPECT_TRUE(cloud.zoneNames().empty());
}

TEST_F(SyncDriverTest, BatchesFollowOneAnotherUntilNothingIsLeft)
{
    ASSERT_TRUE(cloud.saveZone(kZone));
    std::vector<PendingRecordZoneChange> pending;
    for (const QString name : {"a", "b", "c", "d", "e"}) {
        delegate.records[name] = record(name);
        pending.push_back(PendingRecordZoneChange::save(kZone, name));
    }
    // One the delegate cannot supply: it drops it and it is never sent.
    pending.push_back(PendingRecordZoneChange::save(kZone, QStringLiteral("vanished")));
    delegate.batchLimit = 2;
    driver->addPendingRecordZoneChanges(pending);
    driver->sendChanges();
    run();
    EXPECT_EQ(cloud.callCount(CloudCall::modifyRecords), 3);
    std::vector<QString> saved;
    for (const auto& sent : delegate.eventsOf<SyncSentRecordZoneChangesEvent>())
        for (const QString& name : namesOf(sent.savedRecords))
            saved.push_back(name);
    EXPECT_EQ(saved, (std::vector<QString>{"a", "b", "c", "d", "e"}));
    EXPECT_TRUE(delegate.lastState().pendingRecordZoneChanges().empty());
    EXPECT_FALSE(cloud.storedRecord(kZone, QStringLiteral("vanished")).has_value());
}

TEST_F(SyncDriverTest, ABatchWhoseZonesMustGoAloneIsSentZoneByZone)
{
    ASSERT_TRUE(cloud.saveZone(kZone));
    ASSERT_TRUE(cloud.saveZone(QStringLiteral("Other")));
    delegate.records["a"] = record(QStringLiteral("a"));
    delegate.records["o"] = record(QStringLiteral("o"), {}, QStringLiteral("Other"));
    delegate.records["b"] = record(QStringLiteral("b"));
    for (const bool atomic : {false, true}) {
        delegate.atomicByZone = atomic;
        delegate.events.clear();
        const int before = cloud.callCount(CloudCall::modifyRecords);
        driver->addPendingRecordZoneChanges(
            {PendingRecordZoneChange::save(kZone, QStringLiteral("a")),
             PendingRecordZoneChange::save(QStringLiteral("Other"), QStringLiteral("o")),
             PendingRecordZoneChange::save(kZone, QStringLiteral("b"))});
        driver->sendChanges();
        run();
        EXPECT_EQ(cloud.callCount(CloudCall::modifyRecords) - before, atomic ? 2 : 1);
        std::vector<QString> saved;
        for (const auto& sent : delegate.eventsOf<SyncSentRecordZoneChangesEvent>())
            for (const QString& name : namesOf(sent.savedRecords))
                saved.push_back(name);
        const std::vector<QString> expected =
            atomic ? std::vector<QString>{"a", "b", "o"} : std::vector<QString>{"a", "o", "b"};
        EXPECT_EQ(saved, expected);
        EXPECT_TRUE(delegate.lastState().pendingRecordZoneChanges().empty());
        // Saved again on top of the server's copies next time.
        for (auto& [name, record] : delegate.records)
            record = *cloud.storedRecord(record.zone, name);
    }
}

TEST_F(SyncDriverTest, AddedChangesAreSentAShortTimeLater)
{
    ASSERT_TRUE(cloud.saveZone(kZone));
    for (const QString name : {"a", "b"})
        delegate.records[name] = record(name);
    driver->addPendingRecordZoneChanges({PendingRecordZoneChange::save(kZone, QStringLiteral("a"))});
    run();
    clock.advance(SyncDriver::kAutomaticSendDelaySeconds / 2);
    driver->addPendingRecordZoneChanges({PendingRecordZoneChange::save(kZone, QStringLiteral("b"))});
    run();
    EXPECT_EQ(cloud.callCount(CloudCall::modifyRecords), 0);
    EXPECT_EQ(clock.pendingWorkCount(), 1) << "a burst of changes waits for one send";

    clock.advance(SyncDriver::kAutomaticSendDelaySeconds / 2);
    run();
    EXPECT_EQ(cloud.callCount(CloudCall::modifyRecords), 1);
    EXPECT_TRUE(cloud.storedRecord(kZone, QStringLiteral("a")).has_value());
    EXPECT_TRUE(cloud.storedRecord(kZone, QStringLiteral("b")).has_value());

    // Nothing pending when the time comes: nothing is sent.
    driver->addPendingRecordZoneChanges({PendingRecordZoneChange::save(kZone, QStringLiteral("a"))});
    driver->sendChanges();
    run();
    const int sends = int(delegate.eventsOf<SyncWillSendChangesEvent>().size());
    clock.advance(SyncDriver::kAutomaticSendDelaySeconds);
    run();
    EXPECT_EQ(int(delegate.eventsOf<SyncWillSendChangesEvent>().size()), sends);
}

TEST_F(SyncDriverTest, StopEndsAtOnceAndNothingRunsAfterIt)
{
    serverSaves({"a"});
    delegate.records["a"] = record(QStringLiteral("a"));
    driver->addPendingRecordZoneChanges({PendingRecordZoneChange::save(kZone, QStringLiteral("a"))});
    run();
    delegate.events.clear();
    driver->fetchChanges();
    driver->sendChanges();
    driver->stop();
    EXPECT_EQ(clock.pendingWorkCount(), 0) << "the automatic send is cancelled";
    clock.advance(SyncDriver::kAutomaticSendDelaySeconds * 10);
    run();
    EXPECT_TRUE(delegate.events.empty());
    EXPECT_EQ(cloud.callCount(CloudCall::fetchZoneChanges), 0);
    EXPECT_EQ(cloud.callCount(CloudCall::modifyRecords), 1); // serverSaves' own
}

TEST_F(SyncDriverTest, StopFromTheDelegateEndsTheFetchThere)
{
    serverSaves({"a", "b"});
    cloud.setChangesPerFetch(1);
    delegate.onEvent = [&](const SyncDriverEvent& event) {
        if (std::holds_alternative<SyncFetchedRecordZoneChangesEvent>(event)) driver->stop();
        return SyncEventHandling::handled;
    };
    driver->fetchChanges();
    run();
    EXPECT_EQ(fetchedNames(), (std::vector<QString>{"a"}));
    EXPECT_EQ(cloud.callCount(CloudCall::fetchZoneChanges), 1);
    EXPECT_EQ(delegate.names().back(), "fetchedRecordZoneChanges");
}

TEST_F(SyncDriverTest, EveryChangeOfTheStateIsReported)
{
    driver->addPendingRecordZoneChanges({PendingRecordZoneChange::save(kZone, QStringLiteral("a"))});
    run();
    ASSERT_EQ(delegate.eventsOf<SyncStateUpdateEvent>().size(), 1u);
    EXPECT_EQ(delegate.lastState().pendingRecordZoneChanges().size(), 1u);

    // Changes that change nothing report nothing.
    driver->addPendingRecordZoneChanges({PendingRecordZoneChange::save(kZone, QStringLiteral("a"))});
    driver->removePendingRecordZoneChanges({PendingRecordZoneChange::deletion(kZone, QStringLiteral("a"))});
    run();
    EXPECT_EQ(delegate.eventsOf<SyncStateUpdateEvent>().size(), 1u);

    driver->removePendingRecordZoneChanges({PendingRecordZoneChange::save(kZone, QStringLiteral("a"))});
    driver->addPendingDatabaseChanges({PendingDatabaseChange::save(kZone)});
    run();
    ASSERT_EQ(delegate.eventsOf<SyncStateUpdateEvent>().size(), 3u);
    EXPECT_TRUE(delegate.lastState().pendingRecordZoneChanges().empty());
    EXPECT_EQ(delegate.lastState().pendingDatabaseChanges().size(), 1u);
}

TEST_F(SyncDriverTest, AccountChangesAreReported)
{
    using Change = SyncAccountChangeEvent::ChangeType;
    serverSaves({"a"});
    driver->fetchChanges();
    run();
    auto changes = delegate.eventsOf<SyncAccountChangeEvent>();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].changeType, Change::signIn);
    EXPECT_EQ(delegate.lastState().account(), CloudAccountIdentity({"memory", "tester"}));
    ASSERT_TRUE(delegate.lastState().changeToken(kZone).has_value());

    // The same account again is no change.
    delegate.events.clear();
    driver->fetchChanges();
    run();
    EXPECT_TRUE(delegate.eventsOf<SyncAccountChangeEvent>().empty());

    // Another server: the tokens were the other cloud's, and the fetch stops for the engine to decide.
    cloud.setIdentity({QStringLiteral("elsewhere"), QStringLiteral("tester")});
    delegate.events.clear();
    driver->fetchChanges();
    run();
    changes = delegate.eventsOf<SyncAccountChangeEvent>();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].changeType, Change::switchAccounts);
    EXPECT_EQ(changes[0].previousAccount, CloudAccountIdentity({"memory", "tester"}));
    EXPECT_FALSE(delegate.lastState().changeToken(kZone).has_value());
    EXPECT_EQ(cloud.callCount(CloudCall::fetchZoneChanges), 2);

    // The login refused: signed out.
    cloud.failNext(CloudCall::accountIdentity, error(CloudErrorCode::notAuthenticated));
    delegate.events.clear();
    driver->sendChanges();
    run();
    changes = delegate.eventsOf<SyncAccountChangeEvent>();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].changeType, Change::signOut);
    EXPECT_FALSE(delegate.lastState().account().has_value());
}

TEST(SyncDriverThreadsTest, CallsReturnAtOnceWhileTheSyncQueueIsBusyAndStopHoldsOffWhatFollows)
{
    ThreadPoolExecutor executor(2, "sync-test");
    SerialQueue queue(executor, "sync-test");
    ManualClock clock;
    InMemoryCloudDatabase cloud;
    ASSERT_TRUE(cloud.saveZone(kZone));
    RecordingDelegate delegate;
    ReadGate gate;
    gate.close();
    delegate.onFetchOptions = [&] { gate.pass(); };
    delegate.records["a"] = record(QStringLiteral("a"));
    {
        SyncDriver driver(queue, clock, cloud, delegate, {});
        delegate.driver = &driver;
        driver.fetchChanges();
        ASSERT_TRUE(gate.waitForHeldRead());

        // The sync queue is held inside the delegate: none of these waits for it.
        driver.addPendingRecordZoneChanges({PendingRecordZoneChange::save(kZone, QStringLiteral("a"))});
        driver.sendChanges();
        driver.stop();
        gate.open();
        queue.sync([] {});
    }
    EXPECT_EQ(cloud.callCount(CloudCall::fetchZoneChanges), 0);
    EXPECT_EQ(cloud.callCount(CloudCall::modifyRecords), 0);
    EXPECT_TRUE(delegate.eventsOf<SyncWillSendChangesEvent>().empty());
    EXPECT_TRUE(delegate.eventsOf<SyncDidFetchChangesEvent>().empty());
    EXPECT_EQ(delegate.names().front(), "willFetchChanges");
}

} // namespace tulvo

#include "sync/SyncChangeHandler.h"

#include "core/SerialQueue.h"
#include "fakes/FakeSyncAuxRecordHandling.h"
#include "fakes/InMemoryCloudDatabase.h"
#include "fakes/LogCapture.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "storage/StoreFixture.h"
#include "sync/AuxRecordMapper.h"
#include "sync/RecordMapper.h"
#include "sync/SyncConfig.h"
#include "sync/SyncDriver.h"
#include "sync/SyncStoreAdapters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {
namespace changehandlertest {

const QString kZone = SyncConfig::historyZoneName.toString();

// What the handler told the engine.
struct EngineLog {
    std::vector<QString> errors;
    std::vector<QString> notices;
    std::vector<SyncApplyReport> applied;
    std::vector<QString> stopReasons;
    std::vector<std::vector<QString>> deletedAssets;
    int syncedCount = 0;
    int uploads = 0;
    int prefetches = 0;
};

// One machine: its own history on a fresh database, its registry, its handler and its driver, all on
// its own sync queue over the shared executor, clock and cloud.
class Device {
public:
    Device(const QString& deviceID, const SyncKey& key, ManualExecutor& executor,
           std::shared_ptr<ManualClock> clock, CloudDatabase& cloud)
        : m_clock(std::move(clock)), m_cloud(cloud), m_executor(executor),
          queue(executor, "sync-" + deviceID.toStdString())
    {
        EXPECT_TRUE(m_folder.isValid());
        auto opened = TulvoDatabase::makePool(m_folder.filePath(QStringLiteral("Tulvo.sqlite")));
        EXPECT_TRUE(opened.has_value());
        pool = *opened;
        EXPECT_TRUE(Migrations::migrate(*pool).has_value());
        auto attachmentStore = AttachmentStore::open(attachmentsPath());
        EXPECT_TRUE(attachmentStore.has_value());
        store = std::make_unique<ClipStoreSQLite>(pool, m_clock, m_folder.filePath(QStringLiteral("thumbs")),
                                                  *attachmentStore);
        folders = std::make_unique<StoreSnippetFolderSync>(*store);
        aux.localDevice = {deviceID, QStringLiteral("Machine ") + deviceID, QStringLiteral("1.0"), 0};
        SyncChangeHandler::Callbacks callbacks;
        callbacks.onError = [this](const QString& text) { log.errors.push_back(text); };
        callbacks.onNotice = [this](const QString& text) { log.notices.push_back(text); };
        callbacks.onRemoteChangesApplied = [this](const SyncApplyReport& report) {
            log.applied.push_back(report);
        };
        callbacks.onStopRequested = [this](const QString& reason) { log.stopReasons.push_back(reason); };
        callbacks.onDeleteAssets = [this](const std::vector<QString>& names) {
            log.deletedAssets.push_back(names);
        };
        callbacks.onSynced = [this](TimePoint) { ++log.syncedCount; };
        callbacks.onUploadAssets = [this] { ++log.uploads; };
        callbacks.onPrefetchAssets = [this] { ++log.prefetches; };
        handler = std::make_unique<SyncChangeHandler>(
            SyncChangeHandler::Deps{*store, *folders, aux, *m_clock, key, deviceID, std::move(callbacks)});
        makeDriver({});
    }

    ~Device()
    {
        dropDriver();
        handler.reset();
        folders.reset();
        store.reset();
        pool.reset();
    }

    // A new driver from `state`, as the engine makes one at start.
    void makeDriver(SyncDriverState state)
    {
        dropDriver();
        driver = std::make_unique<SyncDriver>(queue, *m_clock, m_cloud, *handler, std::move(state));
        onQueue([this] { handler->attach(driver.get()); });
    }

    // The driver as the engine would make it again from what it stored.
    void restartFromStoredState()
    {
        const auto stored = store->syncMeta(SyncChangeHandler::engineStateKey.toString());
        ASSERT_TRUE(stored.has_value());
        ASSERT_TRUE(stored->has_value()) << "no state was stored";
        const SyncDriverStateReading read = SyncDriverState::fromJson(QString::fromUtf8(**stored));
        ASSERT_FALSE(read.damaged()) << read.problem->toStdString();
        makeDriver(read.state);
    }

    void dropDriver()
    {
        if (!driver) return;
        onQueue([this] { handler->attach(nullptr); });
        driver.reset();
    }

    // Runs `work` on the sync queue, now.
    void onQueue(std::function<void()> work)
    {
        bool done = false;
        queue.async([&] {
            work();
            done = true;
        });
        while (!done && m_executor.runNext()) {
        }
        EXPECT_TRUE(done);
    }

    // The engine's reaction to a change in the history: what waits becomes pending.
    void queueChanges()
    {
        onQueue([this] {
            handler->queuePendingChanges();
            handler->queueSnippetFolderChanges();
        });
    }

    std::vector<PendingRecordZoneChange> pending()
    {
        std::vector<PendingRecordZoneChange> changes;
        onQueue([&] { changes = driver->state().pendingRecordZoneChanges(); });
        return changes;
    }

    std::int64_t ingestText(const QString& text)
    {
        auto stored = store->ingest(testing::ClipBuilder::text(text).capturedAt(m_clock->now()));
        EXPECT_TRUE(stored.has_value());
        return stored ? stored->id : 0;
    }

    // The id of the clip whose record is `syncUUID`; 0 for none.
    std::int64_t idOf(const QString& syncUUID) const
    {
        const auto value = scalar("SELECT id FROM clip_item WHERE sync_uuid = ?", {syncUUID});
        return value ? std::get<std::int64_t>(*value) : 0;
    }
    std::optional<QString> syncUUIDOf(std::int64_t id) const
    {
        const auto value = scalar("SELECT sync_uuid FROM clip_item WHERE id = ?", {id});
        if (!value) return std::nullopt;
        return std::get<QString>(*value);
    }
    std::int64_t countOf(std::string_view sql, const db::Arguments& arguments = {}) const
    {
        const auto value = scalar(sql, arguments);
        return value ? std::get<std::int64_t>(*value) : 0;
    }
    std::optional<db::Value> scalar(std::string_view sql, const db::Arguments& arguments = {}) const
    {
        auto rows =
            pool->read<std::vector<db::Row>>([&](db::Connection& c) { return c.fetchAll(sql, arguments); });
        EXPECT_TRUE(rows.has_value());
        if (!rows || rows->empty() || rows->front().isNull(0)) return std::nullopt;
        return rows->front().value(0);
    }
    void exec(std::string_view sql, const db::Arguments& arguments = {})
    {
        auto done = pool->write<void>([&](db::Connection& c) { return c.execute(sql, arguments); });
        ASSERT_TRUE(done.has_value()) << done.error().description().toStdString();
    }
    // Whether the clip waits to be sent.
    bool dirty(std::int64_t id) const
    {
        return countOf("SELECT sync_state FROM clip_item WHERE id = ?", {id}) == 1;
    }
    QString attachmentsPath() const { return m_folder.filePath(QStringLiteral("attachments")); }

    std::shared_ptr<db::Pool> pool;
    std::unique_ptr<ClipStoreSQLite> store;
    std::unique_ptr<StoreSnippetFolderSync> folders;
    FakeSyncAuxRecordHandling aux;
    EngineLog log;
    std::unique_ptr<SyncChangeHandler> handler;

private:
    QTemporaryDir m_folder;
    std::shared_ptr<ManualClock> m_clock;
    CloudDatabase& m_cloud;
    ManualExecutor& m_executor;

public:
    SerialQueue queue;
    std::unique_ptr<SyncDriver> driver;
};

class SyncChangeHandlerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        a = makeDevice(QStringLiteral("device-a-id"));
        b = makeDevice(QStringLiteral("device-b-id"));
        ASSERT_TRUE(cloud.saveZone(kZone));
    }

    void TearDown() override
    {
        a.reset();
        b.reset();
        clock->close();
    }

    std::unique_ptr<Device> makeDevice(const QString& id)
    {
        return std::make_unique<Device>(id, key, executor, clock, cloud);
    }

    void run() { executor.runAll(); }
    // Lets the automatic send fall due and runs what it does.
    void runLater()
    {
        run();
        clock->advance(SyncDriver::kAutomaticSendDelaySeconds + 0.5);
        run();
    }

    void send(Device& device)
    {
        device.driver->sendChanges();
        run();
    }
    void fetch(Device& device)
    {
        device.driver->fetchChanges();
        run();
    }
    // Queues what waits on `device`, sends it, and lets the other device fetch it.
    void sync(Device& from, Device& to)
    {
        from.queueChanges();
        send(from);
        fetch(to);
    }

    SyncKey key = SyncKey::generate();
    ManualExecutor executor;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    InMemoryCloudDatabase cloud;
    std::unique_ptr<Device> a;
    std::unique_ptr<Device> b;
};

TEST_F(SyncChangeHandlerTest, AClipCopiedOnOneDeviceAppearsOnTheOther)
{
    const std::int64_t id = a->ingestText(QStringLiteral("copied on A"));
    sync(*a, *b);

    const auto name = a->syncUUIDOf(id);
    ASSERT_TRUE(name.has_value());
    EXPECT_FALSE(a->dirty(id)) << "the server confirmed the record";
    EXPECT_TRUE(a->pending().empty());
    ASSERT_TRUE(cloud.storedRecord(kZone, *name).has_value());
    EXPECT_FALSE(cloud.storedRecord(kZone, *name)->sealed.contains("copied on A")) << "values travel sealed";
    EXPECT_EQ(a->log.uploads, 1) << "a confirmed clip lets its original go up";
    EXPECT_EQ(a->log.syncedCount, 1);
    EXPECT_EQ(b->log.syncedCount, 1);

    const std::int64_t onB = b->idOf(*name);
    ASSERT_NE(onB, 0);
    auto item = b->store->item(onB);
    ASSERT_TRUE(item.has_value() && item->has_value());
    EXPECT_EQ((*item)->preview, QStringLiteral("copied on A"));
    auto representations = b->store->representations(onB);
    ASSERT_TRUE(representations.has_value());
    ASSERT_EQ(representations->size(), 1u);
    EXPECT_EQ(representations->front().data, QByteArray("copied on A"));
    EXPECT_FALSE(b->dirty(onB)) << "a clip as it came from the cloud has nothing to send";
    ASSERT_EQ(b->log.applied.size(), 1u);
    EXPECT_EQ(b->log.applied[0].inserted, 1);
    EXPECT_EQ(b->log.prefetches, 1);

    // B's next change of it goes out on top of the server's version, with no conflict.
    clock->advance(10);
    ASSERT_TRUE(b->store->setCustomTitle(onB, QStringLiteral("named on B")));
    sync(*b, *a);
    EXPECT_TRUE(b->log.errors.empty());
    EXPECT_FALSE(b->dirty(onB));
    EXPECT_TRUE(b->pending().empty()) << "a refused save would have been queued again";
    auto onA = a->store->item(id);
    ASSERT_TRUE(onA.has_value() && onA->has_value());
    EXPECT_EQ((*onA)->customTitle, QStringLiteral("named on B"));
}

TEST_F(SyncChangeHandlerTest, ATitleSetOnOneDeviceAndADeletionOnTheOtherBothSurvive)
{
    const std::int64_t onA = a->ingestText(QStringLiteral("shared clip"));
    sync(*a, *b);
    const QString name = a->syncUUIDOf(onA).value_or(QString());
    const std::int64_t onB = b->idOf(name);
    ASSERT_NE(onB, 0);

    clock->advance(10);
    ASSERT_TRUE(a->store->setCustomTitle(onA, QStringLiteral("kept title")));
    clock->advance(10);
    ASSERT_TRUE(b->store->softDelete({onB}));

    a->queueChanges();
    send(*a);
    // B's record is now stale: the server refuses it, B merges the server's version and sends again.
    b->queueChanges();
    send(*b);
    EXPECT_TRUE(b->log.errors.empty());
    runLater();
    fetch(*a);
    fetch(*b);

    for (Device* device : {a.get(), b.get()}) {
        const std::int64_t id = device->idOf(name);
        ASSERT_NE(id, 0);
        EXPECT_EQ(device->scalar("SELECT custom_title FROM clip_item WHERE id = ?", {id}),
                  std::optional<db::Value>(QStringLiteral("kept title")));
        EXPECT_TRUE(device->scalar("SELECT deleted_at FROM clip_item WHERE id = ?", {id}).has_value())
            << "the deletion holds on both";
        EXPECT_FALSE(device->dirty(id));
    }
}

TEST_F(SyncChangeHandlerTest, AnApplyFailureLosesNothing)
{
    a->ingestText(QStringLiteral("first"));
    a->ingestText(QStringLiteral("second"));
    a->queueChanges();
    send(*a);

    // B cannot write clips for now.
    b->exec(
        "CREATE TRIGGER refuse_clips BEFORE INSERT ON clip_item BEGIN SELECT RAISE(ABORT, 'refused'); END");
    fetch(*b);
    ASSERT_EQ(b->log.errors.size(), 1u);
    EXPECT_TRUE(b->log.errors[0].startsWith(QStringLiteral("apply-fetch: ")));
    EXPECT_EQ(b->countOf("SELECT COUNT(*) FROM clip_item"), 0);
    EXPECT_EQ(b->countOf("SELECT COUNT(*) FROM sync_ckrecord"), 0)
        << "no change tag of a clip that was not applied is kept";
    EXPECT_TRUE(b->log.applied.empty());
    EXPECT_EQ(b->log.syncedCount, 0) << "a page that did not apply is no sync";

    // Neither the next fetch nor a restart from the stored state skips the page.
    b->exec("DROP TRIGGER refuse_clips");
    b->restartFromStoredState();
    fetch(*b);
    EXPECT_EQ(b->countOf("SELECT COUNT(*) FROM clip_item WHERE deleted_at IS NULL"), 2);
    EXPECT_EQ(b->countOf("SELECT COUNT(*) FROM sync_ckrecord"), 2);
    ASSERT_EQ(b->log.applied.size(), 1u);
    EXPECT_EQ(b->log.applied[0].inserted, 2);
}

TEST_F(SyncChangeHandlerTest, AnUnreadableAttachmentLeavesOnlyItsRepresentationOut)
{
    // Larger than the store keeps in the row: kept as an attachment file.
    const QByteArray big(ClipStoreSQLite::inlineLimit + 1000, 'x');
    auto damaged = a->store->ingest(testing::ClipBuilder::text(QStringLiteral("with attachment"))
                                        .representation(QStringLiteral("public.html"), big)
                                        .capturedAt(clock->now()));
    ASSERT_TRUE(damaged.has_value());
    auto whole =
        a->store->ingest(testing::ClipBuilder::text(QStringLiteral("plain"))
                             .representation(QStringLiteral("public.html"), QByteArray(big.size(), 'y'))
                             .capturedAt(clock->now()));
    ASSERT_TRUE(whole.has_value());
    const std::int64_t intact = whole->id;
    const auto file = a->scalar("SELECT file_path FROM clip_rep WHERE item_id = ? AND file_path IS NOT NULL",
                                {damaged->id});
    ASSERT_TRUE(file.has_value());
    ASSERT_TRUE(QFile::remove(QDir(a->attachmentsPath()).filePath(std::get<QString>(*file))));

    sync(*a, *b);

    EXPECT_TRUE(a->log.errors.empty());
    EXPECT_FALSE(a->dirty(intact));
    EXPECT_FALSE(a->dirty(damaged->id)) << "the clip went, without the part that could not be read";
    const auto record = cloud.storedRecord(kZone, a->syncUUIDOf(damaged->id).value_or(QString()));
    ASSERT_TRUE(record.has_value());
    const auto snapshot = RecordMapper::snapshot(*record, key);
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_FALSE(snapshot->contentComplete);
    ASSERT_EQ(snapshot->reps.size(), 1u);
    EXPECT_EQ(snapshot->reps[0].data, QByteArray("with attachment"));
    const auto intactRecord = cloud.storedRecord(kZone, a->syncUUIDOf(intact).value_or(QString()));
    ASSERT_TRUE(intactRecord.has_value());
    const auto intactSnapshot = RecordMapper::snapshot(*intactRecord, key);
    ASSERT_TRUE(intactSnapshot.has_value());
    EXPECT_TRUE(intactSnapshot->contentComplete);
    EXPECT_EQ(intactSnapshot->reps.size(), 2u) << "the other clip's attachment travels";
    EXPECT_EQ(b->countOf("SELECT COUNT(*) FROM clip_item"), 2);
    EXPECT_EQ(b->countOf("SELECT COUNT(*) FROM clip_rep WHERE uti = 'public.html'"), 1);
}

TEST_F(SyncChangeHandlerTest, SnippetFoldersCategoriesAndThePolicyFollow)
{
    auto folder = a->store->createSnippetFolder(QStringLiteral("Replies"));
    ASSERT_TRUE(folder.has_value());
    a->aux.categories[QStringLiteral("work")] = {QStringLiteral("work"), QStringLiteral("Work"),
                                                 QStringLiteral("briefcase"), QStringLiteral("blue"), 5};
    a->aux.policy = SyncedPolicy{QStringLiteral("30"), QStringLiteral("500"), 7};
    a->onQueue([&] {
        a->driver->addPendingRecordZoneChanges(
            {PendingRecordZoneChange::save(kZone, QStringLiteral("category-work")),
             PendingRecordZoneChange::save(kZone, QStringLiteral("global-policy")),
             PendingRecordZoneChange::save(kZone, QStringLiteral("device-device-a-id"))});
    });
    sync(*a, *b);

    EXPECT_TRUE(a->pending().empty());
    auto onB = b->store->snippetFolder(folder->id);
    ASSERT_TRUE(onB.has_value() && onB->has_value());
    EXPECT_EQ((*onB)->name, QStringLiteral("Replies"));
    EXPECT_EQ(b->aux.categories, a->aux.categories);
    EXPECT_EQ(b->aux.policy, a->aux.policy);
    ASSERT_EQ(b->aux.devices.count(QStringLiteral("device-a-id")), 1u);
    EXPECT_EQ(b->aux.devices[QStringLiteral("device-a-id")].name, QStringLiteral("Machine device-a-id"));
    EXPECT_EQ(a->aux.saved.size(), 3u);

    // Deleting the folder and the category on A deletes them on B.
    ASSERT_TRUE(a->store->deleteSnippetFolder(folder->id));
    a->aux.categories.clear();
    a->onQueue([&] {
        a->driver->addPendingRecordZoneChanges(
            {PendingRecordZoneChange::deletion(kZone, QStringLiteral("category-work"))});
    });
    sync(*a, *b);
    onB = b->store->snippetFolder(folder->id);
    ASSERT_TRUE(onB.has_value());
    EXPECT_FALSE(onB->has_value());
    EXPECT_EQ(b->aux.deletedCategoryIDs, std::vector<QString>{QStringLiteral("work")});
    EXPECT_TRUE(b->aux.categories.empty());
}

TEST_F(SyncChangeHandlerTest, AConflictingCategoryKeepsTheLaterCopyEverywhere)
{
    struct Case {
        const char* name;
        double editOnA;
        double editOnB; // B sends second and meets A's version on the server
        double kept;
    };
    const Case cases[] = {
        {"B's later edit wins and is sent again", 10, 20, 20},
        {"A's later edit stays and B takes it", 20, 10, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case on a cloud and devices of its own.
        InMemoryCloudDatabase caseCloud;
        a = std::make_unique<Device>(QStringLiteral("device-a-id"), key, executor, clock, caseCloud);
        b = std::make_unique<Device>(QStringLiteral("device-b-id"), key, executor, clock, caseCloud);
        ASSERT_TRUE(caseCloud.saveZone(kZone));
        const QString id = QStringLiteral("work");
        const PendingRecordZoneChange save =
            PendingRecordZoneChange::save(kZone, QStringLiteral("category-work"));
        a->aux.categories[id] = {id, QStringLiteral("Work"), QStringLiteral("folder"), std::nullopt, 1};
        a->onQueue([&] { a->driver->addPendingRecordZoneChanges({save}); });
        sync(*a, *b);
        ASSERT_EQ(b->aux.categories.count(id), 1u);

        a->aux.categories[id].name = QStringLiteral("Work on A");
        a->aux.categories[id].updatedAt = c.editOnA;
        b->aux.categories[id].name = QStringLiteral("Work on B");
        b->aux.categories[id].updatedAt = c.editOnB;
        a->onQueue([&] { a->driver->addPendingRecordZoneChanges({save}); });
        send(*a);
        b->onQueue([&] { b->driver->addPendingRecordZoneChanges({save}); });
        send(*b);
        ASSERT_EQ(b->aux.conflicts.size(), 1u);
        runLater();
        fetch(*a);
        fetch(*b);

        const auto stored = caseCloud.storedRecord(kZone, QStringLiteral("category-work"));
        ASSERT_TRUE(stored.has_value());
        const auto onServer = AuxRecordMapper::category(*stored, key);
        ASSERT_TRUE(onServer.has_value());
        EXPECT_EQ(onServer->updatedAt, c.kept);
        EXPECT_EQ(a->aux.categories[id], *onServer);
        EXPECT_EQ(b->aux.categories[id], *onServer);
        EXPECT_TRUE(b->pending().empty());
        EXPECT_TRUE(b->log.errors.empty());
        a.reset();
        b.reset();
    }
}

TEST_F(SyncChangeHandlerTest, AMissingZoneIsMadeAgainAndEverythingGoesOutAgain)
{
    auto folder = a->store->createSnippetFolder(QStringLiteral("Replies"));
    ASSERT_TRUE(folder.has_value());
    const std::int64_t before = a->ingestText(QStringLiteral("sent before the erase"));
    a->aux.policy = SyncedPolicy{QStringLiteral("30"), QStringLiteral("500"), 7};
    a->onQueue([&] {
        a->driver->addPendingRecordZoneChanges(
            {PendingRecordZoneChange::save(kZone, QStringLiteral("global-policy"))});
    });
    a->queueChanges();
    send(*a);
    ASSERT_FALSE(a->dirty(before));

    // Another device erased the cloud; this one changes something and sends.
    ASSERT_TRUE(cloud.deleteZone(kZone));
    ASSERT_TRUE(a->store->setCustomTitle(before, QStringLiteral("renamed")));
    const std::int64_t after = a->ingestText(QStringLiteral("copied after the erase"));
    a->onQueue([&] {
        a->driver->addPendingRecordZoneChanges(
            {PendingRecordZoneChange::save(kZone, QStringLiteral("global-policy"))});
    });
    a->queueChanges();
    send(*a);
    EXPECT_TRUE(cloud.zoneNames().empty()) << "the zone is made in the next send";
    runLater();
    runLater();

    EXPECT_EQ(cloud.zoneNames(), std::vector<QString>{kZone});
    for (const std::int64_t id : {before, after}) {
        EXPECT_FALSE(a->dirty(id));
        EXPECT_TRUE(cloud.storedRecord(kZone, a->syncUUIDOf(id).value_or(QString())).has_value());
    }
    EXPECT_TRUE(cloud.storedRecord(kZone, QStringLiteral("snippetfolder-") + folder->id).has_value())
        << "folders are sent again as new records";
    EXPECT_TRUE(cloud.storedRecord(kZone, QStringLiteral("global-policy")).has_value());
    EXPECT_TRUE(a->pending().empty());
    EXPECT_TRUE(a->log.errors.empty());

    fetch(*b);
    EXPECT_EQ(b->countOf("SELECT COUNT(*) FROM clip_item"), 2);
    EXPECT_EQ(b->aux.policy, a->aux.policy);
}

TEST_F(SyncChangeHandlerTest, AFullQuotaIsReportedAndNotRetriedInALoop)
{
    cloud.setQuotaBytes(1);
    const std::int64_t id = a->ingestText(QStringLiteral("no room for this"));
    a->queueChanges();
    send(*a);
    EXPECT_EQ(a->log.errors, std::vector<QString>{QStringLiteral("quota-exceeded")});
    EXPECT_TRUE(a->dirty(id)) << "the clip still waits";

    const int requests = cloud.callCount(CloudCall::modifyRecords);
    runLater();
    clock->advance(3600);
    run();
    EXPECT_EQ(cloud.callCount(CloudCall::modifyRecords), requests);
    EXPECT_EQ(a->log.errors.size(), 1u);

    // With room again, the next round sends it.
    cloud.setQuotaBytes(InMemoryCloudDatabase::kDefaultQuotaBytes);
    a->queueChanges();
    send(*a);
    EXPECT_FALSE(a->dirty(id));
}

TEST_F(SyncChangeHandlerTest, AClipRecordTheServerLostGoesOutAsNew)
{
    const std::int64_t id = a->ingestText(QStringLiteral("lost on the server"));
    a->queueChanges();
    send(*a);
    const QString name = a->syncUUIDOf(id).value_or(QString());
    ASSERT_TRUE(cloud.modifyRecords({}, {{kZone, name}}, CloudSavePolicy::allKeys));

    ASSERT_TRUE(a->store->setCustomTitle(id, QStringLiteral("edited")));
    a->queueChanges();
    send(*a);
    EXPECT_FALSE(cloud.storedRecord(kZone, name).has_value());
    runLater();

    const auto stored = cloud.storedRecord(kZone, name);
    ASSERT_TRUE(stored.has_value());
    const auto snapshot = RecordMapper::snapshot(*stored, key);
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_EQ(snapshot->customTitle, QStringLiteral("edited"));
    EXPECT_FALSE(a->dirty(id));
    EXPECT_TRUE(a->log.errors.empty());
}

TEST_F(SyncChangeHandlerTest, PendingSavesWithoutDataAreDroppedExceptThePolicys)
{
    a->onQueue([&] {
        a->driver->addPendingRecordZoneChanges({
            PendingRecordZoneChange::save(kZone, QStringLiteral("11111111-1111-1111-1111-111111111111")),
            PendingRecordZoneChange::save(kZone, QStringLiteral("category-gone")),
            PendingRecordZoneChange::save(kZone, QStringLiteral("snippetfolder-gone")),
            PendingRecordZoneChange::save(kZone, QStringLiteral("device-another-device")),
            PendingRecordZoneChange::save(kZone, QStringLiteral("global-policy")),
            PendingRecordZoneChange::save(QStringLiteral("ClipAssets"), QStringLiteral("not-ours")),
            PendingRecordZoneChange::deletion(kZone, QStringLiteral("never-there")),
        });
    });
    send(*a);
    EXPECT_EQ(a->pending(), (std::vector<PendingRecordZoneChange>{
                                PendingRecordZoneChange::save(kZone, QStringLiteral("global-policy"))}))
        << "the policy's save waits for a policy";
    EXPECT_TRUE(a->log.errors.empty()) << "a deletion of a record the cloud never had is done";

    a->aux.policy = SyncedPolicy{QStringLiteral("7"), QStringLiteral("100"), 3};
    send(*a);
    EXPECT_TRUE(a->pending().empty());
    EXPECT_TRUE(cloud.storedRecord(kZone, QStringLiteral("global-policy")).has_value());
}

TEST_F(SyncChangeHandlerTest, AnAccountChangeStopsTheEngineAndForgetsTheState)
{
    const std::int64_t id = a->ingestText(QStringLiteral("before the switch"));
    a->queueChanges();
    fetch(*a);
    ASSERT_TRUE(a->store->syncMeta(SyncChangeHandler::engineStateKey.toString())->has_value());

    cloud.setIdentity({QStringLiteral("memory"), QStringLiteral("someone else")});
    fetch(*a);
    EXPECT_EQ(a->log.stopReasons, std::vector<QString>{QStringLiteral("account-change")});
    EXPECT_FALSE(a->store->syncMeta(SyncChangeHandler::engineStateKey.toString())->has_value())
        << "the state of the old account is not written back";

    // The engine starts again from a fresh state: the sign-in queues what waits, folders included.
    auto folder = a->store->createSnippetFolder(QStringLiteral("Replies"));
    ASSERT_TRUE(folder.has_value());
    a->makeDriver({});
    fetch(*a);
    const auto pending = a->pending();
    const QString name = a->syncUUIDOf(id).value_or(QString());
    EXPECT_NE(std::find(pending.begin(), pending.end(), PendingRecordZoneChange::save(kZone, name)),
              pending.end());
    EXPECT_NE(std::find(pending.begin(), pending.end(),
                        PendingRecordZoneChange::save(kZone, QStringLiteral("snippetfolder-") + folder->id)),
              pending.end());
    EXPECT_TRUE(a->store->syncMeta(SyncChangeHandler::engineStateKey.toString())->has_value());
}

TEST_F(SyncChangeHandlerTest, AConflictingFolderKeepsTheLaterCopyAndSendsItAgain)
{
    auto folder = a->store->createSnippetFolder(QStringLiteral("Replies"));
    ASSERT_TRUE(folder.has_value());
    sync(*a, *b);
    clock->advance(10);
    ASSERT_TRUE(a->store->renameSnippetFolder(folder->id, QStringLiteral("Renamed on A")));
    clock->advance(10);
    ASSERT_TRUE(b->store->renameSnippetFolder(folder->id, QStringLiteral("Renamed on B")));

    a->queueChanges();
    send(*a);
    b->queueChanges();
    send(*b);
    // B's copy is the later one: kept, and queued again on top of the server's version.
    EXPECT_EQ(b->pending(), (std::vector<PendingRecordZoneChange>{PendingRecordZoneChange::save(
                                kZone, QStringLiteral("snippetfolder-") + folder->id)}));
    runLater();
    fetch(*a);
    for (Device* device : {a.get(), b.get()}) {
        auto kept = device->store->snippetFolder(folder->id);
        ASSERT_TRUE(kept.has_value() && kept->has_value());
        EXPECT_EQ((*kept)->name, QStringLiteral("Renamed on B"));
    }
    EXPECT_TRUE(b->pending().empty());
}

TEST_F(SyncChangeHandlerTest, ADeletedRecordTakesItsClipAndOriginalEverywhere)
{
    const std::int64_t id = a->ingestText(QStringLiteral("to be deleted"));
    sync(*a, *b);
    const QString name = a->syncUUIDOf(id).value_or(QString());
    ASSERT_NE(b->idOf(name), 0);
    clock->advance(10);
    ASSERT_TRUE(a->store->softDelete({id}));
    sync(*a, *b);

    // Later A reclaims the tombstone: the record goes from the cloud, and the clip from B.
    clock->advance(100);
    ASSERT_TRUE(a->store->reclaimSyncTombstones(50).has_value());
    sync(*a, *b);
    EXPECT_FALSE(cloud.storedRecord(kZone, name).has_value());
    EXPECT_TRUE(a->store->pendingSyncDeletions()->empty());
    EXPECT_EQ(a->log.deletedAssets, std::vector<std::vector<QString>>{{name}});
    EXPECT_EQ(b->idOf(name), 0);
    EXPECT_EQ(b->countOf("SELECT COUNT(*) FROM clip_item"), 0);
    EXPECT_EQ(b->countOf("SELECT COUNT(*) FROM sync_ckrecord WHERE record_name = ?", {name}), 0);
}

TEST_F(SyncChangeHandlerTest, AClashingAbbreviationIsNoticedAndTheSettledSnippetSentBack)
{
    auto onA =
        a->store->addSnippet(testing::ClipBuilder::text(QStringLiteral("Best regards, A")), std::nullopt);
    ASSERT_TRUE(onA.has_value());
    ASSERT_TRUE(a->store->setTextExpansion(onA->id, QStringLiteral(";sig"), true));
    a->queueChanges();
    send(*a);
    ASSERT_FALSE(a->dirty(onA->id));
    ASSERT_TRUE(a->pending().empty());
    clock->advance(10);
    auto onB = b->store->addSnippet(testing::ClipBuilder::text(QStringLiteral("Cheers, B")), std::nullopt);
    ASSERT_TRUE(onB.has_value());
    ASSERT_TRUE(b->store->setTextExpansion(onB->id, QStringLiteral(";SIG"), true));
    b->queueChanges();
    send(*b);
    ASSERT_FALSE(b->dirty(onB->id));

    fetch(*a);
    EXPECT_EQ(a->log.notices, std::vector<QString>{QStringLiteral("abbreviation-conflict: ;SIG")});
    // One side no longer expands; that settlement goes out again, so B learns it too.
    EXPECT_EQ(a->countOf("SELECT COUNT(*) FROM clip_item WHERE snippet_expansion_enabled = 1"), 1);
    EXPECT_EQ(a->pending().size(), 1u);
    send(*a);
    fetch(*b);
    EXPECT_EQ(b->countOf("SELECT COUNT(*) FROM clip_item WHERE snippet_expansion_enabled = 1"), 1);
}

TEST_F(SyncChangeHandlerTest, MoreClipsThanOneReadHoldsAllGoOutInTurn)
{
    constexpr int kClips = SyncChangeHandler::snapshotLimit + 30;
    for (int i = 0; i < kClips; ++i) {
        a->ingestText(QStringLiteral("clip %1").arg(i));
        clock->setNow(clock->now() + 1);
    }
    a->queueChanges();
    EXPECT_EQ(a->pending().size(), std::size_t(SyncChangeHandler::snapshotLimit));
    send(*a);
    runLater();
    EXPECT_EQ(a->countOf("SELECT COUNT(*) FROM clip_item WHERE sync_state = 1"), 0);
    EXPECT_TRUE(a->pending().empty());
    fetch(*b);
    EXPECT_EQ(b->countOf("SELECT COUNT(*) FROM clip_item"), kClips);
    EXPECT_TRUE(a->log.errors.empty());
}

TEST_F(SyncChangeHandlerTest, DebugLinesAreWrittenOnlyWhenAskedForExactly)
{
    struct Case {
        const char* value;
        bool writes;
    };
    for (const Case& c : {Case{"1", true}, Case{"true", false}, Case{"01", false}}) {
        SCOPED_TRACE(c.value);
        qputenv("TULVO_SYNC_DEBUG", c.value);
        LogCapture capture(QStringLiteral("tulvo.sync.changes"));
        a->ingestText(QStringLiteral("secret words"));
        sync(*a, *b);
        const std::vector<QString> lines = capture.lines();
        qunsetenv("TULVO_SYNC_DEBUG");
        if (!c.writes) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        auto has = [&](const QString& line) {
            return std::find(lines.begin(), lines.end(), line) != lines.end();
        };
        EXPECT_TRUE(has(QStringLiteral("[TulvoSync] batch: pendingInScope=1 totalPending=1")));
        EXPECT_TRUE(
            has(QStringLiteral("[TulvoSync] sent: saved=1 confirmed=1 failedSaves=0 failedDeletes=0")));
        EXPECT_TRUE(has(QStringLiteral("[TulvoSync] fetched: clipMods=1 devices=0 dels=0")));
        EXPECT_TRUE(has(QStringLiteral("[TulvoSync] event: willFetchChanges pending=0")));
        for (const QString& line : lines)
            EXPECT_FALSE(line.contains(QStringLiteral("secret"))) << line.toStdString();
    }
}

TEST_F(SyncChangeHandlerTest, TheQueueLineCountsSavesAndDeletionsAndNamesTheFirstFive)
{
    // A record deletion waiting: a clip sent, deleted, and its tombstone reclaimed.
    const std::int64_t gone = a->ingestText(QStringLiteral("to be deleted"));
    sync(*a, *b);
    clock->advance(10);
    ASSERT_TRUE(a->store->softDelete({gone}));
    sync(*a, *b);
    clock->advance(100);
    ASSERT_TRUE(a->store->reclaimSyncTombstones(50).has_value());
    ASSERT_EQ(a->store->pendingSyncDeletions()->size(), 1u);
    for (int i = 0; i < 6; ++i) {
        clock->advance(1);
        a->ingestText(QStringLiteral("clip %1").arg(i));
    }
    const auto batch =
        a->store->pendingSyncBatch(SyncChangeHandler::snapshotLimit, QStringLiteral("device-a-id"));
    ASSERT_TRUE(batch.has_value());
    ASSERT_EQ(batch->size(), 6u);
    QStringList firstFive;
    for (std::size_t i = 0; i < 5; ++i)
        firstFive.append(u'"' + (*batch)[i].syncUUID + u'"');

    struct Case {
        const char* name;
        Device* device;
        QString line;
    };
    const Case cases[] = {
        {"six saves and a deletion", a.get(),
         QStringLiteral("[TulvoSync] queue: dirty=6 deletions=1 uuids=[%1]").arg(firstFive.join(u", "))},
        {"nothing waiting", b.get(), QStringLiteral("[TulvoSync] queue: dirty=0 deletions=0 uuids=[]")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qputenv("TULVO_SYNC_DEBUG", "1");
        LogCapture capture(QStringLiteral("tulvo.sync.changes"));
        c.device->queueChanges();
        const std::vector<QString> lines = capture.lines();
        qunsetenv("TULVO_SYNC_DEBUG");
        std::vector<QString> queueLines;
        std::ranges::copy_if(lines, std::back_inserter(queueLines),
                             [](const QString& line) { return line.contains(u"queue: "); });
        EXPECT_EQ(queueLines, std::vector<QString>{c.line});
    }
}

TEST(SyncChangeHandlerSystemFieldsTest, ARecordsAddressAndTagComeBackWithoutItsValues)
{
    const CloudRecord record{kZone,
                             QStringLiteral("ClipItem"),
                             QStringLiteral("NAME"),
                             QByteArray("\x01\x02tag"),
                             QJsonObject{{QStringLiteral("schemaVersion"), 1}},
                             QByteArray("sealed values")};
    const auto back =
        SyncChangeHandler::recordFromSystemFields(SyncChangeHandler::archivedSystemFields(record));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(
        *back,
        (CloudRecord{
            kZone, QStringLiteral("ClipItem"), QStringLiteral("NAME"), QByteArray("\x01\x02tag"), {}, {}}));
    for (const QByteArray& broken :
         {QByteArray(), QByteArray("not json"), QByteArray("[]"),
          QByteArray(R"({"zone":"z","recordType":"t","recordName":"n","changeTag":"@@"})"),
          QByteArray(R"({"zone":"z","recordType":"t","changeTag":""})")})
        EXPECT_FALSE(SyncChangeHandler::recordFromSystemFields(broken).has_value()) << broken.toStdString();
}

} // namespace changehandlertest
} // namespace tulvo

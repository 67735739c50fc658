// What every cloud database does, run over the in-memory one that the engine's tests use and over
// PostgreSQL, so that the two agree.

#include "PostgresTestServer.h"
#include "fakes/InMemoryCloudDatabase.h"
#include "platform/postgres/PostgresCloudDatabase.h"

#include <gtest/gtest.h>

#include <QJsonArray>

#include <set>

namespace tulvo_cloud_behaviour {

using namespace tulvo;
using tulvo::testing::PostgresTestServer;

const QString kZone = QStringLiteral("ClipHistory");
const QString kAssets = QStringLiteral("ClipAssets");

CloudRecord clip(const QString& name, QByteArray sealed = "sealed", QString zone = kZone)
{
    return CloudRecord{
        std::move(zone),  QStringLiteral("ClipItem"), name, {}, QJsonObject{{"schemaVersion", 1}},
        std::move(sealed)};
}

// Every byte value, so that no encoding step can drop or change one.
QByteArray allBytes(int repeat = 1)
{
    QByteArray bytes;
    for (int r = 0; r < repeat; ++r)
        for (int b = 0; b < 256; ++b)
            bytes.append(char(b));
    return bytes;
}

class MemoryBackend {
public:
    bool prepare() { return true; }
    CloudDatabase& database() { return m_db; }
    void setChangesPerFetch(int count) { m_db.setChangesPerFetch(count); }
    void setQuotaBytes(std::int64_t bytes) { m_db.setQuotaBytes(bytes); }
    void setAssetCapBytes(std::int64_t bytes) { m_db.setAssetCapBytes(bytes); }
    QString accountName() const { return QStringLiteral("tester"); }

private:
    InMemoryCloudDatabase m_db;
};

class PostgresBackend {
public:
    bool prepare()
    {
        auto& server = PostgresTestServer::instance();
        if (server.ensureStarted()) return false;
        auto database = server.freshDatabase();
        if (!database) {
            ADD_FAILURE() << database.error().toStdString();
            return false;
        }
        m_database = *database;
        setChangesPerFetch(kPostgresChangesPerFetch);
        return true;
    }
    CloudDatabase& database() { return *m_db; }
    void setChangesPerFetch(int count)
    {
        m_db = std::make_unique<PostgresCloudDatabase>(
            PostgresTestServer::instance().settings(m_database, QStringLiteral("alice")), count);
    }
    void setQuotaBytes(std::int64_t bytes) { setAccount("quota_bytes", bytes); }
    void setAssetCapBytes(std::int64_t bytes) { setAccount("asset_cap_bytes", bytes); }
    QString accountName() const { return QStringLiteral("alice"); }

private:
    void setAccount(const char* column, std::int64_t bytes)
    {
        auto done = PostgresTestServer::instance().cluster().sql(
            m_database, QByteArray("UPDATE tulvo_sync.accounts SET ") + column + " = " +
                            QByteArray::number(bytes) + " WHERE account = 'alice';");
        ASSERT_TRUE(done) << done.error().toStdString();
    }

    QString m_database;
    std::unique_ptr<PostgresCloudDatabase> m_db;
};

template <typename Backend> class CloudDatabaseBehaviourTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if constexpr (std::is_same_v<Backend, PostgresBackend>) {
            TULVO_REQUIRE_POSTGRES();
        }
        ASSERT_TRUE(backend.prepare());
        ASSERT_TRUE(db().saveZone(kZone));
    }

    CloudDatabase& db() { return backend.database(); }

    CloudRecord saved(const CloudRecord& record, CloudSavePolicy policy = CloudSavePolicy::allKeys)
    {
        auto results = db().modifyRecords({record}, {}, policy);
        EXPECT_TRUE(results) << (results ? "" : results.error().message.toStdString());
        if (!results || results->saves.size() != 1 || !results->saves[0].result) {
            ADD_FAILURE() << "the save of " << record.recordName.toStdString() << " failed";
            return record;
        }
        return *results->saves[0].result;
    }

    CloudResult<CloudRecord> saveOne(const CloudRecord& record, CloudSavePolicy policy)
    {
        auto results = db().modifyRecords({record}, {}, policy);
        if (!results) return std::unexpected(results.error());
        return results->saves.at(0).result;
    }

    // Every change after `token`, through as many fetches as the server needs.
    CloudZoneChanges allChanges(QByteArray token, int* fetches = nullptr)
    {
        CloudZoneChanges all;
        for (int round = 0; round < 100; ++round) {
            auto page = db().fetchZoneChanges(kZone, token);
            if (!page) {
                ADD_FAILURE() << page.error().message.toStdString();
                return all;
            }
            if (fetches) ++*fetches;
            all.modified.insert(all.modified.end(), page->modified.begin(), page->modified.end());
            all.deletions.insert(all.deletions.end(), page->deletions.begin(), page->deletions.end());
            token = all.newToken = page->newToken;
            if (!page->moreComing) return all;
        }
        ADD_FAILURE() << "the changes never ended";
        return all;
    }

    Backend backend;
};

using Backends = ::testing::Types<MemoryBackend, PostgresBackend>;
class BackendNames {
public:
    // GoogleTest looks this name up.
    // NOLINTNEXTLINE(readability-identifier-naming)
    template <typename T> static std::string GetName(int)
    {
        return std::is_same_v<T, MemoryBackend> ? "InMemory" : "Postgres";
    }
};
TYPED_TEST_SUITE(CloudDatabaseBehaviourTest, Backends, BackendNames);

TYPED_TEST(CloudDatabaseBehaviourTest, ZonesAreSavedOnceAndDeletedWithEverythingInThem)
{
    EXPECT_TRUE(this->db().saveZone(kZone)) << "saving a zone that exists changes nothing";
    this->saved(clip(QStringLiteral("A")));
    ASSERT_TRUE(this->db().saveZone(kAssets));
    ASSERT_TRUE(this->db().putAsset({kAssets, QStringLiteral("A")}, "bytes", {}, {}));

    ASSERT_TRUE(this->db().deleteZone(kZone));
    ASSERT_TRUE(this->db().deleteZone(kAssets));
    auto again = this->db().deleteZone(kZone);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().number(), 28);

    // Everything of a deleted zone answers 28, and a zone made again starts empty.
    EXPECT_EQ(this->db().fetchZoneChanges(kZone, {}).error().number(), 28);
    EXPECT_EQ(this->db().fetchRecord({kZone, QStringLiteral("A")}).error().number(), 28);
    EXPECT_EQ(this->db().getAsset({kAssets, QStringLiteral("A")}, {}, {}).error().number(), 28);
    EXPECT_EQ(this->db().putAsset({kAssets, QStringLiteral("A")}, "x", {}, {}).error().number(), 28);
    auto into = this->db().modifyRecords({clip(QStringLiteral("B"))}, {{kZone, QStringLiteral("A")}},
                                         CloudSavePolicy::allKeys);
    ASSERT_TRUE(into);
    EXPECT_EQ(into->saves.at(0).result.error().number(), 28);
    EXPECT_EQ(into->deletions.at(0).result.error().number(), 28);

    ASSERT_TRUE(this->db().saveZone(kZone));
    EXPECT_EQ(this->db().fetchRecord({kZone, QStringLiteral("A")}).error().number(), 11);
    auto fresh = this->db().fetchZoneChanges(kZone, {});
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(fresh->modified.empty());
    EXPECT_TRUE(fresh->deletions.empty());
}

TYPED_TEST(CloudDatabaseBehaviourTest, RecordValuesComeBackExactly)
{
    QJsonObject fields{{"schemaVersion", 1},
                       {"quoted", QStringLiteral("it's \"quoted\" \\ back\\slashed; DROP TABLE records; --")},
                       {"unicode", QStringLiteral("Grüße 👋 \u00e9")},
                       {"list", QJsonArray{1, QStringLiteral("two"), true}}};
    CloudRecord record{
        kZone,       QStringLiteral("Clip'Item\""), QStringLiteral("name with 'quote' and \\"), {}, fields,
        allBytes(40)};
    const CloudRecord stored = this->saved(record);
    EXPECT_FALSE(stored.changeTag.isEmpty());
    auto fetched = this->db().fetchRecord({kZone, record.recordName});
    ASSERT_TRUE(fetched) << fetched.error().message.toStdString();
    EXPECT_EQ(*fetched, stored);
    EXPECT_EQ(fetched->sealed, allBytes(40));
    EXPECT_EQ(fetched->plainFields, fields);

    auto missing = this->db().fetchRecord({kZone, QStringLiteral("nobody")});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().number(), 11);
}

TYPED_TEST(CloudDatabaseBehaviourTest, ConditionalSavesWriteOnlyOverTheVersionSeen)
{
    const auto ifUnchanged = CloudSavePolicy::ifServerRecordUnchanged;
    const CloudRecord first = this->saved(clip(QStringLiteral("A"), "v1"), ifUnchanged);

    // A second device creating the same record finds the first one's.
    auto created = this->saveOne(clip(QStringLiteral("A"), "other"), ifUnchanged);
    ASSERT_FALSE(created);
    EXPECT_EQ(created.error().number(), 14);
    EXPECT_EQ(created.error().serverRecord, first);

    CloudRecord edit = first;
    edit.sealed = "v2";
    const CloudRecord second = this->saved(edit, ifUnchanged);
    EXPECT_NE(second.changeTag, first.changeTag);

    // The stale version is refused and told the server's.
    CloudRecord stale = first;
    stale.sealed = "v3 from an old copy";
    auto refused = this->saveOne(stale, ifUnchanged);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().number(), 14);
    ASSERT_TRUE(refused.error().serverRecord);
    EXPECT_EQ(*refused.error().serverRecord, second);
    EXPECT_EQ(this->db().fetchRecord({kZone, QStringLiteral("A")})->sealed, "v2");

    // A tag the server never gave is stale too, and all keys writes whatever the server holds.
    CloudRecord forged = first;
    forged.changeTag = "it's \\ no tag";
    EXPECT_EQ(this->saveOne(forged, ifUnchanged).error().number(), 14);
    const CloudRecord overwritten = this->saved(stale, CloudSavePolicy::allKeys);
    EXPECT_EQ(this->db().fetchRecord({kZone, QStringLiteral("A")})->sealed, "v3 from an old copy");

    // A record deleted since is unknown to a conditional save.
    auto deleted = this->db().modifyRecords({}, {{kZone, QStringLiteral("A")}}, ifUnchanged);
    ASSERT_TRUE(deleted);
    ASSERT_TRUE(deleted->deletions.at(0).result);
    auto gone = this->saveOne(overwritten, ifUnchanged);
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error().number(), 11);
}

TYPED_TEST(CloudDatabaseBehaviourTest, EveryRecordOfARequestHasItsOwnResultInOrder)
{
    this->saved(clip(QStringLiteral("existing")));
    auto results =
        this->db().modifyRecords({clip(QStringLiteral("one")), clip(QStringLiteral("existing"), "conflict"),
                                  clip(QStringLiteral("three")), clip(QString()),
                                  clip(QStringLiteral("nul") + QChar(0) + QStringLiteral("inside"))},
                                 {{kZone, QStringLiteral("one")}, {kZone, QStringLiteral("never there")}},
                                 CloudSavePolicy::ifServerRecordUnchanged);
    ASSERT_TRUE(results);
    ASSERT_EQ(results->saves.size(), 5u);
    EXPECT_EQ(results->saves[0].recordName, QStringLiteral("one"));
    EXPECT_TRUE(results->saves[0].result);
    EXPECT_EQ(results->saves[1].result.error().number(), 14);
    EXPECT_TRUE(results->saves[2].result) << "a failed record does not stop the ones after it";
    EXPECT_EQ(results->saves[3].result.error().code, CloudErrorCode::invalidArguments);
    EXPECT_EQ(results->saves[4].result.error().code, CloudErrorCode::invalidArguments) << "a name with a NUL";
    ASSERT_EQ(results->deletions.size(), 2u);
    EXPECT_TRUE(results->deletions[0].result) << "deletions come after the saves of the same request";
    EXPECT_EQ(results->deletions[1].result.error().number(), 11);
    EXPECT_EQ(this->db().fetchRecord({kZone, QStringLiteral("one")}).error().number(), 11);
    EXPECT_TRUE(this->db().fetchRecord({kZone, QStringLiteral("three")}));
}

TYPED_TEST(CloudDatabaseBehaviourTest, ChangesSinceATokenShowEachRecordOnceAndDeletionsAsTombstones)
{
    const CloudRecord kept = this->saved(clip(QStringLiteral("kept")));
    this->saved(clip(QStringLiteral("doomed")));
    const CloudZoneChanges start = this->allChanges({});
    EXPECT_EQ(start.modified.size(), 2u);
    EXPECT_TRUE(start.deletions.empty());

    CloudRecord edited = kept;
    edited.sealed = "edited twice";
    this->saved(edited);
    const CloudRecord latest = this->saved(edited);
    CloudRecord brief = clip(QStringLiteral("brief"));
    brief.recordType = QStringLiteral("SyncCategory");
    this->saved(brief);
    ASSERT_TRUE(this->db().modifyRecords(
        {}, {{kZone, QStringLiteral("doomed")}, {kZone, QStringLiteral("brief")}}, CloudSavePolicy::allKeys));

    const CloudZoneChanges since = this->allChanges(start.newToken);
    ASSERT_EQ(since.modified.size(), 1u) << "a record changed twice is there once, as it is now";
    EXPECT_EQ(since.modified[0], latest);
    const std::vector<CloudDeletion> tombstones{{QStringLiteral("doomed"), QStringLiteral("ClipItem")},
                                                {QStringLiteral("brief"), QStringLiteral("SyncCategory")}};
    EXPECT_EQ(since.deletions, tombstones) << "created and deleted since the token: a deletion only";

    // Nothing new: the same token comes back, and a token is only moved by passing the new one.
    const CloudZoneChanges none = this->allChanges(since.newToken);
    EXPECT_TRUE(none.modified.empty());
    EXPECT_TRUE(none.deletions.empty());
    EXPECT_EQ(none.newToken, since.newToken);
    EXPECT_EQ(this->allChanges(start.newToken).deletions, tombstones) << "an uncommitted token fetches again";
}

TYPED_TEST(CloudDatabaseBehaviourTest, ChangesComeInPagesUntilNoMoreAreComing)
{
    this->backend.setChangesPerFetch(2);
    for (int i = 0; i < 5; ++i)
        this->saved(clip(QStringLiteral("r%1").arg(i)));
    auto first = this->db().fetchZoneChanges(kZone, {});
    ASSERT_TRUE(first);
    EXPECT_EQ(first->modified.size(), 2u);
    EXPECT_TRUE(first->moreComing);
    int fetches = 0;
    const CloudZoneChanges rest = this->allChanges(first->newToken, &fetches);
    EXPECT_EQ(fetches, 2);
    std::vector<QString> names;
    for (const CloudRecord& record : first->modified)
        names.push_back(record.recordName);
    for (const CloudRecord& record : rest.modified)
        names.push_back(record.recordName);
    const std::vector<QString> expected{"r0", "r1", "r2", "r3", "r4"};
    EXPECT_EQ(names, expected) << "oldest change first, none twice";
}

TYPED_TEST(CloudDatabaseBehaviourTest, TokensTheServerDidNotGiveAreExpired)
{
    this->saved(clip(QStringLiteral("A")));
    const QByteArray token = this->allChanges({}).newToken;
    for (const QByteArray& bad : {QByteArray("garbage"), QByteArray("-1"), QByteArray("1'; DROP TABLE x; --"),
                                  QByteArray::number(token.toLongLong() + 1000)}) {
        auto fetched = this->db().fetchZoneChanges(kZone, bad);
        ASSERT_FALSE(fetched) << bad.constData();
        EXPECT_EQ(fetched.error().number(), 21) << bad.constData();
    }
}

TYPED_TEST(CloudDatabaseBehaviourTest, AssetsMoveInChunksWithProgress)
{
    ASSERT_TRUE(this->db().saveZone(kAssets));
    const CloudAssetID id{kAssets, QStringLiteral("D2F0C3E4-0000-4000-8000-000000000001")};
    const QByteArray data = allBytes(10 * 1024 + 100); // 2.5 MiB and a little: three chunks
    std::vector<std::pair<std::int64_t, std::int64_t>> sent;
    ASSERT_TRUE(this->db().putAsset(
        id, data, [&](std::int64_t done, std::int64_t total) { sent.emplace_back(done, total); }, {}));
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent.back(), std::make_pair(std::int64_t(data.size()), std::int64_t(data.size())));
    EXPECT_LT(sent.front().first, sent.back().first);

    std::vector<std::int64_t> received;
    auto got =
        this->db().getAsset(id, [&](std::int64_t done, std::int64_t) { received.push_back(done); }, {});
    ASSERT_TRUE(got) << got.error().message.toStdString();
    EXPECT_EQ(*got, data);
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received.back(), data.size());

    ASSERT_TRUE(this->db().putAsset(id, "replaced", {}, {}));
    EXPECT_EQ(this->db().getAsset(id, {}, {}).value(), "replaced");
    ASSERT_TRUE(this->db().deleteAsset(id));
    EXPECT_EQ(this->db().getAsset(id, {}, {}).error().number(), 11);
    EXPECT_EQ(this->db().deleteAsset(id).error().number(), 11);
}

TYPED_TEST(CloudDatabaseBehaviourTest, AnAssetOverTheCapOrStoppedLeavesTheOldOne)
{
    ASSERT_TRUE(this->db().saveZone(kAssets));
    const CloudAssetID id{kAssets, QStringLiteral("A")};
    ASSERT_TRUE(this->db().putAsset(id, "old", {}, {}));
    this->backend.setAssetCapBytes(1536 * 1024);

    auto large = this->db().putAsset(id, QByteArray(2 << 20, 'x'), {}, {});
    ASSERT_FALSE(large);
    EXPECT_EQ(large.error().code, CloudErrorCode::limitExceeded);
    EXPECT_EQ(this->db().getAsset(id, {}, {}).value(), "old");

    std::stop_source stop;
    auto stopped = this->db().putAsset(
        id, QByteArray(1 << 20, 'y'), [&](std::int64_t, std::int64_t) { stop.request_stop(); },
        stop.get_token());
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error().code, CloudErrorCode::operationCancelled);
    EXPECT_EQ(this->db().getAsset(id, {}, {}).value(), "old") << "a stopped upload leaves no part behind";

    auto fetchStopped = this->db().getAsset(id, {}, stop.get_token());
    ASSERT_FALSE(fetchStopped);
    EXPECT_EQ(fetchStopped.error().code, CloudErrorCode::operationCancelled);
}

TYPED_TEST(CloudDatabaseBehaviourTest, TheQuotaRefusesGrowthButNotShrinking)
{
    ASSERT_TRUE(this->db().saveZone(kAssets));
    this->backend.setQuotaBytes(4000);
    const CloudRecord big = this->saved(clip(QStringLiteral("big"), QByteArray(2500, 'b')));
    auto over = this->db().modifyRecords({clip(QStringLiteral("more"), QByteArray(2500, 'm')),
                                          clip(QStringLiteral("small"), QByteArray(100, 's'))},
                                         {}, CloudSavePolicy::allKeys);
    ASSERT_TRUE(over);
    ASSERT_FALSE(over->saves[0].result);
    EXPECT_EQ(over->saves[0].result.error().number(), 25);
    EXPECT_TRUE(over->saves[1].result) << "what still fits is saved";
    EXPECT_EQ(this->db().fetchRecord({kZone, QStringLiteral("more")}).error().number(), 11);
    EXPECT_EQ(this->db()
                  .putAsset({kAssets, QStringLiteral("asset")}, QByteArray(2500, 'a'), {}, {})
                  .error()
                  .number(),
              25);

    CloudRecord shrunk = big;
    shrunk.sealed = "tiny";
    EXPECT_TRUE(this->saveOne(shrunk, CloudSavePolicy::allKeys)) << "a smaller version always fits";
    EXPECT_TRUE(this->saveOne(clip(QStringLiteral("more"), QByteArray(2500, 'm')), CloudSavePolicy::allKeys))
        << "the space freed is usable again";
}

TYPED_TEST(CloudDatabaseBehaviourTest, TheAccountIsNamed)
{
    auto identity = this->db().accountIdentity();
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->account, this->backend.accountName());
    EXPECT_FALSE(identity->server.isEmpty());
}

} // namespace tulvo_cloud_behaviour

// The PostgreSQL client as the application loads it: through its module, which answers as the client
// linked into the tests does, and without it, a clear "not available" in place of every answer.

#include "platform/postgres/PostgresClientModule.h"
#include "PostgresTestServer.h"
#include "core/ModuleLoader.h"
#include "syncdata/CloudDatabase.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>
#include <thread>

namespace tulvo_postgres_client_module {

using namespace tulvo;
using Outcome = PostgresServerProbeResult::Outcome;

std::shared_ptr<ModuleLoader> buildModules()
{
    return std::make_shared<ModuleLoader>(QStringLiteral(TULVO_MODULE_DIR));
}

TEST(PostgresClientModuleTest, TheModuleChecksAndConnectsAsTheLinkedClientDoes)
{
    TULVO_REQUIRE_POSTGRES();
    auto& server = tulvo::testing::PostgresTestServer::instance();
    auto synced = server.freshDatabase();
    ASSERT_TRUE(synced) << synced.error().toStdString();
    PostgresClientModule client(buildModules());
    ASSERT_TRUE(client.functions()) << client.functions().error().toStdString();

    const PostgresConnectionSettings alice = server.settings(*synced, QStringLiteral("alice"));
    EXPECT_EQ(client.probe(alice).outcome, Outcome::reachable) << client.probe(alice).message.toStdString();
    PostgresConnectionSettings wrong = alice;
    wrong.password = QStringLiteral("not-alices-password");
    EXPECT_EQ(client.probe(wrong).outcome, Outcome::authenticationFailed);

    // The module's cloud is a real one: what it saves, it reads back.
    const std::unique_ptr<CloudDatabase> cloud = client.openCloud(alice);
    ASSERT_NE(cloud, nullptr);
    const auto identity = cloud->accountIdentity();
    ASSERT_TRUE(identity) << identity.error().message.toStdString();
    EXPECT_EQ(identity->account, u"alice"_qs);
    const CloudAssetID asset{QStringLiteral("Assets"), QStringLiteral("A")};
    ASSERT_TRUE(cloud->saveZone(asset.zone));
    ASSERT_TRUE(cloud->putAsset(asset, "bytes", {}, {}));
    EXPECT_EQ(cloud->getAsset(asset, {}, {}), QByteArray("bytes"));
}

TEST(PostgresClientModuleTest, TheModulesListenerHearsTheAccountsOtherConnections)
{
    TULVO_REQUIRE_POSTGRES();
    auto& server = tulvo::testing::PostgresTestServer::instance();
    auto synced = server.freshDatabase();
    ASSERT_TRUE(synced) << synced.error().toStdString();
    PostgresClientModule client(buildModules());
    const PostgresConnectionSettings alice = server.settings(*synced, QStringLiteral("alice"));
    const std::unique_ptr<CloudDatabase> writer = client.openCloud(alice);
    ASSERT_TRUE(writer->saveZone(u"Clips"_qs));

    // It listens from its opening: a write made before anyone waits is told by the first wait.
    const std::unique_ptr<PostgresChangeListening> listener = client.openListener(alice);
    ASSERT_NE(listener, nullptr);
    CloudRecord record;
    record.zone = u"Clips"_qs;
    record.recordType = u"Clip"_qs;
    record.recordName = u"A"_qs;
    ASSERT_TRUE(writer->modifyRecords({record}, {}, CloudSavePolicy::allKeys));
    const auto heard = listener->waitForChanges({}, std::chrono::minutes(2));
    ASSERT_TRUE(heard) << heard.error().message.toStdString();
    EXPECT_EQ(*heard, std::vector<QString>{u"Clips"_qs});

    // A wait under way is woken by the next write, and by a stop request.
    CloudResult<std::vector<QString>> woken = std::vector<QString>{};
    std::jthread waiting([&] { woken = listener->waitForChanges({}, std::chrono::minutes(2)); });
    record.recordName = u"B"_qs;
    ASSERT_TRUE(writer->modifyRecords({record}, {}, CloudSavePolicy::allKeys));
    waiting.join();
    ASSERT_TRUE(woken) << woken.error().message.toStdString();
    EXPECT_EQ(*woken, std::vector<QString>{u"Clips"_qs});

    std::stop_source stop;
    waiting =
        std::jthread([&] { woken = listener->waitForChanges(stop.get_token(), std::chrono::minutes(10)); });
    stop.request_stop();
    waiting.join();
    ASSERT_FALSE(woken);
    EXPECT_EQ(woken.error().code, CloudErrorCode::operationCancelled);
}

TEST(PostgresClientModuleTest, WithoutTheModuleSyncSaysItIsNotAvailable)
{
    QTemporaryDir missing;
    QTemporaryDir broken;
    ASSERT_TRUE(missing.isValid() && broken.isValid());
    // A file that is no library at all, where the module would be.
    QFile notALibrary(broken.filePath(QStringLiteral("libtulvo-postgres.so")));
    ASSERT_TRUE(notALibrary.open(QIODevice::WriteOnly));
    notALibrary.write("not an ELF file");
    notALibrary.close();

    struct Case {
        const char* name;
        QString folder;
        QString because;
    };
    const std::vector<Case> cases{
        {"no module", missing.path(), QStringLiteral("not installed")},
        {"a module that does not load", broken.path(), QStringLiteral("cannot be loaded")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PostgresClientModule client(std::make_shared<ModuleLoader>(c.folder));
        ASSERT_FALSE(client.functions());
        const QString reason = client.functions().error();
        EXPECT_TRUE(reason.startsWith(u"sync is not available"_qs)) << reason.toStdString();
        EXPECT_TRUE(reason.contains(c.because)) << reason.toStdString();
        EXPECT_TRUE(reason.contains(c.folder)) << reason.toStdString();

        PostgresConnectionSettings settings;
        settings.host = QStringLiteral("/nowhere");
        settings.password = QStringLiteral("p4ssw0rd");
        const PostgresServerProbeResult checked = client.probe(settings);
        EXPECT_EQ(checked.outcome, Outcome::unreachable);
        EXPECT_EQ(checked.message, reason);
        // No listener: the other devices' changes come by polling alone.
        EXPECT_EQ(client.openListener(settings), nullptr);

        const std::unique_ptr<CloudDatabase> cloud = client.openCloud(settings);
        ASSERT_NE(cloud, nullptr);
        CloudError expected;
        expected.code = CloudErrorCode::serviceUnavailable;
        expected.message = reason;
        const CloudAssetID asset{QStringLiteral("Assets"), QStringLiteral("a")};
        const std::vector<std::pair<const char*, std::function<std::optional<CloudError>()>>> calls{
            {"saveZone", [&] { return cloud->saveZone(u"Clips"_qs).error(); }},
            {"deleteZone", [&] { return cloud->deleteZone(u"Clips"_qs).error(); }},
            {"modifyRecords", [&] { return cloud->modifyRecords({}, {}, CloudSavePolicy::allKeys).error(); }},
            {"fetchRecord",
             [&] {
                 return cloud->fetchRecord({u"Clips"_qs, u"r"_qs}).error();
             }},
            {"fetchZoneChanges", [&] { return cloud->fetchZoneChanges(u"Clips"_qs, {}).error(); }},
            {"putAsset", [&] { return cloud->putAsset(asset, "bytes", {}, {}).error(); }},
            {"getAsset", [&] { return cloud->getAsset(asset, {}, {}).error(); }},
            {"deleteAsset", [&] { return cloud->deleteAsset(asset).error(); }},
            {"accountIdentity", [&] { return cloud->accountIdentity().error(); }},
        };
        for (const auto& [call, run] : calls) {
            SCOPED_TRACE(call);
            EXPECT_EQ(run(), expected);
        }
    }
}

} // namespace tulvo_postgres_client_module

// The sync server as the desktop opens it through the PostgreSQL client module: the cloud and the
// listener for the account's other devices' changes, and what is left without the module.

#include "app/X11PlatformServices.h"
#include "core/ModuleLoader.h"
#include "fakes/ShippedLocalization.h"
#include "sync/CloudSyncEngine.h"
#include "sync/SyncServerIdentity.h"
#include "syncdata/CloudDatabase.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <memory>

namespace tulvo::sync_cloud_opening_test {

SyncServerSettings nowhere()
{
    SyncServerSettings server;
    server.host = QStringLiteral("/nonexistent-socket-folder");
    server.port = 5432;
    server.database = QStringLiteral("tulvo");
    server.user = QStringLiteral("alice");
    return server;
}

TEST(SyncCloudOpeningTest, WithTheModuleBothConnectionsAreOpenedAndAnUnreachableServerIsAnError)
{
    X11PlatformServices platform(::tulvo::testing::shippedLocalization(), QStringLiteral(":99"), nullptr,
                                 std::make_shared<ModuleLoader>(QStringLiteral(TULVO_MODULE_DIR)));
    ASSERT_NE(platform.openSyncCloud(nowhere(), QStringLiteral("pw")), nullptr);
    const std::unique_ptr<CloudChangeWaiting> changes =
        platform.openSyncChanges(nowhere(), QStringLiteral("pw"));
    ASSERT_NE(changes, nullptr);
    // No server there: the wait says so at once instead of waiting out its time.
    const auto waited = changes->waitForChanges({}, std::chrono::minutes(10));
    ASSERT_FALSE(waited);
    EXPECT_EQ(waited.error().code, CloudErrorCode::networkUnavailable)
        << waited.error().message.toStdString();
}

TEST(SyncCloudOpeningTest, WithoutTheModuleThereIsNoListenerAndTheCloudSaysWhy)
{
    QTemporaryDir noModules;
    ASSERT_TRUE(noModules.isValid());
    X11PlatformServices platform(::tulvo::testing::shippedLocalization(), QStringLiteral(":99"), nullptr,
                                 std::make_shared<ModuleLoader>(noModules.path()));
    EXPECT_EQ(platform.openSyncChanges(nowhere(), QStringLiteral("pw")), nullptr);
    const std::unique_ptr<CloudDatabase> cloud = platform.openSyncCloud(nowhere(), QStringLiteral("pw"));
    ASSERT_NE(cloud, nullptr);
    const auto identity = cloud->accountIdentity();
    ASSERT_FALSE(identity);
    EXPECT_EQ(identity.error().code, CloudErrorCode::serviceUnavailable);
    EXPECT_TRUE(identity.error().message.startsWith(u"sync is not available"))
        << identity.error().message.toStdString();
}

} // namespace tulvo::sync_cloud_opening_test

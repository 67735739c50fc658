// The application's own sync engine over the real application graph and an in-memory sync server:
// it runs on the server the settings name (and moves to another one without a restart), two
// computers' histories meet through the server sealed, a remote clip's original comes down through
// the panel's download, and the launch-time smoke test answers its one line.

#include "AppGraphFixture.h"
#include "AppModules.h"
#include "cloudsync/SyncSmokeTest.h"
#include "fakes/InMemoryCloudDatabase.h"
#include "panel/ClipSyncing.h"
#include "panel/ClipboardPanelViewModel.h"
#include "panel/PanelCommands.h"
#include "panel/SelectionRules.h"
#include "sync/SyncConfig.h"
#include "sync/SyncEngine.h"
#include "sync/SyncScheduler.h"
#include "sync/SyncServerIdentity.h"
#include "sync/SyncSettings.h"
#include "syncdata/SyncKey.h"
#include "syncsettings/SyncKeySetup.h"

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>

#include <algorithm>
#include <atomic>

namespace tulvo::testing {

namespace sync_engine_wiring_test {

const QString kHistoryZone = SyncConfig::historyZoneName.toString();
const QString kPassword = QStringLiteral("correct horse");

// A server as the sync page sets it.
void configureServer(SyncSettings& settings, const QString& database)
{
    settings.serverHost = QStringLiteral("sync.example.org");
    settings.serverDatabase = database;
    settings.serverUser = QStringLiteral("ada");
}

// A history's newest live clips.
std::vector<ClipItem> newestClips(ClipStoreSQLite& store)
{
    auto page = store.page(SearchQuery{}, std::nullopt, false, 100, std::nullopt);
    return page ? page->items : std::vector<ClipItem>{};
}

// Their texts.
std::vector<QString> previews(ClipStoreSQLite& store)
{
    std::vector<QString> texts;
    for (const ClipItem& item : newestClips(store))
        texts.push_back(item.preview);
    return texts;
}

bool contains(const std::vector<QString>& list, const QString& text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

// Every record of the history zone as the server holds it.
std::vector<CloudRecord> serverRecords(InMemoryCloudDatabase& cloud)
{
    auto changes = cloud.fetchZoneChanges(kHistoryZone, {});
    return changes ? changes->modified : std::vector<CloudRecord>{};
}

// How many clips' records the server holds.
std::size_t clipRecordCount(InMemoryCloudDatabase& cloud)
{
    const std::vector<CloudRecord> records = serverRecords(cloud);
    return std::size_t(std::count_if(records.begin(), records.end(), [](const CloudRecord& record) {
        return record.recordType == u"ClipItem";
    }));
}

QByteArray pngOf(QColor color)
{
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(color);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace sync_engine_wiring_test

using namespace sync_engine_wiring_test;

class SyncEngineWiringTest : public AppGraphTest {
protected:
    void SetUp() override
    {
        AppGraphTest::SetUp();
        platform->syncCloud = cloud;
    }

    void TearDown() override
    {
        other.reset();
        AppGraphTest::TearDown();
    }

    // The settings and keyring of a computer with sync on `database` (none: no server), its key the
    // account's.
    void prepare(UserDefaults& settingsFile, FakeSecretStore& keyring, const std::optional<QString>& database,
                 bool enabled = true)
    {
        SettingsStore settingsStore(settingsFile);
        GeneralSettings launch = settingsStore.load<GeneralSettings>();
        launch.showPanelAtStartup = false;
        settingsStore.save(launch);
        SyncSettings sync = settingsStore.load<SyncSettings>();
        sync.enabled = enabled;
        if (database) {
            configureServer(sync, *database);
            storeSecrets(keyring, SyncServerSettings::of(sync));
        }
        settingsStore.save(sync);
    }

    void storeSecrets(FakeSecretStore& keyring, const SyncServerSettings& server)
    {
        ASSERT_TRUE(keyring.write(server.passwordAccount(), kPassword));
        ASSERT_TRUE(keyring.write(server.keyAccount(), SyncKeySetup::encodedKey(accountKey)));
    }

    SyncEngine& engine() { return *syncEngineOf(*delegate); }

    // Until the engine runs (idle or at work); a failure says why it stopped.
    ::testing::AssertionResult runs(SyncEngine& syncEngine)
    {
        if (driveUntil([&] { return syncEngine.status().state != SyncEngine::State::stopped; }))
            return ::testing::AssertionSuccess();
        const SyncEngine::Status status = syncEngine.status();
        return ::testing::AssertionFailure() << "stopped: " << status.stopReason.toStdString() << " "
                                             << status.lastError.value_or(QString()).toStdString();
    }

    // The second computer: a history, settings and keyring of its own, on the same server, the same
    // clock and main queue.
    struct OtherComputer {
        QTemporaryDir folder;
        UserDefaults defaults{folder.filePath(u"config/settings.json"_qs)};
        std::shared_ptr<app_graph_test::FakePlatformServices> platform =
            std::make_shared<app_graph_test::FakePlatformServices>();
        std::shared_ptr<FakeNetworkReachability> network = std::make_shared<FakeNetworkReachability>();
        std::unique_ptr<AppDelegate> delegate;
        ClipStoreSQLite& store() { return *delegate->capture()->store(); }
    };

    OtherComputer& launchOther()
    {
        other = std::make_unique<OtherComputer>();
        other->platform->syncCloud = cloud;
        prepare(other->defaults, *other->platform->syncKeyring, QStringLiteral("tulvo"));
        AppDelegate::Environment environment;
        environment.defaults = &other->defaults;
        environment.dataFolder = other->folder.filePath(u"data/Tulvo"_qs);
        environment.platform = other->platform;
        environment.clock = clock;
        environment.mainQueue = queue;
        environment.syncNetwork = other->network;
        environment.loginItem = LaunchAtLoginController::Location{
            other->folder.filePath(u"autostart"_qs), u"app.tulvo"_qs, u"Tulvo"_qs, u"/usr/bin/tulvo"_qs};
        other->delegate = std::make_unique<AppDelegate>(environment, [](const QString&) {});
        other->delegate->applicationDidFinishLaunching();
        return *other;
    }

    std::shared_ptr<InMemoryCloudDatabase> cloud = std::make_shared<InMemoryCloudDatabase>();
    const SyncKey accountKey = SyncKey::generate();
    std::unique_ptr<OtherComputer> other;
};

TEST_F(SyncEngineWiringTest, TheEngineRunsOnTheServerTheSettingsNameAndMovesWithThemWithoutARestart)
{
    // No server yet: the cloud's engine is there (sync is offered) but stops for want of a server.
    prepare(defaults, *platform->syncKeyring, std::nullopt);
    launch();
    ASSERT_TRUE(engine().isAvailable());
    ASSERT_TRUE(driveUntil([&] { return engine().status().stopReason == u"no-server"; }))
        << engine().status().stopReason.toStdString();
    EXPECT_TRUE(platform->syncCloudLogins.empty());
    EXPECT_TRUE(delegate->commands().features().has(Feature::sync));

    // The sync page sets a server: the engine starts on it with the keyring's password.
    SyncSettings server = delegate->settingsService().current<SyncSettings>();
    configureServer(server, u"tulvo"_qs);
    storeSecrets(*platform->syncKeyring, SyncServerSettings::of(server));
    delegate->settingsService().update<SyncSettings>(
        [](SyncSettings& settings) { configureServer(settings, u"tulvo"_qs); });
    ASSERT_TRUE(runs(engine()));
    ASSERT_FALSE(platform->syncCloudLogins.empty());
    EXPECT_EQ(platform->syncCloudLogins.back(),
              std::make_pair(QStringLiteral("ada@sync.example.org/tulvo"), kPassword));

    // Another database while it runs: it stops and starts again there.
    SyncSettings moved = delegate->settingsService().current<SyncSettings>();
    configureServer(moved, u"elsewhere"_qs);
    storeSecrets(*platform->syncKeyring, SyncServerSettings::of(moved));
    delegate->settingsService().update<SyncSettings>(
        [](SyncSettings& settings) { configureServer(settings, u"elsewhere"_qs); });
    ASSERT_TRUE(driveUntil([&] {
        return platform->syncCloudLogins.back().first == u"ada@sync.example.org/elsewhere" &&
               engine().status().state != SyncEngine::State::stopped;
    })) << engine().status().stopReason.toStdString();

    // Turning sync off stops it; the server is not asked again.
    const std::size_t logins = platform->syncCloudLogins.size();
    delegate->settingsService().set(&SyncSettings::enabled, false);
    ASSERT_TRUE(driveUntil([&] { return engine().status().stopReason == u"gated-off"; }));
    EXPECT_EQ(platform->syncCloudLogins.size(), logins);
}

TEST_F(SyncEngineWiringTest, ACopyReachesTheOtherComputerSealedAndEditsOnEitherSideSurviveOnBoth)
{
    prepare(defaults, *platform->syncKeyring, QStringLiteral("tulvo"));
    launch();
    OtherComputer& desk = launchOther();
    ASSERT_TRUE(runs(engine()));
    ASSERT_TRUE(runs(*syncEngineOf(*desk.delegate)));

    const QString secret = QStringLiteral("the launch code is 0000");
    ASSERT_TRUE(copyIsRecorded(secret));
    ASSERT_TRUE(copyIsRecorded(QStringLiteral("to be deleted on the desk")));
    // Sent two seconds after the last change; the desk fetches when its panel opens.
    ASSERT_TRUE(driveUntil([&] { return clipRecordCount(*cloud) >= 2; }));
    syncEngineOf(*desk.delegate)->syncNow();
    ASSERT_TRUE(driveUntil([&] { return contains(previews(desk.store()), secret); }));

    // The server holds no clear text of the clip.
    for (const CloudRecord& record : serverRecords(*cloud)) {
        EXPECT_FALSE(record.sealed.contains(secret.toUtf8())) << record.recordName.toStdString();
        EXPECT_FALSE(QJsonDocument(record.plainFields).toJson().contains(secret.toUtf8()));
    }

    // The desk's panel lists it without a restart.
    ClipboardPanelViewModel* deskPanel = desk.delegate->makeViewModel();
    ASSERT_NE(deskPanel, nullptr);
    ASSERT_TRUE(driveUntil([&] {
        const auto& items = deskPanel->items();
        return std::any_of(items.begin(), items.end(),
                           [&](const ClipItem& item) { return item.preview == secret; });
    }));

    // A title set here and a deletion on the desk both reach the other computer and stay.
    auto idOf = [](ClipStoreSQLite& history, const QString& text) -> std::optional<ClipID> {
        for (const ClipItem& item : newestClips(history))
            if (item.preview == text) return item.id;
        return std::nullopt;
    };
    const std::optional<ClipID> titled = idOf(store(), secret);
    const std::optional<ClipID> doomed = idOf(desk.store(), u"to be deleted on the desk"_qs);
    ASSERT_TRUE(titled && doomed);
    ASSERT_TRUE(store().setCustomTitle(*titled, u"Launch"_qs));
    ASSERT_TRUE(desk.store().softDelete({*doomed}));
    auto titleOn = [&](ClipStoreSQLite& history) {
        for (const ClipItem& item : newestClips(history))
            if (item.preview == secret) return item.customTitle.value_or(QString());
        return QString();
    };
    ASSERT_TRUE(driveUntil([&] {
        engine().syncNow();
        syncEngineOf(*desk.delegate)->syncNow();
        return titleOn(desk.store()) == u"Launch" &&
               !contains(previews(store()), u"to be deleted on the desk"_qs);
    }));
    EXPECT_EQ(titleOn(store()), u"Launch"_qs);
    EXPECT_FALSE(contains(previews(desk.store()), u"to be deleted on the desk"_qs));
    EXPECT_TRUE(contains(previews(desk.store()), secret));
}

TEST_F(SyncEngineWiringTest, ARemoteImagesDownloadButtonBringsItsOriginalThroughTheEngine)
{
    prepare(defaults, *platform->syncKeyring, QStringLiteral("tulvo"));
    launch();
    OtherComputer& desk = launchOther();
    // The desk fetches no original by itself.
    desk.delegate->settingsService().set(&SyncSettings::assetPrefetchMB, 0);
    const QByteArray png = pngOf(Qt::darkMagenta);
    platform->pasteboard->setItems({{Representation{UTI::png, png}}});
    pollClipboard();
    ASSERT_TRUE(driveUntil([&] { return cloud->callCount(CloudCall::putAsset) > 0; }));
    // The desk fetches until the image's record says its original is in the cloud.
    std::optional<ClipID> remote;
    int turns = 0;
    ASSERT_TRUE(driveUntil([&] {
        if (turns++ % 50 == 0) syncEngineOf(*desk.delegate)->syncNow();
        for (const ClipItem& item : newestClips(desk.store()))
            if (item.kind == ClipKind::image) remote = item.id;
        if (!remote) return false;
        const auto availability = desk.store().remoteAvailability(*remote);
        return availability && *availability && (*availability)->assetState == 1;
    }));

    // The panel's sync says it can be downloaded, and its download brings the original here.
    ClipboardPanelViewModel* deskPanel = desk.delegate->makeViewModel();
    ASSERT_NE(deskPanel, nullptr);
    ClipSyncing* sync = deskPanel->services().sync.get();
    ASSERT_NE(sync, nullptr) << "the panel runs without sync";
    // Asked again after each no, until the sync queue has settled the fetches the test asked for.
    std::atomic<int> answer{-1}; // -1: waiting, 0: no, 1: yes
    bool asked = false;
    ASSERT_TRUE(driveUntil([&] {
        const int now = answer.load();
        if (now == 1) return true;
        if (!asked || now == 0) {
            asked = true;
            answer = -1;
            sync->canDownload(*remote, [&answer](bool can) { answer = can ? 1 : 0; });
        }
        return false;
    }));
    const int gets = cloud->callCount(CloudCall::getAsset);
    deskPanel->syncSituations().downloadRemoteOriginal(*remote);
    ASSERT_TRUE(driveUntil([&] { return !deskPanel->state().sync.syncDownloadingItemID; }));
    EXPECT_GT(cloud->callCount(CloudCall::getAsset), gets);
    const auto availability = desk.store().remoteAvailability(*remote);
    ASSERT_TRUE(availability && *availability);
    EXPECT_TRUE((*availability)->hasLocalContent);
}

TEST_F(SyncEngineWiringTest, ThePanelsUploadCommandSendsTheSelectedImagesOriginalNow)
{
    // Originals go up only when asked: none is small enough to go by itself.
    prepare(defaults, *platform->syncKeyring, QStringLiteral("tulvo"));
    settings_testing::storeRecord<SyncSettings>(
        defaults, [](SyncSettings& settings) { settings.imageAssetLimitMB = 0; });
    launch();
    ASSERT_TRUE(runs(engine()));
    platform->pasteboard->setItems({{Representation{UTI::png, pngOf(Qt::darkCyan)}}});
    pollClipboard();
    ASSERT_TRUE(driveUntil([&] { return clipRecordCount(*cloud) == 1; }));
    ASSERT_EQ(cloud->callCount(CloudCall::putAsset), 0) << "the original went up by itself";

    ClipboardPanelViewModel* panel = delegate->makeViewModel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(driveUntil([&] { return !panel->items().empty(); }));
    panel->selectionRules().clearMultiSelection();
    panel->selectionRules().setSelectedID(panel->items().front().id);
    const Command* upload = delegate->commands().find(panel_command::uploadOriginal);
    ASSERT_NE(upload, nullptr) << "the panel offers no upload";
    ASSERT_TRUE(upload->isEnabled());
    upload->run();
    ASSERT_TRUE(driveUntil([&] { return cloud->callCount(CloudCall::putAsset) > 0; }));
}

TEST_F(SyncEngineWiringTest, TheSmokeTestSealsARecordReadsItBackAndDeletesIt)
{
    const SyncKey key = SyncKey::generate();
    InMemoryCloudDatabase server;
    EXPECT_EQ(SyncSmokeTest::run(&server, key),
              QStringLiteral("OK: encrypted round-trip in zone ClipHistory (payload=\"hello from Tulvo\")"));
    EXPECT_FALSE(server.storedRecord(kHistoryZone, QString::fromUtf16(SyncSmokeTest::kRecordName)));
    EXPECT_EQ(server.callCount(CloudCall::modifyRecords), 2);

    struct Case {
        const char* name;
        bool withCloud;
        bool withKey;
        std::optional<CloudCall> failing;
        QString answerStart;
    };
    const CloudError refused{CloudErrorCode::notAuthenticated, QStringLiteral("login refused"), {}};
    const Case cases[] = {
        {"no server", false, true, {}, u"SKIP: "_qs},
        {"no key", true, false, {}, u"SKIP: "_qs},
        {"account refused", true, true, CloudCall::accountIdentity, u"FAIL: login refused"_qs},
        {"zone refused", true, true, CloudCall::saveZone, u"FAIL: login refused"_qs},
        {"save refused", true, true, CloudCall::modifyRecords, u"FAIL: login refused"_qs},
        {"read refused", true, true, CloudCall::fetchRecord, u"FAIL: login refused"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InMemoryCloudDatabase cloudCase;
        if (c.failing) cloudCase.failNext(*c.failing, refused);
        const QString answer = SyncSmokeTest::run(c.withCloud ? &cloudCase : nullptr,
                                                  c.withKey ? std::optional<SyncKey>(key) : std::nullopt);
        EXPECT_TRUE(answer.startsWith(c.answerStart)) << answer.toStdString();
        if (!c.withCloud || !c.withKey) {
            EXPECT_EQ(cloudCase.callCount(CloudCall::accountIdentity), 0);
        }
    }
}

} // namespace tulvo::testing

#pragma once

// The sync sub-page over fakes: the status model the test publishes, the application's requests,
// a hand-run background executor, an in-memory keyring and a server check that answers what the
// test sets.

#include "settingswindow/SettingsWindowFixture.h"

#include "fakes/FakeSecretStore.h"
#include "fakes/FakeSyncServerProbing.h"
#include "fakes/FakeSyncSettingsRequests.h"
#include "fakes/ManualExecutor.h"

#include "sync/SyncServerIdentity.h"
#include "sync/SyncSettings.h"
#include "sync/SyncStatusModel.h"
#include "syncsettings/SyncSettingsPage.h"

namespace tulvo {

class SyncSettingsFixture : public SettingsWindowFixture {
public:
    // Seconds since 1970 the clock starts at in these tests.
    static constexpr double kNow = 1'800'000'000;

protected:
    SyncSettingsFixture() { clock->setNow(kNow); }

    std::unique_ptr<ClipboardSyncSubPage> makePage(bool withCheck = true)
    {
        auto page = std::make_unique<ClipboardSyncSubPage>(SyncSettingsPageDeps{
            .settings = settings,
            .texts = *texts,
            .navigator = navigator,
            .mainQueue = mainQueue,
            .clock = clock,
            .languageCode = QStringLiteral("en"),
            .status = status,
            .requests = requests,
            .executor = executor,
            .secrets = secrets,
            .probing = withCheck ? probing : nullptr,
        });
        page->resize(640, 1100);
        page->show();
        return page;
    }

    // A complete server, sync that can run here, and `enabled` as the switch's setting.
    void setUpServer(bool enabled = true)
    {
        settings.update<SyncSettings>([enabled](SyncSettings& s) {
            s.serverHost = QStringLiteral("sync.example.org");
            s.serverPort = 5432;
            s.serverDatabase = QStringLiteral("tulvo");
            s.serverUser = QStringLiteral("ada");
            s.enabled = enabled;
        });
        status.setAvailability(SyncStatusModel::Availability::ok);
    }
    static SyncServerSettings exampleServer()
    {
        return {QStringLiteral("sync.example.org"), 5432, QStringLiteral("tulvo"), QStringLiteral("ada")};
    }

    void publish(SyncStatusModel::Status next) { status.setStatus(std::move(next)); }

    // Runs what the background and the main queue have waiting, until both are idle.
    void settle()
    {
        for (int round = 0; round < 10; ++round) {
            const int ran = executor->runAll();
            mainQueue->runPending();
            if (ran == 0 && executor->pending() == 0) break;
        }
    }

    QString localized(const char* key) const { return texts->string(QString::fromLatin1(key)); }

    SettingsNavigator navigator{mainQueue};
    SyncStatusModel status;
    FakeSyncSettingsRequests requests;
    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
    std::shared_ptr<FakeSecretStore> secrets = std::make_shared<FakeSecretStore>();
    std::shared_ptr<FakeSyncServerProbing> probing = std::make_shared<FakeSyncServerProbing>();
};

} // namespace tulvo

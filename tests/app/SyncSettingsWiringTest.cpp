// The sync sub-page of the clipboard settings over the real application graph with a sync engine
// that can run: the sync details list the history's own clips from the store, and the recovery
// code's copy stays out of the history.

#include "AppGraphFixture.h"
#include "AppModules.h"
#include "core/ByteCount.h"
#include "fakes/ShippedLocalization.h"
#include "panelsettings/SettingsClipboardPage.h"
#include "settingswindow/SettingsKit.h"
#include "settingswindow/SettingsRootView.h"
#include "settingswindow/SettingsWindowController.h"
#include "settingswindow/SettingsWindowModule.h"
#include "sync/SyncEngine.h"
#include "sync/SyncServerIdentity.h"
#include "sync/SyncSettings.h"
#include "syncdata/SyncItemSnapshot.h"
#include "syncdata/SyncKey.h"
#include "syncsettings/SyncDetailsSheet.h"
#include "syncsettings/SyncKeySetup.h"
#include "syncsettings/SyncSettingsPage.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace tulvo::testing {

namespace sync_settings_wiring_test {

const QString kThisDevice = QStringLiteral("11111111-1111-1111-1111-111111111111");
const QString kOtherDevice = QStringLiteral("99999999-9999-9999-9999-999999999999");

// An engine that can run and is running, with this device and one other registered.
class RunningSyncEngine final : public SyncEngine {
public:
    bool isAvailable() const override { return true; }
    void start() override {}
    void stop(const QString&) override {}
    void syncNow() override {}
    void configureAssets(std::int64_t, std::int64_t, std::int64_t) override {}
    void setOnPolicyChanged(std::function<void(SyncedPolicy)>) override {}
    void setOnCategoryChanged(std::function<void(SyncedCategory)>) override {}
    void setOnCategoryDeleted(std::function<void(QString)>) override {}
    void setOnAssetUploadProgress(std::function<void(std::int64_t, std::optional<double>)>) override {}
    void publishCategories(std::vector<SyncedCategory>) override {}
    void deleteCategory(const QString&) override {}
    void currentPolicy(std::function<void(std::optional<SyncedPolicy>)> done) override { done(std::nullopt); }
    void publishPolicy(const QString&, const QString&) override {}
    Status status() const override
    {
        Status status;
        status.state = State::running;
        return status;
    }
    QString currentDeviceID() const override { return kThisDevice; }
    void knownDevices(std::function<void(std::vector<SyncDeviceInfo>)> done) override
    {
        done({{kThisDevice, QStringLiteral("Desk"), QStringLiteral("1.0"), 0},
              {kOtherDevice, QStringLiteral("Studio"), QStringLiteral("1.0"), 0}});
    }
    void eraseCloudDataAndStop() override {}
    void forgetDevice(const QString&) override {}
};

// An image another device sent before its original was downloaded here.
SyncItemSnapshot remoteImage(TimePoint at)
{
    SyncItemSnapshot snapshot;
    snapshot.syncUUID = QStringLiteral("REMOTE-IMAGE");
    snapshot.kind = QStringLiteral("image");
    snapshot.subkind = QStringLiteral("none");
    snapshot.preview = QStringLiteral("Whiteboard");
    snapshot.contentHash = QStringLiteral("remote-image-hash");
    snapshot.byteSize = 4096;
    snapshot.createdAt = at;
    snapshot.updatedAt = at;
    snapshot.lastUsedAt = at;
    snapshot.originDevice = kOtherDevice;
    snapshot.assetKey = QByteArray(32, 'k');
    snapshot.assetState = SyncAssetState::uploaded;
    snapshot.assetByteSize = 4096;
    return snapshot;
}

} // namespace sync_settings_wiring_test

class SyncSettingsWiringTest : public AppGraphTest {
protected:
    // Launches with a sync engine that can run, a complete server and sync `enabled`.
    void launchWithSync(bool enabled)
    {
        SettingsStore settingsStore(defaults);
        SyncSettings settings = settingsStore.load<SyncSettings>();
        settings.serverHost = u"sync.example.org"_qs;
        settings.serverDatabase = u"tulvo"_qs;
        settings.serverUser = u"ada"_qs;
        settings.enabled = enabled;
        settingsStore.save(settings);
        // This computer has its key already when sync is on.
        if (enabled) {
            ASSERT_TRUE(platform->syncKeyring->write(SyncServerSettings::of(settings).keyAccount(),
                                                     SyncKeySetup::encodedKey(SyncKey::generate())));
        }

        syncEngine = std::make_shared<sync_settings_wiring_test::RunningSyncEngine>();
        launch();
        ASSERT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
    }

    ClipboardSyncSubPage* openSyncPage()
    {
        SettingsWindowController* window = moduleOf<SettingsWindowModule>(*delegate)->controller();
        if (!window) return nullptr;
        window->open(
            {SettingsSection::clipboard, ClipboardSubTab::sync, std::nullopt, std::nullopt, std::nullopt},
            nullptr);
        auto* page = qobject_cast<SettingsClipboardPage*>(window->root()->currentPage());
        return page ? qobject_cast<ClipboardSyncSubPage*>(page->content(ClipboardSubTab::sync)) : nullptr;
    }

    // Another application copies the file at `path`.
    void copyFile(const QString& path)
    {
        platform->pasteboard->setItems(
            {{Representation{UTI::fileURL, QUrl::fromLocalFile(path).toEncoded()}}});
        pollClipboard();
    }

    std::unique_ptr<LocalizationManager> texts = shippedLocalization();
};

// The details list the history's live clips from the store, most recently used first, with the
// other device's name, the file's size on disk and the download of an original kept elsewhere; the
// kind filter reads the store again.
TEST_F(SyncSettingsWiringTest, TheDetailsListTheHistorysClipsFromTheStore)
{
    launchWithSync(true);
    ASSERT_TRUE(copyIsRecorded(u"Meeting notes"_qs));
    clock->advance(5);
    const QString report = folder.filePath(u"report.pdf"_qs);
    {
        QFile file(report);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(3000, 'r'));
    }
    const std::int64_t before = clipCount();
    copyFile(report);
    ASSERT_EQ(clipCount(), before + 1);
    ASSERT_TRUE(store().applyRemoteChanges({sync_settings_wiring_test::remoteImage(clock->now() + 60)},
                                           sync_settings_wiring_test::kThisDevice));

    ClipboardSyncSubPage* page = openSyncPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->showsSyncControls());
    // The status names both devices before the list asks for their names.
    const QString twoDevices = texts->text(QStringLiteral("sync.devices.countLabel"), 2);
    ASSERT_TRUE(driveUntil([&] { return page->deviceCountText()->text() == twoDevices; }))
        << page->deviceCountText()->text().toStdString();
    ASSERT_TRUE(page->detailsButton()->isEnabled());
    page->detailsButton()->click();
    SyncDetailsSheet* sheet = nullptr;
    ASSERT_TRUE(driveUntil([&] {
        sheet = page->detailsSheet();
        return sheet && !sheet->isLoading();
    }));

    const std::vector<SyncStatusItem>& items = sheet->items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].kind, ClipKind::image);
    EXPECT_EQ(items[0].title, u"Whiteboard"_qs);
    EXPECT_FALSE(items[0].isLocalOrigin);
    EXPECT_EQ(items[0].originName, std::optional(u"Studio"_qs));
    EXPECT_EQ(items[0].record, SyncStatusItem::Record::synced);
    EXPECT_EQ(items[0].situation(), ClipSyncSituation::downloadable);
    EXPECT_EQ(items[0].byteSize, std::optional<std::int64_t>(4096));
    EXPECT_NE(sheet->rowAction(0), nullptr) << "the original kept elsewhere can be downloaded";
    EXPECT_EQ(items[1].kind, ClipKind::fileURL);
    EXPECT_TRUE(items[1].isLocalOrigin);
    EXPECT_EQ(items[1].record, SyncStatusItem::Record::neverUploaded);
    EXPECT_EQ(items[2].kind, ClipKind::text);
    EXPECT_EQ(items[2].title, u"Meeting notes"_qs);
    EXPECT_EQ(items[2].situation(), ClipSyncSituation::recordPending);

    // The file's size comes from the disk once the lookup answers.
    const QString fileSize = ByteCount::format(3000);
    EXPECT_TRUE(driveUntil([&] { return sheet->rowSubtitle(1).endsWith(fileSize); }))
        << sheet->rowSubtitle(1).toStdString();
    EXPECT_TRUE(sheet->rowSubtitle(0).contains(u"Studio"_qs)) << sheet->rowSubtitle(0).toStdString();

    QComboBox* picker = sheet->kindPicker();
    Q_EMIT picker->activated(picker->findData(int(ClipKind::text)));
    ASSERT_TRUE(driveUntil([&] { return !sheet->isLoading(); }));
    ASSERT_EQ(sheet->items().size(), 1u);
    EXPECT_EQ(sheet->items()[0].title, u"Meeting notes"_qs);
}

// The recovery code of a new key is copied concealed and as a momentary write of ours: other
// clipboard tools are told it is secret, and the history never records it, while the next copy of
// another application is recorded as always.
TEST_F(SyncSettingsWiringTest, TheRecoveryCodesCopyIsConcealedAndNotRecorded)
{
    launchWithSync(false);
    ClipboardSyncSubPage* page = openSyncPage();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->syncSwitch(), nullptr);
    page->syncSwitch()->click();
    SyncKeySetup* setup = nullptr;
    ASSERT_TRUE(driveUntil([&] {
        setup = page->keySetup();
        return setup && setup->isVisible();
    }));
    setup->firstDeviceButton()->click();
    const QString code = setup->shownCode();
    ASSERT_FALSE(code.isEmpty());
    ASSERT_NE(setup->copyButton(), nullptr) << "the application offers the concealed copy";

    const std::int64_t before = clipCount();
    const int changeBefore = platform->pasteboard->changeCount();
    setup->copyButton()->click();
    ASSERT_EQ(platform->pasteboard->changeCount(), changeBefore + 1);
    const auto items = platform->pasteboard->items();
    ASSERT_EQ(items.size(), 1u);
    const auto typed = [&](const QString& uti) {
        const auto found = std::ranges::find(items[0], uti, &Representation::uti);
        return found == items[0].end() ? std::optional<QByteArray>() : std::optional(found->data);
    };
    EXPECT_EQ(typed(UTI::plainText), std::optional(code.toUtf8()));
    EXPECT_TRUE(typed(UTI::concealed).has_value());
    EXPECT_TRUE(typed(UTI::transient).has_value());

    pollClipboard();
    EXPECT_EQ(clipCount(), before) << "the code is not in the history";
    // The monitor still records the copies that follow.
    ASSERT_TRUE(copyIsRecorded(u"after the code"_qs));
    EXPECT_EQ(clipCount(), before + 1) << "the code did not reach the history later either";
}

} // namespace tulvo::testing

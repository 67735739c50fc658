#include "SyncSettingsFixture.h"

#include "interfacesettings/LookSettings.h"
#include "panelsettings/RenderedLook.h"
#include "settingswindow/SettingsKit.h"
#include "syncsettings/SyncDetailsSheet.h"
#include "syncsettings/SyncKeySetup.h"
#include "syncsettings/SyncServerGroup.h"
#include "syncsettings/SyncSettingsPages.h"
#include "syncsettings/SyncedDevicesSheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

namespace tulvo {

namespace {

double syncOpacityOf(const QWidget* widget)
{
    const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(widget->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

SyncStatusModel::Status syncRunningStatus()
{
    SyncStatusModel::Status status;
    status.isRunning = true;
    status.lastSyncAt = SyncSettingsFixture::kNow - 120;
    status.syncedCount = 7;
    status.totalCount = 9;
    return status;
}

} // namespace

class SyncSettingsPageTest : public SyncSettingsFixture {};

TEST_F(SyncSettingsPageTest, TheSyncGroupShowsWhyItIsUnavailableUntilAServerIsSetAndSyncCanRun)
{
    struct Case {
        const char* name;
        bool server;
        SyncStatusModel::Availability availability;
        const char* textKey; // none: the full form
    };
    using A = SyncStatusModel::Availability;
    const Case cases[] = {
        {"no server, before the first evaluation", false, A::buildUnsupported, "sync.unavailable.noServer"},
        {"no server, engine ready", false, A::ok, "sync.unavailable.noServer"},
        {"server, no engine in this build", true, A::buildUnsupported, "sync.unavailable.build"},
        {"server, system too old", true, A::needsNewerSystem, "sync.unavailable.macos"},
        {"server and engine", true, A::ok, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.update<SyncSettings>([&c](SyncSettings& s) {
            s.serverHost = c.server ? QStringLiteral("sync.example.org") : QString();
            s.serverDatabase = c.server ? QStringLiteral("tulvo") : QString();
            s.serverUser = c.server ? QStringLiteral("ada") : QString();
        });
        status.setAvailability(c.availability);
        auto page = makePage();
        EXPECT_EQ(page->showsSyncControls(), c.textKey == nullptr);
        EXPECT_EQ(page->unavailableText(), c.textKey ? localized(c.textKey) : QString());
        EXPECT_EQ(page->syncSwitch() != nullptr, c.textKey == nullptr);
        // The server can always be set up, and the content limits are always listed.
        EXPECT_TRUE(page->serverGroup()->isVisible());
        EXPECT_TRUE(page->assetsGroup()->isVisible());
        EXPECT_EQ(page->syncGroup()->objectName(), QStringLiteral("historySync"));
    }
}

TEST_F(SyncSettingsPageTest, TheFormFollowsTheAvailabilityLive)
{
    settings.update<SyncSettings>([](SyncSettings& s) {
        s.serverHost = QStringLiteral("/run/postgresql");
        s.serverDatabase = QStringLiteral("tulvo");
        s.serverUser = QStringLiteral("ada");
    });
    auto page = makePage();
    EXPECT_FALSE(page->showsSyncControls());
    status.setAvailability(SyncStatusModel::Availability::ok);
    EXPECT_TRUE(page->showsSyncControls());
    ASSERT_NE(page->syncSwitch(), nullptr);
    // Clearing the server takes the controls away again.
    settings.set(&SyncSettings::serverHost, QString());
    EXPECT_FALSE(page->showsSyncControls());
    EXPECT_EQ(page->unavailableText(), localized("sync.unavailable.noServer"));
}

TEST_F(SyncSettingsPageTest, TheServerFormSaysHowToSetUpTheServerAndStaysPutWhileItIsTyped)
{
    status.setAvailability(SyncStatusModel::Availability::ok);
    auto page = makePage();
    SyncServerGroup* server = page->serverGroup();
    EXPECT_TRUE(server->setupNote()->isVisible());
    EXPECT_TRUE(server->setupNote()->text().contains(u"scripts/sync-server-setup -d tulvo add-account"));
    EXPECT_EQ(server->databaseField()->placeholderText(), QStringLiteral("tulvo"));
    EXPECT_TRUE(server->hostField()->placeholderText().contains(u"/var/run/postgresql"));

    // The last field that completes the server brings the whole sync form; the fields stay where
    // they are under the pointer.
    auto fieldsAt = [&] {
        QApplication::processEvents();
        return server->hostField()->mapTo(page.get(), QPoint(0, 0));
    };
    settings.update<SyncSettings>([](SyncSettings& s) {
        s.serverDatabase = QStringLiteral("tulvo");
        s.serverUser = QStringLiteral("ada");
    });
    const QPoint before = fieldsAt();
    ASSERT_FALSE(page->showsSyncControls());
    server->hostField()->setText(QStringLiteral("/var/run/postgresql"));
    Q_EMIT server->hostField()->editingFinished();
    ASSERT_TRUE(page->showsSyncControls());
    EXPECT_EQ(fieldsAt(), before);
    keep(page->grab().toImage(), QStringLiteral("sync-server-setup"));
}

TEST_F(SyncSettingsPageTest, WithSyncOffTheStatusAndLimitsAreDimmedAndHideUploadsAndErrors)
{
    setUpServer(false);
    SyncStatusModel::Status pending = syncRunningStatus();
    pending.pendingCount = 3;
    pending.lastError = QStringLiteral("network down");
    publish(pending);
    auto page = makePage();
    EXPECT_FALSE(page->statusBlock()->isEnabled());
    EXPECT_DOUBLE_EQ(syncOpacityOf(page->statusBlock()), ClipboardSyncSubPage::kDimmedOpacity);
    EXPECT_FALSE(page->assetsGroup()->isEnabled());
    EXPECT_DOUBLE_EQ(syncOpacityOf(page->assetsGroup()), ClipboardSyncSubPage::kDimmedOpacity);
    EXPECT_TRUE(page->eraseButton()->isVisible());
    EXPECT_FALSE(page->uploadRow()->isVisible());
    EXPECT_FALSE(page->errorRow()->isVisible());

    settings.set(&SyncSettings::enabled, true);
    EXPECT_TRUE(page->statusBlock()->isEnabled());
    EXPECT_DOUBLE_EQ(syncOpacityOf(page->statusBlock()), 1.0);
    EXPECT_TRUE(page->assetsGroup()->isEnabled());
    EXPECT_TRUE(page->uploadRow()->isVisible());
    EXPECT_TRUE(page->errorRow()->isVisible());
    EXPECT_EQ(page->errorText()->text(), QStringLiteral("network down"));
}

TEST_F(SyncSettingsPageTest, TheUploadRowNeedsPendingClipsAndATotal)
{
    setUpServer();
    auto page = makePage();
    struct Case {
        std::int64_t pending, synced, total;
        bool shown;
        int maximum;
    };
    const Case cases[] = {{3, 0, 0, false, 0}, {3, 0, 1, true, 1}, {0, 4, 5, false, 0}, {2, 8, 10, true, 10}};
    for (const Case& c : cases) {
        SyncStatusModel::Status next = syncRunningStatus();
        next.pendingCount = c.pending;
        next.syncedCount = c.synced;
        next.totalCount = c.total;
        publish(next);
        EXPECT_EQ(page->uploadRow()->isVisible(), c.shown) << c.pending << "/" << c.total;
        if (!c.shown) continue;
        EXPECT_EQ(page->uploadProgress()->maximum(), c.maximum);
        EXPECT_EQ(page->uploadProgress()->value(), int(c.synced));
        EXPECT_EQ(page->uploadText()->text(),
                  texts->text(QStringLiteral("sync.status.uploadingCount"), c.pending));
    }
}

TEST_F(SyncSettingsPageTest, ErrorsAreMadeFriendlyOnlyForQuotaAndUndecryptableOriginals)
{
    struct Case {
        const char* raw;
        const char* key; // none: shown as it is
    };
    const Case cases[] = {
        {"Account QUOTA exceeded", "sync.error.quota"},
        {"the quota is full", "sync.error.quota"},
        {"asset undecryptable", "sync.error.assetUndecryptable"},
        {"open: authenticationFailure", "sync.error.assetUndecryptable"},
        {"Undecryptable asset", nullptr},
        {"connection reset by peer", nullptr},
    };
    for (const Case& c : cases) {
        const QString raw = QString::fromLatin1(c.raw);
        EXPECT_EQ(friendlySyncError(raw, *texts), c.key ? localized(c.key) : raw) << c.raw;
    }
}

TEST_F(SyncSettingsPageTest, TheStatusRowShowsTheStateTheLastSyncAndTheCounts)
{
    setUpServer();
    SyncStatusModel::Status next = syncRunningStatus();
    next.devices = {{QStringLiteral("a"), QStringLiteral("Desk"), kNow - 10, true},
                    {QStringLiteral("b"), QStringLiteral("Desk"), kNow - 900, false},
                    {QStringLiteral("c"), QStringLiteral("Laptop"), kNow - 60, false}};
    publish(next);
    auto page = makePage();
    EXPECT_EQ(page->statusText()->text(), localized("sync.status.on"));
    EXPECT_TRUE(page->syncNowButton()->isEnabled());
    EXPECT_TRUE(page->syncNowButton()->isVisible());
    EXPECT_EQ(page->syncedCountText()->text(), texts->text(QStringLiteral("sync.status.syncedCount"), 7, 9));
    // Two names, so two computers.
    EXPECT_EQ(page->deviceCountText()->text(), texts->text(QStringLiteral("sync.devices.countLabel"), 2));
    // No usage known: no row.
    EXPECT_FALSE(page->usageRow()->isVisible());

    next.cloudByteEstimate = 2'500'000;
    publish(next);
    EXPECT_TRUE(page->usageRow()->isVisible());
    EXPECT_EQ(page->usageText()->text(),
              texts->text(QStringLiteral("sync.usage.estimate"), ByteCount::format(2'500'000)));

    // Not running: only "off", and no sync now, also with a last sync known.
    next.isRunning = false;
    publish(next);
    EXPECT_EQ(page->statusText()->text(), localized("sync.status.off"));
    EXPECT_FALSE(page->syncNowButton()->isEnabled());
    EXPECT_FALSE(page->findChild<QLabel*>(QStringLiteral("syncTimeText"))->isVisible());
}

TEST_F(SyncSettingsPageTest, SyncNowShowsSyncingUntilTheNextSyncOrFourSeconds)
{
    setUpServer();
    publish(syncRunningStatus());
    auto page = makePage();
    QPushButton* button = page->syncNowButton();
    button->click();
    EXPECT_EQ(requests.syncs, 1);
    EXPECT_TRUE(page->isSyncingNow());
    EXPECT_EQ(button->text(), localized("sync.action.syncing"));
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(page->syncingSpinner()->isVisible());

    clock->advance(ClipboardSyncSubPage::kSyncingNowSeconds - 0.5);
    EXPECT_TRUE(page->isSyncingNow());
    clock->advance(0.5);
    EXPECT_FALSE(page->isSyncingNow());
    EXPECT_EQ(button->text(), localized("sync.action.syncNow"));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(page->syncingSpinner()->isVisible());

    // A sync that ends early ends the display at once.
    button->click();
    SyncStatusModel::Status later = syncRunningStatus();
    later.lastSyncAt = kNow + 1;
    publish(later);
    EXPECT_FALSE(page->isSyncingNow());
    EXPECT_EQ(requests.syncs, 2);
}

TEST_F(SyncSettingsPageTest, ErasingAsksFirstAndCancellingCallsNothing)
{
    setUpServer();
    publish(syncRunningStatus());
    auto page = makePage();
    page->eraseButton()->click();
    ASSERT_NE(page->eraseAlert(), nullptr);
    EXPECT_EQ(page->eraseAlert()->text(), localized("sync.erase.confirm.title"));
    page->eraseCancelButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(requests.erasures, 0);
    EXPECT_EQ(page->eraseAlert(), nullptr);

    page->eraseButton()->click();
    ASSERT_NE(page->eraseAlert(), nullptr);
    page->eraseConfirmButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(requests.erasures, 1);
}

TEST_F(SyncSettingsPageTest, AnEraseThatCouldNotBeAskedForSaysWhy)
{
    setUpServer();
    publish(syncRunningStatus());
    auto page = makePage();
    const struct {
        OwnerCheck answer;
        const char* key; // none: nothing is said
    } cases[] = {
        {OwnerCheck::noAgent, "sync.erase.auth.noAgent"},
        {OwnerCheck::noAuthority, "sync.erase.auth.noAuthority"},
        {OwnerCheck::noChecker, "sync.erase.auth.noChecker"},
        {OwnerCheck::unknownAction, "sync.erase.auth.unknownAction"},
        {OwnerCheck::refused, nullptr},
        {OwnerCheck::confirmed, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key ? c.key : "nothing said");
        requests.eraseAnswer = c.answer;
        page->eraseButton()->click();
        ASSERT_NE(page->eraseAlert(), nullptr);
        page->eraseConfirmButton()->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(page->eraseNote()->isVisible(), c.key != nullptr);
        EXPECT_EQ(page->eraseNote()->text(), c.key ? localized(c.key) : QString());
    }
}

TEST_F(SyncSettingsPageTest, TheStatusIsRefreshedWhenShownAndEveryFiveSecondsOnlyWhileShown)
{
    setUpServer();
    auto page = makePage();
    EXPECT_EQ(requests.refreshes, 1);
    clock->advance(ClipboardSyncSubPage::kRefreshIntervalSeconds);
    EXPECT_EQ(requests.refreshes, 2);
    clock->advance(ClipboardSyncSubPage::kRefreshIntervalSeconds);
    EXPECT_EQ(requests.refreshes, 3);
    page->hide();
    clock->advance(ClipboardSyncSubPage::kRefreshIntervalSeconds * 3);
    EXPECT_EQ(requests.refreshes, 3);
    page->show();
    EXPECT_EQ(requests.refreshes, 4);
}

TEST_F(SyncSettingsPageTest, TheTimeSinceTheLastSyncMovesOnWhileTheStatusStaysTheSame)
{
    setUpServer();
    publish(syncRunningStatus());
    auto page = makePage();
    const QString shown = page->timeText()->text();
    ASSERT_FALSE(shown.isEmpty());
    for (int i = 0; i < 720; ++i)
        clock->advance(ClipboardSyncSubPage::kRefreshIntervalSeconds);
    EXPECT_NE(page->timeText()->text(), shown) << "an hour later";
}

TEST_F(SyncSettingsPageTest, TheLimitPickersShowTheStoredLimitAndWriteAChoice)
{
    setUpServer();
    auto page = makePage();
    auto labels = [](QComboBox* picker) {
        QStringList list;
        for (int i = 0; i < picker->count(); ++i)
            list << picker->itemText(i);
        return list;
    };
    EXPECT_EQ(labels(page->uploadLimitPicker()),
              (QStringList{localized("sync.assets.off"), QStringLiteral("5 MB"), QStringLiteral("20 MB"),
                           QStringLiteral("50 MB"), localized("sync.assets.unlimited")}));
    EXPECT_EQ(labels(page->prefetchPicker()),
              (QStringList{localized("sync.assets.prefetch.never"), QStringLiteral("\u2264 10 MB"),
                           localized("sync.assets.unlimited")}));
    // Defaults 20, 10 and 0.
    EXPECT_EQ(page->uploadLimitPicker()->currentIndex(), 2);
    EXPECT_EQ(page->prefetchPicker()->currentIndex(), 1);
    EXPECT_EQ(page->fileContentPicker()->currentIndex(), 0);

    Q_EMIT page->uploadLimitPicker()->activated(4);
    Q_EMIT page->fileContentPicker()->activated(2);
    EXPECT_EQ(settings.current<SyncSettings>().imageAssetLimitMB, 10000);
    EXPECT_EQ(settings.current<SyncSettings>().fileContentMB, 100);
    // A stored value that is no option selects none.
    settings.set(&SyncSettings::imageAssetLimitMB, 30);
    EXPECT_EQ(page->uploadLimitPicker()->currentIndex(), -1);
}

TEST_F(SyncSettingsPageTest, TheSheetsOpenFromTheirRows)
{
    setUpServer();
    publish(syncRunningStatus());
    auto page = makePage();
    page->detailsButton()->click();
    ASSERT_NE(page->detailsSheet(), nullptr);
    EXPECT_EQ(requests.loads.size(), 1u);
    page->detailsSheet()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(page->detailsSheet(), nullptr);
    page->devicesButton()->click();
    ASSERT_NE(page->devicesSheet(), nullptr);
}

TEST_F(SyncSettingsPageTest, TheSearchEntriesOfSyncLandOnGroupsOfThePageInBothForms)
{
    std::vector<SettingsTarget> targets;
    for (const SettingsPageContribution& page : syncSettingsPages([] { return true; }, {}))
        for (const SettingsSearchRow& row : page.searchRows)
            if (row.target.clipboardSubTab == ClipboardSubTab::sync) targets.push_back(row.target);
    ASSERT_GE(targets.size(), 8u);
    for (const bool available : {false, true}) {
        if (available) setUpServer();
        auto page = makePage();
        for (const SettingsTarget& target : targets) {
            ASSERT_TRUE(target.anchor.has_value());
            EXPECT_NE(page->group(*target.anchor), nullptr) << rawName(*target.anchor).toStdString();
        }
    }
}

// --- The sync key

TEST_F(SyncSettingsPageTest, SwitchingOnWithAStoredKeyTurnsSyncOnWithoutAsking)
{
    setUpServer(false);
    secrets->put(exampleServer().keyAccount(), SyncKeySetup::encodedKey(SyncKey::generate()));
    auto page = makePage();
    page->syncSwitch()->click();
    // Nothing is on before the keyring answered.
    EXPECT_FALSE(settings.current<SyncSettings>().enabled);
    settle();
    EXPECT_TRUE(settings.current<SyncSettings>().enabled);
    EXPECT_EQ(page->keySetup(), nullptr);
    EXPECT_TRUE(page->syncSwitch()->isChecked());

    page->syncSwitch()->click();
    EXPECT_FALSE(settings.current<SyncSettings>().enabled);
}

TEST_F(SyncSettingsPageTest, TheFirstDeviceMakesAKeyShowsItsCodeOnceAndStoresItAfterConfirmation)
{
    setUpServer(false);
    requests.offered = {SyncSettingsPart::copyRecoveryCode};
    auto page = makePage();
    page->syncSwitch()->click();
    settle();
    SyncKeySetup* setup = page->keySetup();
    ASSERT_NE(setup, nullptr);
    EXPECT_FALSE(settings.current<SyncSettings>().enabled);
    setup->firstDeviceButton()->click();
    ASSERT_EQ(setup->screen(), SyncKeySetup::Screen::newKey);
    const QString code = setup->shownCode();
    const auto parsed = SyncKey::fromRecoveryCode(code);
    ASSERT_TRUE(parsed.has_value());
    setup->copyButton()->click();
    EXPECT_EQ(requests.copied, std::vector<QString>{code});

    // Only once the code is saved.
    EXPECT_FALSE(setup->finishButton()->isEnabled());
    setup->savedConfirmation()->setChecked(true);
    ASSERT_TRUE(setup->finishButton()->isEnabled());
    setup->finishButton()->click();
    EXPECT_FALSE(settings.current<SyncSettings>().enabled);
    settle();
    const auto stored = secrets->item(exampleServer().keyAccount());
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(SyncKeySetup::decodedKey(*stored), parsed.value());
    EXPECT_TRUE(settings.current<SyncSettings>().enabled);
    // Neither the code nor the key reached the settings file.
    QFile file(folder.filePath(QStringLiteral("settings.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    EXPECT_FALSE(written.contains(stored->toLatin1()));
    EXPECT_FALSE(written.contains(code.left(9).toLatin1()));
}

TEST_F(SyncSettingsPageTest, AnotherDeviceRefusesAMistypedCodeAndTakesTheRightOne)
{
    setUpServer(false);
    auto page = makePage();
    page->syncSwitch()->click();
    settle();
    SyncKeySetup* setup = page->keySetup();
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->copyButton(), nullptr);
    setup->otherDeviceButton()->click();
    ASSERT_EQ(setup->screen(), SyncKeySetup::Screen::enterCode);

    const SyncKey key = SyncKey::generate();
    QString code = key.recoveryCode();
    // One digit changed: the checksum no longer matches.
    code[0] = code[0] == u'A' ? u'B' : u'A';
    struct Case {
        QString typed;
        const char* key;
    };
    const Case cases[] = {
        {code, "sync.key.error.checksum"},
        {QStringLiteral("ABCD-EFGH"), "sync.key.error.wrongLength"},
        {key.recoveryCode().replace(0, 1, u'!'), "sync.key.error.invalidCharacter"},
    };
    for (const Case& c : cases) {
        setup->codeField()->setText(c.typed);
        setup->useCodeButton()->click();
        EXPECT_EQ(setup->problemLine()->text(), localized(c.key)) << c.key;
        EXPECT_FALSE(setup->problemLine()->isHidden());
        EXPECT_EQ(executor->pending(), 0u);
    }
    EXPECT_EQ(secrets->writes(), 0);

    // Lower case and spaces are fine.
    setup->codeField()->setText(key.recoveryCode().toLower().replace(u'-', u' '));
    setup->useCodeButton()->click();
    settle();
    EXPECT_EQ(SyncKeySetup::decodedKey(secrets->item(exampleServer().keyAccount()).value_or(QString())), key);
    EXPECT_TRUE(settings.current<SyncSettings>().enabled);
}

TEST_F(SyncSettingsPageTest, AKeyringThatCannotStoreTheKeyLeavesSyncOffAndSaysSo)
{
    setUpServer(false);
    secrets->writeFailure = QStringLiteral("the keyring is locked");
    auto page = makePage();
    page->syncSwitch()->click();
    settle();
    SyncKeySetup* setup = page->keySetup();
    ASSERT_NE(setup, nullptr);
    setup->firstDeviceButton()->click();
    setup->savedConfirmation()->setChecked(true);
    setup->finishButton()->click();
    settle();
    EXPECT_FALSE(settings.current<SyncSettings>().enabled);
    EXPECT_EQ(page->keySetup(), setup);
    EXPECT_EQ(setup->problemLine()->text(),
              texts->text(QStringLiteral("sync.key.storeFailed"), QStringLiteral("the keyring is locked")));
    // Trying again once the keyring works.
    secrets->writeFailure.reset();
    setup->finishButton()->click();
    settle();
    EXPECT_TRUE(settings.current<SyncSettings>().enabled);
}

TEST_F(SyncSettingsPageTest, AKeySheetClosedEarlyStoresNothing)
{
    setUpServer(false);
    auto page = makePage();
    page->syncSwitch()->click();
    settle();
    ASSERT_NE(page->keySetup(), nullptr);
    page->keySetup()->firstDeviceButton()->click();
    page->keySetup()->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
    EXPECT_EQ(secrets->writes(), 0);
    EXPECT_FALSE(settings.current<SyncSettings>().enabled);
    EXPECT_FALSE(page->syncSwitch()->isChecked());
}

// The page drawn light and dark in both forms. With TULVO_RENDER_DIR set the pictures are kept.
TEST_F(SyncSettingsPageTest, ThePageIsDrawnInTheChosenAppearance)
{
    // The key sheet is drawn with its copy button, as the application offers it.
    requests.offered = {SyncSettingsPart::copyRecoveryCode};
    SettingsWindowController controller(deps());
    for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        settings.update<LookSettings>([mode](LookSettings& s) { s.appearanceMode = mode; });
        controller.show();
        const bool dark = mode == AppearanceMode::dark;
        status.setAvailability(SyncStatusModel::Availability::buildUnsupported);
        settings.update<SyncSettings>([](SyncSettings& s) { s.serverHost.clear(); });
        {
            auto page = makePage();
            page->setPalette(controller.window()->palette());
            page->setAutoFillBackground(true);
            grabInLook(*page, dark, QStringLiteral("syncPage-unavailable"));
        }
        setUpServer(true);
        SyncStatusModel::Status next = syncRunningStatus();
        next.pendingCount = 2;
        next.cloudByteEstimate = 48'000'000;
        next.lastError = QStringLiteral("The server's storage quota is exceeded");
        next.devices = {{QStringLiteral("a"), QStringLiteral("Desk"), kNow - 10, true}};
        publish(next);
        auto page = makePage();
        page->setPalette(controller.window()->palette());
        page->setAutoFillBackground(true);
        grabInLook(*page, dark, QStringLiteral("syncPage-running"));
        page->devicesButton()->click();
        ASSERT_NE(page->devicesSheet(), nullptr);
        grabInLook(*page->devicesSheet(), dark, QStringLiteral("syncDevicesSheet"));
        page->devicesSheet()->close();
        page->detailsButton()->click();
        ASSERT_NE(page->detailsSheet(), nullptr);
        SyncStatusItem text;
        text.id = 1;
        text.kind = ClipKind::text;
        text.title = QStringLiteral("Meeting notes");
        SyncStatusItem image;
        image.id = 2;
        image.kind = ClipKind::image;
        image.title = QStringLiteral("Screenshot");
        image.carriesAsset = true;
        image.record = SyncStatusItem::Record::pending;
        image.byteSize = 1'200'000;
        requests.answerLatest({text, image});
        grabInLook(*page->detailsSheet(), dark, QStringLiteral("syncDetailsSheet"));
        page->detailsSheet()->close();
        page->syncSwitch()->click(); // off
        page->syncSwitch()->click(); // on again: the key
        settle();
        ASSERT_NE(page->keySetup(), nullptr);
        page->keySetup()->firstDeviceButton()->click();
        grabInLook(*page->keySetup(), dark, QStringLiteral("syncKeySetup"));
        page->keySetup()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace tulvo

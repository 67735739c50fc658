#include "app/AppDelegate.h"

#include "AppModules.h"
#include "AppTestApplication.h"
#include "TestPrompts.h"
#include "app/TrayShell.h"
#include "app/X11PlatformServices.h"
#include "core/Clock.h"
#include "core/ModuleLoader.h"
#include "core/SearchQuery.h"
#include "core/UTI.h"
#include "diagnostics/LaunchDiagnostics.h"
#include "diagnostics/LaunchDiagnosticsTesting.h"
#include "fakes/FakeColorSchemeWatching.h"
#include "fakes/FakeCopySound.h"
#include "fakes/FakeInstalledApplications.h"
#include "fakes/FakeSyntheticEvents.h"
#include "fakes/ManualClock.h"
#include "fakes/SettingsRig.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/TemporaryHome.h"
#include "history/CaptureServices.h"
#include "history/ClipboardCaptureSettings.h"
#include "history/HistorySettings.h"
#include "history/HistoryUpkeep.h"
#include "hotkeys/HotkeyBinding.h"
#include "hotkeys/HotkeySettings.h"
#include "interfacesettings/LanguageSettings.h"
#include "interfacesettings/LookSettings.h"
#include "localization/Localization.h"
#include "multimedia/CopySound.h"
#include "ocr/OCRSettings.h"
#include "panel/ClipboardPanelViewModel.h"
#include "platform/ActiveWindowWatching.h"
#include "platform/GlobalHotKeyGrabbing.h"
#include "settings/SettingsService.h"
#include "settings/SettingsStore.h"
#include "settings/UserDefaults.h"
#include "settingswindow/GeneralSettings.h"
#include "multimedia/SoundSettings.h"
#include "shell/PanelWindow.h"
#include "shell/PanelWindowController.h"
#include "storage/ClipStoreSQLite.h"
#include "storage/Database.h"
#include "sync/SyncEngine.h"

#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

namespace tulvo::testing {

namespace app_delegate_test {

// Waits for an opened panel to come on screen: just after launch it waits for the history's first
// page (at most PanelWindowController::kFirstPageWaitSeconds).
bool comesOnScreen(PanelWindowController& window)
{
    if (window.isPanelVisible()) return true;
    QSignalSpy shown(&window, &PanelWindowController::panelShown);
    return shown.wait(10'000) && window.isPanelVisible();
}

// The rows the panel's list had when the first panel window was shown.
class FirstShowWitness final : public QObject {
public:
    std::function<std::optional<std::size_t>()> rows;
    std::optional<std::optional<std::size_t>> atFirstShow;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !atFirstShow && qobject_cast<PanelWindow*>(watched))
            atFirstShow = rows ? rows() : std::nullopt;
        return QObject::eventFilter(watched, event);
    }
};

std::int64_t clipCount(const QString& dataFolder)
{
    auto history = CaptureServices::openHistory(dataFolder, std::make_shared<SystemClock>());
    if (!history) return -1;
    auto count = history->store->count(std::nullopt);
    return count ? *count : -1;
}

CapturedClip textClip(int number)
{
    const QString text = u"clip %1"_qs.arg(number);
    return CapturedClip{ClipKind::text,
                        ClipSubkind::none,
                        {{UTI::plainText, text.toUtf8()}},
                        text,
                        text,
                        u"hash-%1"_qs.arg(number),
                        std::nullopt,
                        std::nullopt,
                        text.size(),
                        1000.0 + number};
}

// A screenshot of two words in black on white, as PNG.
QByteArray screenshotOfText(const QString& text)
{
    QImage image(900, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(u"DejaVu Sans"_qs);
    font.setPixelSize(64);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The desktop of these launches: no X display (so nothing is recorded or pasted), but running
// applications, an active-window watcher and a colour-scheme preference the test drives.
class LaunchPlatform final : public PlatformServices {
public:
    static constexpr std::int32_t kOwnPid = 4242;
    const RunningApplication editor{100, u"com.example.editor"_qs, u"Editor"_qs, 0};
    const RunningApplication terminal{200, u"org.example.Terminal"_qs, u"Terminal"_qs, 0};
    const RunningApplication self{kOwnPid, u"app.tulvo"_qs, u"Tulvo"_qs, 0};

    explicit LaunchPlatform(std::shared_ptr<InstalledApplications> installed)
        : m_display(std::make_shared<X11PlatformServices>(
              shippedLocalization(), u":4242"_qs, std::move(installed),
              std::make_shared<ModuleLoader>(QStringLiteral(TULVO_MODULE_DIR))))
    {
    }

    // The active-window watcher: the test tells it of a change; its removal runs `onStop`.
    class ActiveWindow final : public ActiveWindowWatching {
    public:
        explicit ActiveWindow(LaunchPlatform& platform) : m_platform(platform) {}
        bool start(std::function<void()> onChange) override
        {
            m_platform.activeWindowChanged = std::move(onChange);
            return true;
        }
        void stop() override
        {
            m_platform.activeWindowChanged = {};
            if (m_platform.onActiveWindowStop) m_platform.onActiveWindowStop();
        }

    private:
        LaunchPlatform& m_platform;
    };

    std::expected<std::shared_ptr<GeneralPasteboard>, QString> openPasteboard() override
    {
        return m_display->openPasteboard();
    }
    std::expected<std::shared_ptr<Workspace>, QString> openWorkspace() override
    {
        return m_display->openWorkspace();
    }
    std::expected<std::unique_ptr<EventPosting>, QString>
    openEventPoster(std::shared_ptr<const Clock> clock, std::shared_ptr<MainQueue> mainQueue) override
    {
        return m_display->openEventPoster(std::move(clock), std::move(mainQueue));
    }
    std::expected<std::unique_ptr<ApplicationControl>, QString> openApplicationControl() override
    {
        auto made = std::make_unique<FakeApplicationControl>();
        for (const RunningApplication& app : {editor, terminal, self})
            made->addApplication(app);
        made->setOwnProcessID(kOwnPid);
        made->bringToFront(editor.processID);
        applications = made.get();
        return made;
    }
    std::unique_ptr<KeyEventMonitoring> makeKeyMonitor(std::shared_ptr<MainQueue> mainQueue,
                                                       std::shared_ptr<const Clock> clock) override
    {
        return m_display->makeKeyMonitor(std::move(mainQueue), std::move(clock));
    }
    std::unique_ptr<KeyEventMonitoring> makeModifierMonitor(std::shared_ptr<MainQueue> mainQueue,
                                                            std::shared_ptr<const Clock> clock) override
    {
        return m_display->makeModifierMonitor(std::move(mainQueue), std::move(clock));
    }
    std::unique_ptr<KeyEventMonitoring> makeClickWatcher(std::shared_ptr<MainQueue> mainQueue,
                                                         std::shared_ptr<const Clock> clock) override
    {
        return m_display->makeClickWatcher(std::move(mainQueue), std::move(clock));
    }
    std::unique_ptr<ActiveWindowWatching> makeActiveWindowWatcher(std::shared_ptr<MainQueue>) override
    {
        return std::make_unique<ActiveWindow>(*this);
    }
    std::unique_ptr<GlobalHotKeyGrabbing> makeHotKeyGrabbing(std::shared_ptr<MainQueue> mainQueue) override
    {
        return m_display->makeHotKeyGrabbing(std::move(mainQueue));
    }
    std::unique_ptr<ColorSchemeWatching> makeColorSchemeWatcher() override
    {
        return std::make_unique<FakeColorSchemeWatching>(colorScheme);
    }
    std::shared_ptr<SystemPermissionPlatform> makePermissions() override
    {
        return m_display->makePermissions();
    }
    std::shared_ptr<OCREngine> makeOCREngine() override { return m_display->makeOCREngine(); }
    std::shared_ptr<CodeDetecting> makeCodeDetector() override { return m_display->makeCodeDetector(); }
    std::shared_ptr<FileWorkspace> makeFileWorkspace() override { return m_display->makeFileWorkspace(); }
    std::shared_ptr<InstalledApplications> installedApplications() override
    {
        return m_display->installedApplications();
    }
    std::expected<ScreenCapturePlatform, QString>
    openScreenCapture(std::shared_ptr<const Clock> clock, std::function<double(const QString&)> scaleOf,
                      DisplayCapturing::GrabLog log, std::shared_ptr<MainQueue> mainQueue) override
    {
        return m_display->openScreenCapture(std::move(clock), std::move(scaleOf), std::move(log),
                                            std::move(mainQueue));
    }

    // Owned by the application once made.
    FakeApplicationControl* applications = nullptr;
    std::function<void()> activeWindowChanged;
    std::function<void()> onActiveWindowStop;
    std::shared_ptr<FakeColorSchemeWatching::State> colorScheme =
        std::make_shared<FakeColorSchemeWatching::State>();

private:
    std::shared_ptr<X11PlatformServices> m_display;
};

// An engine that only counts the sync runs asked of it.
class CountingSyncEngine final : public SyncEngine {
public:
    bool isAvailable() const override { return false; }
    void start() override {}
    void stop(const QString&) override {}
    void syncNow() override { ++syncRuns; }
    void configureAssets(std::int64_t, std::int64_t, std::int64_t) override {}
    void setOnPolicyChanged(std::function<void(SyncedPolicy)>) override {}
    void setOnCategoryChanged(std::function<void(SyncedCategory)>) override {}
    void setOnCategoryDeleted(std::function<void(QString)>) override {}
    void setOnAssetUploadProgress(std::function<void(std::int64_t, std::optional<double>)>) override {}
    void publishCategories(std::vector<SyncedCategory>) override {}
    void deleteCategory(const QString&) override {}
    void currentPolicy(std::function<void(std::optional<SyncedPolicy>)> done) override { done(std::nullopt); }
    void publishPolicy(const QString&, const QString&) override {}
    Status status() const override { return {}; }
    QString currentDeviceID() const override { return {}; }
    void knownDevices(std::function<void(std::vector<SyncDeviceInfo>)> done) override { done({}); }
    void eraseCloudDataAndStop() override {}
    void forgetDevice(const QString&) override {}

    int syncRuns = 0;
};

} // namespace app_delegate_test

// A launch in a private folder: its own user defaults, history, autostart folder and installed
// applications, and no display (so nothing is recorded or pasted).
class AppDelegateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        appTestApplication();
        ASSERT_TRUE(folder.isValid());
        installed->setApplicationFolders({folder.filePath(u"applications"_qs)});
        // The panel stays closed at launch unless a test asks for it.
        storeRecord<GeneralSettings>([](GeneralSettings& settings) { settings.showPanelAtStartup = false; });
        startLaunchLog({});
    }

    void TearDown() override
    {
        LaunchDiagnostics::testing::waitForInventory(60.0);
        LaunchDiagnostics::testing::reset({});
    }

    // A new launch log of the test's own, in a process with `environment`.
    void startLaunchLog(const QProcessEnvironment& environment)
    {
        const QString logs = folder.filePath(u"logs-%1"_qs.arg(++launchLogs));
        LaunchDiagnostics::testing::reset({logs, environment, {}, -1, false});
        LaunchDiagnostics::begin();
    }

    QString launchLog() const
    {
        QFile file(LaunchDiagnostics::logURL().toLocalFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The launch's steps in the order the log names them (each "ok" or "FAIL" line), with the
    // lines that mark the start and the end of launching and the skipped start-up panel.
    QStringList launchSteps() const
    {
        static const QRegularExpression step(uR"(\] +(?:ok|FAIL) +(\S+) \()"_qs);
        QStringList steps;
        for (const QString& line : launchLog().split(u'\n')) {
            if (const QRegularExpressionMatch match = step.match(line); match.hasMatch())
                steps << match.captured(1);
            else if (line.endsWith(u"] applicationDidFinishLaunching"_qs))
                steps << u"applicationDidFinishLaunching"_qs;
            else if (line.endsWith(u"safe mode — skipping startup panel"_qs))
                steps << u"(safe mode)"_qs;
            else if (line.contains(u"] launch complete in "_qs))
                steps << u"(launch complete)"_qs;
        }
        return steps;
    }

    QString dataFolder() const { return folder.filePath(u"data/Tulvo"_qs); }
    QString autostartEntry() const { return folder.filePath(u"autostart/app.tulvo.desktop"_qs); }

    std::unique_ptr<AppDelegate> launch()
    {
        AppDelegate::Environment environment;
        environment.defaults = &defaults;
        environment.dataFolder = dataFolder();
        environment.platform = platform;
        environment.clock = clock;
        environment.syncEngine = syncEngine;
        environment.loginItem = LaunchAtLoginController::Location{
            folder.filePath(u"autostart"_qs), u"app.tulvo"_qs, u"Tulvo"_qs, u"/usr/bin/tulvo"_qs};
        auto prompts = std::make_shared<TestPrompts>();
        prompts->alert = [this](const QString& message, const QString& details) {
            alerts << message + u'|' + details;
        };
        environment.prompts = prompts;
        environment.copySounds = copySounds;
        auto delegate =
            std::make_unique<AppDelegate>(environment, [this](const QString& line) { reports << line; });
        quits = std::make_unique<QSignalSpy>(delegate.get(), &AppDelegate::quitRequested);
        delegate->applicationDidFinishLaunching();
        return delegate;
    }

    // Runs the main queue until the launch has offered the installed password managers, which it
    // finds beside the main thread.
    void awaitDefaultExclusions()
    {
        const QDeadlineTimer deadline(20'000);
        while (!defaults.boolForKey(u"blockedAppsSeededDefaultsV1"_qs) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        ASSERT_TRUE(defaults.boolForKey(u"blockedAppsSeededDefaultsV1"_qs));
    }

    // Changes an area's record in the stored settings.
    template <SettingsRecord R> void storeRecord(const std::function<void(R&)>& change)
    {
        settings_testing::storeRecord(defaults, change);
    }

    QTemporaryDir folder;
    UserDefaults defaults{folder.filePath(u"config/settings.json"_qs)};
    std::shared_ptr<FakeInstalledApplications> installed = std::make_shared<FakeInstalledApplications>();
    std::shared_ptr<app_delegate_test::LaunchPlatform> platform =
        std::make_shared<app_delegate_test::LaunchPlatform>(installed);
    // The system clock unless a test sets one.
    std::shared_ptr<const Clock> clock;
    std::shared_ptr<SyncEngine> syncEngine;
    int launchLogs = 0;
    QStringList reports;
    QStringList alerts;
    std::unique_ptr<QSignalSpy> quits;
    std::shared_ptr<FakeCopySound::Plays> copySoundPlays = std::make_shared<FakeCopySound::Plays>();
    struct CopySounds final : CopySoundMaking {
        explicit CopySounds(std::shared_ptr<FakeCopySound::Plays> plays) : plays(std::move(plays)) {}
        std::unique_ptr<CopySound> makeCopySound() override { return std::make_unique<FakeCopySound>(plays); }
        std::shared_ptr<FakeCopySound::Plays> plays;
    };
    std::shared_ptr<CopySounds> copySounds = std::make_shared<CopySounds>(copySoundPlays);
};

TEST(AppDelegateSettingsSnapshot, NamesEveryChoiceAndTheShortcutLabels)
{
    settings_testing::SettingsRig rig;
    SettingsService& settings = *rig.service;
    settings.set(&LanguageSettings::language, AppLanguage::de);
    settings.update<PanelSettings>([](PanelSettings& s) {
        s.panelDisplayMode = PanelDisplayMode::bottomBar;
        s.categories.resize(2);
    });
    settings.update<GeneralSettings>([](GeneralSettings& s) {
        s.launchAtLogin = false;
        s.showPanelAtStartup = false;
    });
    settings.update<HistorySettings>([](HistorySettings& s) {
        s.limit = 500;
        s.retentionDays = 30;
    });
    settings.update<ClipboardCaptureSettings>([](ClipboardCaptureSettings& s) {
        s.paused = true;
        s.blockedApps = {BlockedAppEntry{u"org.example.Chat"_qs, u"Chat"_qs}};
    });
    settings.update<HotkeySettings>([](HotkeySettings& s) {
        s.openPanel = GlobalHotkeyBinding{9, GlobalHotkeyBinding::kCommand | GlobalHotkeyBinding::kShift};
        s.pinFirstItem.reset();
        s.screenshot.reset();
        s.captureText.reset();
        s.recording.reset();
    });

    const QStringList lines = AppDelegate::settingsSnapshot(settings);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], u"language=de displayMode=bottomBar showPanelAtStartup=false paused=true "
                        u"launchAtLogin=false ocr=true sync=false historyLimit=500 retentionDays=30 "
                        u"categories=2 blockedApps=1"_qs);
    EXPECT_EQ(lines[1], u"hotkeys open=%1 pin=- shot=- text=- record=-"_qs.arg(hotkey_binding::displayName(
                            GlobalHotkeyBinding{9, GlobalHotkeyBinding::kCommand | GlobalHotkeyBinding::kShift})));
    EXPECT_TRUE(lines[1].contains(u"Shift+V"_qs)) << lines[1].toStdString();
}

TEST_F(AppDelegateTest, ThePanelFollowsADarkOrLightPaletteUnlessTheSettingsChoseOne)
{
    const QPalette original = QApplication::palette();
    auto delegate = launch();
    ASSERT_NE(panelWindowOf(*delegate), nullptr);
    panelWindowOf(*delegate)->showPanel();
    PanelWindow* panel = panelWindowOf(*delegate)->panel();
    ASSERT_NE(panel, nullptr);

    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    QPalette light = original;
    light.setColor(QPalette::Window, QColor(240, 240, 240));
    light.setColor(QPalette::WindowText, QColor(20, 20, 20));

    // Qt tells of a new palette only once its event loop runs; the test tells it as Qt would.
    auto switchTo = [](const QPalette& palette) {
        QApplication::setPalette(palette);
        QEvent changed(QEvent::ApplicationPaletteChange);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &changed);
    };
    switchTo(light);
    EXPECT_FALSE(panel->isDark());
    switchTo(dark);
    EXPECT_TRUE(panel->isDark());

    // An explicit light choice ignores the desktop.
    viewModelOf(*delegate)->editLook([](LookSettings& s) { s.appearanceMode = AppearanceMode::light; });
    switchTo(light);
    switchTo(dark);
    EXPECT_FALSE(panel->isDark());
    QApplication::setPalette(original);
}

TEST_F(AppDelegateTest, TheCopySoundFollowsTheSettingAtLaunchAndOnEveryChange)
{
    storeRecord<SoundSettings>([](SoundSettings& settings) { settings.playSoundOnCopy = true; });
    auto delegate = launch();
    ASSERT_NE(delegate->copySound(), nullptr);
    EXPECT_TRUE(delegate->copySound()->isEnabled());
    // Stored copies reach the sound through the delegate's own seam.
    delegate->copySound()->copyStored();
    EXPECT_EQ(copySoundPlays->count, 1);

    delegate->settingsService().set(&SoundSettings::playSoundOnCopy, false);
    EXPECT_FALSE(delegate->copySound()->isEnabled());
}

TEST_F(AppDelegateTest, OffersTheInstalledPasswordManagersOnceAndKeepsTheUsersRemoval)
{
    installed->install(u"/apps/org.keepassxc.KeePassXC.desktop"_qs,
                       ApplicationBundle{u"org.keepassxc.KeePassXC"_qs, u"KeePassXC"_qs});
    storeRecord<ClipboardCaptureSettings>([](ClipboardCaptureSettings& settings) {
        settings.blockedApps = {BlockedAppEntry{u"org.example.Chat"_qs, u"Chat"_qs}};
    });

    {
        auto delegate = launch();
        // The installed applications are read beside the main thread; the offer comes back on it,
        // so launching has not waited for it.
        EXPECT_FALSE(defaults.boolForKey(u"blockedAppsSeededDefaultsV1"_qs));
        awaitDefaultExclusions();
        const std::vector<BlockedAppEntry> expected{
            BlockedAppEntry{u"org.example.Chat"_qs, u"Chat"_qs},
            BlockedAppEntry{u"org.keepassxc.KeePassXC"_qs, u"KeePassXC"_qs}};
        EXPECT_EQ(delegate->settingsService().current<ClipboardCaptureSettings>().blockedApps, expected);
        EXPECT_EQ(SettingsStore(defaults).load<ClipboardCaptureSettings>().blockedApps, expected);
        EXPECT_TRUE(defaults.boolForKey(u"blockedAppsSeededDefaultsV1"_qs));
    }

    // The user takes the password manager off the list; the next launches leave it off.
    storeRecord<ClipboardCaptureSettings>(
        [](ClipboardCaptureSettings& settings) { settings.blockedApps.pop_back(); });
    auto again = launch();
    EXPECT_EQ(again->settingsService().current<ClipboardCaptureSettings>().blockedApps,
              (std::vector<BlockedAppEntry>{BlockedAppEntry{u"org.example.Chat"_qs, u"Chat"_qs}}));
}

TEST_F(AppDelegateTest, TheLoginItemFollowsTheStoredSetting)
{
    launch(); // launching at login is on by default in this build
    EXPECT_TRUE(QFileInfo::exists(autostartEntry()));

    storeRecord<GeneralSettings>([](GeneralSettings& settings) { settings.launchAtLogin = false; });
    launch();
    EXPECT_FALSE(QFileInfo::exists(autostartEntry()));
}

TEST_F(AppDelegateTest, AStoredHistoryLimitPrunesTheHistoryAtLaunch)
{
    {
        auto history = CaptureServices::openHistory(dataFolder(), std::make_shared<SystemClock>());
        ASSERT_TRUE(history.has_value()) << history.error().description().toStdString();
        for (int number = 0; number < 120; ++number)
            ASSERT_TRUE(history->store->ingest(app_delegate_test::textClip(number)));
    }
    storeRecord<HistorySettings>([](HistorySettings& settings) { settings.limit = 100; });

    auto delegate = launch();
    delegate->applicationWillTerminate(); // waits for the pruning
    EXPECT_EQ(app_delegate_test::clipCount(dataFolder()), 100);
}

TEST_F(AppDelegateTest, TheStoredLanguageIsAppliedAndTheTextsComeFromTheTables)
{
    storeRecord<LanguageSettings>([](LanguageSettings& settings) { settings.language = AppLanguage::de; });
    auto delegate = launch();
    EXPECT_EQ(delegate->localization().language(), AppLanguage::de);

    // Without a display the reason names it, in the German table's words rather than a key.
    auto german = shippedLocalization();
    german->apply(AppLanguage::de);
    const QString notRecorded = german->string(u"app.copiesNotRecorded"_qs).section(u"%@"_qs, 0, 0);
    ASSERT_FALSE(notRecorded.isEmpty());
    ASSERT_NE(notRecorded, u"app.copiesNotRecorded"_qs);
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_TRUE(reports.back().startsWith(notRecorded)) << reports.back().toStdString();
}

TEST_F(AppDelegateTest, TheLaunchInventoryNamesTheLanguageTablesInUse)
{
    storeRecord<LanguageSettings>([](LanguageSettings& settings) { settings.language = AppLanguage::de; });
    auto delegate = launch();
    const QStringList lines = delegate->serviceInventory()();
    const QString table = delegate->localization().diagnosticDescription();
    EXPECT_TRUE(table.contains(u"de"_qs)) << table.toStdString();
    // This build keeps no file bookmarks, so there is no count to give.
    EXPECT_EQ(lines, (QStringList{u"localizationTable = "_qs + table, u"fileBookmarks = n/a"_qs}));
}

TEST_F(AppDelegateTest, TheSettingsServiceStartsFromTheStoredSettingsAndFollowsTheSeeding)
{
    installed->install(u"/apps/org.keepassxc.KeePassXC.desktop"_qs,
                       ApplicationBundle{u"org.keepassxc.KeePassXC"_qs, u"KeePassXC"_qs});
    storeRecord<HistorySettings>([](HistorySettings& settings) { settings.limit = 2000; });
    auto delegate = launch();
    awaitDefaultExclusions();
    const PanelSettings& live = delegate->settingsService().current<PanelSettings>();
    EXPECT_EQ(delegate->settingsService().current<HistorySettings>().limit, 2000);
    const ClipboardCaptureSettings& capture = delegate->settingsService().current<ClipboardCaptureSettings>();
    ASSERT_EQ(capture.blockedApps.size(), 1u);
    EXPECT_EQ(capture.blockedApps.front().bundleID, u"org.keepassxc.KeePassXC"_qs);
    EXPECT_EQ(live, SettingsStore(defaults).load<PanelSettings>());
    EXPECT_EQ(capture, SettingsStore(defaults).load<ClipboardCaptureSettings>());
}

TEST_F(AppDelegateTest, WithoutGivenDefaultsItOpensTheUsersOwn)
{
    TemporaryHome home;
    AppDelegate delegate(AppDelegate::Environment{}, {});
    EXPECT_EQ(delegate.defaults().filePath(), home.filePath(u".config/Tulvo/settings.json"_qs));
    EXPECT_NE(&delegate.defaults(), &defaults);
}

TEST_F(AppDelegateTest, TheTextOfScreenshotsIsReadSoSearchFindsIt)
{
    const QByteArray png = app_delegate_test::screenshotOfText(u"Quarterly harvest"_qs);
    std::int64_t id = 0;
    {
        auto history = CaptureServices::openHistory(dataFolder(), std::make_shared<SystemClock>());
        ASSERT_TRUE(history.has_value()) << history.error().description().toStdString();
        auto stored = history->store->ingest(CapturedClip{ClipKind::image,
                                                          ClipSubkind::screenshot,
                                                          {{UTI::png, png}},
                                                          std::nullopt,
                                                          u"Image"_qs,
                                                          u"hash-screenshot"_qs,
                                                          std::nullopt,
                                                          std::nullopt,
                                                          png.size(),
                                                          2000.0});
        ASSERT_TRUE(stored.has_value());
        id = stored->id;
    }

    auto delegate = launch();
    ClipStoreSQLite& store = *delegate->capture()->store();
    // The coordinator hands its results to the main thread: keep the event loop turning.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            auto item = store.item(id);
            return item && *item && (*item)->ocrText.has_value();
        },
        60'000));
    auto found = store.page(SearchQueryParser::parse(u"harvest"), std::nullopt, false, 10, std::nullopt);
    ASSERT_TRUE(found.has_value());
    ASSERT_EQ(found->items.size(), 1u);
    EXPECT_EQ(found->items.front().id, id);
    EXPECT_TRUE(
        found->items.front().ocrText.value_or(QString()).contains(u"harvest"_qs, Qt::CaseInsensitive));
}

TEST_F(AppDelegateTest, AHistoryOfANewerVersionIsReportedAtLaunchAndShownInTheTray)
{
    {
        auto history = CaptureServices::openHistory(dataFolder(), std::make_shared<SystemClock>());
        ASSERT_TRUE(history.has_value()) << history.error().description().toStdString();
        ASSERT_TRUE(history->store->ingest(app_delegate_test::textClip(1)));
        ASSERT_TRUE(history->pool
                        ->write<void>([](db::Connection& c) {
                            return c.execute(
                                "INSERT INTO schema_migrations (identifier) VALUES ('v99_from_the_future')");
                        })
                        .has_value());
    }
    auto delegate = launch();
    EXPECT_TRUE(
        reports.contains(u"The clipboard history was written by a newer version of Tulvo. It is opened "
                         u"read-only, and new copies are not saved."_qs))
        << reports.join(u'\n').toStdString();
    ASSERT_NE(delegate->shell(), nullptr);
    EXPECT_TRUE(delegate->shell()->showsProblem());
    EXPECT_EQ(delegate->shell()->toolTip(),
              u"Tulvo: the history can't be saved: it belongs to a newer version of Tulvo"_qs);
    delegate->applicationWillTerminate();
    // The history it held is still there.
    EXPECT_EQ(app_delegate_test::clipCount(dataFolder()), 1);
}

TEST_F(AppDelegateTest, AHistoryThatCannotBeOpenedIsAFatalAlertAndTheApplicationQuits)
{
    // The history's folder cannot be made: a file is in the way.
    QFile blocker(folder.filePath(u"data"_qs));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    auto delegate = launch();
    ASSERT_EQ(alerts.size(), 1) << reports.join(u'\n').toStdString();
    const QStringList parts = alerts.front().split(u'|');
    EXPECT_EQ(parts.value(0), u"Tulvo could not start"_qs);
    // Why, then the launch log to look in.
    EXPECT_TRUE(parts.value(1).endsWith(u"\n\n"_qs + LaunchDiagnostics::logURL().toLocalFile()))
        << parts.value(1).toStdString();
    EXPECT_FALSE(parts.value(1).startsWith(u"\n"_qs)) << "the reason comes first";
    EXPECT_EQ(quits->count(), 1);
    // Nothing after the history is started.
    EXPECT_EQ(viewModelOf(*delegate), nullptr);
    EXPECT_EQ(panelWindowOf(*delegate), nullptr);
    EXPECT_EQ(hotkeysOf(*delegate), nullptr);
    EXPECT_EQ(delegate->paste(), nullptr);
}

TEST_F(AppDelegateTest, AnOpenHistoryLaunchesWithoutAnAlert)
{
    auto delegate = launch();
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(u'\n').toStdString();
    EXPECT_EQ(quits->count(), 0);
    EXPECT_NE(viewModelOf(*delegate), nullptr);
    EXPECT_NE(hotkeysOf(*delegate), nullptr);
}

TEST_F(AppDelegateTest, ThePanelModelIsBuiltOnceAndSettingsChangesReachTheServicesOfTheirGroup)
{
    auto delegate = launch();
    ClipboardPanelViewModel* model = viewModelOf(*delegate);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(delegate->makeViewModel(), model);
    ASSERT_TRUE(QFileInfo::exists(autostartEntry()));
    SettingsService& settings = delegate->settingsService();
    int panelChanges = 0;
    QObject::connect(model, &ClipboardPanelViewModel::settingsChanged, [&] { ++panelChanges; });

    // The login item follows the general settings; the panel does not show them.
    settings.set(&GeneralSettings::launchAtLogin, false);
    EXPECT_FALSE(QFileInfo::exists(autostartEntry()));
    EXPECT_EQ(panelChanges, 0);

    settings.set(&HistorySettings::limit, 321);
    EXPECT_EQ(settings.current<HistorySettings>().limit, 321);
    EXPECT_EQ(SettingsStore(defaults).load<HistorySettings>().limit, 321);

    // A new language reaches the texts and the panel.
    settings.update<LanguageSettings>([](LanguageSettings& s) { s.language = AppLanguage::de; });
    EXPECT_EQ(delegate->localization().language(), AppLanguage::de);
    EXPECT_EQ(panelChanges, 1);
}

TEST_F(AppDelegateTest, ThePanelModelsWindowRequestsReachThePanelWindow)
{
    auto delegate = launch();
    ClipboardPanelViewModel* model = viewModelOf(*delegate);
    ASSERT_NE(model, nullptr);
    PanelWindowController* window = panelWindowOf(*delegate);
    ASSERT_NE(window, nullptr);
    PanelWindowRequests& requests = *model->requests().window;

    // The panel is not shown yet: no parent window.
    EXPECT_EQ(requests.dialogParent(), nullptr);

    window->openPanel();
    ASSERT_TRUE(app_delegate_test::comesOnScreen(*window));
    ASSERT_NE(requests.dialogParent(), nullptr);
    EXPECT_EQ(requests.dialogParent(), window->panel()->windowHandle());

    // A close request hides the panel after the model's own call has returned.
    QSignalSpy hidden(window, &PanelWindowController::panelHidden);
    requests.closePanel(true);
    EXPECT_TRUE(window->isPanelVisible());
    EXPECT_EQ(hidden.count(), 0);
    ASSERT_TRUE(hidden.wait(5'000));
    EXPECT_FALSE(window->isPanelVisible());
}

TEST_F(AppDelegateTest, LaunchesStepByStepInItsOrderAndRecordsTheEnd)
{
    auto delegate = launch();
    const QStringList expected{
        u"applicationDidFinishLaunching"_qs,
        u"applyLanguage"_qs,
        u"probePermissions"_qs,
        u"bootstrapStore"_qs,
        u"openApplicationControl"_qs,
        u"setupActivationTracking"_qs,
        u"setupAppearanceTracking"_qs,
        u"setupScreenParamsTracking"_qs,
        u"loadSettings"_qs,
        u"syncLaunchAtLogin"_qs,
        u"setupStatusItem"_qs,
        u"setupCapture"_qs, // fails here: no display
        u"makePasteEngine"_qs,
        u"setupScreenshot"_qs,
        u"pruneHistory"_qs,
        u"setupOCR"_qs,
        u"setupPins"_qs,
        u"setupScreenCapture"_qs,
        u"setupHotKey"_qs,
        u"setupUpdater"_qs,
        u"setupTextExpansion"_qs,
        u"makeViewModel"_qs,
        u"seedDefaultExclusions"_qs,
        u"reevaluateSync"_qs,
        u"(launch complete)"_qs,
    };
    EXPECT_EQ(launchSteps(), expected) << launchLog().toStdString();
    EXPECT_TRUE(launchLog().contains(u"[settings] language="_qs));
    EXPECT_TRUE(launchLog().contains(u"[store] support="_qs + dataFolder()));
    // The history's own diagnostics reach the launch log.
    EXPECT_TRUE(launchLog().contains(u"[storage] migrate ok"_qs)) << launchLog().toStdString();
}

// The panel opened at launch comes on screen with the history's first page: its first frame lists
// the clips rather than an empty list.
TEST_F(AppDelegateTest, TheStartUpPanelIsFirstShownWithItsRows)
{
    {
        auto history = CaptureServices::openHistory(dataFolder(), std::make_shared<SystemClock>());
        ASSERT_TRUE(history.has_value()) << history.error().description().toStdString();
        for (int number = 0; number < 12; ++number)
            ASSERT_TRUE(history->store->ingest(app_delegate_test::textClip(number)));
    }
    storeRecord<GeneralSettings>([](GeneralSettings& settings) { settings.showPanelAtStartup = true; });
    app_delegate_test::FirstShowWitness witness;
    ClipboardPanelViewModel* model = nullptr;
    witness.rows = [&model]() -> std::optional<std::size_t> {
        if (!model) return std::nullopt;
        return model->items().size();
    };
    qApp->installEventFilter(&witness);
    auto delegate = launch();
    model = viewModelOf(*delegate);
    ASSERT_NE(model, nullptr);
    ASSERT_NE(panelWindowOf(*delegate), nullptr);
    const bool shown = app_delegate_test::comesOnScreen(*panelWindowOf(*delegate));
    qApp->removeEventFilter(&witness);
    ASSERT_TRUE(shown);
    ASSERT_TRUE(witness.atFirstShow.has_value());
    EXPECT_EQ(*witness.atFirstShow, std::optional<std::size_t>(12));
}

TEST_F(AppDelegateTest, TheStartUpPanelOpensUnlessSwitchedOffOrInSafeMode)
{
    struct Case {
        const char* name;
        bool showPanelAtStartup;
        bool safeMode;
        bool opens;
        bool safeModeLine;
    };
    const Case cases[] = {
        {"shown", true, false, true, false},
        {"shown in safe mode", true, true, false, true},
        {"switched off", false, false, false, false},
        {"switched off in safe mode", false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LaunchDiagnostics::testing::waitForInventory(60.0);
        QProcessEnvironment environment;
        if (c.safeMode) environment.insert(u"TULVO_SAFE_MODE"_qs, u"1"_qs);
        startLaunchLog(environment);
        storeRecord<GeneralSettings>(
            [&](GeneralSettings& settings) { settings.showPanelAtStartup = c.showPanelAtStartup; });

        auto delegate = launch();
        ASSERT_NE(panelWindowOf(*delegate), nullptr);
        if (c.opens) {
            EXPECT_TRUE(app_delegate_test::comesOnScreen(*panelWindowOf(*delegate)));
        } else {
            // Neither shown nor waiting to be.
            EXPECT_FALSE(panelWindowOf(*delegate)->isPanelVisible());
            EXPECT_FALSE(panelWindowOf(*delegate)->panelIsOpening());
        }
        const QStringList steps = launchSteps();
        EXPECT_EQ(steps.contains(u"openPanel"_qs), c.opens) << steps.join(u' ').toStdString();
        EXPECT_EQ(steps.contains(u"(safe mode)"_qs), c.safeModeLine) << steps.join(u' ').toStdString();
        // Either comes last before the end of launching.
        if (c.opens || c.safeModeLine) {
            ASSERT_GE(steps.size(), 3);
            EXPECT_EQ(steps[steps.size() - 3], u"reevaluateSync"_qs);
        }
        EXPECT_EQ(steps.back(), u"(launch complete)"_qs);
    }
}

TEST_F(AppDelegateTest, AHistoryThatCannotBeOpenedEndsTheLaunchBeforeAnythingElse)
{
    QFile blocker(folder.filePath(u"data"_qs));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    auto delegate = launch();
    EXPECT_EQ(launchSteps(), (QStringList{u"applicationDidFinishLaunching"_qs, u"applyLanguage"_qs,
                                          u"probePermissions"_qs, u"bootstrapStore"_qs}))
        << launchLog().toStdString();
    EXPECT_TRUE(launchLog().contains(u"  FAIL bootstrapStore"_qs));
    EXPECT_TRUE(launchLog().contains(u"LAUNCH FAILED: "_qs));
    EXPECT_EQ(delegate->shell(), nullptr) << "no tray is ever made";
    EXPECT_EQ(platform->applications, nullptr);
    EXPECT_EQ(platform->colorScheme->starts, 0);
    EXPECT_EQ(quits->count(), 1);
}

TEST_F(AppDelegateTest, TheLastOtherApplicationInFrontIsRememberedAndHandedToThePanel)
{
    auto delegate = launch();
    ASSERT_NE(platform->applications, nullptr);
    // The editor was in front at launch.
    EXPECT_EQ(delegate->lastExternalApp(), platform->editor);
    ASSERT_NE(panelWindowOf(*delegate), nullptr);
    EXPECT_EQ(panelWindowOf(*delegate)->lastExternalApp(), platform->editor);
    ASSERT_TRUE(platform->activeWindowChanged);

    // This application coming to the front changes nothing; another one is remembered.
    platform->applications->bringToFront(app_delegate_test::LaunchPlatform::kOwnPid);
    platform->activeWindowChanged();
    EXPECT_EQ(delegate->lastExternalApp(), platform->editor);
    platform->applications->bringToFront(platform->terminal.processID);
    platform->activeWindowChanged();
    EXPECT_EQ(delegate->lastExternalApp(), platform->terminal);
    EXPECT_EQ(panelWindowOf(*delegate)->lastExternalApp(), platform->terminal);

    // One that has ended, or none, is not remembered.
    platform->applications->setTerminated(platform->editor.processID, true);
    delegate->rememberExternalApp(platform->editor);
    delegate->rememberExternalApp(std::nullopt);
    EXPECT_EQ(delegate->lastExternalApp(), platform->terminal);

    // Opened over this application, the panel pastes into the last other one.
    platform->applications->bringToFront(app_delegate_test::LaunchPlatform::kOwnPid);
    panelWindowOf(*delegate)->openPanel();
    EXPECT_EQ(capturedAppOf(*delegate), platform->terminal);
}

TEST_F(AppDelegateTest, ThePanelFollowsTheDesktopsColourSchemeWhenItFollowsTheSystem)
{
    const QPalette original = QApplication::palette();
    // The palette says light throughout: the desktop's preference decides.
    QPalette light = original;
    light.setColor(QPalette::Window, QColor(240, 240, 240));
    light.setColor(QPalette::WindowText, QColor(20, 20, 20));
    QApplication::setPalette(light);

    platform->colorScheme->preference = ColorSchemePreference::preferDark;
    auto delegate = launch();
    EXPECT_EQ(platform->colorScheme->starts, 1);
    EXPECT_TRUE(delegate->systemIsDark());
    panelWindowOf(*delegate)->showPanel();
    PanelWindow* panel = panelWindowOf(*delegate)->panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isDark());

    platform->colorScheme->set(ColorSchemePreference::preferLight);
    EXPECT_FALSE(delegate->systemIsDark());
    EXPECT_FALSE(panel->isDark());
    platform->colorScheme->set(ColorSchemePreference::preferDark);
    EXPECT_TRUE(panel->isDark());
    // No preference: the palette decides.
    platform->colorScheme->set(ColorSchemePreference::noPreference);
    EXPECT_FALSE(delegate->systemIsDark());
    EXPECT_FALSE(panel->isDark());

    // An explicit light choice ignores the desktop.
    viewModelOf(*delegate)->editLook([](LookSettings& s) { s.appearanceMode = AppearanceMode::light; });
    platform->colorScheme->set(ColorSchemePreference::preferDark);
    EXPECT_FALSE(panel->isDark());

    delegate->applicationWillTerminate();
    EXPECT_EQ(platform->colorScheme->stops, 1);
    QApplication::setPalette(original);
}

TEST_F(AppDelegateTest, OpeningThePanelStartsASyncRunAtMostOnceAMinute)
{
    auto manual = std::make_shared<ManualClock>(1'700'000'000.0);
    clock = manual;
    auto engine = std::make_shared<app_delegate_test::CountingSyncEngine>();
    syncEngine = engine;
    auto delegate = launch();
    PanelWindowController* window = panelWindowOf(*delegate);
    ASSERT_NE(window, nullptr);

    // Each opening checks; the run itself comes on the main queue, after the opening.
    const auto openAndSettle = [&] {
        window->openPanel();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    };
    window->openPanel();
    EXPECT_EQ(engine->syncRuns, 0) << "opening does not wait for the run";
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->syncRuns == 1; }, 5'000));

    struct Step {
        double after;
        int runs;
    };
    // Times from the first run: 30 s and exactly 60 s later are too soon; 61 s later is not, and
    // the minute starts again from there.
    const Step steps[] = {{30.0, 1}, {30.0, 1}, {1.0, 2}, {59.0, 2}, {2.0, 3}};
    for (const Step& step : steps) {
        manual->setNow(manual->now() + step.after);
        openAndSettle();
        ASSERT_TRUE(QTest::qWaitFor([&] { return engine->syncRuns >= step.runs; }, 5'000));
        // A sentinel on the main queue: whatever the opening queued has run by the time it runs.
        bool sentinel = false;
        delegate->services().mainQueue->async([&] { sentinel = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return sentinel; }, 5'000));
        EXPECT_EQ(engine->syncRuns, step.runs) << "at +" << step.after;
    }
}

TEST_F(AppDelegateTest, UnreferencedFilesAreReclaimedThreeSecondsAfterLaunch)
{
    const QString stray = dataFolder() + u"/thumbs/stray.png"_qs;
    ASSERT_TRUE(QDir().mkpath(dataFolder() + u"/thumbs"_qs));
    QFile file(stray);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a thumbnail of any clip");
    file.close();

    auto manual = std::make_shared<ManualClock>(1'700'000'000.0);
    clock = manual;
    auto delegate = launch();
    manual->advance(HistoryUpkeep::kOrphanReclaimDelaySeconds - 0.1);
    // Nothing was handed to the background yet.
    EXPECT_TRUE(QFileInfo::exists(stray));
    manual->advance(0.1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(stray); }, 10'000));
}

TEST_F(AppDelegateTest, TerminatingSavesThePanelAndStopsFollowingTheFrontApplicationLast)
{
    storeRecord<PanelSettings>([](PanelSettings& settings) {
        settings.panelDisplayMode = PanelDisplayMode::window;
        settings.openWindowPosition = OpenWindowPosition::lastPosition;
    });
    auto delegate = launch();
    PanelWindowController* window = panelWindowOf(*delegate);
    ASSERT_NE(window, nullptr);
    window->openPanel();
    ASSERT_TRUE(app_delegate_test::comesOnScreen(*window));
    ASSERT_NE(window->panel(), nullptr);
    window->panel()->move(window->panel()->pos() + QPoint(37, 23));
    QCoreApplication::processEvents();
    const PanelPoint moved = window->panelFrame().origin();

    // What has happened by the time the front application is no longer followed.
    bool cleanExitLogged = false;
    std::optional<double> savedX;
    std::optional<double> savedY;
    platform->onActiveWindowStop = [&] {
        cleanExitLogged = launchLog().contains(u"applicationWillTerminate — clean exit"_qs);
        const PanelSettings saved = SettingsStore(defaults).load<PanelSettings>();
        savedX = saved.windowOriginX;
        savedY = saved.windowOriginY;
    };
    delegate->applicationWillTerminate();
    platform->onActiveWindowStop = {};
    EXPECT_TRUE(cleanExitLogged);
    ASSERT_TRUE(savedX.has_value());
    EXPECT_NEAR(*savedX, moved.x, 1.0);
    EXPECT_NEAR(savedY.value_or(-1), moved.y, 1.0);
    EXPECT_EQ(panelWindowOf(*delegate), nullptr);
    // Once only: the destructor's call does nothing more.
    delegate.reset();
    EXPECT_EQ(launchLog().count(u"clean exit"_qs), 1);
}

} // namespace tulvo::testing

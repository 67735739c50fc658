#include "app/AppDelegate.h"

#include "app/AppCloudSync.h"
#include "app/AudioRecordingService.h"
#include "app/CaptureSettingsService.h"
#include "app/EngineClipSyncing.h"
#include "app/ModuleSettings.h"
#include "app/PanelClipTranslationHost.h"
#include "app/PinnedLinkContent.h"
#include "app/PinnedWindowsService.h"
#include "app/PlatformServices.h"
#include "app/ScreenRecordingService.h"
#include "app/ScrollCaptureService.h"
#include "app/SyncSmokeTest.h"
#include "app/TranslationFeature.h"
#include "app/TrayShell.h"
#include "app/X11PlatformServices.h"
#include "capture/CaptureCoordinator.h"
#include "capture/CaptureSaveFolder.h"
#include "capture/CapturedImageDelivering.h"
#include "capture/SharedScreenCapture.h"
#include "capturesettings/CaptureSettingsPages.h"
#include "captureview/FloatingToastChrome.h"
#include "clipboardpanel/ClipboardPanelModule.h"
#include "core/CommandRegistry.h"
#include "core/ModuleResolver.h"
#include "core/SerialQueue.h"
#include "diagnostics/LaunchDiagnostics.h"
#include "diagnostics/ScreenshotDiagnostics.h"
#include "editorview/AnnotationEditorServices.h"
#include "expansion/PasteServices.h"
#include "expansion/TextExpansionEngine.h"
#include "history/CapturePause.h"
#include "history/CaptureServices.h"
#include "hotkeys/HotkeyBinding.h"
#include "hotkeys/HotkeysModule.h"
#include "linkpreview/LinkIconCache.h"
#include "linkpreview/LinkPreviewProvider.h"
#include "livetext/ImageAnalysis.h"
#include "livetext/LiveTextImageSupport.h"
#include "livetext/ScreenshotTextRecognition.h"
#include "localization/Localization.h"
#include "localization/QtStandardTexts.h"
#include "multimedia/CopySound.h"
#include "multimedia/LoadedMultimedia.h"
#include "ocr/OCRCoordinator.h"
#include "ocr/OCRLanguagePreference.h"
#include "ocr/RecognitionCache.h"
#include "ocr/RecognitionLanguages.h"
#include "ocr/TextRecognizer.h"
#include "panel/ClipboardPanelViewModel.h"
#include "panelsettings/PanelSettingsModule.h"
#include "pasteboard/ClipboardMonitor.h"
#include "pastequeueui/PasteQueueModule.h"
#include "platform/ActiveWindowWatching.h"
#include "platform/ColorSchemeWatching.h"
#include "platform/InstalledApplications.h"
#include "platform/x11/KeyCodeTable.h"
#include "presentation/PresentationController.h"
#include "presentationview/PointerEffectsDesktop.h"
#include "presentationview/PointerEffectsPlatform.h"
#include "presentationview/PresentationFramesPlatform.h"
#include "presentationview/PresentationModule.h"
#include "product/AppVersion.h"
#include "product/BuildTarget.h"
#include "screencapture/ScreenCaptureModule.h"
#include "settings/CaptureProcessVisibility.h"
#include "settings/ExcludedApplications.h"
#include "settings/SettingsService.h"
#include "settings/SettingsStore.h"
#include "settings/SystemAppearance.h"
#include "settings/UserDefaults.h"
#include "settingswindow/SettingsWindowModule.h"
#include "shell/PanelWindow.h"
#include "shell/PanelWindowController.h"
#include "storage/ClipStoreSQLite.h"
#include "storage/StorageDiagnostics.h"
#include "sync/QtNetworkReachability.h"
#include "sync/SyncEngine.h"
#include "sync/SyncModule.h"
#include "system/SecurityScopedFileAccess.h"
#include "system/SystemPermissions.h"
#include "system/UpdaterController.h"
#include "ui/FloatingToast.h"
#include "ui/PanelSurface.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSysInfo>
#include <QSystemTrayIcon>

#include <algorithm>
#include <mutex>

namespace tulvo {

AppDelegate::Environment AppDelegate::standardEnvironment()
{
    Environment environment;
    environment.dataFolder = CaptureServices::defaultDataFolder();
    environment.trayAvailability = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    return environment;
}

namespace {

// The stored shortcuts name keys by the program's key codes; X names the key the event came from by
// its keysym.
std::optional<std::uint16_t> keyCodeOfEvent(const QKeyEvent& event)
{
    return key_code_table::keyCodeForKeysym(event.nativeVirtualKey());
}

// The services of the application: the one localization, then the desktop's services (worded
// with it) unless the environment hands some over.
AppServices makeServices(const AppDelegate::Environment& environment)
{
    auto localization = std::make_shared<LocalizationManager>(environment.localizationFolders.isEmpty()
                                                                  ? LocalizationManager::defaultTableFolders()
                                                                  : environment.localizationFolders,
                                                              BuildTarget::current().displayName());
    std::shared_ptr<PlatformServices> platform =
        environment.platform ? environment.platform : std::make_shared<X11PlatformServices>(localization);
    return AppServices::make(std::move(localization), std::move(platform), environment.clock,
                             environment.mainQueue, environment.executor, environment.watchedClipboard);
}

// The history and the clipboard as the capture services have them now.
PasteServices::Clipboard pasteClipboard(const CaptureServices& capture)
{
    return {capture.store(), capture.pasteboard(), capture.recordingFailure()};
}

// Text in images is also read in the interface's language: it joins the recognition languages.
void recognizeAppLanguage(SettingsService& settings)
{
    const AppSettings& current = settings.current();
    if (auto languages = OCRLanguagePreference::addingAppLanguage(current.ocrRecognitionLanguages,
                                                                  current.appLanguage.ocrLanguage()))
        settings.set(setting::ocrRecognitionLanguages, std::move(languages));
}

} // namespace

AppDelegate::AppDelegate(Environment environment, Reporter report, QObject* parent)
    : QObject(parent), m_environment(std::move(environment)), m_report(std::move(report)),
      m_ownDefaults(m_environment.defaults
                        ? nullptr
                        : std::make_unique<UserDefaults>(UserDefaults::standardFilePath())),
      m_defaults(m_environment.defaults ? *m_environment.defaults : *m_ownDefaults),
      m_services(makeServices(m_environment))
{
    if (!m_environment.loginItem) m_environment.loginItem = LaunchAtLoginController::defaultLocation();
    m_store = LaunchDiagnostics::measure(QStringLiteral("init SettingsStore"),
                                         [&] { return std::make_unique<SettingsStore>(m_defaults); });
    // A change of settings costs the main thread no file write.
    m_defaults.writeInBackground(m_services.executor.get());
}

AppDelegate::~AppDelegate()
{
    applicationWillTerminate();
}

void AppDelegate::applicationDidFinishLaunching()
{
    LaunchDiagnostics::log(QStringLiteral("applicationDidFinishLaunching"));
    installStorageDiagnostics();
    // The texts are in the user's language from the first one on, the start-up failure's included.
    LaunchDiagnostics::step(QStringLiteral("applyLanguage"), [&] {
        m_settings = std::make_unique<SettingsService>(*m_store);
        // Before any view exists: the lists show their scroll bars as the desktop wants.
        ScrollbarStyle::applyOverride(*m_settings, std::nullopt);
        m_moduleSettings = std::make_unique<ModuleSettings>(*m_settings);
        m_qtTexts = std::make_unique<QtStandardTexts>(*m_services.localization);
        m_services.localization->apply(settings().appLanguage);
        recognizeAppLanguage(*m_settings);
        followSettings();
    });
    LaunchDiagnostics::step(QStringLiteral("probePermissions"), [&] {
        m_services.permissions = std::make_shared<SystemPermissions>(m_services.platform->makePermissions());
    });

    // Without a history nothing can work: nothing after it is built.
    m_capture = std::make_unique<CaptureServices>(m_services.historyDeps(), m_report,
                                                  m_environment.dataFolder, m_environment.openingHistory);
    if (const std::optional<QString>& failure = m_capture->historyFailure()) {
        presentFatalError(*failure);
        return;
    }
    m_registrations.push_back(commands().provide(Feature::history));

    // Who is in front is asked of the running applications, which pasting uses too.
    LaunchDiagnostics::step(QStringLiteral("openApplicationControl"), [&] {
        m_paste = std::make_unique<PasteServices>(
            PasteServices::Deps{
                .texts = m_services.localization,
                .platform = m_services.platform,
                .clock = m_services.clock,
                .mainQueue = m_services.mainQueue,
                .executor = m_services.executor,
                .ownWrites = m_services.ownPasteboardWrites,
                .fileAccess = m_services.fileAccess,
            },
            m_report);
    });
    if (!makeModules()) return;
    LaunchDiagnostics::step(QStringLiteral("setupActivationTracking"), [&] { setupActivationTracking(); });
    LaunchDiagnostics::step(QStringLiteral("setupAppearanceTracking"), [&] { setupAppearanceTracking(); });
    LaunchDiagnostics::step(QStringLiteral("setupScreenParamsTracking"),
                            [&] { setupScreenParamsTracking(); });
    // The settings loaded at "applyLanguage", as every writer has changed them since.
    LaunchDiagnostics::step(QStringLiteral("loadSettings"), [&] {
        for (const QString& line : settingsSnapshot(settings()))
            LaunchDiagnostics::log(QStringLiteral("settings"), line);
    });
    LaunchDiagnostics::step(QStringLiteral("syncLaunchAtLogin"), [&] {
        LaunchAtLoginController::apply(settings().launchAtLogin, *m_environment.loginItem);
    });
    LaunchDiagnostics::step(QStringLiteral("setupStatusItem"), [&] { setupStatusItem(); });
    LaunchDiagnostics::step(QStringLiteral("setupCapture"), [&] { return setupCapture(); });
    LaunchDiagnostics::step(QStringLiteral("makePasteEngine"),
                            [&] { return m_paste->startPasteEngine(pasteClipboard(*m_capture)); });
    LaunchDiagnostics::step(QStringLiteral("setupScreenshot"), [&] {
        if (ScreenCaptureModule* capture = screenCapture()) capture->openCaptureSink();
    });
    LaunchDiagnostics::step(QStringLiteral("pruneHistory"), [&] { pruneHistory(settings()); });
    scheduleOrphanReclaim();
    LaunchDiagnostics::step(QStringLiteral("setupOCR"), [&] { startTextRecognition(); });
    // Before the modules that open pins start, so they offer them.
    LaunchDiagnostics::step(QStringLiteral("setupPins"), [&] {
        if (m_pins) m_pins->start();
    });
    LaunchDiagnostics::step(QStringLiteral("setupScreenCapture"), [&] {
        if (m_screenRecording) m_screenRecording->start();
        m_modules->start<ScreenCaptureModule>();
        // The tray's recording rows say whether a recording runs, and its icon shows a screen
        // recording's time.
        if (CaptureCoordinator* coordinator = screenCapture() ? screenCapture()->coordinator() : nullptr) {
            m_registrations.push_back(
                coordinator->recordingChanged.subscribe([self = QPointer<AppDelegate>(this), coordinator] {
                    if (!self) return;
                    self->rebuildTray();
                    if (self->m_shell)
                        self->m_shell->showRecording(coordinator->isRecording(),
                                                     coordinator->recordingState() ==
                                                         ScreenRecorder::State::paused);
                }));
            m_registrations.push_back(coordinator->recordingTicked.subscribe(
                [self = QPointer<AppDelegate>(this), coordinator](double elapsed) {
                    if (self && self->m_shell && coordinator->isRecording())
                        self->m_shell->showRecording(
                            true, coordinator->recordingState() == ScreenRecorder::State::paused, elapsed);
                }));
        }
    });
    LaunchDiagnostics::step(QStringLiteral("setupHotKey"), [&] {
        m_modules->start<PasteQueueModule>();
        m_modules->start<HotkeysModule>();
        startPresentation();
    });
    LaunchDiagnostics::step(QStringLiteral("setupUpdater"), [&] {
        m_updater = UpdaterController::makeIfSupported(
            std::make_shared<UnsupportedUpdaterBackend>(), BuildTarget::current(), false,
            [](const QString& line) { LaunchDiagnostics::log(line); });
    });
    LaunchDiagnostics::step(QStringLiteral("setupTextExpansion"), [&] {
        if (BuildTarget::current().textExpansionEnabled())
            m_registrations.push_back(commands().provide(Feature::textExpansion));
        m_paste->startTextExpansion(pasteClipboard(*m_capture), settings());
    });
    LaunchDiagnostics::step(QStringLiteral("makeViewModel"), [&] { makeViewModel(); });
    LaunchDiagnostics::step(QStringLiteral("seedDefaultExclusions"), [&] { seedDefaultExclusions(); });
    LaunchDiagnostics::step(QStringLiteral("reevaluateSync"), [&] { m_modules->start<SyncModule>(); });
    if (settings().showPanelAtStartup) {
        if (LaunchDiagnostics::isSafeMode()) {
            LaunchDiagnostics::log(QStringLiteral("safe mode — skipping startup panel"));
        } else {
            LaunchDiagnostics::step(QStringLiteral("openPanel"), [&] {
                if (PanelWindowController* window = panelWindow()) window->openPanel();
            });
        }
    }
    LaunchDiagnostics::launchDidFinish(*m_services.executor, m_services.mainQueue, serviceInventory());
    LaunchDiagnostics::runCrashTestIfRequested();
}

void AppDelegate::installStorageDiagnostics()
{
    // Once per process: the sink is the process's, not this delegate's.
    static std::once_flag installed;
    std::call_once(installed, [] {
        StorageDiagnostics::setSink(
            [](const QString& line) { LaunchDiagnostics::log(QStringLiteral("storage"), line); });
    });
}

void AppDelegate::setupStatusItem()
{
    m_shell = std::make_unique<TrayShell>(*m_services.localization, commands(), std::nullopt, m_report);
    connect(m_shell.get(), &TrayShell::quitRequested, this, &AppDelegate::quitRequested);
    m_registrations.push_back(commands().add(ownCommands()));
    const QPointer<AppDelegate> self(this);
    // The tray is looked for once launching is done: the icon comes then, showing what it has been told.
    m_services.mainQueue->async([self, ask = m_environment.trayAvailability] {
        if (self && self->m_shell) self->m_shell->setTrayAvailable(ask && ask());
    });
    // The tray shows the commands that are registered now.
    m_registrations.push_back(commands().observe([self] {
        if (self) self->rebuildTray();
    }));
    // The paste queue's row says how many clips are left.
    if (PasteQueueModule* queue = pasteQueue()) {
        m_registrations.push_back(queue->changed.subscribe([self] {
            if (self) self->rebuildTray();
        }));
    }
    // The tray shows whether copies reach the history, from the start on.
    auto showIngestState = [shell = QPointer<TrayShell>(m_shell.get())](const IngestState& state) {
        if (shell) shell->showIngestState(state);
    };
    showIngestState(m_capture->ingestState());
    m_ingestStateShown = m_capture->subscribeIngestState(showIngestState);
    setupCapturePause();
    rebuildTray();
}

std::expected<void, StartupFailure> AppDelegate::setupCapture()
{
    // A timed pause that ended while the program was not running is over before recording starts;
    // one without an end stays.
    if (settings().paused && settings().pausedUntil && *settings().pausedUntil <= m_services.clock->now()) {
        m_settings->update(SettingsGroup::capture, [](AppSettings& settings) {
            settings.paused = false;
            settings.pausedUntil.reset();
        });
    }
    setupCopySound();
    auto started = m_capture->startRecording(settings().captureConfig());
    // A timed pause saved by the last run ends on time.
    m_pause->scheduleExpiry(settings());
    return started;
}

void AppDelegate::scheduleOrphanReclaim()
{
    // Disk upkeep waits until the program is up, and runs beside the main thread; what it finds is
    // not this launch's business, nor is an error. The waiting work does not keep the history (which
    // keeps the clock that holds the work).
    std::weak_ptr<ClipStoreSQLite> history = m_capture->store();
    if (history.expired()) return;
    m_orphanReclaim =
        m_services.clock->schedule(kOrphanReclaimDelaySeconds, [history, executor = m_services.executor] {
            executor->post([history] {
                if (const std::shared_ptr<ClipStoreSQLite> store = history.lock())
                    (void)store->reclaimOrphans();
            });
        });
}

QStringList AppDelegate::settingsSnapshot(const AppSettings& settings)
{
    const auto flag = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    const auto hotkey = [](const std::optional<GlobalHotkeyBinding>& binding) {
        return binding ? hotkey_binding::displayName(*binding) : QStringLiteral("-");
    };
    const QStringList general{
        QStringLiteral("language=") + settings.appLanguage.id(),
        QStringLiteral("displayMode=") + rawName(settings.panelDisplayMode),
        QStringLiteral("showPanelAtStartup=") + flag(settings.showPanelAtStartup),
        QStringLiteral("paused=") + flag(settings.paused),
        QStringLiteral("launchAtLogin=") + flag(settings.launchAtLogin),
        QStringLiteral("ocr=") + flag(settings.ocrEnabled),
        QStringLiteral("sync=") + flag(settings.syncEnabled),
        QStringLiteral("historyLimit=") + QString::number(settings.historyLimit),
        QStringLiteral("retentionDays=") + QString::number(settings.retentionDays),
        QStringLiteral("categories=") + QString::number(settings.categories.size()),
        QStringLiteral("blockedApps=") + QString::number(settings.blockedApps.size()),
    };
    const QStringList hotkeys{
        QStringLiteral("hotkeys"),
        QStringLiteral("open=") + hotkey(settings.openPanelHotkey),
        QStringLiteral("pin=") + hotkey(settings.pinFirstItemHotkey),
        QStringLiteral("shot=") + hotkey(settings.screenshotHotkey),
        QStringLiteral("text=") + hotkey(settings.captureTextHotkey),
        QStringLiteral("record=") + hotkey(settings.recordingHotkey),
    };
    return {general.join(u' '), hotkeys.join(u' ')};
}

void AppDelegate::presentFatalError(const QString& reason)
{
    LaunchDiagnostics::log(QStringLiteral("LAUNCH FAILED: ") + reason);
    const QString message = m_services.localization->text(QStringLiteral("alert.couldNotStart"));
    const QString details = reason + QStringLiteral("\n\n") + LaunchDiagnostics::logURL().toLocalFile();
    if (m_environment.fatalAlert) {
        m_environment.fatalAlert(message, details);
    } else {
        QMessageBox alert(QMessageBox::Critical, BuildTarget::current().displayName(), message,
                          QMessageBox::Ok);
        alert.setInformativeText(details);
        alert.exec();
    }
    Q_EMIT quitRequested();
}

void AppDelegate::applicationWillTerminate()
{
    if (m_terminated) return;
    m_terminated = true;
    LaunchDiagnostics::willTerminate();
    // The tray stops following the registry, and the delegate's own commands go.
    m_registrations.clear();
    // The settings window's pages show the panel's model: the window goes before the panel,
    // although it started first.
    if (SettingsWindowModule* window = settingsWindow()) window->stop();
    if (PanelSettingsModule* pages = module<PanelSettingsModule>()) pages->stop();
    // No surface stays on the screen and no key is watched for presentation mode.
    if (PresentationModule* presentation = this->presentation()) presentation->stop();
    // The modules stop, the last started first: the sync, the panel (its position and size saved
    // before anything it uses goes), the shortcuts, then the paste queue, which gives the user's
    // clipboard back. Nothing of theirs is used after this.
    if (m_modules) m_modules->stopAll();
    // No typed key is watched or kept any more.
    if (m_paste && m_paste->textExpansion()) m_paste->textExpansion()->stop();
    if (m_capture && m_capture->monitor()) m_capture->monitor()->shutdown();
    // The front application is followed until the end.
    if (m_activeWindow) m_activeWindow->stop();
    m_activeWindow.reset();

    // Then the rest goes: the modules before the services they use; pasting and reading images
    // before the history they use; the capture services store what they read.
    m_orphanReclaim.cancel();
    if (m_colorScheme) m_colorScheme->stop();
    m_colorScheme.reset();
    // The last made first: the settings window, the sync, the shortcuts, the panel (which asks screen
    // capture to annotate its clips), screen capture, the paste queue.
    m_modules.reset();
    // The sync's last users are gone: the engine stops and lets the history go.
    m_clipSyncing.reset();
    m_syncEngine.reset();
    m_cloudSync.reset();
    // Screen capture no longer makes sessions over its parts.
    m_screenRecording.reset();
    // Its cards go before the pins they pinch beside; the editors translate through it until they go.
    if (m_translation) m_translation->closeCards();
    // Screen capture no longer drives it.
    m_audioRecording.reset();
    // Every pin closes with the program; the panel and screen capture no longer open any.
    if (m_pins) m_pins->stop();
    m_pins.reset();
    m_pinnedLinks.reset();
    m_linkIcons.reset();
    m_linkTitles.reset();
    // Every editor is gone now, the pins' included.
    m_services.annotationEditor.reset();
    m_translation.reset();
    m_scrollCapture.reset();
    m_screenCapture.reset();
    m_updater.reset();
    m_pause.reset();
    if (m_shell) disconnect(m_shell.get(), &TrayShell::menuAboutToShow, this, nullptr);
    m_floatingToastChrome.reset();
    m_floatingToast.reset();
    m_ocr.reset();
    m_paste.reset();
    m_pruning.reset();
    m_ingestStateShown.cancel();
    if (m_copySound) m_copySound->stopFollowing();
    m_capture.reset();
    m_copySound.reset();
    // The last settings reach the file before the executor may go.
    m_defaults.writeInBackground(nullptr);
}

void AppDelegate::setupCopySound()
{
    std::function<std::unique_ptr<CopySound>()> makeSound = m_environment.makeCopySound;
    if (!makeSound && m_services.multimedia) {
        makeSound = [multimedia = m_services.multimedia] { return ModuleCopySound::make(*multimedia); };
    }
    m_copySound = std::make_unique<CopySoundPlayer>(m_services.clock, std::move(makeSound));
    m_copySound->setEnabled(settings().playSoundOnCopy);
    m_copySound->follow(*m_capture);
}

void AppDelegate::startTextRecognition()
{
    TextRecognizerEnvironment environment;
    environment.languages = std::make_shared<RecognitionLanguages>(*m_settings);
    // The history's text recognition and Live Text read a clip's picture once between them.
    environment.pictures = std::make_shared<RecognitionCache>();
    auto recognizer =
        std::make_shared<TextRecognizer>(m_services.ocrEngine, m_services.clock, std::nullopt, environment);
    m_services.textRecognizer = recognizer;
    // Selecting text and codes on images works only where the text can be read. Whether it can is
    // first asked when an image is shown: the answer loads the recognition engine, which launching
    // leaves alone.
    const std::shared_ptr<CodeDetecting> codes = m_services.platform->makeCodeDetector();
    m_services.liveText =
        std::make_shared<LiveTextImageSupport>(std::make_shared<ImageAnalysisEngine>(recognizer, codes));
    m_services.screenshotText = std::make_shared<ScreenshotTextRecognition>(
        m_services.liveText, codes, m_services.mainQueue, *m_services.executor);
    if (!m_capture->store()) return;
    m_ocr = std::make_unique<OCRCoordinator>(m_capture->store(), recognizer, settings().ocrEnabled,
                                             *m_services.mainQueue, *m_services.executor,
                                             [recognizer] { return recognizer->isAvailable(); });
    m_ocr->start();
}

LaunchDiagnostics::ServiceInventory AppDelegate::serviceInventory() const
{
    return [table = m_services.localization->diagnosticDescription(), fileAccess = m_services.fileAccess] {
        const std::optional<std::int64_t> bookmarks = fileAccess->storedCount();
        return QStringList{QStringLiteral("localizationTable = ") + table,
                           QStringLiteral("fileBookmarks = ") +
                               (bookmarks ? QString::number(*bookmarks) : QStringLiteral("n/a"))};
    };
}

void AppDelegate::seedDefaultExclusions()
{
    if (settings().blockedAppsSeeded) return;
    // Which password managers are installed is read from the desktop entries beside the main thread;
    // they are offered when the answer is back (a launch that ends before offers them at the next).
    const std::shared_ptr<InstalledApplications> installed = m_services.platform->installedApplications();
    if (!installed) return;
    m_services.executor->post(
        [installed, self = QPointer<AppDelegate>(this), mainQueue = m_services.mainQueue] {
            std::vector<BlockedAppEntry> entries = DefaultAppExclusions::installedEntries(*installed);
            mainQueue->async([self, entries = std::move(entries)]() mutable {
                if (self && !self->m_terminated) self->offerDefaultExclusions(std::move(entries));
            });
        });
}

void AppDelegate::offerDefaultExclusions(std::vector<BlockedAppEntry> entries)
{
    if (settings().blockedAppsSeeded) return;
    // Offered once per user, whatever happens next: a user's removal sticks.
    m_settings->set(setting::blockedAppsSeeded, true);
    if (entries.empty()) return;
    // The service saves the list and tells the capture group's followers.
    m_settings->update(SettingsGroup::capture, [&entries](AppSettings& settings) {
        for (auto& entry : entries) {
            const bool listed = std::ranges::any_of(settings.blockedApps, [&](const BlockedAppEntry& kept) {
                return kept.bundleID == entry.bundleID;
            });
            if (!listed) settings.blockedApps.push_back(std::move(entry));
        }
    });
}

void AppDelegate::pruneHistory(const AppSettings& settings)
{
    const RetentionPolicy policy = settings.retentionPolicy();
    // The history has already been pruned to this retention in this process.
    if (m_lastPrunedRetentionPolicy == policy) return;
    m_lastPrunedRetentionPolicy = policy;
    std::shared_ptr<ClipStoreSQLite> store = m_capture ? m_capture->store() : nullptr;
    // Pruning a long history takes a while; it runs beside the main thread and is waited for at quit.
    if (!m_pruning) m_pruning = std::make_unique<SerialQueue>(*m_services.executor, "app.tulvo.prune");
    m_pruning->async([store, policy, fileAccess = m_services.fileAccess] {
        if (store) (void)store->pruneHistory(policy); // a failed prune is tried again at the next start
        fileAccess->pruneUnreferenced();
    });
}

void AppDelegate::makeSyncEngine()
{
    // One engine per process, made whether or not sync is on: turning sync on, or setting a server,
    // starts it without a restart.
    std::shared_ptr<SecretStore> keyring = m_services.platform ? m_services.platform->syncSecrets() : nullptr;
    if (m_environment.syncEngine) {
        m_syncEngine = m_environment.syncEngine;
    } else if (keyring && m_services.platform->offersSyncCloud() && m_capture->store()) {
        std::shared_ptr<NetworkReachability> network;
        if (m_environment.syncNetwork)
            network = m_environment.syncNetwork;
        else
            network = std::make_shared<QtNetworkReachability>();
        m_cloudSync = std::make_unique<AppCloudSync>(AppCloudSync::Deps{
            .store = m_capture->store(),
            .secrets = keyring,
            .openCloud =
                [platform = m_services.platform](const SyncServerSettings& server, const QString& password) {
                    return platform->openSyncCloud(server, password);
                },
            .openChanges =
                [platform = m_services.platform](const SyncServerSettings& server, const QString& password) {
                    return platform->openSyncChanges(server, password);
                },
            .clock = m_services.clock,
            .executor = m_services.executor,
            .network = std::move(network),
            .settings = *m_settings,
            .deviceName = QSysInfo::machineHostName(),
            .appVersion = AppVersion::shortVersion().value_or(QString()),
        });
        m_syncEngine = m_cloudSync->engine();
        if (SyncSmokeTest::requested()) {
            m_cloudSync->runSmokeTest([](const QString& line) {
                const QString logged = QStringLiteral("[TulvoSync] smoke test: ") + line;
                LaunchDiagnostics::log(logged);
                qInfo().noquote() << logged;
            });
        }
    } else {
        m_syncEngine = std::make_shared<UnavailableSyncEngine>();
    }
    // The panel's upload and download of originals, and the sync's settings, are there with an engine.
    if (m_syncEngine->isAvailable()) m_registrations.push_back(commands().provide(Feature::sync));
    if (m_capture->store())
        m_clipSyncing = std::make_shared<EngineClipSyncing>(EngineClipSyncing::Deps{
            .engine = m_syncEngine,
            .store = m_capture->store(),
            .executor = m_services.executor,
            .mainQueue = m_services.mainQueue,
            .texts = *m_services.localization,
        });
}

bool AppDelegate::makeModules()
{
    if (m_modules || !m_capture || !m_paste) return true;
    m_floatingToast = std::make_unique<FloatingToast>(m_services.mainQueue, [this] {
        return CaptureProcessVisibility::settledChromeSharingType(settings());
    });
    m_floatingToastChrome = std::make_unique<FloatingToastChrome>(*m_floatingToast);
    m_screenCapture = std::make_shared<SharedScreenCapture>(
        m_services.platform, m_environment.readDisplayScales ? m_environment.readDisplayScales
                                                             : SharedScreenCapture::qtScreenScales);
    m_scrollCapture = ScrollCaptureService::open({
        .mainQueue = m_services.mainQueue,
        .executor = *m_services.executor,
        .clock = m_services.clock,
        .platform = *m_services.platform,
        .screen = *m_screenCapture,
        .texts = *m_services.localization,
        .settings = *m_settings,
        .appearance = *this,
        .compositing = m_services.platform,
    });
    m_linkTitles = std::make_unique<LinkPreviewProvider>(m_services.mainQueue, m_services.executor);
    m_linkIcons = std::make_unique<LinkIconCache>(m_services.mainQueue, m_services.executor);
    PreviewServices linkPreviews;
    linkPreviews.mainQueue = m_services.mainQueue;
    linkPreviews.executor = m_services.executor;
    linkPreviews.clock = m_services.clock;
    linkPreviews.texts = m_services.localization.get();
    linkPreviews.workspace = m_services.files.get();
    linkPreviews.linkTitles = m_linkTitles.get();
    linkPreviews.linkIcons = m_linkIcons.get();
    m_pinnedLinks =
        std::make_unique<PinnedLinkContent>(m_services.platform->webPages(), std::move(linkPreviews),
                                            static_cast<const DesktopAppearance*>(this));
    openTranslation();
    TranslationFeature* translation = m_translation.get();
    m_services.annotationEditor = std::make_shared<AnnotationEditorServices>(AnnotationEditorServices::Deps{
        .mainQueue = m_services.mainQueue,
        .clock = m_services.clock,
        .executor = *m_services.executor,
        .texts = *m_services.localization,
        .ownPasteboardWrites = m_services.ownPasteboardWrites,
        .settings = *m_settings,
        .pasteboard = m_capture->pasteboard(),
        .appearance = *this,
        .commands = commands(),
        .textRecognition = m_services.screenshotText,
        .translationPipeline = translation ? &translation->pipeline() : nullptr,
        .translation = translation ? &translation->editorHost() : nullptr,
        .dictionaryEntryView =
            translation
                ? std::function([translation](const DictionaryEntry& entry,
                                              const std::optional<QString>& language, QWidget* parent) {
                      return translation->dictionaryEntryView(entry, language, parent);
                  })
                : nullptr,
    });
    auto audioRecording = AudioRecordingService::open({
        .mainQueue = m_services.mainQueue,
        .executor = *m_services.executor,
        .clock = m_services.clock,
        .platform = *m_services.platform,
        .settings = *m_settings,
        .texts = *m_services.localization,
        .appearance = this,
        .compositing = m_services.platform,
        .editors = m_services.annotationEditor.get(),
    });
    if (audioRecording)
        m_audioRecording = std::move(*audioRecording);
    else
        LaunchDiagnostics::log(QStringLiteral("audio recording unavailable: ") + audioRecording.error());
    // The capture log sits beside the launch log.
    m_captureLog = std::make_shared<ScreenshotDiagnostics>(LaunchDiagnostics::directory().toLocalFile(),
                                                           m_services.clock);
    // Mapped on first use; text recognition reads with it, the settings ask it what is installed.
    m_services.ocrEngine = m_services.platform->makeOCREngine();
    m_pins = std::make_unique<PinnedWindowsService>(PinnedWindowsService::Deps{
        .mainQueue = m_services.mainQueue,
        .clock = m_services.clock,
        .executor = *m_services.executor,
        .texts = *m_services.localization,
        .settings = settings(),
        .commands = commands(),
        .pasteboard = m_capture->pasteboard(),
        .ledger = m_services.ownPasteboardWrites,
        .fileAccess = m_services.fileAccess,
        .toast = *m_floatingToast,
        .compositing = m_services.platform.get(),
        .revealInput = m_services.platform->makePinRevealInput(m_services.mainQueue),
        .liveText = m_services.liveText,
        .textRecognizer = m_services.textRecognizer,
        .screenshotText = m_services.screenshotText,
        .editorServices = m_services.annotationEditor.get(),
        .players = m_services.players,
        .files = m_services.files,
        .appearance = this,
        .links = m_pinnedLinks.get(),
        .translation = translation ? &translation->pinTranslation() : nullptr,
        .isPanelVisible =
            [this] {
                const PanelWindowController* window = panelWindow();
                return window && window->isPanelVisible();
            },
        .hidePanel =
            [this] {
                if (PanelWindowController* window = panelWindow()) window->hide();
            },
    });
    if (m_translation)
        m_translation->openCards(
            m_pins->magnifyRouter(), m_services.platform.get(),
            [pins = m_pins.get()](const PinnedContentPayload& payload, const std::optional<QRectF>& frame) {
                pins->pinStartingAt(payload, frame);
            });
    makeSyncEngine();
    m_modules = std::make_unique<ModuleResolver>();
    m_modules->setObserver(m_moduleSettings.get());
    using Resolved = ModuleResolver::Resolved;
    m_modules->add<PasteQueueModule>([this](const Resolved&) {
        return std::make_unique<PasteQueueModule>(PasteQueueModule::Deps{
            .clock = m_services.clock,
            .mainQueue = m_services.mainQueue,
            .executor = m_services.executor,
            .texts = m_services.localization,
            .ownWrites = m_services.ownPasteboardWrites,
            .platform = *m_services.platform,
            .sources = *this,
            .history = *m_capture,
            .paste = *m_paste,
            .commands = commands(),
            .settings = *m_settings,
            .toast = *m_floatingToast,
            .appearance = *this,
        });
    });
    m_modules->provide<SharedScreenCapture>(*m_screenCapture);
    m_modules->provide<AnnotationEditorServices>(*m_services.annotationEditor);
    m_modules->provide<PointerEffectsPlatform>(*m_services.platform);
    m_modules->provide<PresentationFramesPlatform>(*m_services.platform);
    m_modules->provide<ThemeReading>(*this);
    // Before screen capture, whose recording sessions show its effects.
    m_modules->add<PointerEffectsDesktop>([this](const Resolved& resolved) {
        return std::make_unique<PointerEffectsDesktop>(PointerEffectsDesktop::Deps{
            .platform = resolved.need<PointerEffectsPlatform>(),
            .screenCapture = resolved.need<SharedScreenCapture>(),
            .mainQueue = m_services.mainQueue,
            .clock = m_services.clock,
            .texts = *m_services.localization,
        });
    });
    m_modules->add<ScreenCaptureModule>([this](const Resolved&) {
        if (PointerEffectsDesktop* effects = m_modules->find<PointerEffectsDesktop>())
            openScreenRecording(*effects);
        return std::make_unique<ScreenCaptureModule>(ScreenCaptureModule::Deps{
            .clock = m_services.clock,
            .mainQueue = m_services.mainQueue,
            .executor = m_services.executor,
            .texts = *m_services.localization,
            .settings = *m_settings,
            .commands = *m_services.commands,
            .desktop = m_screenCapture,
            .compositing = m_services.platform,
            .permissions = m_services.permissions,
            .textRecognizer = m_services.textRecognizer,
            .textRecognition = m_services.screenshotText,
            .ownPasteboardWrites = m_services.ownPasteboardWrites,
            .fileAccess = m_services.fileAccess,
            .files = m_services.files,
            .history = *m_capture,
            .toast = *m_floatingToast,
            .toastChrome = *m_floatingToastChrome,
            .appearance = *this,
            .editorServices = *m_services.annotationEditor,
            .scrollCapture = m_scrollCapture ? m_scrollCapture->starter() : nullptr,
            .pinning = m_pins.get(),
            .audioRecorder = m_audioRecording ? &m_audioRecording->recorder() : nullptr,
            .audioDisplay = m_audioRecording ? &m_audioRecording->display() : nullptr,
            .diagnostics = m_captureLog,
            .screenRecording = m_screenRecording ? &m_screenRecording->parts() : nullptr,
            .translation = m_translation ? std::function([translation = m_translation.get()](
                                                             AnnotationEditorOpening& editor) {
                return translation->captureTranslation(editor);
            })
                                         : nullptr,
        });
    });
    m_modules->add<ClipboardPanelModule>([this](const Resolved& resolved) {
        return std::make_unique<ClipboardPanelModule>(ClipboardPanelModule::Deps{
            .clock = m_services.clock,
            .mainQueue = m_services.mainQueue,
            .executor = m_services.executor,
            .texts = m_services.localization,
            .commands = *m_services.commands,
            .settings = *m_settings,
            .ownPasteboardWrites = m_services.ownPasteboardWrites,
            .fileAccess = m_services.fileAccess,
            .thumbnails = m_services.thumbnails,
            .files = m_services.files,
            .players = m_services.players,
            .linkTitles = *m_linkTitles,
            .linkIcons = *m_linkIcons,
            .liveText = m_services.liveText,
            .quickLook = m_services.quickLookWindow,
            .clickWatching = *m_services.platform,
            .installedApplications = m_services.platform->installedApplications(),
            .compositing = *m_services.platform,
            .capture = *m_capture,
            .paste = *m_paste,
            .floatingToast = *m_floatingToast,
            .appearance = *this,
            .quitting = *this,
            .settingsWindow = *this,
            .pasteQueue = resolved.want<PasteQueueModule>(),
            .annotating = resolved.want<ImageAnnotating>(),
            .captures = resolved.want<CaptureObstructions>(),
            .pinning = m_pins.get(),
            .previewDerivativesFolder = m_environment.previewDerivativesFolder,
            // Made before the modules where the desktop allows translation; it outlives them.
            .translation = m_translation ? &m_translation->panelHost() : nullptr,
            .dictionaryViews = m_translation ? m_translation->panelHost().dictionaryViews() : nullptr,
            .sync = m_clipSyncing,
        });
    });
    m_modules->add<HotkeysModule>([this](const Resolved&) {
        return std::make_unique<HotkeysModule>(HotkeysModule::Deps{
            .mainQueue = m_services.mainQueue,
            .clock = m_services.clock,
            .platform = *m_services.platform,
            .commands = commands(),
            .settings = *m_settings,
        });
    });
    m_modules->add<SyncModule>([this](const Resolved& resolved) {
        return std::make_unique<SyncModule>(SyncModule::Deps{
            .clock = m_services.clock,
            .mainQueue = m_services.mainQueue,
            .localization = *m_services.localization,
            .settings = *m_settings,
            .engine = m_syncEngine,
            .panel = resolved.want<SyncPanel>(),
            .store = m_capture->store().get(),
        });
    });
    m_modules->add<PanelSettingsModule>([this](const Resolved& resolved) {
        return std::make_unique<PanelSettingsModule>(PanelSettingsModule::Deps{
            .commands = commands(),
            .texts = *m_services.localization,
            .mainQueue = m_services.mainQueue,
            .settings = *m_settings,
            .appearance = *this,
            .installed = m_services.platform ? m_services.platform->installedApplications() : nullptr,
            .panel = resolved.want<ClipboardPanelAccess>(),
            .frontmostApp = this,
            .sync = resolved.want<SyncModule>(),
            .syncSecrets = m_services.platform ? m_services.platform->syncSecrets() : nullptr,
            .syncProbing = m_services.platform ? m_services.platform->syncServerProbing() : nullptr,
            .executor = m_services.executor,
            .clock = m_services.clock,
            .syncStore = m_capture->store(),
        });
    });
    m_modules->add<PresentationModule>([this](const Resolved& resolved) {
        return std::make_unique<PresentationModule>(PresentationModule::Deps{
            .mainQueue = m_services.mainQueue,
            .clock = m_services.clock,
            .executor = *m_services.executor,
            .texts = *m_services.localization,
            .settings = *m_settings,
            .commands = commands(),
            .toasts = *m_floatingToast,
            .compositing = *m_services.platform,
            .frames = resolved.need<PresentationFramesPlatform>(),
            .hotkeys = resolved.need<HotkeysModule>(),
            .effects = resolved.need<PointerEffectsDesktop>(),
            .screenCapture = resolved.need<SharedScreenCapture>(),
            .editors = resolved.need<AnnotationEditorServices>(),
            .theme = resolved.need<ThemeReading>(),
            .snapshots = resolved.want<CapturedImageDelivering>(),
        });
    });
    m_modules->add<SettingsWindowModule>([this](const Resolved& resolved) {
        // The capture pages share presentation mode's spotlight radius; it is made before the window,
        // which gathers its page.
        m_captureSettings = std::make_unique<CaptureSettingsService>(CaptureSettingsService::Deps{
            .mainQueue = m_services.mainQueue,
            .executor = m_services.executor,
            .texts = *m_services.localization,
            .multimedia = m_services.multimedia,
            .recognition = m_services.ocrEngine,
            .files = m_services.files,
            .saveFolder = CaptureSaveFolder::captures(),
            .presentation = *m_modules->find<PresentationSettingsRequests>(),
        });
        m_captureSettingsPages = std::make_unique<CaptureSettingsPages>(*m_captureSettings);
        std::vector<SettingsPageSource*> pages{resolved.want<SettingsPageSource>()};
        for (SettingsPageSource* contributed : resolved.all<SettingsPageSource>())
            pages.push_back(contributed);
        pages.push_back(m_captureSettingsPages.get());
        pages.push_back(m_translation.get());
        return std::make_unique<SettingsWindowModule>(SettingsWindowModule::Deps{
            .commands = commands(),
            .localization = *m_services.localization,
            .mainQueue = m_services.mainQueue,
            .permissions = m_services.permissions,
            .settings = *m_settings,
            .hotkeys = resolved.need<HotkeysModule>(),
            .appearance = *this,
            .quitting = *this,
            .keyCodeFor = &keyCodeOfEvent,
            .pages = std::move(pages),
            .panel = this,
        });
    });
    if (auto made = m_modules->make(); !made) {
        presentFatalError(made.error());
        return false;
    }
    return true;
}

void AppDelegate::openScreenRecording(PointerEffectsDesktop& effects)
{
    auto screenRecording = ScreenRecordingService::open({
        .mainQueue = m_services.mainQueue,
        .clock = m_services.clock,
        .executor = *m_services.executor,
        .texts = *m_services.localization,
        .settings = *m_settings,
        .defaults = m_defaults,
        .platform = m_services.platform,
        .screenCapture = *m_screenCapture,
        .editors = *m_services.annotationEditor,
        .diagnostics = *m_captureLog,
        .toasts = *m_floatingToast,
        .effects = effects,
        .soundInputs = m_audioRecording ? m_audioRecording->inputs() : nullptr,
        .pinches = &m_pins->magnifyRouter(),
        .appearance = this,
        .theme = [this] { return theme(); },
        .presentation =
            [this] {
                PresentationModule* presentation = this->presentation();
                return presentation ? presentation->presentationController() : nullptr;
            },
        .keyboard =
            [this] {
                HotkeysModule* hotkeys = module<HotkeysModule>();
                return hotkeys ? hotkeys->keyboard() : nullptr;
            },
    });
    if (screenRecording)
        m_screenRecording = std::move(*screenRecording);
    else
        LaunchDiagnostics::log(QStringLiteral("screen recording unavailable: ") + screenRecording.error());
}

void AppDelegate::startPresentation()
{
    m_modules->start<PresentationModule>();
    // The tray's presentation row says whether presentation runs.
    PresentationModule* presentation = this->presentation();
    if (PresentationController* controller = presentation ? presentation->presentationController() : nullptr) {
        m_registrations.push_back(controller->didChange.subscribe([self = QPointer<AppDelegate>(this)] {
            if (self) self->rebuildTray();
        }));
    }
}

template <class M> M* AppDelegate::module() const
{
    return m_modules ? m_modules->module<M>() : nullptr;
}

ClipboardPanelModule* AppDelegate::panelModule() const
{
    return module<ClipboardPanelModule>();
}

PasteQueueModule* AppDelegate::pasteQueue() const
{
    return module<PasteQueueModule>();
}

std::shared_ptr<HistoryReading> AppDelegate::queueHistory() const
{
    return m_capture ? m_capture->store() : nullptr;
}

GeneralPasteboard* AppDelegate::queuePasteboard() const
{
    return m_capture ? m_capture->pasteboard().get() : nullptr;
}

SettingsWindowModule* AppDelegate::settingsWindow() const
{
    return module<SettingsWindowModule>();
}

ScreenCaptureModule* AppDelegate::screenCapture() const
{
    return module<ScreenCaptureModule>();
}

PresentationModule* AppDelegate::presentation() const
{
    return module<PresentationModule>();
}

ClipboardPanelViewModel* AppDelegate::makeViewModel()
{
    ClipboardPanelModule* panel = panelModule();
    if (!panel) return nullptr;
    // The settings window first, its clipboard section before it: the panel offers its gear and
    // Manage… only where the window and the section run.
    m_modules->start<PanelSettingsModule>();
    m_modules->start<SettingsWindowModule>();
    m_modules->start<ClipboardPanelModule>();
    return panel->viewModel();
}

ClipboardPanelViewModel* AppDelegate::viewModel() const
{
    ClipboardPanelModule* panel = panelModule();
    return panel ? panel->viewModel() : nullptr;
}

PasteRoad* AppDelegate::pasteRoad() const
{
    ClipboardPanelModule* panel = panelModule();
    return panel ? panel->pasteRoad() : nullptr;
}

PanelWindowController* AppDelegate::panelWindow() const
{
    ClipboardPanelModule* panel = panelModule();
    return panel ? panel->window() : nullptr;
}

std::optional<RunningApplication> AppDelegate::capturedApp() const
{
    ClipboardPanelModule* panel = panelModule();
    return panel ? panel->capturedApp() : std::nullopt;
}

GlobalHotkeys* AppDelegate::hotkeys() const
{
    HotkeysModule* hotkeys = module<HotkeysModule>();
    return hotkeys ? hotkeys->hotkeys() : nullptr;
}

SyncWiring* AppDelegate::sync() const
{
    SyncModule* sync = module<SyncModule>();
    return sync ? sync->wiring() : nullptr;
}

void AppDelegate::quit()
{
    Q_EMIT quitRequested();
}

void AppDelegate::openSettings(const SettingsTarget& target)
{
    if (SettingsWindowModule* window = settingsWindow()) window->openSettings(target);
}

QScreen* AppDelegate::panelScreen() const
{
    // The panel's window keeps its place while hidden: the gear hides it just before the settings
    // window opens.
    const PanelWindowController* controller = panelWindow();
    const QWidget* panel = controller ? controller->panel() : nullptr;
    return panel ? QGuiApplication::screenAt(panel->geometry().center()) : nullptr;
}

bool AppDelegate::settingsHaveKeyboard() const
{
    SettingsWindowModule* window = settingsWindow();
    return window && window->isActive();
}

void AppDelegate::setupActivationTracking()
{
    ApplicationControl* applications = m_paste ? m_paste->applications() : nullptr;
    if (!applications) {
        LaunchDiagnostics::log(
            QStringLiteral("the active window cannot be watched: no running applications"));
        return;
    }
    rememberExternalApp(applications->frontmostApplication());
    m_activeWindow = m_services.platform->makeActiveWindowWatcher(m_services.mainQueue);
    const QPointer<AppDelegate> self(this);
    const bool watching = m_activeWindow->start([self, applications] {
        if (self) self->rememberExternalApp(applications->frontmostApplication());
    });
    if (!watching) {
        LaunchDiagnostics::log(QStringLiteral("the active window cannot be watched"));
        m_activeWindow.reset();
    }
}

std::optional<BlockedAppEntry> AppDelegate::frontmostOtherApplication()
{
    // While the settings window is in front, the application that was in front before it.
    ApplicationControl* applications = m_paste ? m_paste->applications() : nullptr;
    if (!applications) return std::nullopt;
    if (auto front = BlockedAppPicker::frontmostApp(*applications)) return front;
    const std::optional<RunningApplication>& last = m_lastExternalApp;
    if (!last || !last->bundleID || last->bundleID->isEmpty() || applications->isTerminated(*last))
        return std::nullopt;
    return BlockedAppEntry{*last->bundleID, last->name};
}

void AppDelegate::rememberExternalApp(const std::optional<RunningApplication>& app)
{
    if (!app) return;
    ApplicationControl* applications = m_paste ? m_paste->applications() : nullptr;
    if (applications && applications->isTerminated(*app)) return;
    const std::int32_t ownProcess = applications
                                        ? applications->ownProcessID()
                                        : static_cast<std::int32_t>(QCoreApplication::applicationPid());
    if (app->processID == ownProcess) return;
    m_lastExternalApp = app;
    if (ClipboardPanelModule* panel = panelModule()) panel->rememberExternalApp(app);
}

void AppDelegate::setupAppearanceTracking()
{
    // Without a preference from the desktop the palette decides, so its changes count too.
    if (QCoreApplication* application = QCoreApplication::instance()) application->installEventFilter(this);
    m_colorScheme = m_services.platform->makeColorSchemeWatcher();
    const QPointer<AppDelegate> self(this);
    m_colorScheme->start([self] {
        if (self) self->systemAppearanceChanged();
    });
}

bool AppDelegate::systemIsDark() const
{
    const std::optional<ColorSchemePreference> preference =
        m_colorScheme ? m_colorScheme->preference() : std::nullopt;
    return SystemAppearance::isDark([preference] { return preference; });
}

void AppDelegate::systemAppearanceChanged()
{
    if (ClipboardPanelModule* panel = panelModule()) panel->systemAppearanceChanged(systemIsDark());
    applyCardTheme();
}

void AppDelegate::applyCardTheme()
{
    if (m_translation) m_translation->applyTheme(theme());
}

void AppDelegate::openTranslation()
{
    auto platform = m_services.platform->openTranslation();
    if (!platform) {
        LaunchDiagnostics::log(QStringLiteral("translation unavailable: ") + platform.error());
        return;
    }
    m_translation = std::make_unique<TranslationFeature>(TranslationFeature::Deps{
        .mainQueue = m_services.mainQueue,
        .clock = m_services.clock,
        .executor = *m_services.executor,
        .texts = m_services.localization,
        .settings = *m_settings,
        .platform = std::move(*platform),
        .recognizer = m_services.textRecognizer,
        .recognitionLanguages = std::make_shared<RecognitionLanguages>(*m_settings),
        .pasteboard = m_capture->pasteboard(),
        .ownWrites = m_services.ownPasteboardWrites,
        .dataFolder = m_environment.dataFolder,
        .logFolder = LaunchDiagnostics::directory().toLocalFile(),
        .product = BuildTarget::current().product,
        .preferredLanguages = [] { return QLocale::system().uiLanguages(); },
        .theme = [this] { return theme(); },
    });
    // The settings window's translation page and shortcut, the editors' translate row.
    m_registrations.push_back(commands().provide(Feature::translation));
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event)
{
    // The application object hears of a new palette once; its windows each hear of it too.
    if (event->type() == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance())
        systemAppearanceChanged();
    return QObject::eventFilter(watched, event);
}

void AppDelegate::setupScreenParamsTracking()
{
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application) return;
    connect(application, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watchScreen(screen);
        if (ClipboardPanelModule* panel = panelModule()) panel->screensChanged();
    });
    connect(application, &QGuiApplication::screenRemoved, this, [this] {
        if (ClipboardPanelModule* panel = panelModule()) panel->screensChanged();
    });
    for (QScreen* screen : QGuiApplication::screens())
        watchScreen(screen);
}

void AppDelegate::watchScreen(QScreen* screen)
{
    auto changed = [this] {
        if (ClipboardPanelModule* panel = panelModule()) panel->screensChanged();
    };
    connect(screen, &QScreen::geometryChanged, this, changed);
    connect(screen, &QScreen::availableGeometryChanged, this, changed);
}

void AppDelegate::setupCapturePause()
{
    // The pause writes the capture group; its followers (the clipboard monitor, the tray) hear of it.
    m_pause = std::make_unique<CapturePause>(*m_settings, m_services.clock, m_services.mainQueue);
    m_pause->offerCommands(commands(), *m_services.localization, *this);
    connect(m_shell.get(), &TrayShell::menuAboutToShow, this, &AppDelegate::rebuildTray);
}

std::optional<QString> AppDelegate::askPauseMinutes()
{
    // The pins go beneath the dialog while it asks, so they cannot cover it.
    if (m_pins) return m_pins->withPinsLowered([this] { return askPauseMinutesNow(); });
    return askPauseMinutesNow();
}

std::optional<QString> AppDelegate::askPauseMinutesNow()
{
    if (askCustomPauseMinutes) return askCustomPauseMinutes();
    const LocalizationManager& texts = *m_services.localization;
    QInputDialog dialog;
    dialog.setWindowTitle(texts.text(QStringLiteral("pause.custom.title")));
    dialog.setLabelText(texts.text(QStringLiteral("pause.custom.message")));
    dialog.setOkButtonText(texts.text(QStringLiteral("pause.custom.confirm")));
    dialog.setInputMode(QInputDialog::TextInput);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue();
}

std::vector<Command> AppDelegate::ownCommands()
{
    Command quit;
    quit.id = tray_command::quit.toString();
    quit.scope = CommandScope::tray;
    quit.feature = Feature::history;
    quit.labelKey = QStringLiteral("menu.quit");
    quit.defaultShortcut = QStringLiteral("Ctrl+Q");
    quit.run = [self = QPointer<AppDelegate>(this)] {
        if (self) self->quit();
    };
    std::vector<Command> list;
    list.push_back(std::move(quit));
    return list;
}

void AppDelegate::rebuildTray()
{
    if (!m_shell) return;
    const StatusMenuState state{settings(), BuildTarget::current()};
    m_shell->showMenu(StatusMenu::entries(state, commands(), *m_services.localization));
    m_shell->showPauseState(
        StatusMenu::pauseSummary(settings(), m_services.clock->now(), *m_services.localization));
}

const AppSettings& AppDelegate::settings() const
{
    return m_settings ? m_settings->current() : AppSettings::defaults();
}

PanelTheme AppDelegate::theme() const
{
    const AppSettings& current = settings();
    return PanelTheme::forSettings(current.appearanceMode, current.accentColor, systemIsDark());
}

void AppDelegate::followSettings()
{
    using enum SettingsGroup;
    // Each service is reached once it exists; until then it reads the settings when it is made.
    const auto follow = [this](std::initializer_list<SettingsGroup> groups,
                               std::function<void(const AppSettings&, const AppSettings&)> observer) {
        for (const SettingsGroup group : groups)
            m_settingsSubscriptions.push_back(m_settings->subscribe(group, observer));
    };
    follow({language}, [this](const AppSettings&, const AppSettings& current) {
        m_services.localization->apply(current.appLanguage);
        recognizeAppLanguage(*m_settings);
    });
    // The capture config carries the filter, the pause and the retention.
    follow({capture, history}, [this](const AppSettings&, const AppSettings& current) {
        if (m_capture && m_capture->monitor()) m_capture->monitor()->apply(current.captureConfig());
    });
    follow({history}, [this](const AppSettings&, const AppSettings& current) { pruneHistory(current); });
    follow({sound}, [this](const AppSettings&, const AppSettings& current) {
        if (m_copySound) m_copySound->setEnabled(current.playSoundOnCopy);
    });
    follow({ocr}, [this](const AppSettings&, const AppSettings& current) {
        if (m_ocr) m_ocr->setEnabled(current.ocrEnabled);
    });
    follow({textExpansion}, [this](const AppSettings&, const AppSettings& current) {
        if (m_paste && m_paste->textExpansion()) m_paste->textExpansion()->apply(current);
    });
    follow({general}, [this](const AppSettings&, const AppSettings& current) {
        LaunchAtLoginController::apply(current.launchAtLogin, *m_environment.loginItem);
    });
    // The tray shows the pause, the panel's shortcut and its texts in the interface language.
    follow({capture, hotkeys, language}, [this](const AppSettings&, const AppSettings&) { rebuildTray(); });
    // The open translation cards take the chosen look and accent.
    follow({appearance}, [this](const AppSettings&, const AppSettings&) { applyCardTheme(); });
}

} // namespace tulvo

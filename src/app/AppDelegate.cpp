#include "app/AppDelegate.h"

#include "app/CapturePause.h"
#include "app/CaptureServices.h"
#include "app/CopySound.h"
#include "app/FloatingToast.h"
#include "app/PanelRequestAnswers.h"
#include "app/PasteRoad.h"
#include "app/PasteServices.h"
#include "app/PlatformServices.h"
#include "app/QtPanelFileDialogs.h"
#include "app/TrayShell.h"
#include "app/UpdaterController.h"
#include "app/X11PlatformServices.h"
#include "core/SerialQueue.h"
#include "diagnostics/LaunchDiagnostics.h"
#include "expansion/TextExpansionEngine.h"
#include "hotkeys/GlobalHotkeys.h"
#include "hotkeys/GlobalKeyboardMonitor.h"
#include "hotkeys/HotkeyBinding.h"
#include "linkpreview/LinkIconCache.h"
#include "linkpreview/LinkPreviewProvider.h"
#include "livetext/ImageAnalysis.h"
#include "livetext/LiveTextImageSupport.h"
#include "localization/Localization.h"
#include "media/ImagePreviewDerivativeCache.h"
#include "ocr/OCRCoordinator.h"
#include "ocr/OCRLanguagePreference.h"
#include "ocr/TextRecognizer.h"
#include "panel/ClipboardPanelViewModel.h"
#include "panelview/BarPanelView.h"
#include "panelview/ClipboardPanelView.h"
#include "paste/PasteEngine.h"
#include "paste/SyntheticKeystroke.h"
#include "pasteboard/ClipboardMonitor.h"
#include "pasteboard/OwnPasteboard.h"
#include "pastequeueui/PasteQueueController.h"
#include "platform/ActiveWindowWatching.h"
#include "platform/ColorSchemeWatching.h"
#include "platform/GlobalHotKeyGrabbing.h"
#include "platform/InstalledApplications.h"
#include "platform/PasteKeyGrabbing.h"
#include "platform/dbus/DesktopFileWorkspace.h"
#include "previews/FileContentThumbnail.h"
#include "previews/PreviewServices.h"
#include "product/BuildTarget.h"
#include "settings/ExcludedApplications.h"
#include "settings/SettingsService.h"
#include "settings/SettingsStore.h"
#include "settings/SystemAppearance.h"
#include "settings/UserDefaults.h"
#include "shell/PanelWindow.h"
#include "shell/PanelWindowController.h"
#include "storage/ClipStoreSQLite.h"
#include "storage/StorageDiagnostics.h"
#include "sync/OwnerAuthentication.h"
#include "sync/SyncEngine.h"
#include "sync/SyncStatusModel.h"
#include "sync/SyncWiring.h"
#include "system/SecurityScopedFileAccess.h"
#include "system/SystemPermissions.h"
#include "ui/IconThemeLookup.h"
#include "ui/PanelSurface.h"
#include "ui/QtMediaPlayer.h"
#include "ui/SourceAppIcon.h"

#include <QApplication>
#include <QIcon>
#include <QInputDialog>
#include <QKeySequence>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSystemTrayIcon>

#include <QGuiApplication>
#include <QWidget>

#include <algorithm>
#include <mutex>

namespace tulvo {

FeatureSet AppDelegate::builtFeatures()
{
    const BuildTarget target = BuildTarget::current();
    FeatureSet features{Feature::quickLook};
    if (target.pasteQueueEnabled()) features.add(Feature::pasteQueue);
    if (target.textExpansionEnabled()) features.add(Feature::textExpansion);
    return features;
}

AppDelegate::Environment AppDelegate::standardEnvironment()
{
    Environment environment;
    environment.dataFolder = CaptureServices::defaultDataFolder();
    environment.trayAvailable = QSystemTrayIcon::isSystemTrayAvailable();
    return environment;
}

namespace {

// The services of the application: the one localization, then the desktop's services (worded
// with it) unless the environment hands some over.
AppServices makeServices(const AppDelegate::Environment& environment)
{
    auto localization = std::make_shared<LocalizationManager>(LocalizationManager::defaultTableFolders(),
                                                              BuildTarget::current().displayName());
    std::shared_ptr<PlatformServices> platform =
        environment.platform ? environment.platform : std::make_shared<X11PlatformServices>(localization);
    return AppServices::make(std::move(localization), std::move(platform), environment.clock,
                             environment.mainQueue, environment.executor);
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
    m_syncStatus = std::make_unique<SyncStatusModel>();
    // Before any view exists: the lists show their scroll bars as the desktop wants.
    ScrollbarStyle::applyOverride(m_defaults, std::nullopt);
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
        m_services.localization->apply(settings().appLanguage);
        // Text in images is also read in the interface's language.
        OCRLanguagePreference::addForAppLanguage(m_defaults, settings().appLanguage.ocrLanguage());
        followSettings();
    });
    LaunchDiagnostics::step(QStringLiteral("probePermissions"), [&] {
        m_services.permissions = std::make_shared<SystemPermissions>(m_services.platform->makePermissions());
    });

    // Without a history nothing can work: nothing after it is built.
    m_capture = std::make_unique<CaptureServices>(m_services, m_report, m_environment.dataFolder);
    if (const std::optional<QString>& failure = m_capture->historyFailure()) {
        presentFatalError(*failure);
        return;
    }

    // Who is in front is asked of the running applications, which pasting uses too.
    LaunchDiagnostics::step(QStringLiteral("openApplicationControl"),
                            [&] { m_paste = std::make_unique<PasteServices>(m_services, m_report); });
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
                            [&] { return m_paste->startPasteEngine(*m_capture); });
    LaunchDiagnostics::step(QStringLiteral("setupScreenshot"), [&] { m_capture->startCaptureSink(); });
    LaunchDiagnostics::step(QStringLiteral("pruneHistory"), [&] { pruneHistory(settings()); });
    scheduleOrphanReclaim();
    LaunchDiagnostics::step(QStringLiteral("setupOCR"), [&] { startTextRecognition(); });
    LaunchDiagnostics::step(QStringLiteral("setupHotKey"), [&] { setupHotKeys(); });
    LaunchDiagnostics::step(QStringLiteral("setupUpdater"), [&] {
        m_updater = UpdaterController::makeIfSupported(
            std::make_shared<UnsupportedUpdaterBackend>(), BuildTarget::current(), false,
            [](const QString& line) { LaunchDiagnostics::log(line); });
    });
    LaunchDiagnostics::step(QStringLiteral("setupTextExpansion"),
                            [&] { m_paste->startTextExpansion(*m_capture, settings()); });
    LaunchDiagnostics::step(QStringLiteral("makeViewModel"), [&] {
        makeViewModel();
        buildPanelWindow();
        // The panel pastes into the last other application when it opens over this one.
        if (m_panelWindowController) m_panelWindowController->rememberExternalApp(m_lastExternalApp);
    });
    LaunchDiagnostics::step(QStringLiteral("seedDefaultExclusions"), [&] { seedDefaultExclusions(); });
    LaunchDiagnostics::step(QStringLiteral("reevaluateSync"), [&] { setupSync(); });
    if (settings().showPanelAtStartup) {
        if (LaunchDiagnostics::isSafeMode()) {
            LaunchDiagnostics::log(QStringLiteral("safe mode — skipping startup panel"));
        } else {
            LaunchDiagnostics::step(QStringLiteral("openPanel"), [&] {
                if (m_panelWindowController) m_panelWindowController->openPanel();
            });
        }
    }
    LaunchDiagnostics::launchDidFinish(serviceInventory());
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
    m_shell = std::make_unique<TrayShell>(*m_services.localization, m_environment.trayAvailable, m_report);
    connect(m_shell.get(), &TrayShell::quitRequested, this, &AppDelegate::quitRequested);
    // The tray shows whether copies reach the history, from the start on.
    auto showIngestState = [shell = QPointer<TrayShell>(m_shell.get())](const IngestState& state) {
        if (shell) shell->showIngestState(state);
    };
    showIngestState(m_capture->ingestState());
    m_capture->onIngestStateChanged = showIngestState;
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
    // A running paste queue gives the user's clipboard back before anything goes.
    if (m_pasteQueue) m_pasteQueue->end();
    // The panel's position and size are saved and its handling taken down before anything it uses goes.
    if (m_panelWindowController) m_panelWindowController->prepareForTermination();
    // No typed key is watched or kept any more.
    if (m_paste && m_paste->textExpansion()) m_paste->textExpansion()->stop();
    if (m_capture && m_capture->monitor()) m_capture->monitor()->shutdown();
    // The front application is followed until the end.
    if (m_activeWindow) m_activeWindow->stop();
    m_activeWindow.reset();

    // Then the rest goes: the shortcuts first, then the panel window before the model it shows; the
    // panel's model and the paste road go before the services they use; pasting and reading images
    // before the history they use; the capture services store what they read.
    m_orphanReclaim.cancel();
    if (m_colorScheme) m_colorScheme->stop();
    m_colorScheme.reset();
    m_hotkeys.reset();
    m_keyboard.reset();
    m_hotKeyGrabs.reset();
    m_pasteQueue.reset();
    m_pasteQueueReads.reset();
    m_pasteKeyGrab.reset();
    if (m_panelWindowRequests) m_panelWindowRequests->attach(nullptr);
    m_panelWindowController.reset();
    m_clickWatcher.reset();
    if (m_categorySync) m_categorySync->attach(nullptr);
    m_sync.reset();
    m_updater.reset();
    m_pause.reset();
    if (m_shell) {
        m_shell->onMenuAction = {};
        m_shell->onMenuAboutToShow = {};
        m_shell->onActivated = {};
    }
    if (m_unavailablePasting) m_unavailablePasting->attach(nullptr);
    m_viewModel.reset();
    m_unavailablePasting.reset();
    m_quickLook.reset();
    m_categorySync.reset();
    m_textExpansionRules.reset();
    m_panelWindowRequests.reset();
    m_panelClipboard.reset();
    m_pasteRoad.reset();
    m_ocr.reset();
    m_paste.reset();
    m_pruning.reset();
    if (m_capture) m_capture->onStored = {};
    m_capture.reset();
    m_copySound.reset();
}

void AppDelegate::setupCopySound()
{
    std::function<std::unique_ptr<CopySound>()> makeSound = m_environment.makeCopySound;
    if (!makeSound) makeSound = [] { return std::make_unique<QtCopySound>(); };
    m_copySound = std::make_unique<CopySoundPlayer>(m_services.clock, std::move(makeSound));
    m_copySound->setEnabled(settings().playSoundOnCopy);
    // The history tells of each stored copy on the main thread.
    const QPointer<AppDelegate> self(this);
    m_capture->onStored = [self](const ClipItem& item) {
        if (!self) return;
        if (self->m_copySound) self->m_copySound->copyStored();
        // The newest image clips get their display derivatives before the panel asks for them.
        if (self->m_viewModel) self->m_viewModel->warmPreviewDerivatives(2);
        // Every stored copy joins a running paste queue.
        if (self->m_pasteQueue) self->m_pasteQueue->append(item);
    };
}

void AppDelegate::startTextRecognition()
{
    TextRecognizerEnvironment environment;
    environment.defaults = &m_defaults;
    auto recognizer = std::make_shared<TextRecognizer>(m_services.platform->makeOCREngine(), m_services.clock,
                                                       std::nullopt, environment);
    // Selecting text and codes on images works only where the text can be read.
    m_services.liveText = std::make_shared<LiveTextImageSupport>(
        recognizer->isAvailable()
            ? std::make_shared<ImageAnalysisEngine>(recognizer, m_services.platform->makeCodeDetector())
            : nullptr);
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
    const QString marker = QString::fromLatin1(kBlockedAppsSeededKey);
    if (m_defaults.boolForKey(marker)) return;
    // Offered once per user, whatever happens next: a user's removal sticks.
    m_defaults.setBool(marker, true);
    std::vector<BlockedAppEntry> entries =
        DefaultAppExclusions::installedEntries(*m_services.platform->installedApplications());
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

void AppDelegate::buildPasteRoad()
{
    if (m_pasteRoad || !m_capture || !m_capture->store() || !m_capture->pasteboard() || !m_paste ||
        !m_paste->pasteEngine() || !m_paste->applications())
        return;
    if (!m_floatingToast) m_floatingToast = std::make_unique<FloatingToast>(m_services.mainQueue);
    PasteRoad::Hooks hooks;
    const QPointer<AppDelegate> self(this);
    hooks.target = [self]() -> std::optional<RunningApplication> {
        return self ? self->capturedApp() : std::nullopt;
    };
    // A pinned panel stays on screen through a paste; otherwise it goes at once, without a slide.
    hooks.closePanel = [self] {
        if (!self || !self->m_panelWindowController) return;
        if (self->m_viewModel && self->m_viewModel->isPinned()) return;
        self->m_panelWindowController->hide(0.0);
    };
    hooks.showPanelToast = [self](const QString& text) {
        if (self && self->m_viewModel) self->m_viewModel->showToast(text);
    };
    hooks.showFloatingToast = [self](const QString& text, double seconds) {
        if (self && self->m_floatingToast) self->m_floatingToast->show(text, seconds);
    };
    hooks.promote = [self](std::int64_t id) {
        if (self && self->m_viewModel) self->m_viewModel->promoteAfterPaste(id);
    };
    m_pasteRoad = std::make_unique<PasteRoad>(
        PasteRoad::Services{m_capture->store(), *m_paste->pasteEngine(), *m_capture->pasteboard(),
                            *m_services.ownPasteboardWrites, *m_services.fileAccess, *m_paste->applications(),
                            *m_services.executor, m_services.mainQueue, *m_services.localization},
        std::move(hooks));
}

ClipboardPanelViewModel* AppDelegate::makeViewModel()
{
    if (m_viewModel) return m_viewModel.get();
    // The model shows the history and pastes: without them there is nothing to build it over.
    if (!m_capture || !m_capture->store()) return nullptr;
    buildPasteRoad();
    PanelServices services;
    services.store = m_capture->store();
    services.settings = m_settings.get();
    services.localization = m_services.localization.get();
    services.clock = m_services.clock;
    services.mainQueue = m_services.mainQueue;
    services.executor = m_services.executor;
    services.fileAccess = m_services.fileAccess;
    services.previewDerivatives = std::make_shared<const ImagePreviewDerivativeCache>(
        m_environment.previewDerivativesFolder.isEmpty() ? ImagePreviewDerivativeCache::defaultDirectory()
                                                         : m_environment.previewDerivativesFolder);
    // The panel's dialogs stay on the window the model names for them.
    const QPointer<AppDelegate> self(this);
    services.fileDialogs = std::make_shared<QtPanelFileDialogs>([self]() -> QWindow* {
        return self && self->m_panelWindowRequests ? self->m_panelWindowRequests->dialogParent() : nullptr;
    });
    m_viewModel = std::make_unique<ClipboardPanelViewModel>(std::move(services), panelRequests());
    if (m_unavailablePasting) m_unavailablePasting->attach(m_viewModel.get());
    return m_viewModel.get();
}

PanelRequests AppDelegate::panelRequests()
{
    m_panelClipboard = std::make_unique<AppPanelClipboard>(
        m_capture->pasteboard(), m_services.ownPasteboardWrites, m_services.fileAccess, m_capture->monitor(),
        m_services.mainQueue);
    m_panelWindowRequests = std::make_unique<AppPanelWindow>(m_services.mainQueue);
    m_textExpansionRules = std::make_unique<AppTextExpansionRules>(*m_paste);
    m_categorySync = std::make_unique<AppCategorySyncing>();
    m_quickLook = std::make_unique<AppQuickLook>(m_services);
    PanelRequests requests;
    requests.features = builtFeatures();
    requests.clipboard = m_panelClipboard.get();
    if (m_pasteRoad) {
        requests.pasting = m_pasteRoad.get();
    } else {
        m_unavailablePasting =
            std::make_unique<AppUnavailablePasting>(m_paste->engineFailure().value_or(QString()));
        requests.pasting = m_unavailablePasting.get();
    }
    requests.window = m_panelWindowRequests.get();
    requests.textExpansion = m_textExpansionRules.get();
    requests.categorySync = m_categorySync.get();
    if (requests.features.has(Feature::pasteQueue)) requests.pasteQueue = this;
    requests.quickLook = m_quickLook.get();
    return requests;
}

std::optional<RunningApplication> AppDelegate::capturedApp() const
{
    return m_panelWindowController ? m_panelWindowController->capturedApp() : std::nullopt;
}

PreviewServices AppDelegate::previewServices() const
{
    PreviewServices previews;
    previews.mainQueue = m_services.mainQueue;
    previews.executor = m_services.executor;
    previews.clock = m_services.clock;
    previews.texts = m_services.localization.get();
    previews.defaults = &m_defaults;
    previews.fileAccess = m_services.fileAccess;
    previews.thumbnails = m_services.thumbnails;
    previews.workspace = m_fileWorkspace.get();
    previews.linkTitles = m_linkTitles.get();
    previews.linkIcons = m_linkIcons.get();
    previews.makeMediaPlayer = [queue = m_services.mainQueue] {
        return std::make_unique<QtMediaPlayer>(queue);
    };
    previews.liveText = m_services.liveText;
    if (m_capture) {
        previews.pasteboard = m_capture->pasteboard().get();
        previews.writeDerivedText = [pasteboard = m_capture->pasteboard(),
                                     ledger = m_services.ownPasteboardWrites](const QString& text) {
            return OwnPasteboard::writeString(OwnPasteboardWrite::derived, text, *pasteboard, ledger.get());
        };
    }
    previews.ownPasteboardWrites = m_services.ownPasteboardWrites.get();
    return previews;
}

void AppDelegate::buildPanelWindow()
{
    if (m_panelWindowController || !m_viewModel) return;
    const QPointer<AppDelegate> self(this);
    m_clickWatcher = m_services.platform->makeClickWatcher(m_services.mainQueue, m_services.clock);
    PanelWindowServices services;
    services.viewModel = m_viewModel.get();
    services.mainQueue = m_services.mainQueue;
    services.applications = m_paste ? m_paste->applications() : nullptr;
    services.clickWatcher = m_clickWatcher.get();
    services.systemIsDark = [self] { return self && self->systemIsDark(); };
    // The icons of the applications clips came from, drawn in the background and kept.
    m_appIcons = std::make_unique<SourceAppIcon>(
        SourceAppIcon::Services{[applications = m_services.platform->installedApplications()](
                                    const QString& bundleID) { return applications->iconName(bundleID); },
                                std::make_shared<IconThemeLookup>(IconThemeLookup::standardThemeFolders(),
                                                                  IconThemeLookup::standardPixmapFolders()),
                                {QIcon::themeName(), QStringLiteral("Adwaita")},
                                m_services.executor.get(),
                                m_services.mainQueue});
    // What the preview's content views share: made once, kept as long as the application.
    m_fileWorkspace = std::make_unique<DesktopFileWorkspace>();
    m_linkTitles = std::make_unique<LinkPreviewProvider>(m_services.mainQueue, m_services.executor);
    m_linkIcons = std::make_unique<LinkIconCache>(m_services.mainQueue, m_services.executor);
    services.makeRootView = [self](ClipboardPanelViewModel& model) -> std::unique_ptr<QWidget> {
        PreviewServices previews;
        if (self) previews = self->previewServices();
        auto view = std::make_unique<ClipboardPanelView>(model, self ? self->m_appIcons.get() : nullptr,
                                                         std::move(previews));
        if (self) {
            view->cardFileThumbnail = [thumbnails = self->m_services.thumbnails,
                                       executor = self->m_services.executor,
                                       mainQueue = self->m_services.mainQueue](
                                          const QString& path, int maxPixel, FileThumbnails::Done done) {
                FileThumbnails::load(thumbnails, *executor, mainQueue, path, maxPixel, std::move(done));
            };
        }
        view->setSystemDark(self && self->systemIsDark());
        // A bar is see-through only while the desktop composites it.
        if (self)
            view->barView()->desktopComposites =
                [platform = std::weak_ptr<PlatformServices>(self->m_services.platform)] {
                    const auto services = platform.lock();
                    return services && services->desktopComposites();
                };
        return view;
    };
    services.breadcrumb = [](const QString& line) { LaunchDiagnostics::log(line); };
    services.log = [](const QString& line) { LaunchDiagnostics::log(QStringLiteral("panel"), line); };
    services.willOpen = [self] {
        if (!self) return;
        if (self->m_capture && self->m_capture->monitor()) self->m_capture->monitor()->pollNow();
        self->kickSyncForPanelOpen();
    };
    services.quit = [self] {
        if (self) Q_EMIT self->quitRequested();
    };
    // There is no settings window yet, so it never has the keyboard.
    services.settingsIsKey = [] { return false; };
    m_panelWindowController = std::make_unique<PanelWindowController>(std::move(services));
    m_panelWindowRequests->attach(m_panelWindowController.get());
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
    if (m_panelWindowController) m_panelWindowController->rememberExternalApp(app);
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
    if (!m_panelWindowController) return;
    // The panel's views hear of every change and decide with the appearance setting themselves.
    if (PanelWindow* panel = m_panelWindowController->panel())
        if (auto* view = qobject_cast<ClipboardPanelView*>(panel->rootView()))
            view->setSystemDark(systemIsDark());
    // An explicit light or dark choice ignores the desktop.
    if (!m_viewModel) return;
    if (m_viewModel->settings().appearanceMode != AppearanceMode::system) return;
    m_panelWindowController->systemAppearanceChanged();
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event)
{
    // The application object hears of a new palette once; its windows each hear of it too.
    if (event->type() == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance())
        systemAppearanceChanged();
    return QObject::eventFilter(watched, event);
}

void AppDelegate::kickSyncForPanelOpen()
{
    if (!m_syncEngine) return;
    const double now = m_services.clock->now();
    if (now - m_lastPanelSyncKick <= kPanelSyncKickIntervalSeconds) return;
    m_lastPanelSyncKick = now;
    // Opening does not wait for it.
    const QPointer<AppDelegate> self(this);
    m_services.mainQueue->async([self, engine = m_syncEngine] {
        engine->syncNow();
        if (self && self->m_sync) self->m_sync->refreshStatus();
    });
}

void AppDelegate::setupScreenParamsTracking()
{
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application) return;
    connect(application, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watchScreen(screen);
        if (m_panelWindowController) m_panelWindowController->screensChanged();
    });
    connect(application, &QGuiApplication::screenRemoved, this, [this] {
        if (m_panelWindowController) m_panelWindowController->screensChanged();
    });
    for (QScreen* screen : QGuiApplication::screens())
        watchScreen(screen);
}

void AppDelegate::watchScreen(QScreen* screen)
{
    auto changed = [this] {
        if (m_panelWindowController) m_panelWindowController->screensChanged();
    };
    connect(screen, &QScreen::geometryChanged, this, changed);
    connect(screen, &QScreen::availableGeometryChanged, this, changed);
}

void AppDelegate::setupHotKeys()
{
    m_hotKeyGrabs = m_services.platform->makeHotKeyGrabbing(m_services.mainQueue);
    m_keyboard = std::make_unique<GlobalKeyboardMonitor>(
        m_services.platform->makeModifierMonitor(m_services.mainQueue, m_services.clock), m_services.clock);
    const QPointer<AppDelegate> self(this);
    HotkeyActions actions;
    actions.togglePanel = [self] {
        if (self && self->m_panelWindowController) self->m_panelWindowController->togglePanel();
    };
    // Pinning is not part of this program yet: its shortcut is left to other applications.
    if (builtFeatures().has(Feature::pinning)) {
        actions.pinFirstItem = [self] {
            if (!self || !self->m_viewModel) return;
            if (self->m_panelWindowController && self->m_panelWindowController->isPanelVisible())
                self->m_viewModel->requestPinImage();
            else
                self->m_viewModel->requestPinFromClipboard();
        };
    }
    actions.togglePasteQueueCollecting = [self] {
        if (self) self->togglePasteQueueCollecting();
    };
    m_hotkeys = std::make_unique<GlobalHotkeys>(*m_hotKeyGrabs, m_keyboard.get(), std::move(actions));
    m_hotkeys->registerFromSettings(settings());
}

void AppDelegate::setupCapturePause()
{
    const QPointer<AppDelegate> self(this);
    // The pause writes the capture group; its followers (the clipboard monitor, the tray) hear of it.
    m_pause = std::make_unique<CapturePause>(*m_settings, m_services.clock, m_services.mainQueue);
    m_pause->onStateChanged = [self] {
        if (self) self->rebuildTray();
    };
    if (!askCustomPauseMinutes) {
        askCustomPauseMinutes = [self]() -> std::optional<QString> {
            if (!self) return std::nullopt;
            const LocalizationManager& texts = *self->m_services.localization;
            QInputDialog dialog;
            dialog.setWindowTitle(texts.text(QStringLiteral("pause.custom.title")));
            dialog.setLabelText(texts.text(QStringLiteral("pause.custom.message")));
            dialog.setOkButtonText(texts.text(QStringLiteral("pause.custom.confirm")));
            dialog.setInputMode(QInputDialog::TextInput);
            if (dialog.exec() != QDialog::Accepted) return std::nullopt;
            return dialog.textValue();
        };
    }
    m_shell->onMenuAboutToShow = [self] {
        if (self) self->rebuildTray();
    };
    m_shell->onMenuAction = [self](StatusMenuAction action, std::int64_t minutes) {
        if (self) self->menuAction(action, minutes);
    };
    m_shell->onActivated = [self] {
        if (self && self->m_panelWindowController) self->m_panelWindowController->togglePanel();
    };
    m_shell->shortcutLabel = [](const GlobalHotkeyBinding& binding) {
        return hotkey_binding::menuKeySequence(binding).toString(QKeySequence::NativeText);
    };
}

void AppDelegate::menuAction(StatusMenuAction action, std::int64_t minutes)
{
    switch (action) {
    case StatusMenuAction::togglePanel:
        if (m_panelWindowController) m_panelWindowController->togglePanel();
        break;
    case StatusMenuAction::pauseIndefinitely: m_pause->pause(std::nullopt); break;
    case StatusMenuAction::pauseForDuration: m_pause->pauseForMinutes(minutes); break;
    case StatusMenuAction::pauseCustom:
        if (const std::optional<QString> typed =
                askCustomPauseMinutes ? askCustomPauseMinutes() : std::nullopt)
            m_pause->pauseForTypedMinutes(*typed);
        break;
    case StatusMenuAction::resume: m_pause->resume(); break;
    case StatusMenuAction::togglePasteQueue: togglePasteQueueCollecting(); break;
    case StatusMenuAction::quit:
        // The tray reports Quit through its own signal as well, which the delegate passes on.
        break;
    default:
        // The rows of features this build lacks are not shown (builtFeatures()).
        break;
    }
}

void AppDelegate::rebuildTray()
{
    if (!m_shell) return;
    StatusMenuState state;
    state.settings = settings();
    state.target = BuildTarget::current();
    state.features = builtFeatures();
    state.now = m_services.clock->now();
    if (m_pasteQueue)
        state.pasteQueue = StatusMenuState::PasteQueue{m_pasteQueue->isRunning(),
                                                       static_cast<std::int64_t>(m_pasteQueue->remaining())};
    m_shell->showMenu(StatusMenu::entries(state, *m_services.localization));
    m_shell->showPauseState(StatusMenu::pauseSummary(settings(), state.now, *m_services.localization));
}

void AppDelegate::setupSync()
{
    if (m_sync) return;
    const QPointer<AppDelegate> self(this);
    SyncSettingsAccess access;
    access.current = [self] { return self ? self->settings() : AppSettings::defaults(); };
    access.update = [self](SettingsGroup group, std::function<void(AppSettings&)> edit) {
        if (self) self->m_settings->update(group, std::move(edit));
    };
    access.setApplyingRemoteCategories = [self](bool applying) {
        if (self && self->m_viewModel)
            self->m_viewModel->categoryEditing().setApplyingRemoteCategories(applying);
    };
    access.setSyncStatusEnabled = [self](bool enabled) {
        if (self && self->m_viewModel) self->m_viewModel->setSyncStatusEnabled(enabled);
    };
    access.refreshSyncSituations = [self] {
        if (self && self->m_viewModel) self->m_viewModel->refreshSyncSituations();
    };
    access.setAutoUploadProgress = [self](std::int64_t clipID, std::optional<double> progress) {
        if (self && self->m_viewModel)
            self->m_viewModel->syncSituations().setAutoUploadProgress(clipID, progress);
    };
    m_syncEngine =
        m_environment.syncEngine ? m_environment.syncEngine : std::make_shared<UnavailableSyncEngine>();
    m_sync = std::make_unique<SyncWiring>(
        m_syncEngine, *m_syncStatus, std::make_shared<PolkitOwnerAuthentication>(), m_defaults,
        m_services.clock, m_services.mainQueue, *m_services.localization, std::move(access));
    if (m_categorySync) m_categorySync->attach(m_sync.get());
    m_sync->reevaluate();
}

const AppSettings& AppDelegate::settings() const
{
    return m_settings ? m_settings->current() : AppSettings::defaults();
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
        OCRLanguagePreference::addForAppLanguage(m_defaults, current.appLanguage.ocrLanguage());
    });
    // The capture config carries the filter, the pause and the retention.
    follow({capture, history}, [this](const AppSettings&, const AppSettings& current) {
        if (m_capture && m_capture->monitor()) m_capture->monitor()->apply(current.captureConfig());
    });
    follow({history}, [this](const AppSettings&, const AppSettings& current) {
        pruneHistory(current);
        if (m_sync) m_sync->publishRetentionPolicyIfNeeded(current);
    });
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
    follow({panel}, [this](const AppSettings&, const AppSettings& current) {
        if (m_panelWindowController) m_panelWindowController->settingsChanged(current);
    });
    // The capture shortcuts depend on who handles screen capture.
    follow({hotkeys, screenCapture}, [this](const AppSettings&, const AppSettings& current) {
        if (m_hotkeys) m_hotkeys->registerFromSettings(current);
    });
    follow({sync}, [this](const AppSettings&, const AppSettings&) {
        if (m_sync) m_sync->reevaluate();
    });
    // The tray shows the pause, the panel's shortcut and its texts in the interface language.
    follow({capture, hotkeys, language}, [this](const AppSettings&, const AppSettings&) { rebuildTray(); });
}

PasteQueueController* AppDelegate::pasteQueueController()
{
    if (m_pasteQueue) return m_pasteQueue.get();
    if (!m_capture || !m_capture->store() || !m_capture->pasteboard()) return nullptr;
    m_pasteKeyGrab = m_services.platform->makePasteKeyGrabbing(m_services.mainQueue, m_services.clock);
    m_pasteQueueReads = std::make_unique<SerialQueue>(*m_services.executor, "paste queue clipboard reads");
    const QPointer<AppDelegate> self(this);
    PasteQueueController::Services services;
    services.store = m_capture->store();
    services.pasteboard = m_capture->pasteboard().get();
    services.ownWrites = m_services.ownPasteboardWrites;
    services.clock = m_services.clock;
    services.mainQueue = m_services.mainQueue;
    services.executor = m_services.executor;
    services.readQueue = m_pasteQueueReads.get();
    services.keyGrabbing = m_pasteKeyGrab.get();
    services.texts = m_services.localization;
    services.isDark = [self] { return self && self->systemIsDark(); };
    m_pasteQueue = std::make_unique<PasteQueueController>(std::move(services));
    PasteQueueController& queue = *m_pasteQueue;
    // Presses meant for the program itself pass: one of its windows has the keyboard (the list of
    // the queue never takes it).
    queue.keystrokeIsTulvos = [] { return QGuiApplication::focusWindow() != nullptr; };
    queue.postKey = [self](PasteQueue::Key key) {
        if (!self || !self->m_paste || !self->m_paste->keystroke()) return;
        SyntheticKeystroke& keystroke = *self->m_paste->keystroke();
        const std::uint64_t flags = key.flags & (KeyFlags::command | KeyFlags::shift);
        const KeyEvent down{true, key.keyCode, flags, {}, EventTags::pasteQueue};
        const KeyEvent up{false, key.keyCode, flags, {}, EventTags::pasteQueue};
        keystroke.deliver(down, up, keystroke.currentRoute());
    };
    queue.onContentMissing = [self](PasteQueueContentProblem problem) {
        if (!self || !self->m_floatingToast) return;
        const char* text = problem == PasteQueueContentProblem::onOtherDevice
                               ? "sync.toast.contentOnOtherDevice"
                               : "pasteQueue.toast.contentUnreadable";
        self->m_floatingToast->show(self->m_services.localization->text(QString::fromLatin1(text)), 1.6);
    };
    queue.onChange = [self] {
        if (self) self->rebuildTray();
    };
    queue.onKeepsListChanged = [self](bool keeps) {
        if (!self) return;
        self->m_settings->update(SettingsGroup::pasteQueue, [keeps](AppSettings& settings) {
            settings.pasteQueueKeepsListWhenDone = keeps;
        });
    };
    const std::shared_ptr<PlatformServices> platform = m_services.platform;
    queue.hud().onWindowShown = [platform](QWidget& window) {
        platform->showOnAllDesktops(static_cast<std::uint64_t>(window.winId()));
    };
    return m_pasteQueue.get();
}

void AppDelegate::startPasteQueue(const std::vector<ClipItem>& clips)
{
    PasteQueueController* queue = pasteQueueController();
    if (!queue) return;
    const bool keepsList = settings().pasteQueueKeepsListWhenDone;
    PasteQueueController::StartResult result = queue->start(clips, false, keepsList);
    if (result == PasteQueueController::StartResult::alreadyRunning) {
        queue->end();
        result = queue->start(clips, false, keepsList);
    }
    switch (result) {
    case PasteQueueController::StartResult::started:
        if (m_viewModel) m_viewModel->selectionRules().clearMultiSelection();
        if (m_panelWindowController) m_panelWindowController->hide(0.0);
        break;
    case PasteQueueController::StartResult::needsAccessibility:
        if (m_viewModel)
            m_viewModel->showToast(
                m_services.localization->text(QStringLiteral("pasteQueue.toast.needsAccessibility")));
        break;
    case PasteQueueController::StartResult::alreadyRunning: break;
    }
}

void AppDelegate::togglePasteQueueCollecting()
{
    PasteQueueController* queue = pasteQueueController();
    if (!queue) return;
    if (queue->isRunning()) {
        queue->end();
        return;
    }
    const bool keepsList = settings().pasteQueueKeepsListWhenDone;
    if (queue->start({}, true, keepsList) == PasteQueueController::StartResult::needsAccessibility) {
        if (!m_floatingToast) m_floatingToast = std::make_unique<FloatingToast>(m_services.mainQueue);
        m_floatingToast->show(
            m_services.localization->text(QStringLiteral("pasteQueue.toast.needsAccessibility")), 1.6);
    }
}

} // namespace tulvo

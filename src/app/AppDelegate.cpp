#include "app/AppDelegate.h"

#include "app/PlatformServices.h"
#include "app/TrayShell.h"
#include "app/X11PlatformServices.h"
#include "capture/CaptureCoordinator.h"
#include "capture/SharedScreenCapture.h"
#include "capturesettings/CaptureSettingsModule.h"
#include "clipboardpanel/ClipboardPanelModule.h"
#include "cloudsync/CloudSyncModule.h"
#include "core/CommandRegistry.h"
#include "core/ModuleResolver.h"
#include "diagnostics/LaunchDiagnostics.h"
#include "diagnostics/ScreenshotDiagnostics.h"
#include "editorview/AnnotationEditorServices.h"
#include "editorview/EditorServicesModule.h"
#include "expansion/PasteServices.h"
#include "expansion/TextExpansionEngine.h"
#include "expansion/TextExpansionSettings.h"
#include "history/CapturePauseModule.h"
#include "history/CaptureServices.h"
#include "history/ClipboardCaptureSettings.h"
#include "history/DefaultExclusionModule.h"
#include "history/HistorySettings.h"
#include "history/HistoryUpkeepModule.h"
#include "historysettings/HistorySettingsModule.h"
#include "hotkeys/HotkeyBinding.h"
#include "hotkeys/HotkeySettings.h"
#include "hotkeys/HotkeysModule.h"
#include "interfacesettings/LanguageSettings.h"
#include "interfacesettings/LookSettings.h"
#include "linkpreview/LinkPreviewModule.h"
#include "livetext/ImageTextModule.h"
#include "localization/Localization.h"
#include "localization/QtStandardTexts.h"
#include "multimedia/CopySoundModule.h"
#include "ocr/HistoryTextRecognitionModule.h"
#include "ocr/OCRLanguagePreference.h"
#include "ocr/OCRSettings.h"
#include "panel/ClipboardPanelViewModel.h"
#include "panel/PanelSettings.h"
#include "panelsettings/PanelSettingsModule.h"
#include "pasteboard/ClipboardMonitor.h"
#include "pastequeueui/PasteQueueModule.h"
#include "pins/PinsModule.h"
#include "platform/ActiveWindowWatching.h"
#include "platform/ColorSchemeWatching.h"
#include "platform/InstalledApplications.h"
#include "platform/x11/X11ShortcutKeys.h"
#include "presentation/PresentationController.h"
#include "presentationview/PointerEffectsDesktop.h"
#include "presentationview/PointerEffectsPlatform.h"
#include "presentationview/PresentationFramesPlatform.h"
#include "presentationview/PresentationModule.h"
#include "product/BuildTarget.h"
#include "recording/AudioRecordingModule.h"
#include "recording/ScreenRecordingModule.h"
#include "screencapture/ScreenCaptureModule.h"
#include "scrollcapture/ScrollCaptureDesktop.h"
#include "scrollcaptureview/ScrollCaptureModule.h"
#include "settings/ExcludedApplications.h"
#include "settings/ModuleSettings.h"
#include "settings/SettingsService.h"
#include "settings/SettingsStore.h"
#include "settings/SystemAppearance.h"
#include "settings/UserDefaults.h"
#include "settingswindow/GeneralSettings.h"
#include "settingswindow/SettingsWindowModule.h"
#include "shell/PanelWindow.h"
#include "shell/PanelWindowController.h"
#include "snippetsettings/SnippetSettingsModule.h"
#include "storage/ClipStoreSQLite.h"
#include "storage/StorageDiagnostics.h"
#include "sync/SyncModule.h"
#include "sync/SyncSettings.h"
#include "syncsettings/SyncSettingsModule.h"
#include "system/CaptureSharingSettings.h"
#include "system/SecurityScopedFileAccess.h"
#include "system/SystemPermissions.h"
#include "system/UpdaterModule.h"
#include "translator/TranslationCardsModule.h"
#include "translator/TranslationModule.h"
#include "ui/ApplicationPrompts.h"
#include "ui/FloatingToast.h"
#include "ui/PanelSurface.h"
#include "ui/PinnedStickerMagnifyEventRouter.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QScreen>

#include <algorithm>
#include <mutex>

namespace tulvo {

AppDelegate::Environment AppDelegate::standardEnvironment()
{
    Environment environment;
    environment.dataFolder = CaptureServices::defaultDataFolder();
    environment.prompts = std::make_shared<DesktopPrompts>(true);
    return environment;
}

namespace {

// An area's record in effect: the service's once launching has loaded it, its defaults before.
template <SettingsRecord R> const R& recordIn(const std::unique_ptr<SettingsService>& settings)
{
    return settings ? settings->current<R>() : recordDefaults<R>();
}

// The stored shortcuts name keys by the program's key codes. The event's keysym is what the key
// types with the modifiers held ("%" for Shift+5): the key itself is looked up by its X keycode.
std::optional<std::uint16_t> keyCodeOfEvent(const QKeyEvent& event)
{
    return x11_shortcut_keys::keyCodeOfKeyEvent(event.nativeScanCode(), event.nativeModifiers());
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
    if (auto languages = OCRLanguagePreference::addingAppLanguage(
            settings.current<OCRSettings>().recognitionLanguages,
            settings.current<LanguageSettings>().language.ocrLanguage()))
        settings.set(&OCRSettings::recognitionLanguages, std::move(languages));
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
    if (!m_environment.prompts) m_environment.prompts = std::make_shared<DesktopPrompts>(false);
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
        m_services.localization->apply(m_settings->current<LanguageSettings>().language);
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
        for (const QString& line : settingsSnapshot(*m_settings))
            LaunchDiagnostics::log(QStringLiteral("settings"), line);
    });
    LaunchDiagnostics::step(QStringLiteral("syncLaunchAtLogin"), [&] {
        LaunchAtLoginController::apply(m_settings->current<GeneralSettings>().launchAtLogin,
                                       *m_environment.loginItem);
    });
    LaunchDiagnostics::step(QStringLiteral("setupStatusItem"), [&] { setupStatusItem(); });
    LaunchDiagnostics::step(QStringLiteral("setupCapture"), [&] { return setupCapture(); });
    LaunchDiagnostics::step(QStringLiteral("makePasteEngine"),
                            [&] { return m_paste->startPasteEngine(pasteClipboard(*m_capture)); });
    LaunchDiagnostics::step(QStringLiteral("setupScreenshot"), [&] {
        if (ScreenCaptureModule* capture = module<ScreenCaptureModule>()) capture->openCaptureSink();
    });
    LaunchDiagnostics::step(QStringLiteral("pruneHistory"),
                            [&] { m_modules->startPhase(LaunchPhase::historyUpkeep); });
    LaunchDiagnostics::step(QStringLiteral("setupOCR"),
                            [&] { m_modules->startPhase(LaunchPhase::textRecognition); });
    // Before the modules that open pins start, so they offer them.
    LaunchDiagnostics::step(QStringLiteral("setupPins"), [&] { m_modules->startPhase(LaunchPhase::pins); });
    LaunchDiagnostics::step(QStringLiteral("setupScreenCapture"), [&] {
        // Screen recording and scrolling capture before screen capture, which offers them.
        m_modules->startPhase(LaunchPhase::screenCapture);
        // The tray's recording rows say whether a recording runs, and its icon shows a screen
        // recording's time.
        ScreenCaptureModule* capture = module<ScreenCaptureModule>();
        if (CaptureCoordinator* coordinator = capture ? capture->coordinator() : nullptr) {
            m_registrations.push_back(
                coordinator->recordingChanged.subscribe([self = QPointer<AppDelegate>(this), coordinator] {
                    if (!self) return;
                    self->rebuildTray();
                    if (self->m_shell)
                        self->m_shell->showRecording(coordinator->isRecording(),
                                                     coordinator->recordingState() ==
                                                         CaptureSession::State::paused);
                }));
            m_registrations.push_back(coordinator->recordingTicked.subscribe(
                [self = QPointer<AppDelegate>(this), coordinator](double elapsed) {
                    if (self && self->m_shell && coordinator->isRecording())
                        self->m_shell->showRecording(
                            true, coordinator->recordingState() == CaptureSession::State::paused, elapsed);
                }));
        }
    });
    LaunchDiagnostics::step(QStringLiteral("setupHotKey"), [&] {
        m_modules->startPhase(LaunchPhase::shortcuts);
        followPresentation();
    });
    LaunchDiagnostics::step(QStringLiteral("setupUpdater"),
                            [&] { m_modules->startPhase(LaunchPhase::updater); });
    LaunchDiagnostics::step(QStringLiteral("setupTextExpansion"), [&] {
        if (BuildTarget::current().textExpansionEnabled())
            m_registrations.push_back(commands().provide(Feature::textExpansion));
        m_paste->startTextExpansion(pasteClipboard(*m_capture), m_settings->current<TextExpansionSettings>());
        if (TextExpansionEngine* expansion = m_paste->textExpansion())
            expansion->setExcludedApplications(recordIn<ClipboardCaptureSettings>(m_settings).blockedApps);
    });
    LaunchDiagnostics::step(QStringLiteral("makeViewModel"), [&] { makeViewModel(); });
    LaunchDiagnostics::step(QStringLiteral("seedDefaultExclusions"),
                            [&] { m_modules->startPhase(LaunchPhase::defaultExclusions); });
    LaunchDiagnostics::step(QStringLiteral("reevaluateSync"),
                            [&] { m_modules->startPhase(LaunchPhase::sync); });
    if (m_settings->current<GeneralSettings>().showPanelAtStartup) {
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
    connect(m_shell.get(), &TrayShell::quitRequested, this, &AppDelegate::beginQuitting);
    m_registrations.push_back(commands().add(ownCommands()));
    const QPointer<AppDelegate> self(this);
    // The tray is looked for once launching is done: the icon comes then, showing what it has been told.
    m_services.mainQueue->async([self, prompts = m_environment.prompts] {
        if (self && self->m_shell) self->m_shell->setTrayAvailable(prompts->trayAvailable());
    });
    // The tray shows the commands that are registered now.
    m_registrations.push_back(commands().observe([self] {
        if (self) self->rebuildTray();
    }));
    // The paste queue's row says how many clips are left.
    if (PasteQueueModule* queue = module<PasteQueueModule>()) {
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
    const ClipboardCaptureSettings& capture = recordIn<ClipboardCaptureSettings>(m_settings);
    if (capture.paused && capture.pausedUntil && *capture.pausedUntil <= m_services.clock->now()) {
        m_settings->update<ClipboardCaptureSettings>([](ClipboardCaptureSettings& settings) {
            settings.paused = false;
            settings.pausedUntil.reset();
        });
    }
    // The copy sound hears of the first copy recorded.
    m_modules->startPhase(LaunchPhase::clipboardRecording);
    auto started = m_capture->startRecording(
        capture.captureConfig(recordIn<HistorySettings>(m_settings).retentionPolicy()));
    return started;
}

QStringList AppDelegate::settingsSnapshot(const SettingsService& service)
{
    const PanelSettings& settings = service.current<PanelSettings>();
    const auto& launch = service.current<GeneralSettings>();
    const auto& ocr = service.current<OCRSettings>();
    const auto& history = service.current<HistorySettings>();
    const auto& capture = service.current<ClipboardCaptureSettings>();
    const auto& shortcuts = service.current<HotkeySettings>();
    const auto& sync = service.current<SyncSettings>();
    const auto& language = service.current<LanguageSettings>();
    const auto flag = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    const auto hotkey = [](const std::optional<GlobalHotkeyBinding>& binding) {
        return binding ? hotkey_binding::displayName(*binding) : QStringLiteral("-");
    };
    const QStringList general{
        QStringLiteral("language=") + language.language.id(),
        QStringLiteral("displayMode=") + rawName(settings.panelDisplayMode),
        QStringLiteral("showPanelAtStartup=") + flag(launch.showPanelAtStartup),
        QStringLiteral("paused=") + flag(capture.paused),
        QStringLiteral("launchAtLogin=") + flag(launch.launchAtLogin),
        QStringLiteral("ocr=") + flag(ocr.enabled),
        QStringLiteral("sync=") + flag(sync.enabled),
        QStringLiteral("historyLimit=") + QString::number(history.limit),
        QStringLiteral("retentionDays=") + QString::number(history.retentionDays),
        QStringLiteral("categories=") + QString::number(settings.categories.size()),
        QStringLiteral("blockedApps=") + QString::number(capture.blockedApps.size()),
    };
    const QStringList hotkeys{
        QStringLiteral("hotkeys"),
        QStringLiteral("open=") + hotkey(shortcuts.openPanel),
        QStringLiteral("pin=") + hotkey(shortcuts.pinFirstItem),
        QStringLiteral("shot=") + hotkey(shortcuts.screenshot),
        QStringLiteral("text=") + hotkey(shortcuts.captureText),
        QStringLiteral("record=") + hotkey(shortcuts.recording),
    };
    return {general.join(u' '), hotkeys.join(u' ')};
}

void AppDelegate::presentFatalError(const QString& reason)
{
    LaunchDiagnostics::log(QStringLiteral("LAUNCH FAILED: ") + reason);
    const QString message = m_services.localization->text(QStringLiteral("alert.couldNotStart"));
    const QString details = reason + QStringLiteral("\n\n") + LaunchDiagnostics::logURL().toLocalFile();
    m_environment.prompts->alertFatal(BuildTarget::current().displayName(), message, details);
    Q_EMIT quitRequested();
}

void AppDelegate::applicationWillTerminate()
{
    if (m_terminated) return;
    m_terminated = true;
    LaunchDiagnostics::willTerminate();
    // The tray stops following the registry, and the delegate's own commands go.
    m_registrations.clear();
    // The finishing's deadline no longer ends anything.
    m_quitLifetime.end();
    if (m_modules) {
        // What is under way ends first, while every module still runs; when quitting began this has
        // been asked already, and whatever did not finish in time is not waited for.
        m_modules->finishAll({});
        // Then the modules stop in the order of their graph, each before what it needs or wants: the
        // settings window before its pages, the pages before the panel (its position and size saved
        // before anything it uses goes), screen capture before the shortcuts its recordings' live
        // drawing watches keys with, the paste queue giving the user's clipboard back. Nothing of
        // theirs is used after this.
        m_modules->stopAll();
    }
    // No typed key is watched or kept any more.
    if (m_paste && m_paste->textExpansion()) m_paste->textExpansion()->stop();
    if (m_capture && m_capture->monitor()) m_capture->monitor()->shutdown();
    // The front application is followed until the end.
    if (m_activeWindow) m_activeWindow->stop();
    m_activeWindow.reset();

    // Then the rest goes: the modules before the services they use; pasting and reading images
    // before the history they use; the capture services store what they read.
    if (m_colorScheme) m_colorScheme->stop();
    m_colorScheme.reset();
    // In the same order: each module goes before what it needs or wants, the sync's engine (which
    // lets the history go) after the sync.
    m_modules.reset();
    // Nothing zooms with pinches any more (the pins' windows still going keep the router).
    m_services.pinches.reset();
    if (m_shell) disconnect(m_shell.get(), &TrayShell::menuAboutToShow, this, nullptr);
    m_paste.reset();
    m_ingestStateShown.cancel();
    m_capture.reset();
    // The last settings reach the file before the executor may go.
    m_defaults.writeInBackground(nullptr);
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

bool AppDelegate::makeModules()
{
    if (m_modules || !m_capture || !m_paste) return true;
    // The pinch router is the application's: the pins, the camera bubble and the translation cards
    // zoom with it.
    m_services.pinches = std::make_shared<PinnedStickerMagnifyEventRouter>();
    // The capture log sits beside the launch log.
    m_services.captureLog = std::make_shared<ScreenshotDiagnostics>(
        LaunchDiagnostics::directory().toLocalFile(), m_services.clock);
    // Mapped on first use; text recognition reads with it, the settings ask it what is installed.
    m_services.ocrEngine = m_services.platform->makeOCREngine();
    // Mapped on first use too; Live Text and a screenshot's reading find codes with it.
    m_services.codeDetector = m_services.platform->makeCodeDetector();

    m_modules = std::make_unique<ModuleResolver>();
    m_modules->setObserver(m_moduleSettings.get());
    // What the application made and the desktop's services, as the modules declare them.
    ModuleResolver& modules = *m_modules;
    PlatformServices& platform = *m_services.platform;
    m_services.provideTo(modules);
    modules.provide<SettingsService>(*m_settings);
    modules.provide<CaptureServices>(*m_capture);
    modules.provide<HistoryEvents>(*m_capture);
    modules.provide<PasteServices>(*m_paste);
    modules.provide<PinnedStickerMagnifyEventRouter>(*m_services.pinches);
    modules.provide<DesktopAppearance>(*this);
    modules.provide<ThemeReading>(*this);
    modules.provide<ApplicationQuitting>(*this);
    modules.provide<PasteQueueSources>(*this);
    modules.provide<FrontmostApplicationAsking>(*this);
    modules.provide<PauseMinutesAsking>(*this);
    modules.provide<PasteQueuePlatform>(platform);
    modules.provide<GlobalShortcutPlatform>(platform);
    modules.provide<PanelClickWatching>(platform);
    modules.provide<ScrollCaptureDesktop>(platform);
    modules.provide<ScreenRecordingDesktop>(platform);
    modules.provide<SyncPlatform>(platform);
    modules.provide<PointerEffectsPlatform>(platform);
    modules.provide<PresentationFramesPlatform>(platform);
    modules.provide<PinsDesktop>(platform);

    modules.add<SharedScreenCapture>(SharedScreenCapture::factory(
        m_services.platform, m_environment.readDisplayScales ? m_environment.readDisplayScales
                                                             : SharedScreenCapture::qtScreenScales));
    // Translation where the desktop offers what it needs, and the parts every editor shares over it.
    auto translation = static_cast<TranslationDesktop&>(platform).openTranslation(m_services.clock);
    if (translation) {
        modules.add<TranslationModule>(TranslationModule::factory(
            std::move(*translation), m_environment.dataFolder, LaunchDiagnostics::directory().toLocalFile()));
    } else {
        LaunchDiagnostics::log(QStringLiteral("translation unavailable: ") + translation.error());
    }
    modules.add<EditorServicesModule>(&EditorServicesModule::make);
    modules.add<LinkPreviewModule>(&LinkPreviewModule::make);
    modules.add<FloatingToast>(&FloatingToast::make);
    modules.add<HistoryUpkeepModule>(&HistoryUpkeepModule::make);
    modules.add<DefaultExclusionModule>(&DefaultExclusionModule::make);
    modules.add<CapturePauseModule>(&CapturePauseModule::make);
    modules.add<UpdaterModule>(&UpdaterModule::make);
    modules.add<CopySoundModule>(CopySoundModule::factory(m_environment.copySounds));
    modules.add<ImageTextModule>(&ImageTextModule::make);
    modules.add<HistoryTextRecognitionModule>(&HistoryTextRecognitionModule::make);
    modules.add<CloudSyncModule>(
        CloudSyncModule::factory(m_environment.syncEngine, m_environment.syncNetwork));
    modules.add<PasteQueueModule>(&PasteQueueModule::make);
    modules.add<PinsModule>(&PinsModule::make);
    modules.add<ScrollCaptureModule>(&ScrollCaptureModule::make);
    // The translation cards over translation's engine room, pinning through the pins.
    if (translation) modules.add<TranslationCardsModule>(&TranslationCardsModule::make);
    // Before screen capture, whose recording sessions show its effects.
    modules.add<PointerEffectsDesktop>(&PointerEffectsDesktop::make);
    // Audio-only recording and screen recording, where the desktop offers them.
    if (auto audioRecording = AudioRecordingModule::open(platform))
        modules.add<AudioRecordingModule>(AudioRecordingModule::factory(std::move(*audioRecording)));
    else
        LaunchDiagnostics::log(QStringLiteral("audio recording unavailable: ") + audioRecording.error());
    if (auto frames = ScreenRecordingModule::openFrames(platform))
        modules.add<ScreenRecordingModule>(ScreenRecordingModule::factory(*frames));
    else
        LaunchDiagnostics::log(QStringLiteral("screen recording unavailable: ") + frames.error());
    modules.add<ScreenCaptureModule>(&ScreenCaptureModule::make);
    modules.add<ClipboardPanelModule>(ClipboardPanelModule::factory(m_environment.previewDerivativesFolder));
    modules.add<HotkeysModule>(&HotkeysModule::make);
    modules.add<SyncModule>(&SyncModule::make);
    modules.add<PanelSettingsModule>(&PanelSettingsModule::make);
    modules.add<SyncSettingsModule>(&SyncSettingsModule::make);
    modules.add<HistorySettingsModule>(&HistorySettingsModule::make);
    modules.add<SnippetSettingsModule>(&SnippetSettingsModule::make);
    modules.add<CaptureSettingsModule>(&CaptureSettingsModule::make);
    modules.add<PresentationModule>(&PresentationModule::make);
    modules.add<SettingsWindowModule>(SettingsWindowModule::factory(&keyCodeOfEvent));
    if (auto made = m_modules->make(); !made) {
        presentFatalError(made.error());
        return false;
    }
    // The editors' shared parts and translation (its settings page and shortcut, the editors'
    // translate row) run from here on.
    m_modules->startPhase(LaunchPhase::made);
    return true;
}

void AppDelegate::followPresentation()
{
    // The tray's presentation row says whether presentation runs.
    PresentationModule* presentation = module<PresentationModule>();
    if (PresentationController* controller =
            presentation ? presentation->presentationController() : nullptr) {
        m_registrations.push_back(controller->didChange.subscribe([self = QPointer<AppDelegate>(this)] {
            if (self) self->rebuildTray();
        }));
    }
}

template <class M> M* AppDelegate::module() const
{
    return m_modules ? m_modules->module<M>() : nullptr;
}

FloatingToast* AppDelegate::floatingToast() const
{
    return module<FloatingToast>();
}

CopySoundPlayer* AppDelegate::copySound() const
{
    CopySoundModule* sound = module<CopySoundModule>();
    return sound ? &sound->player() : nullptr;
}

UpdaterController* AppDelegate::updater() const
{
    UpdaterModule* updater = module<UpdaterModule>();
    return updater ? updater->updater() : nullptr;
}

CapturePause* AppDelegate::capturePause() const
{
    CapturePauseModule* pause = module<CapturePauseModule>();
    return pause ? pause->pause() : nullptr;
}

std::shared_ptr<HistoryReading> AppDelegate::queueHistory() const
{
    return m_capture ? m_capture->store() : nullptr;
}

GeneralPasteboard* AppDelegate::queuePasteboard() const
{
    return m_capture ? m_capture->pasteboard().get() : nullptr;
}

ClipboardPanelViewModel* AppDelegate::makeViewModel()
{
    ClipboardPanelModule* panel = module<ClipboardPanelModule>();
    if (!panel) return nullptr;
    // In the order of their graph: the sync's engine before the settings window and the panel, which
    // offer sync where it is available; the settings window, its sections before it, before the panel,
    // which offers its gear and Manage… only where they run.
    m_modules->startPhase(LaunchPhase::panel);
    return panel->viewModel();
}

PanelWindowController* AppDelegate::panelWindow() const
{
    ClipboardPanelModule* panel = module<ClipboardPanelModule>();
    return panel ? panel->window() : nullptr;
}

void AppDelegate::quit()
{
    beginQuitting();
}

void AppDelegate::beginQuitting()
{
    if (m_terminated) return;
    // Asked again once the modules have finished: the answer is the same.
    if (m_quitReady) {
        Q_EMIT quitRequested();
        return;
    }
    if (m_quitting) return;
    m_quitting = true;
    if (!m_modules) {
        Q_EMIT quitRequested();
        return;
    }
    LaunchDiagnostics::log(QStringLiteral("app"),
                           QStringLiteral("quitting: the modules finish what is under way"));
    // On a later turn: what the finishing let go of with deleteLater (a selection's overlays) goes
    // first, while what it was made from is still there.
    const auto end = [this, ended = std::make_shared<bool>(false)] {
        if (std::exchange(*ended, true)) return;
        m_services.mainQueue->async(m_quitLifetime, [this] {
            m_quitReady = true;
            Q_EMIT quitRequested();
        });
    };
    m_services.mainQueue->after(kFinishDeadlineSeconds, m_quitLifetime, [this, end] {
        if (m_modules && m_modules->isFinishing())
            LaunchDiagnostics::log(QStringLiteral("app"),
                                   QStringLiteral("quitting: the modules did not finish in time"));
        end();
    });
    m_modules->finishAll(m_quitLifetime.bind([end] {
        LaunchDiagnostics::log(QStringLiteral("app"), QStringLiteral("quitting: the modules have finished"));
        end();
    }));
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
    if (ClipboardPanelModule* panel = module<ClipboardPanelModule>()) panel->rememberExternalApp(app);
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
    if (ClipboardPanelModule* panel = module<ClipboardPanelModule>())
        panel->systemAppearanceChanged(systemIsDark());
    applyCardTheme();
}

void AppDelegate::applyCardTheme()
{
    if (TranslationCardsModule* cards = module<TranslationCardsModule>()) cards->applyTheme();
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
        if (ClipboardPanelModule* panel = module<ClipboardPanelModule>()) panel->screensChanged();
    });
    connect(application, &QGuiApplication::screenRemoved, this, [this] {
        if (ClipboardPanelModule* panel = module<ClipboardPanelModule>()) panel->screensChanged();
    });
    for (QScreen* screen : QGuiApplication::screens())
        watchScreen(screen);
}

void AppDelegate::watchScreen(QScreen* screen)
{
    auto changed = [this] {
        if (ClipboardPanelModule* panel = module<ClipboardPanelModule>()) panel->screensChanged();
    };
    connect(screen, &QScreen::geometryChanged, this, changed);
    connect(screen, &QScreen::availableGeometryChanged, this, changed);
}

void AppDelegate::setupCapturePause()
{
    // The tray's pause rows, and a timed pause saved by the last run ends on time.
    m_modules->startPhase(LaunchPhase::capturePause);
    connect(m_shell.get(), &TrayShell::menuAboutToShow, this, &AppDelegate::rebuildTray);
}

std::optional<QString> AppDelegate::askPauseMinutes()
{
    // The pins go beneath the dialog while it asks, so they cannot cover it.
    if (PinsModule* pins = module<PinsModule>())
        return pins->withPinsLowered(
            [this] { return m_environment.prompts->askPauseMinutes(*m_services.localization); });
    return m_environment.prompts->askPauseMinutes(*m_services.localization);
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
    const StatusMenuState state{BuildTarget::current(), recordIn<HotkeySettings>(m_settings),
                                recordIn<CaptureSharingSettings>(m_settings)};
    m_shell->showMenu(StatusMenu::entries(state, commands(), *m_services.localization));
    m_shell->showPauseState(StatusMenu::pauseSummary(recordIn<ClipboardCaptureSettings>(m_settings),
                                                     m_services.clock->now(), *m_services.localization));
}

PanelTheme AppDelegate::theme() const
{
    const LookSettings look = m_settings ? m_settings->current<LookSettings>() : LookSettings{};
    return PanelTheme::forSettings(look.appearanceMode, look.accentColor, systemIsDark());
}

void AppDelegate::followSettings()
{
    // Each service is reached once it exists; until then it reads the settings when it is made.
    m_settingsSubscriptions.push_back(m_settings->subscribe<LanguageSettings>(
        [this](const LanguageSettings&, const LanguageSettings& current) {
            m_services.localization->apply(current.language);
            recognizeAppLanguage(*m_settings);
        }));
    // The capture config carries the filter, the pause and the retention.
    const auto applyCaptureConfig = [this] {
        if (m_capture && m_capture->monitor())
            m_capture->monitor()->apply(m_settings->current<ClipboardCaptureSettings>().captureConfig(
                m_settings->current<HistorySettings>().retentionPolicy()));
    };
    m_settingsSubscriptions.push_back(m_settings->subscribe<ClipboardCaptureSettings>(
        [this, applyCaptureConfig](const ClipboardCaptureSettings&, const ClipboardCaptureSettings& current) {
            applyCaptureConfig();
            // Excluded applications never expand abbreviations either.
            if (m_paste && m_paste->textExpansion())
                m_paste->textExpansion()->setExcludedApplications(current.blockedApps);
            rebuildTray();
        }));
    m_settingsSubscriptions.push_back(m_settings->subscribe<HistorySettings>(
        [applyCaptureConfig](const HistorySettings&, const HistorySettings&) { applyCaptureConfig(); }));
    m_settingsSubscriptions.push_back(m_settings->subscribe<TextExpansionSettings>(
        [this](const TextExpansionSettings&, const TextExpansionSettings& current) {
            if (m_paste && m_paste->textExpansion()) m_paste->textExpansion()->apply(current);
        }));
    m_settingsSubscriptions.push_back(m_settings->subscribe<GeneralSettings>(
        [this](const GeneralSettings&, const GeneralSettings& current) {
            LaunchAtLoginController::apply(current.launchAtLogin, *m_environment.loginItem);
        }));
    // The tray shows the pause, the panel's shortcut and its texts in the interface language.
    m_settingsSubscriptions.push_back(m_settings->subscribe<HotkeySettings>(
        [this](const HotkeySettings&, const HotkeySettings&) { rebuildTray(); }));
    m_settingsSubscriptions.push_back(m_settings->subscribe<LanguageSettings>(
        [this](const LanguageSettings&, const LanguageSettings&) { rebuildTray(); }));
    // The open translation cards take the chosen look and accent.
    m_settingsSubscriptions.push_back(m_settings->subscribe<LookSettings>(
        [this](const LookSettings&, const LookSettings&) { applyCardTheme(); }));
}

} // namespace tulvo

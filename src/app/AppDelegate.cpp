#include "app/AppDelegate.h"

#include "app/CaptureServices.h"
#include "app/FloatingToast.h"
#include "app/PasteRoad.h"
#include "app/PasteServices.h"
#include "app/PlatformServices.h"
#include "app/TrayShell.h"
#include "app/X11PlatformServices.h"
#include "core/SerialQueue.h"
#include "diagnostics/LaunchDiagnostics.h"
#include "expansion/TextExpansionEngine.h"
#include "livetext/ImageAnalysis.h"
#include "livetext/LiveTextImageSupport.h"
#include "localization/Localization.h"
#include "ocr/OCRCoordinator.h"
#include "ocr/OCRLanguagePreference.h"
#include "ocr/TextRecognizer.h"
#include "panel/ClipboardPanelViewModel.h"
#include "paste/PasteEngine.h"
#include "pasteboard/ClipboardMonitor.h"
#include "product/BuildTarget.h"
#include "settings/ExcludedApplications.h"
#include "settings/LiveAppSettings.h"
#include "settings/SettingsStore.h"
#include "settings/UserDefaults.h"
#include "storage/ClipStoreSQLite.h"
#include "system/SecurityScopedFileAccess.h"
#include "system/SystemPermissions.h"

#include <QPointer>
#include <QSystemTrayIcon>

#include <algorithm>

namespace tulvo {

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
    m_liveSettings = std::make_unique<LiveAppSettings>(AppSettings::defaults());
    m_store = LaunchDiagnostics::measure(QStringLiteral("init SettingsStore"),
                                         [&] { return std::make_unique<SettingsStore>(m_defaults); });
}

AppDelegate::~AppDelegate()
{
    applicationWillTerminate();
}

void AppDelegate::applicationDidFinishLaunching()
{
    LaunchDiagnostics::step(QStringLiteral("loadSettings"), [&] {
        m_settings = m_store->load();
        m_liveSettings->update(m_settings);
    });
    LaunchDiagnostics::step(QStringLiteral("applyLanguage"), [&] {
        m_services.localization->apply(m_settings.appLanguage);
        // Text in images is also read in the interface's language.
        OCRLanguagePreference::addForAppLanguage(m_defaults, m_settings.appLanguage.ocrLanguage());
    });
    LaunchDiagnostics::step(QStringLiteral("seedDefaultExclusions"), [&] { seedDefaultExclusions(); });
    LaunchDiagnostics::step(QStringLiteral("showTray"), [&] {
        m_shell =
            std::make_unique<TrayShell>(*m_services.localization, m_environment.trayAvailable, m_report);
        connect(m_shell.get(), &TrayShell::quitRequested, this, &AppDelegate::quitRequested);
    });

    m_capture = std::make_unique<CaptureServices>(m_services, m_report, m_settings.captureConfig(),
                                                  m_environment.dataFolder);
    // The tray shows whether copies reach the history, from the start on.
    auto showIngestState = [shell = QPointer<TrayShell>(m_shell.get())](const IngestState& state) {
        if (shell) shell->showIngestState(state);
    };
    showIngestState(m_capture->ingestState());
    m_capture->onIngestStateChanged = showIngestState;
    m_paste = std::make_unique<PasteServices>(*m_capture, m_services, m_report, m_settings);
    LaunchDiagnostics::step(QStringLiteral("setupOCR"), [&] { startTextRecognition(); });
    LaunchDiagnostics::step(QStringLiteral("probePermissions"), [&] {
        m_services.permissions = std::make_shared<SystemPermissions>(m_services.platform->makePermissions());
    });

    LaunchDiagnostics::step(QStringLiteral("applyLaunchAtLogin"), [&] {
        LaunchAtLoginController::apply(m_settings.launchAtLogin, *m_environment.loginItem);
    });
    LaunchDiagnostics::step(QStringLiteral("pruneHistory"), [&] { pruneHistory(m_settings); });
    LaunchDiagnostics::step(QStringLiteral("makeViewModel"), [&] { makeViewModel(); });
}

void AppDelegate::applicationWillTerminate()
{
    // The panel's model and the paste road go before the services they use; pasting and reading
    // images before the history they use; the capture services store what they read.
    m_viewModel.reset();
    m_pasteRoad.reset();
    m_ocr.reset();
    m_paste.reset();
    m_pruning.reset();
    m_capture.reset();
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
    m_ocr = std::make_unique<OCRCoordinator>(m_capture->store(), recognizer, m_settings.ocrEnabled,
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
    bool added = false;
    for (auto& entry :
         DefaultAppExclusions::installedEntries(*m_services.platform->installedApplications())) {
        const bool listed = std::ranges::any_of(m_settings.blockedApps, [&](const BlockedAppEntry& kept) {
            return kept.bundleID == entry.bundleID;
        });
        if (listed) continue;
        m_settings.blockedApps.push_back(std::move(entry));
        added = true;
    }
    if (added) {
        m_store->save(m_settings);
        m_liveSettings->update(m_settings);
    }
    m_defaults.setBool(marker, true);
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
        return self ? self->m_capturedApp : std::nullopt;
    };
    // A pinned panel stays on screen through a paste.
    hooks.closePanel = [self] {
        if (!self) return;
        if (self->m_viewModel && self->m_viewModel->isPinned()) return;
        if (self->m_panelWindow.dismissAtOnce) self->m_panelWindow.dismissAtOnce();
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
    // The model shows the history: without one there is nothing to build it over.
    if (!m_capture || !m_capture->store()) return nullptr;
    buildPasteRoad();
    PanelServices services;
    services.store = m_capture->store();
    services.settingsStore = m_store.get();
    services.liveSettings = m_liveSettings.get();
    services.localization = m_services.localization.get();
    services.recognitionLanguages = &m_defaults;
    services.clock = m_services.clock;
    services.mainQueue = m_services.mainQueue;
    services.executor = m_services.executor;
    services.buildTarget = BuildTarget::current();
    services.fileAccess = m_services.fileAccess;
    m_viewModel = std::make_unique<ClipboardPanelViewModel>(std::move(services));
    wireViewModel(*m_viewModel);
    return m_viewModel.get();
}

void AppDelegate::wireViewModel(ClipboardPanelViewModel& model)
{
    // Every callback holds the delegate weakly: one that runs after it is gone does nothing, and a
    // query answers nothing.
    const QPointer<AppDelegate> self(this);
    PanelCallbacks& callbacks = model.callbacks();
    callbacks.onSettingsChanged = [self](const AppSettings& settings) {
        if (self) self->applySettings(settings);
    };
    callbacks.onPasteRequested = [self](const ClipItem& item, bool plainText) {
        if (self && self->m_pasteRoad) self->m_pasteRoad->paste(item, plainText);
    };
    callbacks.onPasteCombinedText = [self](const QString& text) {
        if (self && self->m_pasteRoad) self->m_pasteRoad->pasteCombinedText(text);
    };
    callbacks.onPasteSegments = [self](const std::vector<MultiPasteSegment>& segments) {
        if (self && self->m_pasteRoad) self->m_pasteRoad->pasteSegments(segments);
    };
    callbacks.onTextExpansionRulesChanged = [self] {
        if (!self || !self->m_paste) return;
        if (TextExpansionEngine* expansion = self->m_paste->textExpansion()) expansion->reloadTriggers();
    };
    callbacks.onQuickLookRequested = [self] {
        if (self) Q_EMIT self->quickLookRequested();
    };
    // Hiding runs on the next turn of the main queue, outside the model's own call.
    callbacks.onPanelCloseRequested = [self](bool slowSlide) {
        if (!self) return;
        self->m_services.mainQueue->async([self, slowSlide] {
            if (self) Q_EMIT self->panelCloseRequested(slowSlide);
        });
    };
    callbacks.panelScreenFrame = [self]() -> std::optional<QRectF> {
        if (!self || !self->m_panelWindow.frame) return std::nullopt;
        if (self->m_panelWindow.isVisible && !self->m_panelWindow.isVisible()) return std::nullopt;
        return self->m_panelWindow.frame();
    };
    callbacks.savePanelParentWindow = [self]() -> QWindow* {
        return self && self->m_panelWindow.window ? self->m_panelWindow.window() : nullptr;
    };
}

void AppDelegate::applySettings(const AppSettings& settings)
{
    m_settings = settings;
    if (m_capture && m_capture->monitor()) m_capture->monitor()->apply(settings.captureConfig());
    pruneHistory(settings);
    if (m_ocr) m_ocr->setEnabled(settings.ocrEnabled);
    if (m_paste && m_paste->textExpansion()) m_paste->textExpansion()->apply(settings);
    LaunchAtLoginController::apply(settings.launchAtLogin, *m_environment.loginItem);
    Q_EMIT settingsApplied(settings);
}

} // namespace tulvo

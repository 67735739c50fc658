#include "app/AppDelegate.h"

#include "app/CaptureServices.h"
#include "app/PasteServices.h"
#include "app/TrayShell.h"
#include "core/ThreadPoolExecutor.h"
#include "pasteboard/SerialQueue.h"
#include "platform/DesktopInstalledApplications.h"
#include "platform/TesseractEngine.h"
#include "platform/X11Connection.h"
#include "platform/X11Permissions.h"
#include "platform/ZXingCodeDetector.h"
#include "shared/BuildTarget.h"
#include "shared/livetext/ImageAnalysis.h"
#include "shared/livetext/LiveTextImageSupport.h"
#include "shared/localization/Localization.h"
#include "shared/ocr/OCRCoordinator.h"
#include "shared/ocr/OCRLanguagePreference.h"
#include "shared/ocr/TextRecognizer.h"
#include "shared/settings/ExcludedApplications.h"
#include "shared/settings/LiveAppSettings.h"
#include "shared/settings/SettingsStore.h"
#include "shared/settings/UserDefaults.h"
#include "shared/system/LaunchDiagnostics.h"
#include "shared/system/QtMainQueue.h"
#include "shared/system/SecurityScopedFileAccess.h"
#include "shared/system/SystemPermissions.h"
#include "storage/ClipStoreSQLite.h"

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

AppDelegate::AppDelegate(Environment environment, Reporter report, QObject* parent)
    : QObject(parent), m_environment(std::move(environment)), m_report(std::move(report)),
      m_ownDefaults(m_environment.defaults
                        ? nullptr
                        : std::make_unique<UserDefaults>(UserDefaults::standardFilePath())),
      m_defaults(m_environment.defaults ? *m_environment.defaults : *m_ownDefaults),
      m_localization(std::make_unique<LocalizationManager>(LocalizationManager::defaultTableFolders(),
                                                           BuildTarget::current().displayName()))
{
    if (!m_environment.installedApplications)
        m_environment.installedApplications = std::make_shared<DesktopInstalledApplications>();
    if (!m_environment.loginItem) m_environment.loginItem = LaunchAtLoginController::defaultLocation();
    m_mainQueue = std::make_shared<QtMainQueue>();
    m_liveSettings = std::make_unique<LiveAppSettings>(AppSettings::defaults());
    m_executor = std::make_shared<ThreadPoolExecutor>();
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
        m_localization->apply(m_settings.appLanguage);
        // Text in images is also read in the interface's language.
        OCRLanguagePreference::addForAppLanguage(m_defaults, m_settings.appLanguage.ocrLanguage());
    });
    LaunchDiagnostics::step(QStringLiteral("seedDefaultExclusions"), [&] { seedDefaultExclusions(); });
    LaunchDiagnostics::step(QStringLiteral("showTray"), [&] {
        m_shell = std::make_unique<TrayShell>(*m_localization, m_environment.trayAvailable, m_report);
        connect(m_shell.get(), &TrayShell::quitRequested, this, &AppDelegate::quitRequested);
    });

    // One connection to the display for the X11 services that read no events of their own.
    const auto display = X11Connection::open(m_environment.display);
    m_capture = std::make_unique<CaptureServices>(*m_localization, m_report, m_settings.captureConfig(),
                                                  m_executor, m_environment.dataFolder, display);
    m_paste = std::make_unique<PasteServices>(*m_capture, *m_localization, m_report, m_settings,
                                              display.value_or(nullptr));
    LaunchDiagnostics::step(QStringLiteral("setupOCR"), [&] { startTextRecognition(); });
    LaunchDiagnostics::step(QStringLiteral("probePermissions"), [&] {
        SystemPermissions::configure(std::make_shared<X11Permissions>(display.value_or(nullptr)));
    });

    LaunchDiagnostics::step(QStringLiteral("applyLaunchAtLogin"), [&] {
        LaunchAtLoginController::apply(m_settings.launchAtLogin, *m_environment.loginItem);
    });
    LaunchDiagnostics::step(QStringLiteral("pruneHistory"), [&] { pruneHistory(m_settings); });
}

void AppDelegate::applicationWillTerminate()
{
    // Pasting and reading images go before the history they use; the capture services store what
    // they read.
    m_ocr.reset();
    m_paste.reset();
    m_pruning.reset();
    m_capture.reset();
}

void AppDelegate::startTextRecognition()
{
    TextRecognizerEnvironment environment;
    environment.defaults = &m_defaults;
    auto recognizer =
        std::make_shared<TextRecognizer>(std::make_shared<TesseractEngine>(), std::nullopt, environment);
    // Selecting text and codes on images works only where the text can be read.
    if (recognizer->isAvailable())
        LiveTextImageSupport::install(
            std::make_shared<ImageAnalysisEngine>(recognizer, std::make_shared<ZXingCodeDetector>()));
    if (!m_capture->store()) return;
    m_ocr =
        std::make_unique<OCRCoordinator>(m_capture->store(), recognizer, m_settings.ocrEnabled, *m_mainQueue,
                                         *m_executor, [recognizer] { return recognizer->isAvailable(); });
    m_ocr->start();
}

void AppDelegate::seedDefaultExclusions()
{
    const QString marker = QString::fromLatin1(kBlockedAppsSeededKey);
    if (m_defaults.boolForKey(marker)) return;
    bool added = false;
    for (auto& entry : DefaultAppExclusions::installedEntries(*m_environment.installedApplications)) {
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
    std::shared_ptr<ClipStoreSQLite> store = m_capture ? m_capture->store() : nullptr;
    // Pruning a long history takes a while; it runs beside the main thread and is waited for at quit.
    if (!m_pruning) m_pruning = std::make_unique<SerialQueue>(*m_executor, "app.tulvo.prune");
    m_pruning->async([store, policy] {
        if (store) (void)store->pruneHistory(policy); // a failed prune is tried again at the next start
        SecurityScopedFileAccess::pruneUnreferenced();
    });
}

} // namespace tulvo

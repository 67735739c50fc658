#include "app/AppDelegate.h"

#include "app/CaptureServices.h"
#include "app/PasteServices.h"
#include "app/TrayShell.h"
#include "platform/DesktopInstalledApplications.h"
#include "shared/localization/Localization.h"
#include "shared/settings/ExcludedApplications.h"
#include "shared/settings/SettingsStore.h"
#include "shared/settings/UserDefaults.h"
#include "shared/system/LaunchDiagnostics.h"
#include "shared/system/SecurityScopedFileAccess.h"
#include "storage/ClipStoreSQLite.h"

#include <QSystemTrayIcon>
#include <QtConcurrent>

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
      m_defaults(m_environment.defaults ? *m_environment.defaults : UserDefaults::standard())
{
    if (!m_environment.installedApplications)
        m_environment.installedApplications = std::make_shared<DesktopInstalledApplications>();
    if (!m_environment.loginItem) m_environment.loginItem = LaunchAtLoginController::defaultLocation();
    m_store = LaunchDiagnostics::measure(QStringLiteral("init SettingsStore"),
                                         [&] { return std::make_unique<SettingsStore>(m_defaults); });
}

AppDelegate::~AppDelegate()
{
    applicationWillTerminate();
}

void AppDelegate::applicationDidFinishLaunching()
{
    LaunchDiagnostics::step(QStringLiteral("loadSettings"), [&] { m_settings = m_store->load(); });
    LaunchDiagnostics::step(QStringLiteral("applyLanguage"),
                            [&] { LocalizationManager::shared().apply(m_settings.appLanguage); });
    LaunchDiagnostics::step(QStringLiteral("seedDefaultExclusions"), [&] { seedDefaultExclusions(); });
    LaunchDiagnostics::step(QStringLiteral("showTray"), [&] {
        m_shell = std::make_unique<TrayShell>(m_environment.trayAvailable, m_report);
        connect(m_shell.get(), &TrayShell::quitRequested, this, &AppDelegate::quitRequested);
    });

    m_capture = std::make_unique<CaptureServices>(m_report, m_settings.captureConfig(), m_environment.dataFolder,
                                                  m_environment.display);
    m_paste = std::make_unique<PasteServices>(*m_capture, m_report, m_settings, m_environment.display);

    LaunchDiagnostics::step(QStringLiteral("applyLaunchAtLogin"), [&] {
        LaunchAtLoginController::apply(m_settings.launchAtLogin, *m_environment.loginItem);
    });
    LaunchDiagnostics::step(QStringLiteral("pruneHistory"), [&] { pruneHistory(m_settings); });
}

void AppDelegate::applicationWillTerminate()
{
    // Pasting goes before the history it pastes from; the capture services store what they read.
    m_paste.reset();
    m_pruning.waitForFinished();
    m_capture.reset();
}

void AppDelegate::seedDefaultExclusions()
{
    const QString marker = QString::fromLatin1(kBlockedAppsSeededKey);
    if (m_defaults.boolForKey(marker)) return;
    bool added = false;
    for (auto& entry : DefaultAppExclusions::installedEntries(*m_environment.installedApplications)) {
        const bool listed = std::ranges::any_of(
            m_settings.blockedApps, [&](const BlockedAppEntry& kept) { return kept.bundleID == entry.bundleID; });
        if (listed) continue;
        m_settings.blockedApps.push_back(std::move(entry));
        added = true;
    }
    if (added) m_store->save(m_settings);
    m_defaults.setBool(marker, true);
}

void AppDelegate::pruneHistory(const AppSettings& settings)
{
    const RetentionPolicy policy = settings.retentionPolicy();
    std::shared_ptr<ClipStoreSQLite> store = m_capture ? m_capture->store() : nullptr;
    // Pruning a long history takes a while; it runs beside the main thread and is waited for at quit.
    m_pruning = QtConcurrent::run([store, policy] {
        if (store) (void)store->pruneHistory(policy); // a failed prune is tried again at the next start
        SecurityScopedFileAccess::pruneUnreferenced();
    });
}

} // namespace tulvo

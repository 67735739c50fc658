#pragma once

// The application's start-up and shut-down: loads the settings, applies the interface language,
// adds the default exclusions once per user, shows the tray, opens the history and starts
// recording, pasting and text expansion as the settings say, registers the login item and prunes
// the history to the kept retention, reads the text of image clips and learns which desktop abilities
// it has. Each of these is a launch step of its own in the launch log.
// Problems are told through the reporter; the application keeps running with what could be started.
//
// It makes the one user defaults (unless the environment hands some over), the one localization and
// the one live copy of the settings of the application, and hands them to the parts that need them.
//
// Lives on the main thread for the life of the application.

#include "shared/settings/AppSettings.h"
#include "shared/system/LaunchAtLoginController.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

class CaptureServices;
class BackgroundExecutor;
class InstalledApplications;
class LiveAppSettings;
class LocalizationManager;
class MainQueue;
class OCRCoordinator;
class PasteServices;
class SerialQueue;
class SettingsStore;
class TrayShell;
class UserDefaults;

class AppDelegate : public QObject {
    Q_OBJECT

public:
    using Reporter = std::function<void(const QString&)>;

    // Set once the default exclusions have been offered, so a user's removal of one sticks.
    static constexpr auto kBlockedAppsSeededKey = "blockedAppsSeededDefaultsV1";

    // Where the application keeps and finds things; the defaults are the user's own.
    struct Environment {
        // The user defaults the settings live in; when null, the delegate opens the user's own
        // (UserDefaults::standardFilePath()).
        UserDefaults* defaults = nullptr;
        // The history's folder.
        QString dataFolder;
        // The X display ($DISPLAY when empty).
        QString display;
        // The installed applications; the desktop entries when null.
        std::shared_ptr<InstalledApplications> installedApplications;
        // The login item; this program's autostart entry when none.
        std::optional<LaunchAtLoginController::Location> loginItem;
        bool trayAvailable = false;
    };

    // The standard environment of the running application.
    static Environment standardEnvironment();

    AppDelegate(Environment environment, Reporter report, QObject* parent = nullptr);
    ~AppDelegate() override;

    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // Runs every start-up step.
    void applicationDidFinishLaunching();
    // The normal end: stops pasting and recording, letting every copy already read be stored.
    void applicationWillTerminate();

    const AppSettings& settings() const { return m_settings; }
    UserDefaults& defaults() const { return m_defaults; }
    // The texts of the application, in the language of the settings once launching has applied it.
    LocalizationManager& localization() const { return *m_localization; }
    // The settings as loaded, and as changed since, for the parts that follow every change.
    LiveAppSettings& liveSettings() const { return *m_liveSettings; }
    TrayShell* shell() const { return m_shell.get(); }
    CaptureServices* capture() const { return m_capture.get(); }
    PasteServices* paste() const { return m_paste.get(); }

Q_SIGNALS:
    void quitRequested();

private:
    void seedDefaultExclusions();
    // Image clips get their text read in the background, so search finds words in screenshots.
    void startTextRecognition();
    void pruneHistory(const AppSettings& settings);

    Environment m_environment;
    Reporter m_report;
    std::unique_ptr<UserDefaults> m_ownDefaults;
    UserDefaults& m_defaults;
    // Before everything that shows texts, so that it goes after them.
    std::unique_ptr<LocalizationManager> m_localization;
    std::unique_ptr<SettingsStore> m_store;
    AppSettings m_settings;
    std::unique_ptr<LiveAppSettings> m_liveSettings;
    std::unique_ptr<TrayShell> m_shell;
    std::unique_ptr<CaptureServices> m_capture;
    std::unique_ptr<PasteServices> m_paste;
    std::shared_ptr<MainQueue> m_mainQueue;
    // The one background executor of the application.
    std::shared_ptr<BackgroundExecutor> m_executor;
    std::unique_ptr<OCRCoordinator> m_ocr;
    // Destroying it waits for the pruning.
    std::unique_ptr<SerialQueue> m_pruning;
};

} // namespace tulvo

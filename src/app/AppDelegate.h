#pragma once

// The application's start-up and shut-down. Launching applies the interface language and learns
// which desktop abilities it has, opens the history (without it nothing else starts), follows the
// application in front, the desktop's dark or light look and the screens, registers the login item,
// shows the tray, starts recording, pasting, pruning, the reading of image text, the global
// shortcuts and text expansion as the settings say, builds the panel, adds the default exclusions
// once per user, wires sync and opens the panel when the settings ask. Each of these is a launch
// step of its own in the launch log. Problems are told through the reporter; the application keeps
// running with what could be started.
//
// It is the composition root: it makes every service once (AppServices) over the platform services
// it is given, with the one user defaults (unless the environment hands some over), the one
// localization and the one settings service, and opens the history and the paste services, which
// the modules are made over. It provides them (and the desktop's parts) to a resolver, each as the
// type the modules name, and adds each area's factory (the history's upkeep, the default exclusions,
// the capture pause, the copy sound, the text services over images and the reading of image text,
// the toast, the link previews, the updater, the paste queue, the shared screen grabbing, screen
// capture, scrolling capture, screen and audio-only recording, the pins, translation and its cards,
// the editors' shared parts, the pointer effects, presentation mode, the clipboard panel, the global
// shortcuts, the cloud sync and the sync, the settings window and the areas' settings pages); the
// resolver makes them in the order their declared needs and wants give (core/ModuleResolver.h), each
// from what it declares.
// The modules start at the launch phases they declare, follow their settings groups while they run,
// finish what is under way when quitting begins and stop in the order of their graph at the end; the
// delegate keeps the launch steps, the tray and the services it follows settings for itself.
//
// Lives on the main thread for the life of the application.

#include "app/AppServices.h"
#include "capture/SharedScreenCapture.h"
#include "core/ApplicationQuitting.h"
#include "core/Clock.h"
#include "core/Command.h"
#include "core/Features.h"
#include "core/Lifetime.h"
#include "core/Subscription.h"
#include "diagnostics/LaunchDiagnostics.h"
#include "diagnostics/StartupFailure.h"
#include "history/CapturePause.h"
#include "history/CaptureServices.h"
#include "pastequeueui/PasteQueueSources.h"
#include "platform/SyntheticEvents.h"
#include "settings/DesktopAppearance.h"
#include "settings/FrontmostApplicationAsking.h"
#include "settingswindow/SettingsWindowModule.h"
#include "system/LaunchAtLoginController.h"
#include "traymenu/StatusMenu.h"
#include "ui/ThemeReading.h"

#include <QObject>
#include <QString>
#include <QStringList>

class QScreen;

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

class ActiveWindowWatching;
class PanelTheme;
class CommandRegistry;
class ClipboardPanelViewModel;
class ColorSchemeWatching;
class ApplicationPrompts;
class CopySoundMaking;
class CopySoundPlayer;
class FloatingToast;
class LocalizationManager;
class ModuleResolver;
class ModuleSettings;
class PanelWindowController;
class QtStandardTexts;
class PasteServices;
class PlatformServices;
class SettingsService;
class SettingsStore;
class SyncEngine;
class NetworkReachability;
class SettingsWindowModule;
class TrayShell;
class UpdaterController;
class UserDefaults;
class BackgroundExecutor;
class Clock;
class MainQueue;

class AppDelegate : public QObject,
                    private DesktopAppearance,
                    private ApplicationQuitting,
                    private PasteQueueSources,
                    private PauseMinutesAsking,
                    private FrontmostApplicationAsking,
                    private ThemeReading {
    Q_OBJECT

public:
    using Reporter = std::function<void(const QString&)>;

    // Where the application keeps and finds things; the defaults are the user's own.
    struct Environment {
        // The user defaults the settings live in; when null, the delegate opens the user's own
        // (UserDefaults::standardFilePath()).
        UserDefaults* defaults = nullptr;
        // The history's folder.
        QString dataFolder;
        // The folder of the preview's image derivatives; empty: the user's caches folder
        // (ImagePreviewDerivativeCache::defaultDirectory()).
        QString previewDerivativesFolder;
        // The desktop's services; those of the X display $DISPLAY when null.
        std::shared_ptr<PlatformServices> platform;
        // The clipboard as watched since the process began; the platform's, watched from the
        // delegate's construction on, when null.
        std::shared_ptr<const WatchedClipboard> watchedClipboard;
        // The process's one clock, main queue and background executor; the system clock, the Qt
        // application's queue and a thread pool when null.
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<MainQueue> mainQueue;
        std::shared_ptr<BackgroundExecutor> executor;
        // The login item; this program's autostart entry when none.
        std::optional<LaunchAtLoginController::Location> loginItem;
        // The folders the language tables are read from, in order; empty: where the program's own
        // tables are (LocalizationManager::defaultTableFolders()).
        QStringList localizationFolders;
        // Whether the desktop shows a system tray (asked once launching is done, and the tray icon
        // appears then), the alert that the application cannot start, and the custom pause's
        // question; when null, no tray, a critical message box and a dialog.
        std::shared_ptr<ApplicationPrompts> prompts;
        // Makes the sound played after a copy is stored (when the settings ask for one); the
        // application's own sound through Qt Multimedia when null.
        std::shared_ptr<CopySoundMaking> copySounds;
        // The sync engine; when null, the cloud's where the platform has a sync keyring, else the
        // engine of a build without sync.
        std::shared_ptr<SyncEngine> syncEngine;
        // The network the cloud's sync engine follows; the desktop's network service when null.
        std::shared_ptr<NetworkReachability> syncNetwork;
        // Reads the displays' scales now, for the screen grabbing; Qt's screens' when empty.
        SharedScreenCapture::ScaleReader readDisplayScales;
        // The history in `dataFolder` as the process began opening it, over `clock` and `executor`;
        // none: launching opens it.
        CaptureServices::HistoryOpening openingHistory;
    };

    // The storage's log lines go to the launch log (once per process, from any thread on).
    static void installStorageDiagnostics();

    // The standard environment of the running application.
    static Environment standardEnvironment();

    // The commands of the running program and the features whose modules run, as each module adds
    // them when it starts: the controls, tray rows and shortcuts of the others are not shown or grabbed.
    CommandRegistry& commands() const { return *m_services.commands; }

    AppDelegate(Environment environment, Reporter report, QObject* parent = nullptr);
    ~AppDelegate() override;

    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // Runs every start-up step, each a timed step of the launch log, then records the end of
    // launching. Without a history nothing can work: the fatal alert tells why and the delegate asks
    // to quit (quitRequested()); no later step runs.
    void applicationDidFinishLaunching();
    // How long quitting waits for what the modules finish (a recording's movie delivered) before it
    // ends anyway, seconds: the desktop's logout waits no longer than a few seconds.
    static constexpr double kFinishDeadlineSeconds = 1.5;
    // The user or the desktop asks to quit (the tray's Quit, SIGTERM): the first half of the end, while
    // everything still runs: every module finishes what is under way (ModuleResolver::finishAll);
    // once all have, or kFinishDeadlineSeconds have passed, quitRequested() on the next turn. The
    // modules finish once; asked again after that, quitRequested() at once.
    void beginQuitting();
    // The normal end, once: logs the clean exit, lets every module finish what is under way (without
    // waiting, when beginQuitting() did not run), stops the modules in the order of their graph (each
    // before what it uses), stops text expansion and recording (letting every copy already read be
    // stored) and stops following the front application; then takes the modules and every service
    // down.
    void applicationWillTerminate();

    // Another application came to the front; the last one that is not this application is the paste
    // target of a panel opened while this application is in front. Nothing happens for none, for
    // one that has ended, or for this application.
    void rememberExternalApp(const std::optional<RunningApplication>& app);
    const std::optional<RunningApplication>& lastExternalApp() const { return m_lastExternalApp; }
    // Whether the desktop looks dark now: its colour-scheme preference, else the palette.
    bool systemIsDark() const override;

    // The two lines the launch log gets about the settings (under the tag "settings"): the general
    // choices, then the labels of the main shortcuts ("-" for none).
    static QStringList settingsSnapshot(const SettingsService& settings);

    // The program's look now: the settings' appearance and accent over the desktop's.
    PanelTheme theme() const;
    // ThemeReading: the same.
    PanelTheme currentTheme() const override { return theme(); }
    UserDefaults& defaults() const { return m_defaults; }
    // The texts of the application, in the language of the settings once launching has applied it.
    LocalizationManager& localization() const { return *m_services.localization; }
    // The one settings service, made when launching loads the settings.
    SettingsService& settingsService() const { return *m_settings; }
    const AppServices& services() const { return m_services; }
    // What the launch log's inventory says of the services: the language tables in use and the
    // number of stored file bookmarks.
    LaunchDiagnostics::ServiceInventory serviceInventory() const;
    TrayShell* shell() const { return m_shell.get(); }
    CaptureServices* capture() const { return m_capture.get(); }
    PasteServices* paste() const { return m_paste.get(); }

    // The panel's model, built and wired once (at the launch step "makeViewModel"); null without a
    // history to show.
    ClipboardPanelViewModel* makeViewModel();
    // The toast shown while the panel may be closed; null until the history is open.
    FloatingToast* floatingToast() const;
    // Pausing and resuming the recording of copies (the tray menu's pause entries).
    CapturePause* capturePause() const;
    // The sound after each stored copy; null until the history is open.
    CopySoundPlayer* copySound() const;
    // Updating the program; none in builds that do not update themselves.
    UpdaterController* updater() const;
    // The feature modules, made once the history is open; null before and without one.
    const ModuleResolver* modules() const { return m_modules.get(); }

    // Redraws the tray menu and the pause state of its icon from the settings now.
    void rebuildTray();

Q_SIGNALS:
    void quitRequested();

private:
    // Each of the delegate's own services follows its settings group (capture, pruning, text
    // recognition, text expansion, the login item, the copy sound, the language and the tray menu);
    // the modules follow theirs while they run.
    void followSettings();
    void setupStatusItem();
    // The tray's presentation row follows presentation mode, once it runs.
    void followPresentation();
    std::expected<void, StartupFailure> setupCapture();
    // The desktop switched between dark and light: a panel that follows the system looks again.
    void systemAppearanceChanged();
    // The open translation cards take the look in effect (the setting and the desktop's).
    void applyCardTheme();
    void presentFatalError(const QString& reason);
    // The feature modules over the open history and the paste services, made in the order their
    // declarations give; each starts at its step. False when the declarations do not resolve (the
    // fatal alert names the modules).
    bool makeModules();
    template <class M> M* module() const;
    // The panel's window; null without one.
    PanelWindowController* panelWindow() const;
    // PasteQueueSources: the history and the clipboard of the capture services.
    std::shared_ptr<HistoryReading> queueHistory() const override;
    GeneralPasteboard* queuePasteboard() const override;
    void quit() override;
    void setupCapturePause();
    // PauseMinutesAsking: the custom pause's question, in a dialog.
    std::optional<QString> askPauseMinutes() override;
    // FrontmostApplicationAsking: for the excluded list.
    std::optional<BlockedAppEntry> frontmostOtherApplication() override;
    void setupActivationTracking();
    // The panel follows the desktop's switch between dark and light (its colour-scheme preference,
    // or the application palette without one), and a bar stays on its screen when screens come, go
    // or change size.
    void setupAppearanceTracking();
    void setupScreenParamsTracking();
    void watchScreen(QScreen* screen);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The tray's Quit.
    std::vector<Command> ownCommands();

    Environment m_environment;
    Reporter m_report;
    std::unique_ptr<UserDefaults> m_ownDefaults;
    UserDefaults& m_defaults;
    AppServices m_services;
    std::unique_ptr<SettingsStore> m_store;
    std::unique_ptr<SettingsService> m_settings;
    std::unique_ptr<TrayShell> m_shell;
    std::unique_ptr<CaptureServices> m_capture;
    // The tray shows whether copies reach the history.
    Subscription m_ingestStateShown;
    std::unique_ptr<PasteServices> m_paste;
    // Tells the delegate which other application was last in front.
    std::unique_ptr<ActiveWindowWatching> m_activeWindow;
    std::optional<RunningApplication> m_lastExternalApp;
    std::unique_ptr<ColorSchemeWatching> m_colorScheme;
    bool m_terminated = false;
    // Quitting has begun, and the modules have finished (or the deadline passed).
    bool m_quitting = false;
    bool m_quitReady = false;
    // Ends before the delegate's members: the deadline of the finishing never runs after them.
    Lifetime m_quitLifetime;
    // The delegate's own features and commands (the history, text expansion, Quit) and the tray's
    // following of the registry.
    std::vector<Subscription> m_registrations;
    // Each started module follows its settings groups while it runs; it outlives the modules.
    std::unique_ptr<ModuleSettings> m_moduleSettings;
    // Qt's own texts (file dialogs, standard buttons) in the interface language.
    std::unique_ptr<QtStandardTexts> m_qtTexts;
    // The feature modules, made in the order their declarations give, started at their launch steps.
    std::unique_ptr<ModuleResolver> m_modules;
    // Last: they end first, so no settings change reaches a service being taken down.
    std::vector<Subscription> m_settingsSubscriptions;
};

} // namespace tulvo

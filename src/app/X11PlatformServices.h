#pragma once

// The platform services of an X11 desktop: the display's clipboard, windows and keyboard (XFixes,
// EWMH, XTEST, XInput), other applications' interface elements (AT-SPI), the session bus's permission
// answers, text recognition and code reading (Tesseract and ZXing, modules loaded on first use), the sync
// server (the PostgreSQL client, a module too) and the desktop entries. One connection to the display, with
// its one event thread, serves every service that needs no connection of its own (the clipboard, the
// paste-key grab and the poster's hold of the user's keys keep theirs, each saying why); on it one input
// watcher serves every key and click watcher made here. One set of desktop entries serves every service that
// names applications, and one registry of own key events the poster and the watchers this bundle makes.
// Reasons are worded from the language tables.
//
// Main thread.

#include "app/PlatformServices.h"

#include <QString>

#include <memory>

namespace tulvo {

class AtspiPasswordFocus;

namespace x11_platform_detail {
struct AtspiElements;
}

class CloudChangeWaiting;
class CloudDatabase;
class DesktopEntries;
class Localizer;
class LoadedMultimedia;
class LoadedWebPages;
class ModuleLoader;
class OwnKeyEvents;
class PostgresClientModule;
class X11Connection;
class X11InputWatcher;
struct SyncServerSettings;
struct X11Error;

class X11PlatformServices final : public PlatformServices {
public:
    // Over `display` ($DISPLAY when empty). The installed applications are the desktop entries'
    // unless `installedApplications` is given; the modules are loaded from the executable's folder
    // unless `modules` is given.
    explicit X11PlatformServices(std::shared_ptr<const Localizer> texts, QString display = {},
                                 std::shared_ptr<InstalledApplications> installedApplications = {},
                                 std::shared_ptr<ModuleLoader> modules = {});
    ~X11PlatformServices() override;

    X11PlatformServices(const X11PlatformServices&) = delete;
    X11PlatformServices& operator=(const X11PlatformServices&) = delete;

    std::expected<std::shared_ptr<GeneralPasteboard>, QString> openPasteboard() override;
    std::expected<std::shared_ptr<Workspace>, QString> openWorkspace() override;
    std::expected<std::unique_ptr<EventPosting>, QString>
    openEventPoster(std::shared_ptr<const Clock> clock, std::shared_ptr<MainQueue> mainQueue) override;
    std::expected<std::unique_ptr<ApplicationControl>, QString> openApplicationControl() override;
    std::unique_ptr<KeyEventMonitoring> makeKeyMonitor(std::shared_ptr<MainQueue> mainQueue,
                                                       std::shared_ptr<const Clock> clock) override;
    std::unique_ptr<KeyEventMonitoring> makeModifierMonitor(std::shared_ptr<MainQueue> mainQueue,
                                                            std::shared_ptr<const Clock> clock) override;
    std::unique_ptr<KeyEventMonitoring> makeClickWatcher(std::shared_ptr<MainQueue> mainQueue,
                                                         std::shared_ptr<const Clock> clock) override;
    std::unique_ptr<ActiveWindowWatching>
    makeActiveWindowWatcher(std::shared_ptr<MainQueue> mainQueue) override;
    std::unique_ptr<GlobalHotKeyGrabbing> makeHotKeyGrabbing(std::shared_ptr<MainQueue> mainQueue) override;
    std::unique_ptr<PasteKeyGrabbing> makePasteKeyGrabbing(std::shared_ptr<MainQueue> mainQueue,
                                                           std::shared_ptr<const Clock> clock) override;
    void showOnAllDesktops(std::uint64_t windowID) override;
    bool desktopComposites() override;
    std::shared_ptr<PinRevealInputWatching> makePinRevealInput(std::shared_ptr<MainQueue> mainQueue) override;
    std::unique_ptr<ColorSchemeWatching> makeColorSchemeWatcher() override;
    std::shared_ptr<SystemPermissionPlatform> makePermissions() override;
    std::shared_ptr<OCREngine> makeOCREngine() override;
    std::shared_ptr<CodeDetecting> makeCodeDetector() override;
    std::shared_ptr<InstalledApplications> installedApplications() override;
    std::shared_ptr<FileWorkspace> makeFileWorkspace() override;
    std::expected<ScrollCapturePlatform, QString>
    openScrollCapture(const ScreenCapturePlatform& screen) override;
    std::expected<ScreenCapturePlatform, QString>
    openScreenCapture(std::shared_ptr<const Clock> clock,
                      std::function<double(const QString& displayName)> scaleOf,
                      DisplayCapturing::GrabLog log, std::shared_ptr<MainQueue> mainQueue) override;
    std::shared_ptr<LoadedMultimedia> multimedia() override;
    std::shared_ptr<LoadedWebPages> webPages() override;
    // The sound server's sources (PulseAudio, or PipeWire's Pulse server) and the audio media module,
    // offered when the module is beside the program; it is loaded by the first recording. Whether
    // the sound server runs and lists a microphone is learnt when a recording starts.
    std::expected<AudioRecordingPlatform, QString> openAudioRecording() override;
    std::shared_ptr<ScreenFrameSource> makeScreenFrameSource() override;
    std::shared_ptr<PasswordEntryProbing> makePasswordEntryProbe() override;
    // Over AT-SPI (AtspiPasswordFocus); once.
    void watchPasswordFields(std::shared_ptr<MainQueue> mainQueue,
                             std::shared_ptr<BackgroundExecutor> executor) override;
    // The Secret Service keyring, CLD2, WordNet and eSpeak NG.
    std::expected<TranslationPlatform, QString> openTranslation(std::shared_ptr<const Clock> clock) override;
    std::shared_ptr<SecretStore> syncSecrets() override;
    // One libpq connection attempt to the server, then a look for its sync schema, through the
    // PostgreSQL client module (loaded by the first check or cloud).
    std::shared_ptr<SyncServerProbing> syncServerProbing() override;
    // The sync cloud on `server` with `password`, through the same module; it connects on its first
    // call. Without the module every call answers serviceUnavailable, saying sync is not available.
    bool offersSyncCloud() const override { return true; }
    std::unique_ptr<CloudDatabase> openSyncCloud(const SyncServerSettings& server,
                                                 const QString& password) override;
    // The listener for the account's other devices' changes, through the same module; none without it.
    std::unique_ptr<CloudChangeWaiting> openSyncChanges(const SyncServerSettings& server,
                                                        const QString& password) override;

private:
    // The shared connection, opened on first use (and again after a failed opening).
    std::expected<std::shared_ptr<X11Connection>, QString> connection();
    // The one watcher of the keyboard and pointer on it, made on first use; null without a display.
    std::shared_ptr<X11InputWatcher> inputWatcher();
    QString worded(const X11Error& error) const;

    const std::shared_ptr<const Localizer> m_texts;
    const QString m_display;
    std::shared_ptr<X11Connection> m_connection;
    std::shared_ptr<X11InputWatcher> m_inputWatcher;
    const std::shared_ptr<DesktopEntries> m_entries;
    const std::shared_ptr<InstalledApplications> m_installedApplications;
    const std::shared_ptr<ModuleLoader> m_modules;
    const std::shared_ptr<LoadedMultimedia> m_multimedia;
    const std::shared_ptr<LoadedWebPages> m_webPages;
    const std::shared_ptr<PostgresClientModule> m_postgres;
    // Outlives every poster and watcher made here: the root keeps the bundle longer than them.
    const std::unique_ptr<OwnKeyEvents> m_ownKeyEvents;
    // The AT-SPI thread of the screen grabbing opened last, which scrolling capture reads scroll bars on.
    std::weak_ptr<x11_platform_detail::AtspiElements> m_atspi;
    // What every key monitor made here asks of the focused field; null until watched.
    std::shared_ptr<AtspiPasswordFocus> m_passwordFields;
};

} // namespace tulvo

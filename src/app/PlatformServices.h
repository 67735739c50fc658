#pragma once

// The desktop services the application is built over, as one bundle: the clipboard, the frontmost
// application's identity, synthetic key events, the running applications, the watcher of typed
// keys and clicks, the global shortcuts, the permission answers, the text recognition engine, the code
// detector, the installed applications and the file manager. The real bundle talks to the X display and the
// desktop (X11PlatformServices); tests hand in fakes, so the whole application graph can be built without a
// display.
//
// The composition root opens each service once, at the launch step that needs it; a service that
// cannot be opened comes back with the reason in words for people. What a bundle opened may rely
// on the bundle (the poster and the watchers share its record of own keys): whoever keeps an opened
// service keeps the bundle too, for at least as long. Main thread.

#include "app/TranslationFeature.h"
#include "audiorecording/AudioMovieFile.h"
#include "capture/ScreenCaptureDesktop.h"
#include "expansion/PastePlatform.h"
#include "hotkeys/GlobalShortcutPlatform.h"
#include "pasteboard/PasteboardOpening.h"
#include "pastequeueui/PasteQueuePlatform.h"
#include "platform/PasteKeyGrabbing.h"
#include "presentationview/PointerEffectsPlatform.h"
#include "presentationview/PresentationFramesPlatform.h"
#include "shell/PanelClickWatching.h"
#include "sync/CloudSyncEngine.h"
#include "ui/DesktopCompositing.h"

#include <QString>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>

namespace tulvo {

class ActiveWindowWatching;
class AudioInputs;
class ApplicationControl;
class Clock;
class CodeDetecting;
class ColorSchemeWatching;
class EventPosting;
class FileWorkspace;
class InstalledApplications;
class KeyEventMonitoring;
class PasswordEntryProbing;
class ScreenFrameSource;
class LoadedMultimedia;
class LoadedWebPages;
class MainQueue;
class OCREngine;
class PinRevealInputWatching;
class SystemPermissionPlatform;
class RegionFrameStreaming;
class ScrollBarAccess;
class ScrollWheelPosting;
class SecretStore;
class SyncServerProbing;
class CloudDatabase;
struct SyncServerSettings;

// What a scrolling capture session opens of its own when it starts: the live stream of a region and
// the wheel poster, which posts at the desktop's scale of that moment.
struct ScrollCaptureSessionPlatform {
    std::shared_ptr<RegionFrameStreaming> streaming;
    std::shared_ptr<ScrollWheelPosting> wheel;
};

// What scrolling capture needs of the desktop besides the screen grabbing it shares with screenshots:
// the scroll bars under a region where the desktop can tell them (none: no position), and the opening
// of a session's own services, or why they cannot be opened, in words for people.
struct ScrollCapturePlatform {
    std::shared_ptr<ScrollBarAccess> scrollBars;
    std::function<std::expected<ScrollCaptureSessionPlatform, QString>(double desktopScale)> openSession;
};

// What audio-only recording needs of the desktop: its sound sources, and the writing of the raw
// recording's file and of the finished audio file (AudioMedia.h), which the program may load on first
// use.
struct AudioRecordingPlatform {
    std::shared_ptr<AudioInputs> inputs;
    AudioMovieFileOpener openFile;
    std::function<std::expected<QString, RecordingError>(const QString& source, const QString& destination)>
        finalize;
};

// The general clipboard, and who is in front when something is copied (PasteboardOpening).
// Grabbing the screen and single keys (ScreenCaptureDesktop). Posting keys, the running applications
// and the watcher of typed keys (PastePlatform). The shortcuts' grabs and the double-taps' watcher
// (GlobalShortcutPlatform; its grabs are ScreenCaptureDesktop's too). The catch of the paste key and
// the list on every workspace (PasteQueuePlatform). The panel's own watcher of clicks
// (PanelClickWatching). The watchers and the password probe of the pointer and keystroke effects
// (PointerEffectsPlatform; its watchers are the panel's and the shortcuts' too). The displays'
// frames of presentation mode's magnifier (PresentationFramesPlatform).
class PlatformServices : public PasteboardOpening,
                         public ScreenCaptureDesktop,
                         public DesktopCompositing,
                         public PasteQueuePlatform,
                         public GlobalShortcutPlatform,
                         public PastePlatform,
                         public PanelClickWatching,
                         public PointerEffectsPlatform,
                         public PresentationFramesPlatform {
public:
    virtual ~PlatformServices() = default;

    // The watcher of the desktop's active window; its changes come back through `mainQueue`.
    virtual std::unique_ptr<ActiveWindowWatching>
    makeActiveWindowWatcher(std::shared_ptr<MainQueue> mainQueue) = 0;

    // AllDesktopsShowing: the window manager is asked; nothing without a display.
    void showOnAllDesktops(std::uint64_t windowID) override { (void)windowID; }
    // DesktopCompositing: none without a display.
    bool desktopComposites() override { return false; }

    // Ctrl and the pointer's motion whoever has the focus, which finds a fully transparent pin again;
    // reports come back through `mainQueue`. None where the desktop cannot tell them.
    virtual std::shared_ptr<PinRevealInputWatching> makePinRevealInput(std::shared_ptr<MainQueue> mainQueue)
    {
        (void)mainQueue;
        return nullptr;
    }

    // The desktop's dark or light preference, followed while the application runs.
    virtual std::unique_ptr<ColorSchemeWatching> makeColorSchemeWatcher() = 0;

    // What the desktop says about the permissions.
    virtual std::shared_ptr<SystemPermissionPlatform> makePermissions() = 0;
    // Reading text in images, and finding codes in them.
    virtual std::shared_ptr<OCREngine> makeOCREngine() = 0;
    virtual std::shared_ptr<CodeDetecting> makeCodeDetector() = 0;
    // Playing audio and video and the copy sound, loaded on first use; none: not in this build (no
    // player, no sound).
    virtual std::shared_ptr<LoadedMultimedia> multimedia() { return nullptr; }
    // The live pages of link pins, loaded on first use; none: link pins show cards.
    virtual std::shared_ptr<LoadedWebPages> webPages() { return nullptr; }
    // The keyring of sync (the server's password and the account's sync key); none: no sync
    // settings.
    virtual std::shared_ptr<SecretStore> syncSecrets() { return nullptr; }
    // The check of a sync server the sync settings offer; none: no "Test Connection".
    virtual std::shared_ptr<SyncServerProbing> syncServerProbing() { return nullptr; }
    // Whether this desktop reaches sync servers at all (with syncSecrets(), sync is offered).
    virtual bool offersSyncCloud() const { return false; }
    // The sync cloud on `server` with `password`; it connects on its first call, which blocks (the
    // sync calls it on its own queue). None: this desktop has no way to a sync server.
    virtual std::unique_ptr<CloudDatabase> openSyncCloud(const SyncServerSettings& server,
                                                         const QString& password)
    {
        (void)server, (void)password;
        return nullptr;
    }
    // A second connection to `server` that hears of the account's other devices' changes, made now
    // (it blocks: on the sync's queue). None: those changes come with the sync's poll alone.
    virtual std::unique_ptr<CloudChangeWaiting> openSyncChanges(const SyncServerSettings& server,
                                                                const QString& password)
    {
        (void)server, (void)password;
        return nullptr;
    }
    // The applications installed on this machine.
    virtual std::shared_ptr<InstalledApplications> installedApplications() = 0;
    // Opening files with their default application and showing them in the file manager.
    virtual std::shared_ptr<FileWorkspace> makeFileWorkspace() = 0;
    // Scrolling capture over the screen grabbing `screen` (the displays, windows and elements it
    // shares), or why it is not offered. Opens nothing of a session's own: that waits for the session.
    virtual std::expected<ScrollCapturePlatform, QString>
    openScrollCapture(const ScreenCapturePlatform& screen)
    {
        (void)screen;
        return std::unexpected(QStringLiteral("scrolling capture is not offered on this desktop"));
    }

    // Audio-only recording, or why it is not offered. Opens no device: a recording opens its own.
    virtual std::expected<AudioRecordingPlatform, QString> openAudioRecording()
    {
        return std::unexpected(QStringLiteral("audio recording is not offered on this desktop"));
    }

    // A stream of a display's frames (the magnifier of presentation mode reads it); none: not here.
    std::shared_ptr<ScreenFrameSource> makeScreenFrameSource() override { return nullptr; }
    // What translation needs of the desktop (the keyring, language detection, the dictionary), or why
    // translation is not offered. Asks the keyring nothing yet.
    virtual std::expected<TranslationPlatform, QString> openTranslation()
    {
        return std::unexpected(QStringLiteral("translation is not offered on this desktop"));
    }
    // PointerEffectsPlatform: none unless the desktop can tell (nothing typed is shown then).
    std::shared_ptr<PasswordEntryProbing> makePasswordEntryProbe() override { return nullptr; }

protected:
    PlatformServices() = default;
    PlatformServices(const PlatformServices&) = default;
    PlatformServices& operator=(const PlatformServices&) = default;
};

} // namespace tulvo

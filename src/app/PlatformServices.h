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

#include "audiorecording/AudioMovieFile.h"
#include "audiorecording/AudioRecordingDesktop.h"
#include "capture/ScreenCaptureDesktop.h"
#include "expansion/PastePlatform.h"
#include "hotkeys/GlobalShortcutPlatform.h"
#include "pasteboard/PasteboardOpening.h"
#include "pastequeueui/PasteQueuePlatform.h"
#include "pins/PinsDesktop.h"
#include "platform/PasteKeyGrabbing.h"
#include "presentationview/PointerEffectsPlatform.h"
#include "presentationview/PresentationFramesPlatform.h"
#include "recordingsession/ScreenRecordingDesktop.h"
#include "scrollcapture/ScrollCaptureDesktop.h"
#include "shell/PanelClickWatching.h"
#include "sync/CloudSyncEngine.h"
#include "sync/SyncPlatform.h"
#include "translation/TranslationPlatform.h"
#include "ui/DesktopCompositing.h"

#include <QString>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>

namespace tulvo {

class ActiveWindowWatching;
class ApplicationControl;
class BackgroundExecutor;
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
class MainQueue;
class OCREngine;
class SystemPermissionPlatform;
class SecretStore;

// The general clipboard, and who is in front when something is copied (PasteboardOpening).
// Grabbing the screen and single keys (ScreenCaptureDesktop). Posting keys, the running applications
// and the watcher of typed keys (PastePlatform). The shortcuts' grabs and the double-taps' watcher
// (GlobalShortcutPlatform; its grabs are ScreenCaptureDesktop's too). The catch of the paste key and
// the list on every workspace (PasteQueuePlatform). The panel's own watcher of clicks
// (PanelClickWatching). Scrolling capture's scroll bars and session services (ScrollCaptureDesktop).
// The sync's keyring and ways to a sync server (SyncPlatform). The frames and cameras of screen
// recordings (ScreenRecordingDesktop), and audio-only recording (AudioRecordingDesktop). The watchers
// and the password probe of the pointer and keystroke effects (PointerEffectsPlatform; its watchers
// are the panel's and the shortcuts' too). The displays' frames of presentation mode's magnifier
// (PresentationFramesPlatform). The pins' watcher of the keys that find a transparent pin and the link
// pins' live pages (PinsDesktop).
class PlatformServices : public PasteboardOpening,
                         public ScreenCaptureDesktop,
                         public DesktopCompositing,
                         public PasteQueuePlatform,
                         public GlobalShortcutPlatform,
                         public PastePlatform,
                         public PanelClickWatching,
                         public ScrollCaptureDesktop,
                         public TranslationDesktop,
                         public SyncPlatform,
                         public ScreenRecordingDesktop,
                         public AudioRecordingDesktop,
                         public PointerEffectsPlatform,
                         public PresentationFramesPlatform,
                         public PinsDesktop {
public:
    virtual ~PlatformServices() = default;

    // The watcher of the desktop's active window; its changes come back through `mainQueue`.
    virtual std::unique_ptr<ActiveWindowWatching>
    makeActiveWindowWatcher(std::shared_ptr<MainQueue> mainQueue) = 0;

    // AllDesktopsShowing: the window manager is asked; nothing without a display.
    void showOnAllDesktops(std::uint64_t windowID) override { (void)windowID; }
    // DesktopCompositing: none without a display.
    bool desktopComposites() override { return false; }

    // The desktop's dark or light preference, followed while the application runs.
    virtual std::unique_ptr<ColorSchemeWatching> makeColorSchemeWatcher() = 0;

    // What the desktop says about the permissions.
    virtual std::shared_ptr<SystemPermissionPlatform> makePermissions() = 0;
    // Reading text in images, and finding codes in them.
    virtual std::shared_ptr<OCREngine> makeOCREngine() = 0;
    virtual std::shared_ptr<CodeDetecting> makeCodeDetector() = 0;
    // Playing audio and video and the copy sound, loaded on first use; none: not in this build (no
    // player, no sound).
    std::shared_ptr<LoadedMultimedia> multimedia() override { return nullptr; }
    // The applications installed on this machine.
    virtual std::shared_ptr<InstalledApplications> installedApplications() = 0;
    // Opening files with their default application and showing them in the file manager.
    virtual std::shared_ptr<FileWorkspace> makeFileWorkspace() = 0;
    // Audio-only recording, or why it is not offered. Opens no device: a recording opens its own.
    std::expected<AudioRecordingPlatform, QString> openAudioRecording() override
    {
        return std::unexpected(QStringLiteral("audio recording is not offered on this desktop"));
    }

    // A stream of a display's frames (the magnifier of presentation mode reads it); none: not here.
    std::shared_ptr<ScreenFrameSource> makeScreenFrameSource() override { return nullptr; }
    // What translation needs of the desktop (the keyring, language detection, the dictionary), or why
    // translation is not offered. Asks the keyring nothing yet.
    std::expected<TranslationPlatform, QString> openTranslation(std::shared_ptr<const Clock>) override
    {
        return std::unexpected(QStringLiteral("translation is not offered on this desktop"));
    }
    // PointerEffectsPlatform: none unless the desktop can tell (nothing typed is shown then).
    std::shared_ptr<PasswordEntryProbing> makePasswordEntryProbe() override { return nullptr; }
    // Starts following whether the focused field of any application is a password field, which the key
    // monitors made from then on report as secure input; any waiting is done on `executor`. Nothing
    // on a desktop that cannot tell.
    virtual void watchPasswordFields(std::shared_ptr<MainQueue> mainQueue,
                                     std::shared_ptr<BackgroundExecutor> executor)
    {
        (void)mainQueue;
        (void)executor;
    }

protected:
    PlatformServices() = default;
    PlatformServices(const PlatformServices&) = default;
    PlatformServices& operator=(const PlatformServices&) = default;
};

} // namespace tulvo

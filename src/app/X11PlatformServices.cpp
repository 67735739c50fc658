#include "app/X11PlatformServices.h"

#include "audiorecording/AudioMedia.h"
#include "cloudsync/PostgresSyncServerProbing.h"
#include "localization/Localizer.h"
#include "multimedia/LoadedMultimedia.h"
#include "network/HttpClientModule.h"
#include "pinlink/LoadedWebPages.h"
#include "pinlink/PinnedWebPageRules.h"
#include "platform/ModuleCodeDetector.h"
#include "platform/ModuleOCREngine.h"
#include "platform/ModuleSpeechOpening.h"
#include "platform/SpeechSynth.h"
#include "platform/atspi/AtspiElementDetector.h"
#include "platform/atspi/AtspiPasswordFocus.h"
#include "platform/atspi/AtspiScrollProbe.h"
#include "platform/atspi/AtspiThread.h"
#include "platform/cld2/Cld2LanguageRecognizer.h"
#include "platform/dbus/DesktopFileWorkspace.h"
#include "platform/dbus/PortalColorSchemeWatcher.h"
#include "platform/desktop/DesktopEntries.h"
#include "platform/desktop/DesktopInstalledApplications.h"
#include "platform/postgres/PostgresClientModule.h"
#include "platform/secret/LibsecretStore.h"
#include "platform/wordnet/WordNetDictionarySource.h"
#include "platform/x11/OwnKeyEvents.h"
#include "platform/x11/X11ActiveWindowWatcher.h"
#include "platform/x11/X11ApplicationControl.h"
#include "platform/x11/X11Compositing.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11DisplayCapturer.h"
#include "platform/x11/X11EventPoster.h"
#include "platform/x11/X11FrameGrabber.h"
#include "platform/x11/X11HotKeys.h"
#include "platform/x11/X11InputWatcher.h"
#include "platform/x11/X11KeyMonitor.h"
#include "platform/x11/X11PasswordEntryProbe.h"
#include "platform/x11/X11PasteKeyGrab.h"
#include "platform/x11/X11Pasteboard.h"
#include "platform/x11/X11Permissions.h"
#include "platform/x11/X11PinRevealInputWatcher.h"
#include "platform/x11/X11RegionFrameStream.h"
#include "platform/x11/X11ScrollWheelPoster.h"
#include "platform/x11/X11ScrollWheelTurnWatcher.h"
#include "platform/x11/X11WindowCapturer.h"
#include "platform/x11/X11WindowDesktops.h"
#include "platform/x11/X11WindowListing.h"
#include "platform/x11/X11Workspace.h"
#include "sync/SyncServerIdentity.h"
#include "sync/SyncServerProbing.h"
#include "translation/ApertiumTranslation.h"

#include <QFileInfo>
#include <QLocale>

namespace tulvo {

namespace x11_platform_detail {

// The element detector and the scroll bars' reader with the thread they ask AT-SPI on, which must
// outlive them: they go first. The thread connects on its first question.
struct AtspiElements {
    AtspiElements(std::shared_ptr<SystemPermissionPlatform> permissions, std::shared_ptr<MainQueue> mainQueue)
        : detector(thread, BuildTarget::current(), permissions, std::move(mainQueue)),
          probe(thread, std::move(permissions))
    {
    }

    AtspiThread thread;
    AtspiElementDetector detector;
    AtspiScrollProbe probe;
};

// A scrolling capture session's region stream, on a connection of its own, and its wheel poster at
// the desktop's scale of the session's start.
class X11ScrollSessions final : public ScrollCaptureSessionOpening {
public:
    X11ScrollSessions(std::shared_ptr<X11Connection> connection, QString display,
                      std::shared_ptr<WindowListing> windows)
        : m_connection(std::move(connection)), m_display(std::move(display)), m_windows(std::move(windows))
    {
    }

    std::expected<ScrollCaptureSessionPlatform, QString> openSession(double desktopScale) override
    {
        return ScrollCaptureSessionPlatform{
            .streaming = std::make_shared<X11RegionFrameStreaming>(m_display),
            .wheel = std::make_shared<X11ScrollWheelPoster>(m_connection, m_windows, desktopScale),
        };
    }

private:
    std::shared_ptr<X11Connection> m_connection;
    QString m_display;
    std::shared_ptr<WindowListing> m_windows;
};

} // namespace x11_platform_detail

X11PlatformServices::X11PlatformServices(std::shared_ptr<const Localizer> texts, QString display,
                                         std::shared_ptr<InstalledApplications> installedApplications,
                                         std::shared_ptr<ModuleLoader> modules)
    : m_texts(std::move(texts)), m_display(std::move(display)),
      m_entries(std::make_shared<DesktopEntries>(DesktopEntries::standardApplicationFolders(),
                                                 QLocale::system().name())),
      m_installedApplications(installedApplications
                                  ? std::move(installedApplications)
                                  : std::make_shared<DesktopInstalledApplications>(m_entries)),
      m_modules(modules ? std::move(modules)
                        : std::make_shared<ModuleLoader>(ModuleLoader::executableFolder())),
      m_multimedia(std::make_shared<LoadedMultimedia>(m_modules)),
      m_webPages(std::make_shared<LoadedWebPages>(m_modules, PinnedWebPageRules::canStartWebEngine())),
      m_postgres(std::make_shared<PostgresClientModule>(m_modules)),
      m_ownKeyEvents(std::make_unique<OwnKeyEvents>())
{
}

X11PlatformServices::~X11PlatformServices() = default;

QString X11PlatformServices::worded(const X11Error& error) const
{
    return error.message(*m_texts);
}

std::expected<std::shared_ptr<X11Connection>, QString> X11PlatformServices::connection()
{
    if (!m_connection) {
        auto opened = X11Connection::open(m_display);
        if (!opened) return std::unexpected(worded(opened.error()));
        m_connection = std::move(*opened);
    }
    return m_connection;
}

std::expected<std::shared_ptr<GeneralPasteboard>, QString> X11PlatformServices::openPasteboard()
{
    auto pasteboard = X11Pasteboard::open(m_display);
    if (!pasteboard) return std::unexpected(worded(pasteboard.error()));
    return std::shared_ptr<GeneralPasteboard>(std::move(*pasteboard));
}

std::expected<std::shared_ptr<Workspace>, QString> X11PlatformServices::openWorkspace()
{
    auto display = connection();
    if (!display) return std::unexpected(display.error());
    auto workspace = X11Workspace::open(*display, m_entries);
    if (!workspace) return std::unexpected(worded(workspace.error()));
    return std::shared_ptr<Workspace>(std::move(*workspace));
}

std::expected<std::unique_ptr<EventPosting>, QString>
X11PlatformServices::openEventPoster(std::shared_ptr<const Clock> clock, std::shared_ptr<MainQueue> mainQueue)
{
    auto display = connection();
    if (!display) return std::unexpected(display.error());
    return X11EventPoster::open(*display, std::move(clock), std::move(mainQueue), *m_ownKeyEvents);
}

std::expected<ScreenCapturePlatform, QString>
X11PlatformServices::openScreenCapture(std::shared_ptr<const Clock> clock,
                                       std::function<double(const QString& displayName)> scaleOf,
                                       DisplayCapturing::GrabLog log, std::shared_ptr<MainQueue> mainQueue)
{
    auto display = connection();
    if (!display) return std::unexpected(display.error());
    // The window list divides by the desktop's scale as it is when the list is read.
    auto windows = std::make_shared<X11WindowListing>(*display, [scaleOf] { return scaleOf(QString()); });
    auto displays = X11DisplayCapturer::open(*display, std::move(clock), std::move(scaleOf), std::move(log));
    if (!displays) return std::unexpected(worded(displays.error()));
    // The AT-SPI thread connects on its first question, so making it costs nothing until an overlay
    // asks; whether elements are offered at all is the detector's isAvailable().
    auto elements =
        std::make_shared<x11_platform_detail::AtspiElements>(makePermissions(), std::move(mainQueue));
    m_atspi = elements;
    return ScreenCapturePlatform{std::shared_ptr<DisplayCapturing>(std::move(*displays)), std::move(windows),
                                 std::make_shared<X11WindowCapturer>(*display),
                                 std::shared_ptr<ElementDetecting>(elements, &elements->detector)};
}

std::expected<ScrollCapturePlatform, QString>
X11PlatformServices::openScrollCapture(const ScreenCapturePlatform& screen)
{
    auto display = connection();
    if (!display) return std::unexpected(display.error());
    // The scroll bars are read on the thread the screen's element detector asks on.
    std::shared_ptr<ScrollBarAccess> scrollBars;
    if (const auto atspi = m_atspi.lock(); atspi && screen.elements.get() == &atspi->detector)
        scrollBars = std::shared_ptr<ScrollBarAccess>(atspi, &atspi->probe);
    // The wheel turns come from the display's one input watcher, as the keys do.
    std::shared_ptr<ScrollWheelTurnWatching> wheelTurns;
    if (std::shared_ptr<X11InputWatcher> watcher = inputWatcher())
        wheelTurns = std::make_shared<X11ScrollWheelTurnWatcher>(std::move(watcher));
    return ScrollCapturePlatform{
        .scrollBars = std::move(scrollBars),
        .sessions =
            std::make_shared<x11_platform_detail::X11ScrollSessions>(*display, m_display, screen.windows),
        .wheelTurns = std::move(wheelTurns),
    };
}

std::expected<std::unique_ptr<ApplicationControl>, QString> X11PlatformServices::openApplicationControl()
{
    auto display = connection();
    if (!display) return std::unexpected(display.error());
    auto control = X11ApplicationControl::open(*display, m_entries);
    if (!control) return std::unexpected(worded(control.error()));
    return std::unique_ptr<ApplicationControl>(std::move(*control));
}

namespace {

// The pins' watcher keeps the display's one input watcher alive for as long as it is kept.
class KeptPinRevealInput final : public PinRevealInputWatching {
public:
    KeptPinRevealInput(std::shared_ptr<X11InputWatcher> watcher, std::shared_ptr<MainQueue> mainQueue)
        : m_watcher(std::move(watcher)), m_reveal(*m_watcher, std::move(mainQueue))
    {
    }
    std::optional<Subscription> watchControlKey(std::function<void(bool held)> onChange) override
    {
        return m_reveal.watchControlKey(std::move(onChange));
    }
    std::optional<Subscription> watchPointerMotion(std::function<void()> onMoved) override
    {
        return m_reveal.watchPointerMotion(std::move(onMoved));
    }

private:
    std::shared_ptr<X11InputWatcher> m_watcher;
    X11PinRevealInputWatcher m_reveal;
};

} // namespace

std::shared_ptr<PinRevealInputWatching>
X11PlatformServices::makePinRevealInput(std::shared_ptr<MainQueue> mainQueue)
{
    std::shared_ptr<X11InputWatcher> watcher = inputWatcher();
    if (!watcher) return nullptr;
    return std::make_shared<KeptPinRevealInput>(std::move(watcher), std::move(mainQueue));
}

std::shared_ptr<X11InputWatcher> X11PlatformServices::inputWatcher()
{
    if (!m_inputWatcher) {
        auto display = connection();
        if (!display) return nullptr;
        m_inputWatcher = std::make_shared<X11InputWatcher>(*display);
    }
    return m_inputWatcher;
}

std::unique_ptr<KeyEventMonitoring> X11PlatformServices::makeKeyMonitor(std::shared_ptr<MainQueue> mainQueue,
                                                                        std::shared_ptr<const Clock> clock)
{
    return std::make_unique<X11KeyMonitor>(std::move(mainQueue), inputWatcher(), std::move(clock),
                                           *m_ownKeyEvents, X11KeyMonitor::keyDowns | X11KeyMonitor::clicks,
                                           m_passwordFields);
}

std::unique_ptr<KeyEventMonitoring>
X11PlatformServices::makeModifierMonitor(std::shared_ptr<MainQueue> mainQueue,
                                         std::shared_ptr<const Clock> clock)
{
    return std::make_unique<X11KeyMonitor>(
        std::move(mainQueue), inputWatcher(), std::move(clock), *m_ownKeyEvents,
        X11KeyMonitor::keyDowns | X11KeyMonitor::modifierChanges, m_passwordFields);
}

std::unique_ptr<KeyEventMonitoring>
X11PlatformServices::makeClickWatcher(std::shared_ptr<MainQueue> mainQueue,
                                      std::shared_ptr<const Clock> clock)
{
    return std::make_unique<X11KeyMonitor>(std::move(mainQueue), inputWatcher(), std::move(clock),
                                           *m_ownKeyEvents, X11KeyMonitor::clicks);
}

std::unique_ptr<GlobalHotKeyGrabbing>
X11PlatformServices::makeHotKeyGrabbing(std::shared_ptr<MainQueue> mainQueue)
{
    auto display = connection();
    return std::make_unique<X11HotKeys>(std::move(mainQueue), display ? *display : nullptr);
}

std::unique_ptr<PasteKeyGrabbing>
X11PlatformServices::makePasteKeyGrabbing(std::shared_ptr<MainQueue> mainQueue,
                                          std::shared_ptr<const Clock> clock)
{
    return std::make_unique<X11PasteKeyGrab>(std::move(mainQueue), m_display, std::move(clock),
                                             *m_ownKeyEvents);
}

void X11PlatformServices::showOnAllDesktops(std::uint64_t windowID)
{
    const auto opened = connection();
    if (opened) X11WindowDesktops::showOnAllDesktops(**opened, static_cast<std::uint32_t>(windowID));
}

bool X11PlatformServices::desktopComposites()
{
    const auto opened = connection();
    return opened && X11Compositing::managerRunning(**opened);
}

std::unique_ptr<ColorSchemeWatching> X11PlatformServices::makeColorSchemeWatcher()
{
    return std::make_unique<PortalColorSchemeWatcher>();
}

std::unique_ptr<ActiveWindowWatching>
X11PlatformServices::makeActiveWindowWatcher(std::shared_ptr<MainQueue> mainQueue)
{
    auto display = connection();
    return std::make_unique<X11ActiveWindowWatcher>(std::move(mainQueue), display ? *display : nullptr);
}

std::shared_ptr<SystemPermissionPlatform> X11PlatformServices::makePermissions()
{
    // Without a display nothing that needs one counts as granted.
    auto display = connection();
    // Microphones and cameras are looked for by the multimedia module, loaded by the first look.
    return std::make_shared<X11Permissions>(display ? *display : nullptr, [multimedia = m_multimedia](
                                                                              CaptureDeviceKind kind) {
        return kind == CaptureDeviceKind::audio ? multimedia->hasAudioInput() : multimedia->hasVideoInput();
    });
}

std::shared_ptr<OCREngine> X11PlatformServices::makeOCREngine()
{
    return std::make_shared<ModuleOCREngine>(m_modules);
}

std::shared_ptr<CodeDetecting> X11PlatformServices::makeCodeDetector()
{
    return std::make_shared<ModuleCodeDetector>(m_modules);
}

std::shared_ptr<LoadedMultimedia> X11PlatformServices::multimedia()
{
    return m_multimedia;
}

std::shared_ptr<LoadedWebPages> X11PlatformServices::webPages()
{
    return m_webPages;
}

std::shared_ptr<ScreenFrameSource> X11PlatformServices::makeScreenFrameSource()
{
    return std::make_shared<X11FrameGrabber>(m_display);
}

std::expected<TranslationPlatform, QString>
X11PlatformServices::openTranslation(std::shared_ptr<const Clock> clock)
{
    return TranslationPlatform{
        .secrets = std::make_shared<LibsecretStore>(),
        // libcurl is a module: it maps the LDAP and SASL libraries, which most sessions never need.
        .http = std::make_shared<ModuleHttpClient>(m_modules, std::move(clock)),
        .languages = std::make_shared<Cld2LanguageRecognizer>(),
        .dictionary = std::make_shared<WordNetDictionarySource>(),
        .speech = std::make_shared<ModuleSpeechOpening>(m_modules),
        // Apertium's installed language pairs, translated by its program.
        .onDevice = std::make_shared<ApertiumTranslation>(std::make_shared<ApertiumProcess>()),
    };
}

std::shared_ptr<SecretStore> X11PlatformServices::syncSecrets()
{
    return std::make_shared<LibsecretStore>(QString::fromUtf16(SyncServerSettings::kSecretService));
}

std::shared_ptr<SyncServerProbing> X11PlatformServices::syncServerProbing()
{
    return std::make_shared<PostgresSyncServerProbing>(m_postgres);
}

std::unique_ptr<CloudDatabase> X11PlatformServices::openSyncCloud(const SyncServerSettings& server,
                                                                  const QString& password)
{
    return openPostgresCloud(*m_postgres, server, password);
}

std::unique_ptr<CloudChangeWaiting> X11PlatformServices::openSyncChanges(const SyncServerSettings& server,
                                                                         const QString& password)
{
    return openPostgresChanges(*m_postgres, server, password);
}

std::shared_ptr<PasswordEntryProbing> X11PlatformServices::makePasswordEntryProbe()
{
    return std::make_shared<X11PasswordEntryProbe>(m_display);
}

void X11PlatformServices::watchPasswordFields(std::shared_ptr<MainQueue> mainQueue,
                                              std::shared_ptr<BackgroundExecutor> executor)
{
    if (m_passwordFields) return;
    m_passwordFields = std::make_shared<AtspiPasswordFocus>(std::move(mainQueue), std::move(executor));
    m_passwordFields->start();
}

std::expected<AudioRecordingPlatform, QString> X11PlatformServices::openAudioRecording()
{
    const QString module = m_modules->filePath(QString::fromLatin1(audiomedia_module::name));
    if (!QFileInfo(module).isFile())
        return std::unexpected(QStringLiteral("the audio media module is missing: ") + module);
    return AudioRecordingPlatform{
        .inputs = makeDesktopAudioInputs(),
        .openFile = &openAudioMovieFile,
        .finalize = &AudioTrackFinalizer::finalize,
    };
}

std::shared_ptr<InstalledApplications> X11PlatformServices::installedApplications()
{
    return m_installedApplications;
}

std::shared_ptr<FileWorkspace> X11PlatformServices::makeFileWorkspace()
{
    return std::make_shared<DesktopFileWorkspace>();
}

} // namespace tulvo

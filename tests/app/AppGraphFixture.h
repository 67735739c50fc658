#pragma once

// The whole application built by its composition root over fake platform services, launched in a
// private folder on a hand-driven clock and main queue.

#include "app/AppDelegate.h"

#include "AppTestApplication.h"
#include "TestPrompts.h"
#include "app/PlatformServices.h"
#include "app/TrayShell.h"
#include "audiorecording/AudioInputs.h"
#include "core/CommandRegistry.h"
#include "core/UTI.h"
#include "expansion/PasteServices.h"
#include "fakes/FakeColorSchemeWatching.h"
#include "fakes/FakeDictionarySource.h"
#include "fakes/FakeDisplayCapturer.h"
#include "fakes/FakeElementDetector.h"
#include "fakes/FakeFileWorkspace.h"
#include "fakes/FakeGlobalHotKeyGrabbing.h"
#include "fakes/FakeInstalledApplications.h"
#include "fakes/FakeKeyEventMonitoring.h"
#include "fakes/FakeLanguageRecognizer.h"
#include "fakes/FakeNetworkReachability.h"
#include "fakes/FakePasteboard.h"
#include "fakes/FakePermissionPlatform.h"
#include "fakes/FakeRegionFrameStreaming.h"
#include "fakes/FakeScreenFrameSource.h"
#include "fakes/FakeScrollWheelPosting.h"
#include "fakes/FakeSecretStore.h"
#include "fakes/FakeSpeechSynth.h"
#include "fakes/FakeSyncServerProbing.h"
#include "fakes/FakeSyntheticEvents.h"
#include "fakes/FakeWindowImageCapturer.h"
#include "fakes/FakeWindowListing.h"
#include "fakes/FakeWorkspace.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/SettingsRig.h"
#include "history/CapturePause.h"
#include "history/CaptureServices.h"
#include "hotkeys/GlobalHotkeys.h"
#include "livetext/LiveTextImageSupport.h"
#include "network/CurlHttpClient.h"
#include "panel/ClipboardPanelViewModel.h"
#include "paste/PasteEngine.h"
#include "pasteboard/ClipboardMonitor.h"
#include "pasteboard/OwnPasteboardLedger.h"
#include "pinwindow/PinnedImagePanel.h"
#include "platform/ActiveWindowWatching.h"
#include "platform/CodeDetecting.h"
#include "platform/OCREngine.h"
#include "platform/PasswordEntryProbing.h"
#include "quicklook/QuickLookThumbnail.h"
#include "screenshotoverlay/ScreenshotOverlayView.h"
#include "settings/SettingsService.h"
#include "settings/SettingsStore.h"
#include "settings/UserDefaults.h"
#include "settingswindow/GeneralSettings.h"
#include "shell/PanelWindowController.h"
#include "storage/ClipStoreSQLite.h"
#include "sync/CloudSyncEngineTestRig.h"
#include "system/SecurityScopedFileAccess.h"
#include "system/SystemPermissions.h"
#include "traymenu/StatusMenu.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <map>

namespace tulvo::testing {

namespace app_graph_test {

// An engine with English data that reads the given lines (none unless told) in every picture,
// counting what it is asked (the real one is loaded by its first question).
class FakeOCREngine final : public OCREngine {
public:
    explicit FakeOCREngine(std::vector<OCREngineLine> lines = {}) : m_lines(std::move(lines)) {}

    std::optional<QStringList> installedLanguages() override
    {
        ++questions;
        return QStringList{u"eng"_qs};
    }
    std::expected<std::vector<OCREngineLine>, OCREngineError> recognize(const QImage&, const QStringList&,
                                                                        std::stop_token) override
    {
        ++questions;
        return m_lines;
    }

    std::atomic<int> questions = 0;

private:
    // Read from the recognition threads: fixed when made.
    const std::vector<OCREngineLine> m_lines;
};

class NoCodes final : public CodeDetecting {
public:
    std::vector<DetectedCode> detectCodes(const QImage&) override { return {}; }
};

// An active window the test changes by hand.
class FakeActiveWindowWatching final : public ActiveWindowWatching {
public:
    bool start(std::function<void()> onChange) override
    {
        m_onChange = std::move(onChange);
        return true;
    }
    void stop() override { m_onChange = {}; }
    void changed()
    {
        if (m_onChange) m_onChange();
    }

private:
    std::function<void()> m_onChange;
};

// A password probe that says no password is being typed.
class NoPasswordTyped final : public PasswordEntryProbing {
public:
    bool passwordMayBeTyped() override { return false; }
};

// Hands out fakes the test keeps hold of, counts what was opened and notes the clock and main queue
// each service was given.
class FakePlatformServices final : public PlatformServices {
public:
    std::expected<std::shared_ptr<GeneralPasteboard>, QString> openPasteboard() override
    {
        ++opened["pasteboard"];
        if (!pasteboardError.isEmpty()) return std::unexpected(pasteboardError);
        return pasteboard;
    }
    std::expected<std::shared_ptr<Workspace>, QString> openWorkspace() override
    {
        ++opened["workspace"];
        return workspace;
    }
    std::expected<std::unique_ptr<EventPosting>, QString>
    openEventPoster(std::shared_ptr<const Clock> clock, std::shared_ptr<MainQueue> mainQueue) override
    {
        ++opened["eventPoster"];
        clocks.push_back(clock.get());
        queues.push_back(mainQueue.get());
        if (!posterError.isEmpty()) return std::unexpected(posterError);
        auto made = std::make_unique<FakeEventPosting>();
        posting = made.get();
        return made;
    }
    std::expected<std::unique_ptr<ApplicationControl>, QString> openApplicationControl() override
    {
        ++opened["applicationControl"];
        auto made = std::make_unique<FakeApplicationControl>();
        RunningApplication self{kOwnPid, u"app.tulvo"_qs, u"Tulvo"_qs, 0};
        made->addApplication(editor);
        made->addApplication(self);
        made->setOwnProcessID(kOwnPid);
        made->bringToFront(kOwnPid);
        applications = made.get();
        return made;
    }
    std::unique_ptr<KeyEventMonitoring> makeKeyMonitor(std::shared_ptr<MainQueue> mainQueue,
                                                       std::shared_ptr<const Clock> clock) override
    {
        ++opened["keyMonitor"];
        clocks.push_back(clock.get());
        queues.push_back(mainQueue.get());
        auto made = std::make_unique<FakeKeyEventMonitoring>();
        keyMonitor = made.get();
        return made;
    }
    std::unique_ptr<KeyEventMonitoring> makeModifierMonitor(std::shared_ptr<MainQueue> mainQueue,
                                                            std::shared_ptr<const Clock> clock) override
    {
        ++opened["modifierMonitor"];
        clocks.push_back(clock.get());
        queues.push_back(mainQueue.get());
        auto made = std::make_unique<FakeKeyEventMonitoring>();
        modifierMonitor = made.get();
        return made;
    }
    std::unique_ptr<KeyEventMonitoring> makeClickWatcher(std::shared_ptr<MainQueue> mainQueue,
                                                         std::shared_ptr<const Clock> clock) override
    {
        ++opened["clickWatcher"];
        clocks.push_back(clock.get());
        queues.push_back(mainQueue.get());
        auto made = std::make_unique<FakeKeyEventMonitoring>();
        clickWatcher = made.get();
        return made;
    }
    std::unique_ptr<ActiveWindowWatching>
    makeActiveWindowWatcher(std::shared_ptr<MainQueue> mainQueue) override
    {
        ++opened["activeWindowWatcher"];
        queues.push_back(mainQueue.get());
        auto made = std::make_unique<FakeActiveWindowWatching>();
        activeWindow = made.get();
        return made;
    }
    std::unique_ptr<GlobalHotKeyGrabbing> makeHotKeyGrabbing(std::shared_ptr<MainQueue> mainQueue) override
    {
        ++opened["hotKeys"];
        queues.push_back(mainQueue.get());
        auto made = std::make_unique<FakeGlobalHotKeyGrabbing>();
        for (const auto& [combination, result] : hotKeyAnswers)
            made->answer(combination, result);
        hotKeys = made.get();
        return made;
    }
    std::unique_ptr<ColorSchemeWatching> makeColorSchemeWatcher() override
    {
        ++opened["colorScheme"];
        return std::make_unique<FakeColorSchemeWatching>(colorScheme);
    }
    std::shared_ptr<SystemPermissionPlatform> makePermissions() override
    {
        ++opened["permissions"];
        // Grants screen recording only.
        auto permissions = std::make_shared<FakePermissionPlatform>();
        permissions->screenCapture = true;
        return permissions;
    }
    std::shared_ptr<OCREngine> makeOCREngine() override
    {
        ++opened["ocrEngine"];
        auto made = std::make_shared<FakeOCREngine>(recognizedLines);
        ocrEngine = made;
        return made;
    }
    std::shared_ptr<CodeDetecting> makeCodeDetector() override
    {
        ++opened["codeDetector"];
        return std::make_shared<NoCodes>();
    }
    std::shared_ptr<InstalledApplications> installedApplications() override { return installed; }
    std::shared_ptr<SecretStore> syncSecrets() override { return syncKeyring; }
    std::shared_ptr<SyncServerProbing> syncServerProbing() override { return syncServerCheck; }
    // Sync servers are offered once the test has one.
    bool offersSyncCloud() const override { return syncCloud != nullptr; }
    // A connection to syncCloud, whatever the server; none while there is no cloud.
    std::unique_ptr<CloudDatabase> openSyncCloud(const SyncServerSettings& server,
                                                 const QString& password) override
    {
        ++opened["syncCloud"];
        syncCloudLogins.push_back({server.identity(), password});
        if (!syncCloud) return nullptr;
        return std::make_unique<cloud_sync_engine_testing::RigCloudConnection>(*syncCloud);
    }
    std::shared_ptr<FileWorkspace> makeFileWorkspace() override
    {
        ++opened["fileWorkspace"];
        return files;
    }
    std::expected<ScreenCapturePlatform, QString>
    openScreenCapture(std::shared_ptr<const Clock> clock, std::function<double(const QString&)> scaleOf,
                      DisplayCapturing::GrabLog log, std::shared_ptr<MainQueue> mainQueue) override
    {
        ++opened["screenCapture"];
        clocks.push_back(clock.get());
        screenScaleOf = std::move(scaleOf);
        (void)log;
        queues.push_back(mainQueue.get());
        elements = std::make_shared<FakeElementDetector>(std::move(mainQueue));
        return ScreenCapturePlatform{displays, windows, windowImages, elements};
    }
    std::expected<ScrollCapturePlatform, QString>
    openScrollCapture(const ScreenCapturePlatform& screen) override
    {
        ++opened["scrollCapture"];
        scrollCaptureScreen = screen;
        if (!scrollCaptureError.isEmpty()) return std::unexpected(scrollCaptureError);
        return ScrollCapturePlatform{
            .scrollBars = nullptr,
            .sessions =
                std::shared_ptr<ScrollCaptureSessionOpening>(std::shared_ptr<void>(), &scrollSessions),
        };
    }

    // Sound sources that hand over one buffer of silence when they open, and raw files that take every
    // buffer and write nothing: a recording starts, pauses and ends without a sound device.
    class SilentInputs final : public AudioInputs {
    public:
        std::vector<AudioInputDevice> microphones() override { return {{u"mic"_qs, u"Microphone"_qs}}; }
        std::unique_ptr<AudioCapture> captureMicrophone(const std::optional<QString>&, SampleHandler handler,
                                                        LossHandler) override
        {
            AudioSample silence;
            silence.samples.assign(960 * 2, 0.0f);
            silence.ptsNanoseconds = 1;
            handler(std::move(silence));
            return std::make_unique<AudioCapture>();
        }
        std::expected<std::unique_ptr<AudioCapture>, RecordingError> captureSystemAudio(SampleHandler,
                                                                                        LossHandler) override
        {
            return std::make_unique<AudioCapture>();
        }
    };
    class DiscardedFile final : public AudioMovieFile {
    public:
        void startSession(std::int64_t) override {}
        bool append(int, const AudioSample&) override { return true; }
        std::expected<void, RecordingError> finish() override { return {}; }
        void cancel() override {}
    };
    // The displays' frames of screen recordings and the presentation magnifier.
    std::shared_ptr<ScreenFrameSource> makeScreenFrameSource() override { return frames; }
    // Kept only weakly here: passwordProbe expires once the program lets go of it.
    std::shared_ptr<PasswordEntryProbing> makePasswordEntryProbe() override
    {
        ++opened["passwordProbe"];
        auto made = std::make_shared<NoPasswordTyped>();
        passwordProbe = made;
        return made;
    }
    // Translation over fakes: keys in memory, the language `languages` tells (none unless a test
    // sets it), no dictionary entries, silent speech, the on-device translation a test gives (none
    // unless it does).
    std::expected<TranslationPlatform, QString> openTranslation(std::shared_ptr<const Clock> clock) override
    {
        ++opened["translation"];
        return TranslationPlatform{
            .secrets = secrets,
            .http = std::make_shared<CurlHttpClient>(std::move(clock)),
            .languages = languages,
            .dictionary = std::make_shared<FakeDictionarySource>(),
            .speech = std::make_shared<FakeSpeechOpening>(),
            .onDevice = onDevice,
        };
    }
    std::expected<AudioRecordingPlatform, QString> openAudioRecording() override
    {
        ++opened["audioRecording"];
        if (!audioRecordingError.isEmpty()) return std::unexpected(audioRecordingError);
        return AudioRecordingPlatform{
            .inputs = std::make_shared<SilentInputs>(),
            .openFile = [](const QString&, AudioWriterQuality,
                           int) -> std::expected<std::unique_ptr<AudioMovieFile>, RecordingError> {
                return std::make_unique<DiscardedFile>();
            },
            // No audio file is made here: each kept recording ends reported as failed, and leaves the
            // history as it was.
            .finalize = [](const QString&, const QString&) -> std::expected<QString, RecordingError> {
                return std::unexpected(RecordingError{RecordingError::Kind::noAudioCaptured, {}});
            },
        };
    }

    static constexpr std::int32_t kOwnPid = 4242;
    const RunningApplication editor{100, u"com.example.editor"_qs, u"Editor"_qs, 0};

    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
    std::shared_ptr<FakeDisplayCapturer> displays = std::make_shared<FakeDisplayCapturer>();
    std::shared_ptr<FakeWindowListing> windows = std::make_shared<FakeWindowListing>();
    // Why audio recording is not offered here; empty: it is.
    QString audioRecordingError;
    // Why scrolling capture cannot run here; empty: it can.
    QString scrollCaptureError;
    // Why a scrolling capture session cannot open its own services; empty: it can.
    QString scrollSessionError;
    // The screen grabbing scrolling capture was given, and the desktop's scale each session opened at.
    ScreenCapturePlatform scrollCaptureScreen;
    std::vector<double> sessionScales;
    // How the screen grabbing answers the displays' scales (as it was opened).
    std::function<double(const QString&)> screenScaleOf;
    std::shared_ptr<FakeRegionFrameStreaming> streaming = std::make_shared<FakeRegionFrameStreaming>();
    std::shared_ptr<FakeScrollWheelPosting> wheel = std::make_shared<FakeScrollWheelPosting>();
    // Opens a scrolling capture session's own services as the fields above say, counting each.
    class ScrollSessions final : public ScrollCaptureSessionOpening {
    public:
        explicit ScrollSessions(FakePlatformServices& platform) : m_platform(platform) {}
        std::expected<ScrollCaptureSessionPlatform, QString> openSession(double desktopScale) override
        {
            ++m_platform.opened["scrollCaptureSession"];
            m_platform.sessionScales.push_back(desktopScale);
            if (!m_platform.scrollSessionError.isEmpty())
                return std::unexpected(m_platform.scrollSessionError);
            return ScrollCaptureSessionPlatform{m_platform.streaming, m_platform.wheel};
        }

    private:
        FakePlatformServices& m_platform;
    };
    ScrollSessions scrollSessions{*this};
    std::shared_ptr<FakeWindowImageCapturer> windowImages = std::make_shared<FakeWindowImageCapturer>();
    std::shared_ptr<FakeFrameSource> frames = std::make_shared<FakeFrameSource>();
    // The keyring of the translation engines' API keys.
    std::shared_ptr<FakeSecretStore> secrets = std::make_shared<FakeSecretStore>();
    std::shared_ptr<FakeLanguageRecognizer> languages = std::make_shared<FakeLanguageRecognizer>();
    std::shared_ptr<OnDeviceTranslation> onDevice;
    // Made when screen capture opens, over the main queue it was given.
    std::shared_ptr<FakeElementDetector> elements;
    std::shared_ptr<FakeOCREngine> ocrEngine;
    // What the OCR engine reads in every picture, when set before it is made.
    std::vector<OCREngineLine> recognizedLines;
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    std::shared_ptr<FakeInstalledApplications> installed = std::make_shared<FakeInstalledApplications>();
    // The keyring of the sync settings.
    std::shared_ptr<FakeSecretStore> syncKeyring = std::make_shared<FakeSecretStore>();
    // The sync settings' check of a server.
    std::shared_ptr<FakeSyncServerProbing> syncServerCheck = std::make_shared<FakeSyncServerProbing>();
    // The sync server every configured server reaches; none: none is reached. Shared by the
    // applications of one test that sync with each other.
    std::shared_ptr<CloudDatabase> syncCloud;
    // Who connected to the sync server: the server's identity and the password it was given.
    std::vector<std::pair<QString, QString>> syncCloudLogins;
    // What the file manager was asked to open or show.
    std::shared_ptr<FakeFileWorkspace> files = std::make_shared<FakeFileWorkspace>();
    QString pasteboardError;
    QString posterError;
    // Owned by the application graph once made.
    FakeEventPosting* posting = nullptr;
    FakeApplicationControl* applications = nullptr;
    FakeKeyEventMonitoring* keyMonitor = nullptr;
    FakeKeyEventMonitoring* modifierMonitor = nullptr;
    FakeKeyEventMonitoring* clickWatcher = nullptr;
    FakeGlobalHotKeyGrabbing* hotKeys = nullptr;
    // What the grabs answer from the start (grabbed unless set).
    std::map<FakeGlobalHotKeyGrabbing::Combination, HotKeyGrabResult> hotKeyAnswers;
    FakeActiveWindowWatching* activeWindow = nullptr;
    std::shared_ptr<FakeColorSchemeWatching::State> colorScheme =
        std::make_shared<FakeColorSchemeWatching::State>();

    // The password probe opened last.
    std::weak_ptr<PasswordEntryProbing> passwordProbe;
    std::map<std::string, int> opened;
    std::vector<const Clock*> clocks;
    std::vector<MainQueue*> queues;
};

// The actions of a menu and of its submenus, in order.
inline void collectActions(QMenu& menu, std::vector<QAction*>& into)
{
    for (QAction* action : menu.actions()) {
        if (action->isSeparator()) continue;
        if (QMenu* submenu = action->menu())
            collectActions(*submenu, into);
        else
            into.push_back(action);
    }
}

// The fake desktop's one display, 64 x 48.
inline CaptureScreen oneDisplay()
{
    CaptureScreen screen;
    screen.displayID = 7;
    screen.frame = QRect(0, 0, 64, 48);
    screen.pixelFrame = screen.frame;
    screen.primary = true;
    return screen;
}

} // namespace app_graph_test

// A launch in a private folder over fake platform services, on a hand-driven clock and main queue.
class AppGraphTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        appTestApplication();
        ASSERT_TRUE(folder.isValid());
        platform->installed->setApplicationFolders({folder.filePath(u"applications"_qs)});
        // The panel stays closed at launch; the tests open it.
        settings_testing::storeRecord<GeneralSettings>(
            defaults, [](GeneralSettings& launch) { launch.showPanelAtStartup = false; });
    }

    void TearDown() override
    {
        // Work still waiting on the hand-driven clock holds parts of the graph: once the graph is
        // gone it runs as nothing (its owners have ended) and lets go of them; what is due later
        // (periodic work re-arms itself) is dropped unrun.
        delegate.reset();
        clock->advance(60);
        clock->close();
    }

    void launch()
    {
        makeDelegate();
        delegate->applicationDidFinishLaunching();
    }

    // The delegate as the program makes it, before launching finishes.
    void makeDelegate()
    {
        AppDelegate::Environment environment;
        environment.watchedClipboard = watchedClipboard;
        environment.defaults = &defaults;
        environment.dataFolder = folder.filePath(u"data/Tulvo"_qs);
        environment.platform = platform;
        environment.clock = clock;
        environment.mainQueue = queue;
        prompts->tray = trayAvailability;
        environment.prompts = prompts;
        environment.readDisplayScales = [this] {
            return [scale = displayScale](const QString&) { return scale; };
        };
        environment.loginItem = LaunchAtLoginController::Location{
            folder.filePath(u"autostart"_qs), u"app.tulvo"_qs, u"Tulvo"_qs, u"/usr/bin/tulvo"_qs};
        environment.localizationFolders = localizationFolders;
        environment.syncEngine = syncEngine;
        environment.syncNetwork = syncNetwork;
        delegate = std::make_unique<AppDelegate>(environment, [this](const QString& line) {
            // There is no tray in these tests, and that is not what they are about.
            if (!line.startsWith(u"No system tray"_qs)) reports << line;
        });
    }

    ClipStoreSQLite& store() { return *delegate->capture()->store(); }

    std::int64_t clipCount()
    {
        auto count = store().count(std::nullopt);
        return count ? *count : -1;
    }

    // Lets the main queue's work, and what the background work hands back to it, run until
    // `condition` holds (the background threads are given real time; the manual clock moves along).
    bool driveUntil(const std::function<bool()>& condition)
    {
        return QTest::qWaitFor(
            [&] {
                clock->advance(0.01);
                return condition();
            },
            20'000);
    }

    // Lets an opened panel come on screen: just after launch it waits for the history's first page.
    bool comesOnScreen(PanelWindowController& window)
    {
        QSignalSpy shown(&window, &PanelWindowController::panelShown);
        return window.isPanelVisible() ||
               driveUntil([&] { return !shown.isEmpty() && window.isPanelVisible(); });
    }

    // Another application copies `text`; true when it reached the history.
    bool copyIsRecorded(const QString& text)
    {
        const std::int64_t before = clipCount();
        platform->pasteboard->setItems({{Representation{UTI::plainText, text.toUtf8()}}});
        pollClipboard();
        return clipCount() == before + 1;
    }

    // Looks at the clipboard now and waits until what was read is stored.
    void pollClipboard()
    {
        ClipboardMonitor* monitor = delegate->capture()->monitor();
        monitor->pollNow();
        monitor->waitForPendingIngests();
    }

    // The fake desktop has its one display (oneDisplay()) showing displayPicture, a plain dark cyan.
    void showOneDisplay()
    {
        const CaptureScreen screen = app_graph_test::oneDisplay();
        platform->displays->setScreens({screen});
        displayPicture = QImage(screen.frame.size(), QImage::Format_RGB32);
        displayPicture.fill(Qt::darkCyan);
        platform->displays->setImage(screen.displayID, displayPicture);
    }

    // The text the fake recognizer reads in every picture once recognizeTextEverywhere() has run.
    static constexpr auto kRecognizedText = u"Read on the card";
    void recognizeTextEverywhere()
    {
        platform->recognizedLines = {
            OCREngineLine{QString::fromUtf16(kRecognizedText), QRect(2, 2, 40, 10), 0.9f}};
    }

    // The windows of the pins on screen.
    static std::vector<PinnedImagePanel*> pinWindows()
    {
        std::vector<PinnedImagePanel*> windows;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* pin = qobject_cast<PinnedImagePanel*>(widget); pin && pin->isVisible())
                windows.push_back(pin);
        return windows;
    }

    // The selection overlay on screen; null while none is.
    static ScreenshotOverlayView* overlayView()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = dynamic_cast<ScreenshotOverlayView*>(widget); found && found->isVisible())
                return found;
        return nullptr;
    }

    QTemporaryDir folder;
    UserDefaults defaults{folder.filePath(u"config/settings.json"_qs)};
    std::shared_ptr<app_graph_test::FakePlatformServices> platform =
        std::make_shared<app_graph_test::FakePlatformServices>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1'700'000'000.0);
    std::shared_ptr<ManualMainQueue> queue = std::make_shared<ManualMainQueue>(clock);
    // Every display's scale as the desktop tells it now.
    double displayScale = 1.0;
    QStringList reports;
    // The clipboard as the process watched it before the delegate was made; none: the delegate
    // watches it itself.
    std::shared_ptr<const WatchedClipboard> watchedClipboard;
    // The folders of the language tables; none: the build tree's shipped tables.
    QStringList localizationFolders;
    // Whether the desktop has a tray, as the delegate asks; none: no tray.
    std::function<bool()> trayAvailability;
    // The application's questions and alerts, answered here.
    std::shared_ptr<TestPrompts> prompts = std::make_shared<TestPrompts>();
    // The sync engine of the launch; none: the application's own over the platform's sync server.
    std::shared_ptr<SyncEngine> syncEngine;
    // The network the application's own sync engine follows.
    std::shared_ptr<FakeNetworkReachability> syncNetwork = std::make_shared<FakeNetworkReachability>();
    std::unique_ptr<AppDelegate> delegate;
    // What the display shows after showOneDisplay().
    QImage displayPicture;
};

} // namespace tulvo::testing

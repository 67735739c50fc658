#include "screencapture/ScreenCaptureModule.h"

#include "annotation/AnnotationAction.h"
#include "annotation/AnnotationFileSaver.h"
#include "audiorecording/AudioRecordingSession.h"
#include "capture/CaptureCardController.h"
#include "capture/CaptureCardEscapeWatcher.h"
#include "capture/CaptureChrome.h"
#include "capture/CaptureCoordinator.h"
#include "capture/CaptureDeletion.h"
#include "capture/CaptureFeedback.h"
#include "capture/CaptureHost.h"
#include "capture/CaptureSaveFolder.h"
#include "capture/CaptureSessionDriver.h"
#include "capture/ClipboardCaptureSink.h"
#include "capture/RegionScreenshotController.h"
#include "capture/RegionTextReader.h"
#include "capture/ScreenCaptureDesktop.h"
#include "capture/ScreenRecordingPermission.h"
#include "capture/SharedScreenCapture.h"
#include "captureview/CaptureCardCommands.h"
#include "captureview/FloatingToastChrome.h"
#include "captureview/PanelCaptureCountdown.h"
#include "captureview/QtCaptureCardDesktop.h"
#include "captureview/QtCaptureDeletionConfirmation.h"
#include "captureview/QtScreenListing.h"
#include "captureview/ToastCaptureFeedback.h"
#include "core/BackgroundExecutor.h"
#include "core/CommandRegistry.h"
#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "core/ToastShowing.h"
#include "core/TrayCommands.h"
#include "diagnostics/LaunchDiagnostics.h"
#include "diagnostics/RunLoopStallProbe.h"
#include "diagnostics/ScreenshotDiagnostics.h"
#include "editorview/AnnotationEditorServices.h"
#include "editorview/EditorModule.h"
#include "history/CaptureServices.h"
#include "interfacesettings/LookSettings.h"
#include "livetext/ImageTextModule.h"
#include "localization/Localization.h"
#include "pasteboard/OwnPasteboard.h"
#include "pasteboard/OwnPasteboardLedger.h"
#include "pin/CapturePinning.h"
#include "platform/GeneralPasteboard.h"
#include "platform/GlobalHotKeyGrabbing.h"
#include "product/BuildTarget.h"
#include "recordingsession/RecordingController.h"
#include "screenshotoverlay/OverlayCommands.h"
#include "screenshotoverlay/X11ScreenshotOverlayFactory.h"
#include "settings/DesktopAppearance.h"
#include "settings/SettingsService.h"
#include "storage/ClipStoreSQLite.h"
#include "system/CaptureProcessVisibility.h"
#include "system/CaptureSharingSettings.h"
#include "system/SystemPermissions.h"
#include "ui/FloatingToast.h"
#include "ui/QtAnnotationSaveDialog.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <map>

namespace tulvo {

namespace screen_capture_module_detail {

// What the selection overlays ask of the desktop: the beep, the clipboard, the toast and the pointer.
class AppOverlayDesktop final : public OverlayDesktop {
public:
    AppOverlayDesktop(CaptureFeedback& feedback, std::shared_ptr<GeneralPasteboard> pasteboard,
                      std::shared_ptr<OwnPasteboardLedger> ownWrites)
        : m_feedback(feedback), m_pasteboard(std::move(pasteboard)), m_ownWrites(std::move(ownWrites))
    {
    }

    void beep() override { m_feedback.beep(); }
    bool copyText(const QString& text) override
    {
        return OwnPasteboard::writeString(OwnPasteboardWrite::derived, text, *m_pasteboard,
                                          m_ownWrites.get());
    }
    void showToast(const QString& text) override
    {
        m_feedback.showToast(text, CaptureCoordinator::kToastSeconds);
    }
    void warpPointer(QPoint global) override { QCursor::setPos(global); }
    QPoint pointerPosition() const override { return QCursor::pos(); }

private:
    CaptureFeedback& m_feedback;
    std::shared_ptr<GeneralPasteboard> m_pasteboard;
    std::shared_ptr<OwnPasteboardLedger> m_ownWrites;
};

// Before a capture the window in the way (the panel) leaves the screen.
class ObstructionCaptureHost final : public CaptureHost {
public:
    ObstructionCaptureHost(std::shared_ptr<CaptureObstruction*> obstruction,
                           std::shared_ptr<MainQueue> mainQueue)
        : m_obstruction(std::move(obstruction)), m_mainQueue(std::move(mainQueue))
    {
    }

    void prepareForCapture(double extraDelay, std::function<void()> then) override
    {
        CaptureObstruction* obstruction = *m_obstruction;
        if (!obstruction || !obstruction->obstructsCapture()) {
            after(extraDelay, std::move(then));
            return;
        }
        // Nothing runs once the host is gone (the application quit while the panel slid out).
        obstruction->stepAsideForCapture(
            m_lifetime.bind([this, extraDelay, then = std::move(then)]() mutable {
                // A window just hidden may still be on screen for a moment, as the chrome may.
                after(std::max(extraDelay, CaptureSessionDriver::kChromeSettleSeconds), std::move(then));
            }));
    }

private:
    void after(double seconds, std::function<void()> then)
    {
        if (!(seconds > 0)) {
            then();
            return;
        }
        m_mainQueue->after(seconds, m_lifetime, std::move(then));
    }

    std::shared_ptr<CaptureObstruction*> m_obstruction;
    std::shared_ptr<MainQueue> m_mainQueue;
    Lifetime m_lifetime;
};

// The save dialog with every pin beneath it from the moment it asks until it is answered, or until
// a newer question or the module's end takes it away unanswered.
class PinsLoweringSaveDialog final : public AnnotationSaveDialog {
public:
    PinsLoweringSaveDialog(AnnotationSaveDialog& dialog, CapturePinning* pins)
        : m_dialog(dialog), m_pins(pins)
    {
    }

    void askForPNGPath(const QString& folder, const QString& suggestedName,
                       std::function<void(std::optional<QString>)> done) override
    {
        // A dialog still up goes unanswered: its hold is handed on to the new one.
        Subscription lowered = m_pins ? m_pins->lowerPinsBeneathDialog() : Subscription();
        m_lowered = std::move(lowered);
        const std::uint64_t asking = ++m_asked;
        m_dialog.askForPNGPath(
            folder, suggestedName,
            m_lifetime.bind([this, asking, done = std::move(done)](std::optional<QString> path) {
                if (asking == m_asked) m_lowered.cancel();
                if (done) done(std::move(path));
            }));
    }

private:
    AnnotationSaveDialog& m_dialog;
    CapturePinning* m_pins;
    Subscription m_lowered;
    std::uint64_t m_asked = 0;
    Lifetime m_lifetime; // last: ends first
};

} // namespace screen_capture_module_detail

struct ScreenCaptureModule::Running {
    // Made in this order; they go in reverse.
    ScreenCapturePlatform platform;
    std::shared_ptr<ScreenshotDiagnostics> diagnostics;
    std::unique_ptr<RunLoopStallProbe> stallProbe;
    std::unique_ptr<ToastCaptureFeedback> feedback;
    std::unique_ptr<ScreenRecordingPermission> permission;
    std::unique_ptr<QtAnnotationSaveDialog> saveDialog;
    std::unique_ptr<screen_capture_module_detail::PinsLoweringSaveDialog> loweringDialog;
    std::unique_ptr<AnnotationFileSaver> saver;
    // Before the overlays: their in-place editors come from it.
    std::unique_ptr<EditorModule> editor;
    // The overlays' mode keys and chips; the overlays borrow them.
    std::unique_ptr<OverlayCommands> overlayCommands;
    std::unique_ptr<X11ScreenshotOverlayFactory> overlays;
    std::unique_ptr<RegionScreenshotController> sessions;
    // The cards' buttons; the card windows only borrow them.
    std::shared_ptr<CaptureCardCommands> cardCommands;
    // What a capture takes off the screen; its parts leave it before it goes.
    CaptureChromeSet chrome;
    std::shared_ptr<QtCaptureCardDesktop> cardDesktop;
    std::unique_ptr<CaptureCardController> cards;
    std::unique_ptr<QtScreenListing> screens;
    std::unique_ptr<PanelCaptureCountdowns> countdowns;
    std::unique_ptr<RegionTextReader> textReader;
    std::unique_ptr<CaptureDeletion> deletion;
    std::unique_ptr<QtCaptureDeletionConfirmation> deletionAsker;
    std::shared_ptr<screen_capture_module_detail::ObstructionCaptureHost> host;
    std::vector<Subscription> chromeParts;
    // The screen recorder, where one is given its parts: it runs the recording sessions the
    // coordinator (made after it) hands it.
    std::unique_ptr<RecordingController> recorder;
    std::unique_ptr<CaptureCoordinator> coordinator;
    // Sound recording, where a recorder and its panel are given: kept apart from the coordinator's
    // screen recordings.
    std::unique_ptr<AudioRecordingSession> audio;
};

ScreenCaptureModule::ScreenCaptureModule(Deps deps) : m_deps(deps) {}

ScreenCaptureModule::~ScreenCaptureModule()
{
    stop();
}

void ScreenCaptureModule::openCaptureSink()
{
    const std::shared_ptr<ClipStoreSQLite>& store = m_deps.history.store();
    const std::shared_ptr<GeneralPasteboard>& pasteboard = m_deps.history.pasteboard();
    if (!store || !pasteboard || m_sink) return;
    m_sink = std::make_unique<ClipboardCaptureSink>(store, *pasteboard, *m_deps.ownPasteboardWrites,
                                                    m_deps.fileAccess, *m_deps.mainQueue, *m_deps.executor,
                                                    m_deps.clock);
}

void ScreenCaptureModule::start()
{
    if (m_running || m_unavailable) return;
    // Where the desktop cannot be grabbed the entry points still answer: they tell why.
    registerCommands();
    const LocalizationManager& texts = m_deps.texts;
    openCaptureSink();
    ClipboardCaptureSink* sink = m_sink.get();
    SystemPermissionPlatform* permissions = m_deps.permissions ? m_deps.permissions->platform() : nullptr;
    if (!sink || !m_deps.history.pasteboard() || !permissions) {
        m_unavailable = texts.text(QStringLiteral("capture.unavailable.noHistory"));
        return;
    }
    auto running = std::make_unique<Running>();
    running->diagnostics = m_deps.diagnostics;
    // The grabbing threads ask for the displays' scales: they get what Qt says now.
    std::map<QString, double> scales;
    for (QScreen* screen : QGuiApplication::screens())
        scales[screen->name()] = screen->devicePixelRatio();
    const QScreen* primary = QGuiApplication::primaryScreen();
    const double desktopScale = primary ? primary->devicePixelRatio() : 1.0;
    const std::shared_ptr<ScreenshotDiagnostics> diagnostics = running->diagnostics;
    auto opened = m_deps.desktop.openScreenCapture(
        m_deps.clock,
        [scales, desktopScale](const QString& name) {
            const auto found = scales.find(name);
            return found == scales.end() ? desktopScale : found->second;
        },
        [diagnostics](const QString& line) { diagnostics->write(line); }, m_deps.mainQueue);
    if (!opened) {
        m_unavailable = texts.text(QStringLiteral("capture.unavailable"), opened.error());
        LaunchDiagnostics::log(QStringLiteral("screen capture unavailable: ") + opened.error());
        return;
    }
    running->platform = std::move(*opened);
    running->stallProbe = std::make_unique<RunLoopStallProbe>(
        *m_deps.mainQueue, m_deps.clock, [diagnostics](const QString& line) { diagnostics->write(line); });
    running->feedback = std::make_unique<ToastCaptureFeedback>(m_deps.toast);
    running->permission = std::make_unique<ScreenRecordingPermission>(*permissions);
    running->saveDialog =
        std::make_unique<QtAnnotationSaveDialog>(texts.text(QStringLiteral("capture.save.title")), [this] {
            const LookSettings& look = m_deps.settings.current<LookSettings>();
            return PanelTheme::forSettings(look.appearanceMode, look.accentColor,
                                           m_deps.appearance.systemIsDark());
        });
    // The pins go beneath the dialog while it asks, so they cannot cover it.
    running->loweringDialog = std::make_unique<screen_capture_module_detail::PinsLoweringSaveDialog>(
        *running->saveDialog, m_deps.pinning);
    running->saver = std::make_unique<AnnotationFileSaver>(
        AnnotationFileSaver::Deps{*running->loweringDialog, m_deps.clock, *m_deps.executor, m_deps.mainQueue,
                                  BuildTarget::current().displayName(), QString()});
    running->editor = std::make_unique<EditorModule>(EditorModule::Deps{
        .services = m_deps.editorServices, .saver = *running->saver, .feedback = m_deps.toast});
    const CaptureTranslation translation = m_deps.translation
                                               ? CaptureTranslation{.cards = m_deps.translation,
                                                                    .availability = m_deps.translation,
                                                                    .editor = &running->editor->translating(),
                                                                    .pins = m_deps.translation,
                                                                    .writeLog = {}}
                                               : CaptureTranslation{};
    running->overlayCommands = std::make_unique<OverlayCommands>(
        m_deps.commands, recognizesText(), capturesScrolling(), recordsScreen(), translation.isOffered());
    const auto overlayDesktop = std::make_shared<screen_capture_module_detail::AppOverlayDesktop>(
        *running->feedback, m_deps.history.pasteboard(), m_deps.ownPasteboardWrites);
    running->overlays = std::make_unique<X11ScreenshotOverlayFactory>(
        running->platform.displays,
        OverlayServices{
            .mainQueue = m_deps.mainQueue,
            .settings = &m_deps.settings,
            .desktop = overlayDesktop,
            .elements = running->platform.elements,
            .executor = m_deps.executor.get(),
            .editors = running->editor.get(),
            .ownPid = QCoreApplication::applicationPid(),
            .texts = &m_deps.texts,
            .commands = running->overlayCommands.get(),
            .recording = recordsScreen() ? m_deps.screenRecording->arming : nullptr,
        },
        [diagnostics](const QString& line) { diagnostics->write(line); });
    running->sessions = std::make_unique<RegionScreenshotController>(RegionScreenshotController::Deps{
        .capturer = running->platform.displays,
        .windowImages = running->platform.windowImages,
        .windowListing = *running->platform.windows,
        .overlays = *running->overlays,
        .mainQueue = m_deps.mainQueue,
        .executor = *m_deps.executor,
        .clock = m_deps.clock,
        .diagnostics = diagnostics,
        .stallProbe = *running->stallProbe,
        .feedback = *running->feedback,
        .permission = *running->permission,
        .settings = m_deps.settings,
        .localizer = texts,
        .ownPID = QCoreApplication::applicationPid(),
    });

    running->cardCommands = std::make_shared<CaptureCardCommands>(m_deps.commands);
    QtCaptureCardDeps cardDeps{
        .mainQueue = m_deps.mainQueue,
        .clock = m_deps.clock,
        .texts = texts,
        .escapeWatchers =
            std::make_shared<GrabbedEscapeWatchers>(m_deps.desktop.makeHotKeyGrabbing(m_deps.mainQueue)),
        .sharingType =
            [&settings = m_deps.settings] {
                return CaptureProcessVisibility::settledChromeSharingType(
                    settings.current<CaptureSharingSettings>());
            },
        .compositing = m_deps.compositing,
        .dragRunner = {},
        .commands = running->cardCommands,
    };
    running->cardDesktop = std::make_shared<QtCaptureCardDesktop>(std::move(cardDeps));
    running->cards = std::make_unique<CaptureCardController>(CaptureCardController::Deps{
        running->cardDesktop, m_deps.mainQueue, m_deps.settings, &m_deps.appearance});
    running->screens = std::make_unique<QtScreenListing>();
    running->countdowns =
        std::make_unique<PanelCaptureCountdowns>(m_deps.mainQueue, m_deps.settings, m_deps.compositing.get());
    // Escape gives a slow reading up: a grab of its own, as the cards' swipes may hold theirs.
    running->textReader = std::make_unique<RegionTextReader>(RegionTextReader::Deps{
        .recognition = m_deps.textRecognition,
        .copyText = [overlayDesktop](const QString& text) { return overlayDesktop->copyText(text); },
        .escape =
            std::make_unique<CaptureCardEscapeWatcher>(m_deps.desktop.makeHotKeyGrabbing(m_deps.mainQueue)),
        .mainQueue = m_deps.mainQueue,
        .log = [diagnostics](const QString& line) { diagnostics->write(line); },
    });
    running->deletion =
        std::make_unique<CaptureDeletion>(*m_deps.fileAccess, *m_deps.executor, *m_deps.mainQueue, texts);
    running->deletionAsker = std::make_unique<QtCaptureDeletionConfirmation>();
    running->host = std::make_shared<screen_capture_module_detail::ObstructionCaptureHost>(m_obstruction,
                                                                                           m_deps.mainQueue);
    running->chromeParts.push_back(running->chrome.add(*running->cardDesktop));
    running->chromeParts.push_back(running->chrome.add(m_deps.toastChrome));
    // Large screenshots are saved where the user chose.
    sink->useSaveFolder(CaptureSaveFolder::captures(), m_deps.settings);
    if (ScreenRecordingParts* recording = m_deps.screenRecording) {
        running->recorder = std::make_unique<RecordingController>(RecordingController::Deps{
            .makeEngine = recording->makeEngine,
            .media = *recording->media,
            .executor = *m_deps.executor,
            .mainQueue = m_deps.mainQueue,
            .clock = m_deps.clock,
            .settings = m_deps.settings,
            .saveFolder = CaptureSaveFolder::captures(),
            .feedback = *running->feedback,
            .texts = texts,
            .diagnostics = *diagnostics,
            .workspace = *m_deps.files,
            .windows = *recording->windows,
            .displays = *running->platform.displays,
            .windowList = *running->platform.windows,
            .presentation = recording->presentation,
            .makeAnnotationController = recording->makeAnnotationController,
            .makeEffectsController = recording->makeEffectsController,
            .camera = recording->camera,
            .workingFolder = recording->workingFolder,
        });
        running->recorder->recoverInterruptedRecordings(*sink);
    }
    running->coordinator = std::make_unique<CaptureCoordinator>(CaptureCoordinator::Deps{
        .sink = *sink,
        .host = running->host,
        .chrome = running->chrome,
        .settings = m_deps.settings,
        .sessions = *running->sessions,
        .feedback = *running->feedback,
        .screens = *running->screens,
        .diagnostics = *diagnostics,
        .countdowns = *running->countdowns,
        .textReader = *running->textReader,
        .saver = *running->saver,
        .editor = *running->editor,
        .deletion = *running->deletion,
        .deletionAsker = *running->deletionAsker,
        .mainQueue = m_deps.mainQueue,
        .executor = *m_deps.executor,
        .clock = m_deps.clock,
        .texts = texts,
        .card =
            CaptureCoordinator::CardDeps{*running->cards, running->cardDesktop, *m_deps.history.pasteboard(),
                                         *m_deps.ownPasteboardWrites, *m_deps.files, m_deps.textRecognizer},
        .scrollCapture = capturesScrolling() ? m_deps.scrollCapture : nullptr,
        .pinning = m_deps.pinning,
        .screenRecorder = running->recorder.get(),
        .translation = translation,
    });
    running->coordinator->start();
    if (recordsAudio())
        running->audio = std::make_unique<AudioRecordingSession>(AudioRecordingSession::Deps{
            .recorder = *m_deps.audioRecorder,
            .display = *m_deps.audioDisplay,
            .screen = *running->coordinator,
            .sink = *sink,
            .feedback = *running->feedback,
            .texts = texts,
        });
    m_running = std::move(running);
}

void ScreenCaptureModule::finish(std::function<void()> finished)
{
    // What the captures handed the sink reaches the history before anything stops.
    auto delivered = [this, finished = std::move(finished)] {
        if (m_sink) m_sink->deliverPending();
        finished();
    };
    // Then an audio recording, ended as its toggle ends it.
    auto recorded = [this, delivered = std::move(delivered)]() mutable {
        if (m_running && m_running->audio)
            m_running->audio->finishBeforeQuitting(std::move(delivered));
        else
            delivered();
    };
    if (CaptureCoordinator* running = coordinator())
        running->finishBeforeQuitting(std::move(recorded));
    else
        recorded();
}

void ScreenCaptureModule::stop()
{
    m_registrations.clear();
    if (m_running && m_running->cards) m_running->cards->dismiss(false);
    m_running.reset();
    // It waits for the captures it is storing, whose reports then go nowhere.
    m_sink.reset();
}

AudioRecordingSession* ScreenCaptureModule::audioRecording() const
{
    return m_running ? m_running->audio.get() : nullptr;
}

CaptureCoordinator* ScreenCaptureModule::coordinator() const
{
    return m_running ? m_running->coordinator.get() : nullptr;
}

CaptureCardController* ScreenCaptureModule::cards() const
{
    return m_running ? m_running->cards.get() : nullptr;
}

CaptureCoordinator* ScreenCaptureModule::available()
{
    if (CaptureCoordinator* coordinator = this->coordinator()) return coordinator;
    if (m_unavailable) m_deps.toast.show(*m_unavailable, kUnavailableToastSeconds);
    return nullptr;
}

void ScreenCaptureModule::captureRegion(double extraDelay)
{
    if (CaptureCoordinator* coordinator = available()) coordinator->captureRegion(extraDelay);
}

Subscription ScreenCaptureModule::addObstruction(CaptureObstruction& obstruction)
{
    *m_obstruction = &obstruction;
    return Subscription([weak = std::weak_ptr<CaptureObstruction*>(m_obstruction), added = &obstruction] {
        if (const std::shared_ptr<CaptureObstruction*> slot = weak.lock(); slot && *slot == added)
            *slot = nullptr;
    });
}

void ScreenCaptureModule::annotateImage(const QImage& image)
{
    if (CaptureCoordinator* coordinator = available()) coordinator->annotate(image, 1.0, false, false);
}

void ScreenCaptureModule::deliverCapturedImage(const QByteArray& png)
{
    if (CaptureCoordinator* running = coordinator())
        running->applyAnnotationResult(AnnotationResult::finishedWith(png, AnnotationAction::copy),
                                       std::nullopt, false, std::nullopt);
}

void ScreenCaptureModule::captureFullScreen(double extraDelay)
{
    if (CaptureCoordinator* coordinator = available()) coordinator->captureFullScreen(extraDelay);
}

void ScreenCaptureModule::captureRegionAfterDelay()
{
    if (CaptureCoordinator* coordinator = available()) coordinator->captureRegionAfterDelay();
}

void ScreenCaptureModule::captureText(double extraDelay)
{
    if (CaptureCoordinator* coordinator = available()) coordinator->captureText(extraDelay);
}

void ScreenCaptureModule::translateRegion(double extraDelay)
{
    if (CaptureCoordinator* coordinator = available()) coordinator->translateRegion(extraDelay);
}

void ScreenCaptureModule::captureScrolling(double extraDelay)
{
    if (CaptureCoordinator* coordinator = available()) coordinator->captureScrolling(extraDelay);
}

void ScreenCaptureModule::toggleAudioRecording()
{
    if (AudioRecordingSession* audio = soundRecording()) audio->toggle();
}

void ScreenCaptureModule::toggleAudioRecordingPause()
{
    if (AudioRecordingSession* audio = soundRecording()) audio->togglePause();
}

AudioRecordingSession* ScreenCaptureModule::soundRecording()
{
    return available() && m_running ? m_running->audio.get() : nullptr;
}

void ScreenCaptureModule::toggleRecording()
{
    if (CaptureCoordinator* coordinator = available()) coordinator->toggleRecording();
}

void ScreenCaptureModule::recordFullScreen()
{
    if (CaptureCoordinator* coordinator = available()) coordinator->recordFullScreen();
}

void ScreenCaptureModule::toggleRecordingPause()
{
    if (CaptureCoordinator* coordinator = available()) coordinator->toggleRecordingPause();
}

void ScreenCaptureModule::registerCommands()
{
    CommandRegistry& commands = m_deps.commands;
    m_registrations.push_back(commands.provide(Feature::screenCapture));
    // The editor marks up captures and image clips.
    m_registrations.push_back(commands.provide(Feature::annotation));
    if (recognizesText()) m_registrations.push_back(commands.provide(Feature::textCapture));
    if (capturesScrolling()) m_registrations.push_back(commands.provide(Feature::scrollingCapture));
    if (recordsAudio()) m_registrations.push_back(commands.provide(Feature::audioRecording));
    // The overlay's record mode.
    if (recordsScreen()) m_registrations.push_back(commands.provide(Feature::screenRecording));
    m_registrations.push_back(commands.add(this->commands()));
}

bool ScreenCaptureModule::capturesScrolling() const
{
    return m_deps.scrollCapture && m_deps.scrollCapture->isOffered();
}

bool ScreenCaptureModule::recordsScreen() const
{
    return m_deps.screenRecording != nullptr;
}

bool ScreenCaptureModule::recordsAudio() const
{
    return m_deps.audioRecorder && m_deps.audioDisplay;
}

bool ScreenCaptureModule::recognizesText() const
{
    return m_deps.textRecognition != nullptr;
}

std::vector<Command> ScreenCaptureModule::commands()
{
    const auto command = [](QStringView id, CommandScope scope, const char* labelKey, Feature feature,
                            std::function<void()> run) {
        Command made;
        made.id = id.toString();
        made.scope = scope;
        made.labelKey = QString::fromLatin1(labelKey);
        made.feature = feature;
        made.run = std::move(run);
        return made;
    };
    constexpr auto global = CommandScope::global;
    constexpr auto tray = CommandScope::tray;
    constexpr auto capture = Feature::screenCapture;
    std::vector<Command> list{
        command(u"capture.region", global, "menu.screenshot", capture, [this] { captureRegion(0); }),
        command(tray_command::captureRegion, tray, "menu.screenshot", capture,
                [this] { captureRegion(kMenuCaptureDelaySeconds); }),
        // The countdown gives the menu time enough to leave the screen.
        command(u"capture.regionAfterDelay", global, "menu.captureRegionAfterDelay", capture,
                [this] { captureRegionAfterDelay(); }),
        command(tray_command::captureRegionAfterDelay, tray, "menu.captureRegionAfterDelay", capture,
                [this] { captureRegionAfterDelay(); }),
        command(tray_command::captureFullScreen, tray, "menu.captureFullScreen", capture,
                [this] { captureFullScreen(kMenuCaptureDelaySeconds); }),
    };
    if (recognizesText()) {
        list.push_back(command(u"capture.text", global, "menu.captureText", Feature::textCapture,
                               [this] { captureText(0); }));
        list.push_back(command(tray_command::captureText, tray, "menu.captureText", Feature::textCapture,
                               [this] { captureText(kMenuCaptureDelaySeconds); }));
    }
    if (m_deps.translation) {
        list.push_back(command(u"translation.region", global, "menu.translateRegion", Feature::translation,
                               [this] { translateRegion(0); }));
        list.push_back(command(tray_command::translateRegion, tray, "menu.translateRegion",
                               Feature::translation, [this] { translateRegion(kMenuCaptureDelaySeconds); }));
    }
    if (capturesScrolling())
        list.push_back(command(tray_command::scrollCapture, tray, "menu.scrollCapture",
                               Feature::scrollingCapture,
                               [this] { captureScrolling(kMenuCaptureDelaySeconds); }));
    if (recordsScreen()) {
        constexpr auto recording = Feature::screenRecording;
        list.push_back(
            command(u"recording.toggle", global, "menu.record", recording, [this] { toggleRecording(); }));
        list.push_back(command(u"recording.togglePause", global, "shortcut.recordingPause", recording,
                               [this] { toggleRecordingPause(); }));
        // The menu is gone long before the overlay comes up.
        Command toggle = command(tray_command::toggleRecording, tray, "menu.record", recording,
                                 [this] { toggleRecording(); });
        toggle.title = [this] {
            const CaptureCoordinator* coordinator = this->coordinator();
            const bool recording = coordinator && coordinator->isRecording();
            return m_deps.texts.text(recording ? QStringLiteral("menu.recordStop")
                                               : QStringLiteral("menu.record"));
        };
        list.push_back(std::move(toggle));
        // The whole display under the pointer, armed at once (its countdown lets the menu go).
        list.push_back(command(tray_command::recordFullScreen, tray, "menu.recordFullScreen", recording,
                               [this] { recordFullScreen(); }));
    }
    if (recordsAudio()) {
        constexpr auto audio = Feature::audioRecording;
        list.push_back(command(u"audioRecording.toggle", global, "menu.recordAudio", audio,
                               [this] { toggleAudioRecording(); }));
        list.push_back(command(u"audioRecording.togglePause", global, "shortcut.audioRecordingPause", audio,
                               [this] { toggleAudioRecordingPause(); }));
        // Nothing to wait for: the menu is off the screen long before a recording has any sound.
        Command toggle = command(tray_command::toggleAudioRecording, tray, "menu.recordAudio", audio,
                                 [this] { toggleAudioRecording(); });
        toggle.title = [this] {
            const CaptureCoordinator* coordinator = this->coordinator();
            const bool recording = coordinator && coordinator->isRecordingAnything();
            return m_deps.texts.text(recording ? QStringLiteral("menu.recordAudioStop")
                                               : QStringLiteral("menu.recordAudio"));
        };
        list.push_back(std::move(toggle));
    }
    return list;
}

std::unique_ptr<ScreenCaptureModule> ScreenCaptureModule::make(const ModuleResolver::Resolved& resolved)
{
    FloatingToast& toast = resolved.need<FloatingToast>();
    auto toastChrome = std::make_unique<FloatingToastChrome>(toast);
    auto module = std::make_unique<ScreenCaptureModule>(ScreenCaptureModule::Deps{
        .clock = resolved.need<std::shared_ptr<const Clock>>(),
        .mainQueue = resolved.need<std::shared_ptr<MainQueue>>(),
        .executor = resolved.need<std::shared_ptr<BackgroundExecutor>>(),
        .texts = *resolved.need<std::shared_ptr<LocalizationManager>>(),
        .settings = resolved.need<SettingsService>(),
        .commands = *resolved.need<std::shared_ptr<CommandRegistry>>(),
        .desktop = resolved.need<SharedScreenCapture>(),
        .compositing = resolved.need<std::shared_ptr<DesktopCompositing>>(),
        .permissions = resolved.need<std::shared_ptr<SystemPermissions>>(),
        .textRecognizer = resolved.need<ImageTextModule>().recognizer(),
        .textRecognition = resolved.need<ImageTextModule>().screenshotText(),
        .ownPasteboardWrites = resolved.need<std::shared_ptr<OwnPasteboardLedger>>(),
        .fileAccess = resolved.need<std::shared_ptr<SecurityScopedFileAccess>>(),
        .files = resolved.need<std::shared_ptr<FileWorkspace>>(),
        .history = resolved.need<CaptureServices>(),
        .toast = toast,
        .toastChrome = *toastChrome,
        .appearance = resolved.need<DesktopAppearance>(),
        .editorServices = resolved.need<AnnotationEditorServices>(),
        .scrollCapture = resolved.want<ScrollCaptureStarting>(),
        .pinning = resolved.want<CapturePinning>(),
        .audioRecorder = resolved.want<AudioRecorder>(),
        .audioDisplay = resolved.want<AudioRecordingDisplay>(),
        .diagnostics = resolved.need<std::shared_ptr<ScreenshotDiagnostics>>(),
        .screenRecording = resolved.want<ScreenRecordingParts>(),
        .translation = resolved.want<RegionTranslation>(),
    });
    module->m_ownToastChrome = std::move(toastChrome);
    return module;
}

} // namespace tulvo

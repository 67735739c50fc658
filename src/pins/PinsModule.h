#pragma once

// The pins as the application runs them: the one stacking keeper, window factory and pin manager of
// the process, what link pins show, and the answers to everything that opens, hides or shows pins.
// The capture cards and the selection overlay pin captures (CapturePinning); the clipboard panel pins
// clips and the clipboard's content and hides or shows them all, and the translation cards pin their
// text where they are (PinRequesting); the tray's row hides or shows every pin, its check mark read
// from the manager each time the menu is built. Only content a pin has a view for is pinned
// (PinnedContentViews); whatever else a request brings is left out. A pin from a request takes a
// visible panel's place (ClipboardPanelPresence).
//
// start() (the launch step "setupPins") makes pinning a running feature with its commands; stop()
// closes every pin. Pins are lowered beneath our own modal dialogs while they run (withPinsLowered),
// and beneath capture's save dialog while it asks (lowerPinsBeneathDialog). A still image pin is
// marked up in place with the editor services every editor of the program shares, and translated
// in its editor where translation runs (PinnedImageTranslating). Pinches over the pins go through
// the program's one pinch router. A closed pin's window goes on the main queue once its close has
// unwound, which may be after the module is gone (the program quits with pins open): the stacking
// keeper, the window factory and the pinch router live as long as such a release is waiting.
//
// Main thread. The payloads of the clipboard are read and decoded on the background executor.

#include "core/Command.h"
#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "core/Module.h"
#include "core/ModuleResolver.h"
#include "core/Subscription.h"
#include "panelview/ClipboardPanelPresence.h"
#include "pin/CapturePinning.h"
#include "pin/PinRequesting.h"
#include "pinlink/LoadedWebPages.h"
#include "pinsession/PinnedImageManager.h"
#include "pinwindow/PinnedImageTranslating.h"
#include "pinwindow/PinnedImageWindowFactory.h"
#include "pinwindow/PinnedWindowLevels.h"
#include "previews/PreviewServices.h"
#include "ui/PinnedStickerMagnifyEventRouter.h"

#include <QRectF>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

class LinkIconSource;
class LinkTitleSource;

class CaptureServices;
class FloatingToast;
class PinsDesktop;
class LocalizationManager;

class AnnotationEditorServices;
class AnnotationFileSaver;
class SettingsService;
class BackgroundExecutor;
class Clock;
class DesktopAppearance;
class FileWorkspace;
class MediaPlayerMaking;
class PinnedVideoSaver;
struct PinnedImageEditingDeps;
class ScreenshotTextRecognition;
class ImageTextModule;
class QtAnnotationSaveDialog;
class QtPinnedVideoSaveDialog;
class TextRecognizing;
class CommandRegistry;
class DesktopCompositing;
class GeneralPasteboard;
class LiveTextImageSupport;
class Localizer;
class MainQueue;
class OwnPasteboardLedger;
class PinRevealInputWatching;
class PinnedLinkContent;
class SecurityScopedFileAccess;
class ToastShowing;

class PinsModule final : public Module, public PinRequesting, public CapturePinning {
public:
    static constexpr LaunchPhase kLaunchPhase = LaunchPhase::pins;
    using Offers = ModuleTypes<PinRequesting, CapturePinning>;
    using Needs =
        ModuleTypes<CaptureServices, DesktopAppearance, FloatingToast, LinkIconSource, LinkTitleSource,
                    PinsDesktop, SettingsService, std::shared_ptr<const Clock>, std::shared_ptr<MainQueue>,
                    std::shared_ptr<BackgroundExecutor>, std::shared_ptr<LocalizationManager>,
                    std::shared_ptr<CommandRegistry>, std::shared_ptr<MediaPlayerMaking>,
                    std::shared_ptr<OwnPasteboardLedger>, std::shared_ptr<SecurityScopedFileAccess>,
                    std::shared_ptr<FileWorkspace>, std::shared_ptr<DesktopCompositing>, ImageTextModule,
                    std::shared_ptr<PinnedStickerMagnifyEventRouter>>;
    // The panel is reached when a pin opens (the panel wants the pins for its Pin).
    using Wants =
        ModuleTypes<PinnedImageTranslating, Later<ClipboardPanelPresence>, AnnotationEditorServices>;
    // Made from the services and modules it declares.
    static std::unique_ptr<PinsModule> make(const ModuleResolver::Resolved& resolved);

    // How far each further pin of one request opens right of and below the one before.
    static constexpr double kCascadeStep = 28.0;

    // Every reference must outlive the module.
    struct Deps {
        std::shared_ptr<MainQueue> mainQueue;
        std::shared_ptr<const Clock> clock;
        BackgroundExecutor& executor;
        const Localizer& texts;
        // The settings in effect (the pins' default opacity and shadow).
        SettingsService& settings;
        CommandRegistry& commands;
        // The clipboard pins copy to and the clipboard pin reads (opened when recording starts, after
        // the module is made; none: no clipboard), with the ledger of our own writes.
        const std::shared_ptr<GeneralPasteboard>& pasteboard;
        std::shared_ptr<OwnPasteboardLedger> ledger;
        std::shared_ptr<SecurityScopedFileAccess> fileAccess;
        ToastShowing& toast;
        // Whether the desktop composites; none: pins stay opaque.
        DesktopCompositing* compositing = nullptr;
        // Ctrl and the pointer anywhere; none: a transparent pin is found only through its chrome.
        std::shared_ptr<PinRevealInputWatching> revealInput;
        // Reading text in images (made before the module; none: no Live Text).
        const std::shared_ptr<LiveTextImageSupport>& liveText;
        // Reading all the text of an image pin (made before the module; none: not offered).
        const std::shared_ptr<TextRecognizing>& textRecognizer;
        // Reading a picture's text for the editor's OCR mode while a pin is marked up (made before
        // the module; none: the mode is not offered).
        const std::shared_ptr<ScreenshotTextRecognition>& screenshotText;
        // The editor services a pin is marked up in place with; none: pins are not marked up.
        AnnotationEditorServices* editorServices = nullptr;
        // Playing a movie pin; none: it shows its first frame and says why.
        std::shared_ptr<MediaPlayerMaking> players;
        // Where a file pin's double-click opens its file; none: it does nothing.
        std::shared_ptr<FileWorkspace> files;
        // Whether the desktop looks dark now (text pins follow it); none: light.
        const DesktopAppearance* appearance = nullptr;
        // What link pins show: the live page from the web engine where one can be made (none: only
        // cards), else the link's card drawn with the previews' services (the queues, the texts, the
        // file workspace and the link sources).
        std::shared_ptr<LoadedWebPages> webPages;
        PreviewServices linkPreviews;
        // The program's one pinch router: the pins zoom with pinches through it. Kept as long as a
        // closed pin's release is waiting.
        std::shared_ptr<PinnedStickerMagnifyEventRouter> pinches;
        // Translating an image pin in its editor (with `editorServices`); none: no pin offers it.
        PinnedImageTranslating* translation = nullptr;
        // The clipboard panel: a pin from a request takes a visible panel's place; none: no panel.
        Later<ClipboardPanelPresence> panel;
    };

    explicit PinsModule(Deps deps);
    ~PinsModule() override;
    PinsModule(const PinsModule&) = delete;
    PinsModule& operator=(const PinsModule&) = delete;

    // Pinning runs from now on: the window factory is made over the services as they are now (Live
    // Text is set up by then), and the feature and the tray's row are registered. Nothing without a
    // clipboard.
    void start() override;
    // Closes every pin while the event loop still turns, so their windows go on its next turns (and
    // not among the events Qt drops at its own end, where a window's going deadlocks on the event
    // list Qt holds).
    void finish(std::function<void()> finished) override;
    // Closes every pin (any made since the finish) and takes the feature and its row away.
    void stop() override;

    // Null before start.
    PinnedImageManager* manager() const { return m_manager.get(); }
    PinnedWindowLevels& levels() { return m_shared->levels; }

    // Runs `work` (a modal dialog of ours) with every pin beneath ordinary windows.
    template <typename Work> auto withPinsLowered(Work work) -> decltype(work())
    {
        const Subscription lowered = lowerPinsBeneathDialog();
        return work();
    }

    // PinRequesting
    void pinImages(const std::vector<PinnedContentPayload>& payloads) override;
    void pinToDesktop(const std::vector<PinnedContentPayload>& payloads) override;
    void pinClipboardContent() override;
    void pinStartingAt(const PinnedContentPayload& payload, const std::optional<QRectF>& frame) override;
    void toggleAllPinsHidden() override;
    bool hasPinnedView(const ClipItem& clip) const override;
    // CapturePinning: one pin where the capture was, keyboard focus allowed.
    void pinCapture(const CaptureCardPin& pin) override;
    // Every pin beneath ordinary windows until the subscription ends (nothing before start).
    Subscription lowerPinsBeneathDialog() override;

private:
    // What the pin windows use after a close: kept by the module and by every waiting release.
    // The window factory is made with the first pin: whether Live Text works is asked then, not
    // while the program starts.
    struct Shared final : PinnedImageWindowControllerMaking {
        Shared();
        ~Shared() override;
        Shared(const Shared&) = delete;
        Shared& operator=(const Shared&) = delete;

        PinnedWindowLevels levels;
        std::shared_ptr<PinnedStickerMagnifyEventRouter> pinches;
        std::shared_ptr<PinRevealInputWatching> revealInput;
        // Saving a pin to a file the user picks: a picture as PNG, a movie as a copy.
        std::unique_ptr<QtAnnotationSaveDialog> imageSaveDialog;
        std::unique_ptr<AnnotationFileSaver> imageSaver;
        std::unique_ptr<QtPinnedVideoSaveDialog> videoSaveDialog;
        std::unique_ptr<PinnedVideoSaver> videoSaver;
        // Marking a still image up in place (used while pins are made); none without editor services.
        AnnotationEditorServices* editorServices = nullptr;
        std::unique_ptr<PinnedImageEditingDeps> editing;
        std::function<PinnedImageWindowDeps()> windowDeps;
        std::unique_ptr<PinnedImageWindowFactory> factory;

        std::unique_ptr<PinnedImageWindowControlling>
        makeController(const PinnedContentPayload& payload, std::optional<QRectF> sourceWindowFrame,
                       std::optional<QRectF> preferredFrame, PinnedImageWindowCallbacks callbacks) override;
    };
    class KeepingQueue;

    // Opens one pin per payload a pin can show, cascaded from `frame` when one is given;
    // `notifyHost`: a visible panel is hidden. Nothing to show is a toast.
    void pin(const std::vector<PinnedContentPayload>& payloads, bool notifyHost,
             const std::optional<QRectF>& frame = std::nullopt);
    std::vector<Command> commands();

    Deps m_deps;
    std::unique_ptr<PinnedLinkContent> m_links;
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
    std::unique_ptr<KeepingQueue> m_queue;
    std::unique_ptr<PinnedImageManager> m_manager;
    std::vector<Subscription> m_registrations;
    Lifetime m_lifetime;
};

} // namespace tulvo

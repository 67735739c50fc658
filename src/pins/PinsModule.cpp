#include "pins/PinsModule.h"

#include "annotation/AnnotationFileSaver.h"
#include "capture/CaptureCardItems.h"
#include "core/BackgroundExecutor.h"
#include "core/CommandRegistry.h"
#include "core/MainQueue.h"
#include "core/ToastShowing.h"
#include "core/TrayCommands.h"
#include "editorview/AnnotationEditorServices.h"
#include "editorview/ToolbarContext.h"
#include "history/CaptureServices.h"
#include "linkpreview/LinkSources.h"
#include "livetext/ImageTextModule.h"
#include "livetext/LiveTextImageSupport.h"
#include "localization/Localization.h"
#include "localization/Localizer.h"
#include "pin/PinSettings.h"
#include "pin/PinnedContentPayloadResolver.h"
#include "pin/PinnedContentViews.h"
#include "pinimage/PinnedContentSaver.h"
#include "pinimage/QtPinnedVideoSaveDialog.h"
#include "pins/PinnedLinkContent.h"
#include "pins/PinsDesktop.h"
#include "pinsession/PinnedStickerVisibilityMenuState.h"
#include "pinwindow/PinnedImageInPlaceEditing.h"
#include "platform/GeneralPasteboard.h"
#include "platform/PinRevealInputWatching.h"
#include "product/BuildTarget.h"
#include "settings/DesktopAppearance.h"
#include "settings/SettingsService.h"
#include "system/SecurityScopedFileAccess.h"
#include "ui/DesktopCompositing.h"
#include "ui/FloatingToast.h"
#include "ui/QtAnnotationSaveDialog.h"

#include <algorithm>
#include <utility>

namespace tulvo {

namespace {

const QString kCouldNotPinKey = QStringLiteral("toast.couldNotPin");
constexpr double kToastSeconds = 1.6;

} // namespace

// The main queue as the manager uses it: each piece of work keeps the pins' shared parts alive until
// it has run or has been dropped, the work itself (a closed pin's controller) going first.
class PinsModule::KeepingQueue final : public MainQueue {
public:
    KeepingQueue(std::shared_ptr<MainQueue> queue, std::shared_ptr<Shared> shared)
        : m_queue(std::move(queue)), m_shared(std::move(shared))
    {
    }

    ~KeepingQueue() override { m_lifetime.end(); }

    using MainQueue::async;
    void async(std::function<void()> work) override { m_queue->async(kept(std::move(work))); }

protected:
    Cancellable scheduleOnMain(double seconds, std::function<void()> work) override
    {
        return m_queue->after(seconds, m_lifetime, kept(std::move(work)));
    }

private:
    std::function<void()> kept(std::function<void()> work) const
    {
        struct Kept {
            std::shared_ptr<Shared> shared;
            std::function<void()> work;
            Kept(std::shared_ptr<Shared> keeping, std::function<void()> running)
                : shared(std::move(keeping)), work(std::move(running))
            {
            }
            Kept(const Kept&) = delete;
            Kept& operator=(const Kept&) = delete;
            ~Kept() { work = nullptr; }
        };
        auto held = std::make_shared<Kept>(m_shared, std::move(work));
        return [held] {
            if (held->work) held->work();
            held->work = nullptr;
        };
    }

    std::shared_ptr<MainQueue> m_queue;
    std::shared_ptr<Shared> m_shared;
    Lifetime m_lifetime;
};

PinsModule::Shared::Shared() = default;
PinsModule::Shared::~Shared() = default;

PinsModule::PinsModule(Deps deps)
    : m_deps(std::move(deps)),
      m_links(std::make_unique<PinnedLinkContent>(m_deps.webPages, m_deps.linkPreviews, m_deps.appearance))
{
    m_shared->pinches = m_deps.pinches;
    m_shared->revealInput = m_deps.revealInput;
}

PinsModule::~PinsModule()
{
    m_lifetime.end();
    stop();
}

std::unique_ptr<PinnedImageWindowControlling>
PinsModule::Shared::makeController(const PinnedContentPayload& payload,
                                   std::optional<QRectF> sourceWindowFrame,
                                   std::optional<QRectF> preferredFrame, PinnedImageWindowCallbacks callbacks)
{
    if (editing) {
        // Each pin's editor takes the program's look as it is when the pin opens.
        editing->services = editorServices->editorServices();
        editing->toolbar = editorServices->toolbarContext();
    }
    if (!factory) factory = std::make_unique<PinnedImageWindowFactory>(windowDeps());
    return factory->makeController(payload, sourceWindowFrame, preferredFrame, std::move(callbacks));
}

void PinsModule::start()
{
    // A pin copies itself to the clipboard: without one, nothing offers pins.
    if (m_manager || !m_deps.pasteboard) return;
    const QString saveTitle = m_deps.texts.text(QStringLiteral("sticker.saveToFile"));
    m_shared->imageSaveDialog = std::make_unique<QtAnnotationSaveDialog>(saveTitle);
    m_shared->imageSaver = std::make_unique<AnnotationFileSaver>(
        AnnotationFileSaver::Deps{*m_shared->imageSaveDialog, m_deps.clock, m_deps.executor, m_deps.mainQueue,
                                  BuildTarget::current().displayName(), QString()});
    if (m_deps.editorServices) {
        // The pins' saver and the program's text reading serve the editor too.
        m_shared->editorServices = m_deps.editorServices;
        m_shared->editing = std::make_unique<PinnedImageEditingDeps>();
        m_shared->editing->textRecognition = m_deps.screenshotText.get();
        m_shared->editing->saver = m_shared->imageSaver.get();
        m_shared->editing->shared = m_deps.editorServices;
    }
    m_shared->videoSaveDialog = std::make_unique<QtPinnedVideoSaveDialog>(saveTitle);
    m_shared->videoSaver = std::make_unique<PinnedVideoSaver>(
        PinnedVideoSaver::Deps{*m_shared->videoSaveDialog, m_deps.executor, m_deps.mainQueue});
    m_shared->windowDeps = [this, shared = m_shared.get()] {
        PinnedImageWindowDeps windows;
        windows.texts = &m_deps.texts;
        windows.settings = &m_deps.settings.current<PinSettings>();
        windows.mainQueue = m_deps.mainQueue;
        windows.levels = &shared->levels;
        windows.pasteboard = m_deps.pasteboard.get();
        windows.ledger = m_deps.ledger.get();
        windows.compositing = m_deps.compositing;
        windows.revealInput = shared->revealInput.get();
        windows.liveText = m_deps.liveText.get();
        windows.supportsImageTextSelection = m_deps.liveText && m_deps.liveText->isSupported();
        windows.executor = &m_deps.executor;
        windows.appearance = m_deps.appearance;
        windows.links = m_links.get();
        windows.magnifyRouter = shared->pinches.get();
        windows.imageSaver = shared->imageSaver.get();
        windows.videoSaver = shared->videoSaver.get();
        windows.toast = &m_deps.toast;
        windows.textRecognizer = m_deps.textRecognizer.get();
        windows.players = m_deps.players.get();
        windows.fileAccess = m_deps.fileAccess.get();
        windows.editing = shared->editing.get();
        windows.files = m_deps.files.get();
        windows.translation = m_deps.translation;
        return windows;
    };
    m_queue = std::make_unique<KeepingQueue>(m_deps.mainQueue, m_shared);
    m_manager = std::make_unique<PinnedImageManager>(*m_shared, *m_queue);
    m_registrations.push_back(m_deps.commands.provide(Feature::pinning));
    m_registrations.push_back(m_deps.commands.add(commands()));
}

void PinsModule::finish(std::function<void()> finished)
{
    if (m_manager) m_manager->closeAll();
    finished();
}

void PinsModule::stop()
{
    m_registrations.clear();
    // Closing unregisters each pin; the controllers go on the main queue once their close unwound.
    if (m_manager) m_manager->closeAll();
}

std::vector<Command> PinsModule::commands()
{
    Command toggle;
    toggle.id = tray_command::toggleAllStickers.toString();
    toggle.scope = CommandScope::tray;
    toggle.feature = Feature::pinning;
    toggle.labelKey = QStringLiteral("menu.hideStickers");
    toggle.run = [this] { toggleAllPinsHidden(); };
    // Read from the manager whenever the menu is built: hiding and showing do not announce themselves.
    toggle.enabled = [this] {
        return PinnedStickerVisibilityMenuState::item(m_manager->visibilityState()).isEnabled;
    };
    toggle.checked = [this] {
        return PinnedStickerVisibilityMenuState::item(m_manager->visibilityState()).isChecked;
    };
    std::vector<Command> list;
    list.push_back(std::move(toggle));
    return list;
}

bool PinsModule::hasPinnedView(const ClipItem& clip) const
{
    return PinnedContentViews::showsClip(clip.kind, clip.subkind);
}

void PinsModule::pinImages(const std::vector<PinnedContentPayload>& payloads)
{
    pin(payloads, true);
}

void PinsModule::pinToDesktop(const std::vector<PinnedContentPayload>& payloads)
{
    pin(payloads, false);
}

void PinsModule::pinStartingAt(const PinnedContentPayload& payload, const std::optional<QRectF>& frame)
{
    pin({payload}, true, frame);
}

void PinsModule::pinClipboardContent()
{
    // The clipboard is read and its images decoded off the main thread.
    auto done =
        m_lifetime.bind([this](const std::vector<PinnedContentPayload>& payloads) { pinImages(payloads); });
    m_deps.executor.post([pasteboard = m_deps.pasteboard, access = m_deps.fileAccess,
                          mainQueue = m_deps.mainQueue, done = std::move(done)]() mutable {
        std::vector<PinnedContentPayload> payloads;
        if (pasteboard && access) payloads = PinnedContentPayloadResolver::payloads(*access, *pasteboard);
        mainQueue->async(
            [done = std::move(done), payloads = std::move(payloads)]() mutable { done(payloads); });
    });
}

void PinsModule::toggleAllPinsHidden()
{
    if (m_manager) m_manager->toggleAllVisibility();
}

void PinsModule::pin(const std::vector<PinnedContentPayload>& payloads, bool notifyHost,
                     const std::optional<QRectF>& frame)
{
    if (!m_manager) return;
    std::vector<PinnedContentPayload> shown;
    std::ranges::copy_if(payloads, std::back_inserter(shown), &PinnedContentViews::shows);
    if (shown.empty()) {
        m_deps.toast.show(m_deps.texts.text(kCouldNotPinKey), kToastSeconds);
        return;
    }
    ClipboardPanelPresence* panel = m_deps.panel.get();
    const bool panelWasVisible = panel && panel->isPanelVisible();
    for (std::size_t index = 0; index < shown.size(); ++index) {
        PinnedImageManager::PinOptions options;
        // The last pin takes the keyboard, unless the panel keeps it.
        options.allowsInitialKey = index + 1 == shown.size() && !panelWasVisible;
        options.cascadeOffset = kCascadeStep * static_cast<double>(index);
        options.preferredFrame = frame;
        m_manager->pin(shown[index], options);
    }
    if (notifyHost && panelWasVisible) panel->hidePanel();
}

Subscription PinsModule::lowerPinsBeneathDialog()
{
    return m_manager ? m_manager->lowerAll() : Subscription();
}

void PinsModule::pinCapture(const CaptureCardPin& pin)
{
    if (!m_manager) return;
    PinnedImagePayload image;
    image.image = pin.image;
    image.data = pin.data;
    image.pasteboardType = pin.pasteboardType;
    image.title = pin.title;
    if (pin.sourceFile)
        image.source = PinnedImagePayload::ImageFile{*pin.sourceFile};
    else
        image.source = PinnedImagePayload::ImageData{};
    image.videoPath = pin.videoPath;
    image.displayPointSize = pin.displayPointSize;
    PinnedImageManager::PinOptions options;
    options.allowsInitialKey = true;
    options.preferredFrame = pin.preferredFrame;
    m_manager->pin(PinnedContentPayload(std::move(image)), options);
}

std::unique_ptr<PinsModule> PinsModule::make(const ModuleResolver::Resolved& resolved)
{
    PreviewServices linkPreviews;
    linkPreviews.mainQueue = resolved.need<std::shared_ptr<MainQueue>>();
    linkPreviews.executor = resolved.need<std::shared_ptr<BackgroundExecutor>>();
    linkPreviews.clock = resolved.need<std::shared_ptr<const Clock>>();
    linkPreviews.texts = resolved.need<std::shared_ptr<LocalizationManager>>().get();
    linkPreviews.workspace = resolved.need<std::shared_ptr<FileWorkspace>>().get();
    linkPreviews.linkTitles = &resolved.need<LinkTitleSource>();
    linkPreviews.linkIcons = &resolved.need<LinkIconSource>();
    return std::make_unique<PinsModule>(PinsModule::Deps{
        .mainQueue = resolved.need<std::shared_ptr<MainQueue>>(),
        .clock = resolved.need<std::shared_ptr<const Clock>>(),
        .executor = *resolved.need<std::shared_ptr<BackgroundExecutor>>(),
        .texts = *resolved.need<std::shared_ptr<LocalizationManager>>(),
        .settings = resolved.need<SettingsService>(),
        .commands = *resolved.need<std::shared_ptr<CommandRegistry>>(),
        .pasteboard = resolved.need<CaptureServices>().pasteboard(),
        .ledger = resolved.need<std::shared_ptr<OwnPasteboardLedger>>(),
        .fileAccess = resolved.need<std::shared_ptr<SecurityScopedFileAccess>>(),
        .toast = resolved.need<FloatingToast>(),
        .compositing = resolved.need<std::shared_ptr<DesktopCompositing>>().get(),
        .revealInput =
            resolved.need<PinsDesktop>().makePinRevealInput(resolved.need<std::shared_ptr<MainQueue>>()),
        .liveText = resolved.need<ImageTextModule>().liveText(),
        .textRecognizer = resolved.need<ImageTextModule>().recognizer(),
        .screenshotText = resolved.need<ImageTextModule>().screenshotText(),
        .editorServices = resolved.want<AnnotationEditorServices>(),
        .players = resolved.need<std::shared_ptr<MediaPlayerMaking>>(),
        .files = resolved.need<std::shared_ptr<FileWorkspace>>(),
        .appearance = &resolved.need<DesktopAppearance>(),
        .webPages = resolved.need<PinsDesktop>().webPages(),
        .linkPreviews = std::move(linkPreviews),
        .pinches = resolved.need<std::shared_ptr<PinnedStickerMagnifyEventRouter>>(),
        .translation = resolved.want<PinnedImageTranslating>(),
        .panel = resolved.later<ClipboardPanelPresence>(),
    });
}

} // namespace tulvo

#include "presentationview/PresentationModule.h"

#include "capture/CapturedImageDelivering.h"
#include "capture/SharedScreenCapture.h"
#include "core/BackgroundExecutor.h"
#include "core/CommandRegistry.h"
#include "core/TrayCommands.h"
#include "editor/AnnotationEditorController.h"
#include "editorview/AnnotationEditorServices.h"
#include "editorview/ToolbarContext.h"
#include "hotkeys/GlobalHotkeys.h"
#include "hotkeys/HotkeySettings.h"
#include "hotkeys/HotkeysModule.h"
#include "localization/Localization.h"
#include "presentation/PresentationController.h"
#include "presentation/PresentationEffect.h"
#include "presentation/PresentationEffectsCoordinator.h"
#include "presentation/PresentationPreferences.h"
#include "presentation/PresentationSearchEntries.h"
#include "presentation/PresentationSettings.h"
#include "presentationview/PointerEffectsDesktop.h"
#include "presentationview/PresentationFramesPlatform.h"
#include "presentationview/PresentationWindows.h"
#include "settings/SettingsService.h"
#include "system/CaptureProcessVisibility.h"
#include "system/CaptureSharingSettings.h"
#include "ui/FloatingToast.h"
#include "ui/ThemeReading.h"

namespace tulvo {

namespace {

// The key held to draw, as the settings name it, in the modifier flags the mode compares.
std::optional<std::uint64_t> drawModifierFlags(DoubleTapModifier modifier)
{
    switch (modifier) {
    case DoubleTapModifier::off: return std::nullopt;
    case DoubleTapModifier::command: return KeyFlags::command;
    case DoubleTapModifier::option: return KeyFlags::option;
    case DoubleTapModifier::control: return KeyFlags::control;
    }
    return std::nullopt;
}

} // namespace

struct PresentationModule::Parts {
    std::shared_ptr<DisplayCapturing> displays;
    std::shared_ptr<ScreenFrameSource> frames;
    std::unique_ptr<presentationview::PresentationWindows> windows;
    std::unique_ptr<PresentationController> controller;
};

PresentationModule::PresentationModule(Deps deps) : m_deps(std::move(deps)) {}

PresentationModule::~PresentationModule()
{
    stop();
}

void PresentationModule::start()
{
    if (m_parts) return;
    GlobalKeyboardMonitor* keyboard = m_deps.hotkeys.keyboard();
    if (!keyboard) return;
    auto capture = m_deps.screenCapture.open(m_deps.clock, m_deps.mainQueue);
    if (!capture || !capture->displays) return;

    auto parts = std::make_unique<Parts>();
    parts->displays = capture->displays;
    parts->frames = m_deps.frames.makeScreenFrameSource();
    presentationview::PresentationViewContext context;
    context.texts = &m_deps.texts;
    context.tooltip = m_deps.editors.toolbarContext().tooltip;
    context.compositing = &m_deps.compositing;
    context.theme = [&theme = m_deps.theme] { return theme.currentTheme(); };
    context.sharingType = [&settings = m_deps.settings] {
        return CaptureProcessVisibility::settledChromeSharingType(settings.current<CaptureSharingSettings>());
    };
    context.frames = parts->frames.get();
    context.mainQueue = m_deps.mainQueue;
    context.clock = m_deps.clock;
    context.elementClipboard = m_deps.editors.editorServices().elementClipboard;
    context.grabScreen = [displays = parts->displays](const QRect& frame) {
        return grabDesktopInside(*displays, frame);
    };
    PresentationDesktop& desktop = m_deps.effects.desktop();
    parts->windows = std::make_unique<presentationview::PresentationWindows>(
        context, desktop,
        [&settings = m_deps.settings] {
            return PresentationPreferences::toolbarRelativeOrigin(settings.current<PresentationSettings>());
        },
        int(PresentationEffects::offered().size()));
    PresentationKeyDisplaySource& keys = m_deps.effects.keys();
    parts->controller = std::make_unique<PresentationController>(PresentationController::Deps{
        .settings = m_deps.settings,
        .desktop = desktop,
        .windows = *parts->windows,
        .menus = m_deps.effects.menus(),
        .keyboard = *keyboard,
        .mainQueue = m_deps.mainQueue,
        .executor = m_deps.executor,
        .displays = *parts->displays,
        .toasts = m_deps.toasts,
        .texts = m_deps.texts,
        .pasteboard = *m_deps.editors.editorServices().clipboard,
        .makeEffects =
            [this, &desktop, &keys](PresentationEffectsControl::SurfaceSupplier surfaces) {
                return std::make_unique<PresentationEffectsCoordinator>(std::move(surfaces),
                                                                        PresentationEffectsCoordinator::Deps{
                                                                            .settings = m_deps.settings,
                                                                            .desktop = desktop,
                                                                            .keys = keys,
                                                                            .mainQueue = m_deps.mainQueue,
                                                                        });
            },
    });
    // A snapshot is delivered like a screenshot: on the clipboard, in the history, on the card.
    parts->controller->onSnapshot = [snapshots = m_deps.snapshots](const QByteArray& png) {
        if (snapshots) snapshots->deliverCapturedImage(png);
    };
    m_parts = std::move(parts);
    shortcutsChanged();
    m_registrations.push_back(m_deps.settings.subscribe<HotkeySettings>(
        [this](const HotkeySettings&, const HotkeySettings&) { shortcutsChanged(); }));

    PresentationController& controller = *m_parts->controller;
    // While presentation runs, the canvases' clipboard follows the desktop's, as an open editor's does.
    m_registrations.push_back(controller.didChange.subscribe([this, &controller] {
        if (!controller.isActive())
            m_clipboardFollowing.cancel();
        else if (!m_clipboardFollowing.isActive())
            m_clipboardFollowing = m_deps.editors.editorOpened();
    }));
    const auto command = [](QStringView id, CommandScope scope, const char* labelKey,
                            std::function<void()> run) {
        Command made;
        made.id = id.toString();
        made.scope = scope;
        made.labelKey = QString::fromLatin1(labelKey);
        made.feature = Feature::presentation;
        made.run = std::move(run);
        return made;
    };
    Command tray = command(tray_command::togglePresentation, CommandScope::tray, "menu.present",
                           [&controller] { controller.toggle(); });
    tray.title = [this, &controller] { return m_deps.texts.text(controller.menuTitleKey()); };
    m_registrations.push_back(m_deps.commands.provide(Feature::presentation));
    m_registrations.push_back(m_deps.commands.add(std::vector<Command>{
        command(u"presentation.toggle", CommandScope::global, "menu.present",
                [&controller] { controller.toggle(); }),
        command(u"presentation.toggleAnnotate", CommandScope::global, "shortcuts.presentationAnnotate.title",
                [&controller] { controller.toggleAnnotate(); }),
        std::move(tray),
    }));
}

void PresentationModule::shortcutsChanged()
{
    if (!m_parts) return;
    const GlobalHotkeys* hotkeys = m_deps.hotkeys.hotkeys();
    m_parts->controller->setExitHotkeyName(hotkeys ? hotkeys->presentationExitHotkeyName() : std::nullopt);
    m_parts->controller->setDrawModifier(
        drawModifierFlags(m_deps.settings.current<HotkeySettings>().presentationDrawModifier));
}

void PresentationModule::stop()
{
    m_registrations.clear();
    m_clipboardFollowing.cancel();
    if (!m_parts) return;
    m_parts->controller->stop();
    m_parts.reset();
}

PresentationController* PresentationModule::presentationController() const
{
    return m_parts ? m_parts->controller.get() : nullptr;
}

std::vector<SettingsPageContribution> PresentationModule::settingsPages()
{
    SettingsPageContribution page = presentationSettingsPage(*this);
    page.moreEntries = [](const Localizer& texts, const SettingsSearchScope&) {
        std::vector<SettingsSearchEntry> entries;
        for (const PresentationSearchEntry& entry : presentationSearchEntries())
            entries.push_back(SettingsSearchEntry::localized(texts, entry.titleKey, entry.extraKeys,
                                                             entry.keywords, entry.target));
        return entries;
    };
    return {std::move(page)};
}

void PresentationModule::setScope(PresentationScope scope)
{
    if (PresentationController* running = presentationController()) running->setScope(scope);
}

void PresentationModule::setBackdrop(LiveAnnotationBackdrop backdrop)
{
    if (PresentationController* running = presentationController()) running->setBackdrop(backdrop);
}

void PresentationModule::settingsDidChange()
{
    if (PresentationController* running = presentationController()) running->settingsDidChange();
}

std::unique_ptr<PresentationModule> PresentationModule::make(const ModuleResolver::Resolved& resolved)
{
    return std::make_unique<PresentationModule>(PresentationModule::Deps{
        .mainQueue = resolved.need<std::shared_ptr<MainQueue>>(),
        .clock = resolved.need<std::shared_ptr<const Clock>>(),
        .executor = *resolved.need<std::shared_ptr<BackgroundExecutor>>(),
        .texts = *resolved.need<std::shared_ptr<LocalizationManager>>(),
        .settings = resolved.need<SettingsService>(),
        .commands = *resolved.need<std::shared_ptr<CommandRegistry>>(),
        .toasts = resolved.need<FloatingToast>(),
        .compositing = *resolved.need<std::shared_ptr<DesktopCompositing>>(),
        .frames = resolved.need<PresentationFramesPlatform>(),
        .hotkeys = resolved.need<HotkeysModule>(),
        .effects = resolved.need<PointerEffectsDesktop>(),
        .screenCapture = resolved.need<SharedScreenCapture>(),
        .editors = resolved.need<AnnotationEditorServices>(),
        .theme = resolved.need<ThemeReading>(),
        .snapshots = resolved.want<CapturedImageDelivering>(),
    });
}

} // namespace tulvo

#include "presentationview/PointerEffectsDesktop.h"

#include "capture/SharedScreenCapture.h"
#include "core/BackgroundExecutor.h"
#include "core/CommandRegistry.h"
#include "localization/Localization.h"
#include "platform/PasswordEntryProbing.h"
#include "platform/SyntheticEvents.h"
#include "presentationview/PointerEffectsPlatform.h"
#include "presentationview/PresentationKeyDisplayWatch.h"
#include "presentationview/QtPresentationDesktop.h"
#include "presentationview/QtPresentationMenus.h"
#include "recordingchrome/RecordingKeyDisplayTap.h"

namespace tulvo {

PointerEffectsDesktop::PointerEffectsDesktop(Deps deps) : m_deps(std::move(deps))
{
    auto displays = [&screenCapture = m_deps.screenCapture, mainQueue = m_deps.mainQueue,
                     clock = m_deps.clock]() -> std::vector<CaptureScreen> {
        auto capture = screenCapture.open(clock, mainQueue);
        if (!capture || !capture->displays) return {};
        return capture->displays->screens();
    };
    auto watchPresses =
        [&platform = m_deps.platform, mainQueue = m_deps.mainQueue, clock = m_deps.clock](
            std::function<void(PresentationDesktop::Press)> pressed) -> std::optional<Subscription> {
        std::shared_ptr<KeyEventMonitoring> watcher = platform.makeClickWatcher(mainQueue, clock);
        if (!watcher) return std::nullopt;
        const bool started = watcher->start([pressed = std::move(pressed)](const ObservedEvent& event) {
            // The watcher tells a press, not which button made it.
            if (event.type == ObservedEvent::Type::mouseDown) pressed(PresentationDesktop::Press::left);
        });
        if (!started) return std::nullopt;
        return Subscription([watcher] { watcher->stop(); });
    };
    m_desktop = std::make_unique<presentationview::QtPresentationDesktop>(std::move(displays),
                                                                          std::move(watchPresses));
    m_menus = std::make_unique<presentationview::QtPresentationMenus>(m_deps.texts);
    m_keys =
        std::make_unique<PresentationKeyDisplayWatch>([this]() -> std::unique_ptr<RecordingKeyDisplayTap> {
            // The key displays that run at once share one probe; each tap keeps it while it runs.
            std::shared_ptr<PasswordEntryProbing> probe = m_probe.lock();
            if (!probe) {
                probe = m_deps.platform.makePasswordEntryProbe();
                m_probe = probe;
            }
            // Without a way to tell password entry the key pill shows nothing typed at all.
            if (!probe) return nullptr;
            auto monitor = m_deps.platform.makeModifierMonitor(m_deps.mainQueue, m_deps.clock);
            if (!monitor) return nullptr;
            return std::make_unique<RecordingKeyDisplayTap>(std::move(monitor), std::move(probe),
                                                            m_deps.clock);
        });
}

PointerEffectsDesktop::~PointerEffectsDesktop() = default;

PresentationDesktop& PointerEffectsDesktop::desktop()
{
    return *m_desktop;
}

PresentationMenus& PointerEffectsDesktop::menus()
{
    return *m_menus;
}

PresentationKeyDisplaySource& PointerEffectsDesktop::keys()
{
    return *m_keys;
}

std::unique_ptr<PointerEffectsDesktop> PointerEffectsDesktop::make(const ModuleResolver::Resolved& resolved)
{
    return std::make_unique<PointerEffectsDesktop>(PointerEffectsDesktop::Deps{
        .platform = resolved.need<PointerEffectsPlatform>(),
        .screenCapture = resolved.need<SharedScreenCapture>(),
        .mainQueue = resolved.need<std::shared_ptr<MainQueue>>(),
        .clock = resolved.need<std::shared_ptr<const Clock>>(),
        .texts = *resolved.need<std::shared_ptr<LocalizationManager>>(),
    });
}

} // namespace tulvo

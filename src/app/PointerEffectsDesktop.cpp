#include "app/PointerEffectsDesktop.h"

#include "app/PlatformServices.h"
#include "capture/SharedScreenCapture.h"
#include "presentationview/PresentationKeyDisplayWatch.h"
#include "presentationview/QtPresentationDesktop.h"
#include "presentationview/QtPresentationMenus.h"
#include "recordingchrome/RecordingKeyDisplayTap.h"

namespace tulvo {

PointerEffectsDesktop::PointerEffectsDesktop(PlatformServices& platform, SharedScreenCapture& screenCapture,
                                             std::shared_ptr<MainQueue> mainQueue,
                                             std::shared_ptr<const Clock> clock, const Localizer& texts)
{
    auto displays = [&screenCapture, mainQueue, clock]() -> std::vector<CaptureScreen> {
        auto capture = screenCapture.open(clock, mainQueue);
        if (!capture || !capture->displays) return {};
        return capture->displays->screens();
    };
    auto watchPresses =
        [&platform, mainQueue,
         clock](std::function<void(PresentationDesktop::Press)> pressed) -> std::optional<Subscription> {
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
    m_menus = std::make_unique<presentationview::QtPresentationMenus>(texts);
    m_keys = std::make_unique<PresentationKeyDisplayWatch>(
        [&platform, mainQueue, clock,
         probe = std::shared_ptr<PasswordEntryProbing>(
             platform.makePasswordEntryProbe())]() -> std::unique_ptr<RecordingKeyDisplayTap> {
            // Without a way to tell password entry the key pill shows nothing typed at all.
            if (!probe) return nullptr;
            auto monitor = platform.makeModifierMonitor(mainQueue, clock);
            if (!monitor) return nullptr;
            return std::make_unique<RecordingKeyDisplayTap>(std::move(monitor), probe, clock);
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

} // namespace tulvo

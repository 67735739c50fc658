#include "app/ScrollCaptureService.h"

#include "app/PlatformServices.h"
#include "platform/GlobalHotKeyGrabbing.h"
#include "product/BuildTarget.h"
#include "scrollcapture/ScrollCaptureController.h"
#include "scrollcaptureview/ScrollBorderWindow.h"
#include "scrollcaptureview/ScrollCaptureChrome.h"
#include "scrollcaptureview/ScrollCaptureHUDBar.h"
#include "scrollcaptureview/ScrollCaptureHUDPanel.h"
#include "scrollcaptureview/ScrollCapturePreviewPanel.h"
#include "settings/CaptureProcessVisibility.h"
#include "settings/SettingsService.h"

#include <QCoreApplication>

namespace tulvo {

struct ScrollCaptureWindows::Parts {
    ScrollCaptureChromeDeps deps;
};

ScrollCaptureWindows::ScrollCaptureWindows(const Localizer& texts, const SettingsService& settings,
                                           const DesktopAppearance& appearance,
                                           std::shared_ptr<DesktopCompositing> compositing)
    : m_parts(std::make_unique<Parts>())
{
    m_parts->deps = ScrollCaptureChromeDeps{
        .texts = &texts,
        .tooltip = nullptr,
        .sharingType =
            [&settings] { return CaptureProcessVisibility::settledChromeSharingType(settings.current()); },
        .appearance = &appearance,
        .compositing = std::move(compositing),
    };
    m_bar = std::make_unique<ScrollCaptureHUDPanel>(m_parts->deps);
    m_preview = std::make_unique<ScrollCapturePreviewPanel>(m_parts->deps);
}

ScrollCaptureWindows::~ScrollCaptureWindows()
{
    close();
}

void ScrollCaptureWindows::show(const QRectF& region, ScrollCaptureHUDModel& model, Actions actions)
{
    close();
    m_border = std::make_unique<ScrollBorderWindow>(region, m_parts->deps);
    m_bar->show(region, model,
                ScrollCaptureHUDActions{std::move(actions.onFinish), std::move(actions.onCancel),
                                        std::move(actions.onToggleMode)});
    m_preview->show(region, model);
}

void ScrollCaptureWindows::setPaused(bool paused)
{
    if (m_border) m_border->setPaused(paused);
}

void ScrollCaptureWindows::close()
{
    if (m_border) {
        m_border->orderOut();
        m_border.reset();
    }
    m_bar->close();
    m_preview->close();
}

bool ScrollCaptureWindows::overlapsRegion() const
{
    return m_bar->overlapsRegion() || m_preview->overlapsRegion();
}

void ScrollCaptureWindows::setHiddenWhileGrabbing(bool hidden)
{
    m_bar->setHiddenWhileGrabbing(hidden);
    m_preview->setHiddenWhileGrabbing(hidden);
}

std::unique_ptr<ScrollCaptureService> ScrollCaptureService::open(Deps deps)
{
    auto platform = deps.platform.openScrollCapture(deps.clock, deps.mainQueue);
    if (!platform) return nullptr;
    std::unique_ptr<ScrollCaptureService> service(new ScrollCaptureService());
    service->m_platform = std::make_unique<ScrollCapturePlatform>(std::move(*platform));
    service->m_keys = deps.platform.makeHotKeyGrabbing(deps.mainQueue);
    service->m_windows =
        std::make_unique<ScrollCaptureWindows>(deps.texts, deps.settings, deps.appearance, deps.compositing);
    const ScrollCapturePlatform& parts = *service->m_platform;
    service->m_controller = std::make_unique<ScrollCaptureController>(ScrollCaptureController::Deps{
        .mainQueue = deps.mainQueue,
        .executor = deps.executor,
        .clock = deps.clock,
        .displays = *parts.displays,
        .streaming = *parts.streaming,
        .keys = *service->m_keys,
        .chrome = *service->m_windows,
        .wheel = *parts.wheel,
        .windows = *parts.windows,
        .settings = deps.settings,
        .ownPID = static_cast<std::int32_t>(QCoreApplication::applicationPid()),
        .autoScrollOffered = BuildTarget::current().autoScrollCaptureEnabled(),
        .scrollBars = parts.scrollBars,
        .elements = parts.elements.get(),
        .recording = ScrollRecordingEnvironment::current(),
    });
    return service;
}

ScrollCaptureService::~ScrollCaptureService()
{
    // The session goes first: it lets go of its keys and closes its windows.
    m_controller.reset();
}

std::shared_ptr<ScrollCaptureStarting> ScrollCaptureService::starter() const
{
    // Lent: the service outlives whoever it is handed to.
    return std::shared_ptr<ScrollCaptureStarting>(std::shared_ptr<void>(), m_controller.get());
}

} // namespace tulvo

#include "app/ScrollCaptureService.h"

#include "app/PlatformServices.h"
#include "platform/GlobalHotKeyGrabbing.h"
#include "product/BuildTarget.h"
#include "scrollcapture/ScrollCaptureController.h"
#include "scrollcaptureview/ScrollCaptureWindows.h"

#include <QCoreApplication>

namespace tulvo {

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

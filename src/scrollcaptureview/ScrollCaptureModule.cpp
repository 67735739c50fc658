#include "app/ScrollCaptureService.h"

#include "app/PlatformServices.h"
#include "capture/SharedScreenCapture.h"
#include "platform/GlobalHotKeyGrabbing.h"
#include "platform/RegionFrameStreaming.h"
#include "platform/ScrollWheelPosting.h"
#include "product/BuildTarget.h"
#include "scrollcapture/ScrollCaptureController.h"
#include "scrollcaptureview/ScrollCaptureWindows.h"

#include <QCoreApplication>

namespace tulvo {

// The region stream of the current session; none before the first.
class ScrollCaptureService::SessionStreaming final : public RegionFrameStreaming {
public:
    std::expected<std::unique_ptr<RegionFrameStream>, QString>
    start(const QRect& pixels, int framesPerSecond, FrameHandler onFrame, StopHandler onStopped) override
    {
        if (!current) return std::unexpected(QStringLiteral("no scrolling capture session"));
        return current->start(pixels, framesPerSecond, std::move(onFrame), std::move(onStopped));
    }

    std::shared_ptr<RegionFrameStreaming> current;
};

// The wheel poster of the current session; it posts nothing before the first.
class ScrollCaptureService::SessionWheel final : public ScrollWheelPosting {
public:
    bool canPost() override { return current && current->canPost(); }
    void warpPointer(QPoint point) override
    {
        if (current) current->warpPointer(point);
    }
    void postWheel(int wheelDelta, QPoint point, std::optional<std::int32_t> process) override
    {
        if (current) current->postWheel(wheelDelta, point, process);
    }

    std::shared_ptr<ScrollWheelPosting> current;
};

ScrollCaptureService::ScrollCaptureService(SharedScreenCapture& screen) : m_screen(screen) {}

std::unique_ptr<ScrollCaptureService> ScrollCaptureService::open(Deps deps)
{
    auto screen = deps.screen.open(deps.clock, deps.mainQueue);
    if (!screen) return nullptr;
    auto platform = deps.platform.openScrollCapture(*screen);
    if (!platform || !platform->openSession) return nullptr;
    std::unique_ptr<ScrollCaptureService> service(new ScrollCaptureService(deps.screen));
    service->m_shared = std::make_unique<ScreenCapturePlatform>(std::move(*screen));
    service->m_platform = std::make_unique<ScrollCapturePlatform>(std::move(*platform));
    service->m_streaming = std::make_unique<SessionStreaming>();
    service->m_wheel = std::make_unique<SessionWheel>();
    service->m_keys = deps.platform.makeHotKeyGrabbing(deps.mainQueue);
    service->m_windows =
        std::make_unique<ScrollCaptureWindows>(deps.texts, deps.settings, deps.appearance, deps.compositing);
    const ScreenCapturePlatform& shared = *service->m_shared;
    service->m_controller = std::make_unique<ScrollCaptureController>(ScrollCaptureController::Deps{
        .mainQueue = deps.mainQueue,
        .executor = deps.executor,
        .clock = deps.clock,
        .displays = *shared.displays,
        .streaming = *service->m_streaming,
        .keys = *service->m_keys,
        .chrome = *service->m_windows,
        .wheel = *service->m_wheel,
        .windows = *shared.windows,
        .settings = deps.settings,
        .ownPID = static_cast<std::int32_t>(QCoreApplication::applicationPid()),
        .autoScrollOffered = BuildTarget::current().autoScrollCaptureEnabled(),
        .scrollBars = service->m_platform->scrollBars,
        .elements = shared.elements.get(),
        .recording = ScrollRecordingEnvironment::current(),
    });
    return service;
}

ScrollCaptureService::~ScrollCaptureService()
{
    // The session goes first: it lets go of its keys and closes its windows.
    m_controller.reset();
}

bool ScrollCaptureService::start(const QRectF& region, std::optional<std::uint32_t> windowID,
                                 ResultHandler onResult)
{
    // The running session keeps its services; the controller refuses the new one.
    if (m_controller->isActive()) return m_controller->start(region, windowID, std::move(onResult));
    const double desktopScale = m_screen.readScales();
    auto session = m_platform->openSession(desktopScale);
    if (!session) {
        if (onResult)
            onResult({std::nullopt, ScrollCaptureController::kFallbackScale, false,
                      ScrollCaptureOutcome::Problem::streamFailed});
        return true;
    }
    m_streaming->current = std::move(session->streaming);
    m_wheel->current = std::move(session->wheel);
    return m_controller->start(region, windowID, std::move(onResult));
}

std::shared_ptr<ScrollCaptureStarting> ScrollCaptureService::starter()
{
    // Lent: the service outlives whoever it is handed to.
    return std::shared_ptr<ScrollCaptureStarting>(std::shared_ptr<void>(), this);
}

} // namespace tulvo

#include "scrollcaptureview/ScrollCaptureModule.h"

#include "capture/SharedScreenCapture.h"
#include "core/BackgroundExecutor.h"
#include "core/CommandRegistry.h"
#include "diagnostics/ScreenshotDiagnostics.h"
#include "localization/Localization.h"
#include "platform/GlobalHotKeyGrabbing.h"
#include "platform/RegionFrameStreaming.h"
#include "platform/ScrollWheelPosting.h"
#include "product/BuildTarget.h"
#include "scrollcapture/ScrollCaptureController.h"
#include "scrollcapture/ScrollCaptureDesktop.h"
#include "scrollcaptureview/ScrollCaptureWindows.h"
#include "settings/DesktopAppearance.h"
#include "settings/SettingsService.h"

#include <QCoreApplication>

namespace tulvo {

// The region stream of the current session; none before the first.
class ScrollCaptureModule::SessionStreaming final : public RegionFrameStreaming {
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
class ScrollCaptureModule::SessionWheel final : public ScrollWheelPosting {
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

ScrollCaptureModule::ScrollCaptureModule(Deps deps) : m_deps(std::move(deps)) {}

ScrollCaptureModule::~ScrollCaptureModule()
{
    stop();
}

void ScrollCaptureModule::start()
{
    if (m_controller) return;
    auto screen = m_deps.screen.open(m_deps.clock, m_deps.mainQueue);
    if (!screen) return;
    auto platform = m_deps.platform.openScrollCapture(*screen);
    if (!platform || !platform->sessions) return;
    m_shared = std::make_unique<ScreenCapturePlatform>(std::move(*screen));
    m_platform = std::make_unique<ScrollCapturePlatform>(std::move(*platform));
    m_streaming = std::make_unique<SessionStreaming>();
    m_wheel = std::make_unique<SessionWheel>();
    m_keys = m_deps.platform.makeHotKeyGrabbing(m_deps.mainQueue);
    m_windows = std::make_unique<ScrollCaptureWindows>(m_deps.texts, m_deps.settings, m_deps.appearance,
                                                       m_deps.compositing);
    const ScreenCapturePlatform& shared = *m_shared;
    m_controller = std::make_unique<ScrollCaptureController>(ScrollCaptureController::Deps{
        .mainQueue = m_deps.mainQueue,
        .executor = m_deps.executor,
        .clock = m_deps.clock,
        .displays = *shared.displays,
        .streaming = *m_streaming,
        .keys = *m_keys,
        .chrome = *m_windows,
        .wheel = *m_wheel,
        .windows = *shared.windows,
        .settings = m_deps.settings,
        .ownPID = static_cast<std::int32_t>(QCoreApplication::applicationPid()),
        .autoScrollOffered = BuildTarget::current().autoScrollCaptureEnabled(),
        .scrollBars = m_platform->scrollBars,
        .wheelTurns = m_platform->wheelTurns.get(),
        .log =
            [diagnostics = m_deps.diagnostics](const QString& line) {
                if (diagnostics) diagnostics->write(line);
            },
        .elements = shared.elements.get(),
        .recording = ScrollRecordingEnvironment::current(),
    });
}

void ScrollCaptureModule::finish(std::function<void()> finished)
{
    if (m_controller && m_controller->isActive()) m_controller->finish(true);
    finished();
}

void ScrollCaptureModule::stop()
{
    // The session goes first: it lets go of its keys and closes its windows.
    m_controller.reset();
    m_windows.reset();
    m_keys.reset();
    m_wheel.reset();
    m_streaming.reset();
    m_platform.reset();
    m_shared.reset();
}

bool ScrollCaptureModule::start(const QRectF& region, std::optional<std::uint32_t> windowID,
                                const QImage& seen, ResultHandler onResult)
{
    // Not offered here, or stopped: screen capture starts none.
    if (!m_controller) return false;
    // The running session keeps its services; the controller refuses the new one.
    if (m_controller->isActive()) return m_controller->start(region, windowID, seen, std::move(onResult));
    const double desktopScale = m_deps.screen.readScales();
    auto session = m_platform->sessions->openSession(desktopScale);
    if (!session) {
        if (onResult)
            onResult({std::nullopt, ScrollCaptureController::kFallbackScale, false,
                      ScrollCaptureOutcome::Problem::streamFailed});
        return true;
    }
    m_streaming->current = std::move(session->streaming);
    m_wheel->current = std::move(session->wheel);
    return m_controller->start(region, windowID, seen, std::move(onResult));
}

std::unique_ptr<ScrollCaptureModule> ScrollCaptureModule::make(const ModuleResolver::Resolved& resolved)
{
    return std::make_unique<ScrollCaptureModule>(ScrollCaptureModule::Deps{
        .mainQueue = resolved.need<std::shared_ptr<MainQueue>>(),
        .executor = *resolved.need<std::shared_ptr<BackgroundExecutor>>(),
        .clock = resolved.need<std::shared_ptr<const Clock>>(),
        .platform = resolved.need<ScrollCaptureDesktop>(),
        .screen = resolved.need<SharedScreenCapture>(),
        .texts = *resolved.need<std::shared_ptr<LocalizationManager>>(),
        .settings = resolved.need<SettingsService>(),
        .appearance = resolved.need<DesktopAppearance>(),
        .compositing = resolved.need<std::shared_ptr<DesktopCompositing>>(),
        .diagnostics = resolved.need<std::shared_ptr<ScreenshotDiagnostics>>(),
    });
}

} // namespace tulvo
